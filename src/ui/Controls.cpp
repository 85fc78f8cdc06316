#include "ui/Controls.h"

#include "ui/Twips.h"

#include <QWidget>

namespace morvanes {

namespace {
QRect ToRect(TwipsBox box) { return TwipsRect(box.left, box.top, box.width, box.height); }
} // namespace

void SetUpWindow(QWidget* window, const char* name, const QString& caption, TwipsBox client)
{
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(caption);
    window->setGeometry(ToRect(client));
}

void SetBackground(QWidget* widget, QColor colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& caption, TwipsBox box, const QFont& font,
                 Qt::Alignment alignment, LabelBorder border)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(ToRect(box));
    label->setFont(font);
    label->setAlignment(alignment);
    label->setTextFormat(Qt::PlainText);
    switch (border) {
    case LabelBorder::None:
        break;
    case LabelBorder::FlatSingle:
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
        break;
    case LabelBorder::SunkenSingle:
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
        break;
    }
    return label;
}

QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, TwipsBox box, const QFont& font)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(ToRect(box));
    button->setFont(font);
    button->setAutoDefault(false);
    return button;
}

DrawingSurface* AddPicture(QWidget* window, TwipsBox box, DrawingSurface::Border border, Colour background)
{
    auto* picture = new DrawingSurface(TwipsSize(box.width, box.height), border, background, window);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->move(TwipsPoint(box.left, box.top));
    return picture;
}

Colour DefaultControlBackground(const QWidget* window) { return window->palette().color(QPalette::Window).rgb(); }

ParamField* AddParamField(QWidget* window, double& value, const char* name, TwipsBox box, const QFont& font)
{
    auto* field = new ParamField(value, window);
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(ToRect(box));
    field->setFont(font);
    return field;
}

void SetTabOrder(std::initializer_list<QWidget*> controls)
{
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace morvanes
