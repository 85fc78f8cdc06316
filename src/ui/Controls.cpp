/*
 * Builds the controls of a window from a name, a caption and a rectangle in twips. Each builder
 * creates the Qt widget under its parent, names, places and styles it through Place, then sets the
 * few properties that differ by kind. SetBackground, DefaultControlBackground and SetTabOrder
 * adjust a window that is already built.
 */
#include "ui/Controls.h"

#include <QWidget>

namespace morvanes {

void SetUpWindow(QWidget* window, const char* name, const QString& caption, TwipsBox client)
{
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(caption);
    window->setGeometry(TwipsRect(client));
}

void SetBackground(QWidget* widget, QColor colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto-fill the palette's Window colour is not painted behind the widget, so the
    // colour set above would not show.
    widget->setAutoFillBackground(true);
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& caption, TwipsBox box, const QFont& font,
                 Qt::Alignment alignment, LabelBorder border)
{
    auto* label = Place(new QLabel(caption, parent), name, box, font);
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
    auto* button = Place(new QPushButton(caption, parent), name, box, font);
    // An auto-default button in a dialog becomes the default, pressed by Enter, whenever it has
    // the focus; turning this off keeps Enter from clicking it.
    button->setAutoDefault(false);
    return button;
}

DrawingSurface* AddPicture(QWidget* window, TwipsBox box, DrawingSurface::Border border, Colour background)
{
    // The surface is sized and moved separately rather than through Place, because its constructor
    // needs the outer size to size its raster.
    auto* picture = new DrawingSurface(TwipsSize(box.width, box.height), border, background, window);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->move(TwipsPoint(box.left, box.top));
    return picture;
}

Colour DefaultControlBackground(const QWidget* window) { return window->palette().color(QPalette::Window).rgb(); }

void SetTabOrder(std::initializer_list<QWidget*> controls)
{
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        // Each control follows the one before it, so for A, B, C this sets A→B and B→C; a list of
        // one or no controls sets nothing.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace morvanes
