#pragma once
// Driving a plane window as a user does, for the window and application tests: typing and
// committing bounds, dragging, turning the wheel and choosing from the picture's menu, all on the
// picture's client-area pixels; and what a window's picture should be, drawn by the bare scan.

#include "core/plane/ScanPlane.h"
#include "core/raster/Raster.h"
#include "support/WindowDriver.h"
#include "windows/PlaneWindow.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace morvanes::testing {

// The window's text box with that role ("RealMin" … "ImagMax", "AReal", "AImag", "StartTime", "FinishTime").
inline QLineEdit* Field(QWidget& window, const char* role) { return ByRole<QLineEdit>(window, role); }

// Types `text` into the field with that role and presses Enter.
inline void Type(QWidget& window, const char* role, const QString& text) { Commit(window, role, text); }

// Commits the four bounds, typed with every digit they need.
inline void TypeView(QWidget& window, const PlaneRange& view)
{
    Type(window, "RealMin", QString::number(view.RealMin, 'g', 17));
    Type(window, "RealMax", QString::number(view.RealMax, 'g', 17));
    Type(window, "ImagMin", QString::number(view.ImagMin, 'g', 17));
    Type(window, "ImagMax", QString::number(view.ImagMax, 'g', 17));
}

inline QStringList RangeTexts(QWidget& window)
{
    return {Field(window, "RealMin")->text(), Field(window, "RealMax")->text(), Field(window, "ImagMin")->text(),
            Field(window, "ImagMax")->text()};
}

// The picture widget's position of a client-area pixel.
inline QPoint At(PlaneWindow& window, Pixel pixel)
{
    return QPoint(pixel.column, pixel.row) + window.Surface().contentsRect().topLeft();
}

// Presses the left button on `from`, moves through the way to `to` and releases there.
inline void Drag(PlaneWindow& window, Pixel from, Pixel to, Qt::KeyboardModifiers modifiers = {})
{
    DrawingSurface* picture = &window.Surface();
    QTest::mousePress(picture, Qt::LeftButton, modifiers, At(window, from));
    QTest::mouseMove(picture, At(window, {(from.column + to.column) / 2, (from.row + to.row) / 2}));
    QTest::mouseMove(picture, At(window, to));
    QTest::mouseRelease(picture, Qt::LeftButton, modifiers, At(window, to));
}

// Turns the wheel by `eighths` of a degree (120 a notch; positive away from the user) over `pixel`.
inline void Wheel(PlaneWindow& window, Pixel pixel, int eighths, ulong timestamp = 0)
{
    const QPointF position = At(window, pixel);
    QWheelEvent wheel(position, window.Surface().mapToGlobal(position), QPoint(), QPoint(0, eighths), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.setTimestamp(timestamp);
    QApplication::sendEvent(&window.Surface(), &wheel);
}

// Opens the picture's menu on `pixel` and chooses the entry `text`. Returns whether the entry was
// there and enabled (a disabled one is not chosen and the menu is closed).
inline bool ChooseFromPictureMenu(PlaneWindow& window, Pixel pixel, const QString& text)
{
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (action->text() == text && action->isEnabled()) {
                chosen = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        menu->close();
    });
    const QPoint position = At(window, pixel);
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, window.Surface().mapToGlobal(position));
    QApplication::sendEvent(&window.Surface(), &event);
    return chosen;
}

// Opens the picture's menu on `pixel` and chooses `text` from its "Passes" submenu. Returns the
// submenu's entries (empty when there was no such submenu); `checked` gets the entry checked when
// the menu opened.
inline QStringList ChoosePasses(PlaneWindow& window, const QString& text, QString* checked = nullptr,
                                Pixel pixel = {10, 10})
{
    QStringList entries;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() != QStringLiteral("&Passes") || !action->menu())
                continue;
            for (QAction* entry : action->menu()->actions()) {
                entries << entry->text();
                if (entry->isChecked() && checked)
                    *checked = entry->text();
                if (entry->text() == text)
                    chosen = entry;
            }
        }
        if (chosen)
            chosen->trigger();
        menu->close();
    });
    const QPoint position = At(window, pixel);
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, window.Surface().mapToGlobal(position));
    QApplication::sendEvent(&window.Surface(), &event);
    return entries;
}

// What a plane window of `kind` should show for `range`: the bare scan on a raster of its size, at
// `passes` passes (0: the window's standard count).
inline Raster ScannedPicture(PlaneKind kind, const PlaneRange& range, double aReal = 0, double aImag = 0,
                             int passes = 0)
{
    Raster raster(405, 405, PaletteColour(0));
    switch (kind) {
    case PlaneKind::Mandelbrot:
        ScanPlane(range, MandelbrotPointRule{passes > 0 ? passes : MandelbrotPassLimit}, raster);
        break;
    case PlaneKind::Newton:
        ScanPlane(range, NewtonPointRule{passes > 0 ? passes : NewtonPassLimit}, raster);
        break;
    case PlaneKind::Julia:
        ScanPlane(range, JuliaPointRule{aReal, aImag, passes > 0 ? passes : JuliaPassLimit}, raster);
        break;
    }
    return raster;
}

// The pixels of a plane picture that are not the black background.
inline int Coloured(const QImage& picture) { return CountNot(picture, PaletteColour(0)); }

} // namespace morvanes::testing
