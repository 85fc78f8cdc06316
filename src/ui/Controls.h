#pragma once
// Small builders for the controls every window places by twips: each takes the control's name, its
// caption and its rectangle in twips, so a window's constructor reads like its layout table.

#include "ui/DrawingSurface.h"
#include "ui/Twips.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <initializer_list>

namespace morvanes {

// The dynamic property that names a control's role ("start", "clear", "menu", or the name of the
// value a field shows, as "RealMin", or "StartTime"): what code and tests find a control by. The object names are
// the historical control names, kept for the layout tables.
inline constexpr char RoleProperty[] = "role";

enum class LabelBorder { None, FlatSingle, SunkenSingle };

// Names a control, places it by its rectangle in twips within its parent and sets its font.
template <class Control>
Control* Place(Control* control, const char* name, TwipsBox box, const QFont& font)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(TwipsRect(box));
    control->setFont(font);
    return control;
}

// A top-level window: name, caption, client area placed on the screen, optional background.
void SetUpWindow(QWidget* window, const char* name, const QString& caption, TwipsBox client);
void SetBackground(QWidget* widget, QColor colour);

QLabel* AddLabel(QWidget* parent, const char* name, const QString& caption, TwipsBox box, const QFont& font,
                 Qt::Alignment alignment, LabelBorder border = LabelBorder::None);
QPushButton* AddButton(QWidget* parent, const char* name, const QString& caption, TwipsBox box, const QFont& font);

// The window's drawing area, with its outer rectangle in twips.
DrawingSurface* AddPicture(QWidget* window, TwipsBox box, DrawingSurface::Border border, Colour background);
// The platform's default control background, which the borderless drawing areas show.
Colour DefaultControlBackground(const QWidget* window);

// Chains the focus through the controls in the order given (increasing tab index).
void SetTabOrder(std::initializer_list<QWidget*> controls);

} // namespace morvanes
