#include "app/MenuWindow.h"

#include "ui/FigureWindow.h"

#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/Twips.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>

namespace morvanes {

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit clicked();
}

OutlineShape::OutlineShape(Kind kind, QColor colour, QWidget* parent) : QWidget(parent), kind_(kind), colour_(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void OutlineShape::paintEvent(QPaintEvent*)
{
    constexpr int PenWidth = 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour_, PenWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the path: inset by half its width so the whole line stays inside.
    const QRectF path = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (kind_ == Kind::Oval)
        painter.drawEllipse(path);
    else
        painter.drawRoundedRect(path, 8, 8);
}

namespace {

constexpr QColor MenuBackground{224, 224, 224};

// One clickable label of the menu with the oval drawn over it.
struct Choice {
    const char* label;
    const char* caption;
    TwipsBox box;
    double points;
    const char* shape;
    QColor colour;
    int shapeRaise; // twips the outline stands higher than its label
};

struct FigureChoice {
    Choice choice;
    Figure figure;
};

constexpr FigureChoice FigureChoices[] = {
    {{"Label2", " Cellular Automata", {360, 1320, 3015, 975}, 21.75, "Shape1", {192, 0, 192}, 0},
     Figure::CellularAutomaton},
    {{"Label3", "  Complex  Numbers", {3480, 1920, 3015, 975}, 21.75, "Shape2", {0, 0, 255}, 0}, Figure::Julia},
    {{"Label4", "  Dragon  Curve", {360, 2520, 3015, 975}, 21.75, "Shape3", {0, 255, 255}, 0}, Figure::Dragon},
    {{"Label5", "     Julia     Set", {3480, 3120, 3015, 975}, 21.75, "Shape4", {0, 255, 0}, 0}, Figure::NewtonBasins},
    {{"Label6", "   Koch   Curve", {360, 3720, 3015, 975}, 21.75, "Shape5", {255, 255, 0}, 0}, Figure::Koch},
    {{"Label7", "  Mandelbrot Set", {3480, 4440, 3015, 975}, 20.25, "Shape6", {255, 128, 0}, 120}, Figure::Mandelbrot},
    {{"Label8", "   Recursive Figure", {360, 4920, 3015, 975}, 21.75, "Shape7", {255, 0, 0}, 0},
     Figure::RecursiveCircles},
};
constexpr Choice EndChoice{"Label9", "End", {4200, 5760, 1695, 495}, 20.25, "Shape8", {0, 0, 0}, 0};

// The choice's label, with its outline added to `outlines` (raised above every label at the end).
ClickLabel* AddChoice(QWidget* menu, const Choice& choice, std::vector<QWidget*>& outlines)
{
    auto* label = Place(new ClickLabel(QString::fromUtf8(choice.caption), menu), choice.label, choice.box,
                        JapaneseFont(choice.points));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    // A caption wider than its oval breaks at a blank onto a second line, as the 65-pixel-high
    // labels are made for.
    label->setWordWrap(true);
    auto* outline = new OutlineShape(OutlineShape::Kind::Oval, choice.colour, menu);
    outline->setObjectName(QString::fromLatin1(choice.shape));
    outline->setGeometry(
        TwipsRect({choice.box.left, choice.box.top - choice.shapeRaise, choice.box.width, choice.box.height}));
    outlines.push_back(outline);
    return label;
}

} // namespace

MenuWindow::MenuWindow(std::function<void(Figure)> show, std::function<void()> end,
                       std::function<void(const QString&)> open)
    : show_(std::move(show)), end_(std::move(end)), open_(std::move(open))
{
    setAcceptDrops(static_cast<bool>(open_));
    SetUpWindow(this, "Form1", QStringLiteral("Menu"), {1650, 690, 6885, 6495});
    SetBackground(this, MenuBackground);
    constexpr Qt::Alignment Centred = Qt::AlignCenter;

    // The stand-in face runs wider than the one the title was set for: it is narrowed to its box
    // rather than losing the ends of its first and last letters.
    const QString title = QStringLiteral(" The Collection of Morvanes ");
    const TwipsBox titleBox{120, 360, 6615, 615};
    AddLabel(this, "Label1", title, titleBox, NarrowedToFit(JapaneseFont(26.25, true), title, Px(titleBox.width)),
             Centred);
    auto* japanese =
        AddLabel(this, "Label10", QStringLiteral("Japanese"), {4080, 1200, 2055, 375}, JapaneseFont(15.75), Centred);

    std::vector<QWidget*> outlines;
    for (const FigureChoice& choice : FigureChoices)
        connect(AddChoice(this, choice.choice, outlines), &ClickLabel::clicked, this,
                [this, figure = choice.figure] { show_(figure); });
    connect(AddChoice(this, EndChoice, outlines), &ClickLabel::clicked, this, [this] { end_(); });

    auto* frame = new OutlineShape(OutlineShape::Kind::RoundedRectangle, palette().color(QPalette::WindowText), this);
    frame->setObjectName(QStringLiteral("Shape9"));
    frame->setGeometry(japanese->geometry());
    outlines.push_back(frame);

    prompt_ = AddLabel(this, "Label11", QStringLiteral("Select  Please !"), {360, 6120, 3015, 255}, JapaneseFont(14.25),
                       Centred);
    QPalette promptPalette = prompt_->palette();
    promptPalette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    prompt_->setPalette(promptPalette);

    // Outlines are drawn above the labels.
    for (QWidget* outline : outlines)
        outline->raise();

    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setParent(this);
    timer_.setInterval(BlinkMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { prompt_->setHidden(!prompt_->isHidden()); });
    timer_.start();
}

void MenuWindow::closeEvent(QCloseEvent* event)
{
    // Closing the menu ends the program, as "End" does.
    event->accept();
    end_();
}

void MenuWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (open_ && !DraggedPicture(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MenuWindow::dropEvent(QDropEvent* event)
{
    const QString path = DraggedPicture(event->mimeData());
    if (!open_ || path.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop has finished, outside the drag's own loop.
    QTimer::singleShot(0, this, [this, path] { open_(path); });
}

} // namespace morvanes
