#pragma once
// Drives a window as a user does and reads its picture: find a control, click a button, type a
// value and press Enter, walk the Tab key, count pixels. Controls are found by their role ("start",
// "clear", "menu", the name of a field's value as "RealMin", "StartTime"); the object names (the
// historical control names) are for the layout checks.

#include "core/raster/Raster.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace morvanes::testing {

// The window's control of that name; a missing control ends the test program at once, naming it.
template <class Control = QWidget>
Control* Find(const QWidget& window, const QString& name)
{
    auto* control = window.findChild<Control*>(name);
    if (!control)
        qFatal("no control %s in %s", qPrintable(name), qPrintable(window.objectName()));
    return control;
}

template <class Control = QWidget>
Control* Find(const QWidget& window, const char* name)
{
    return Find<Control>(window, QString::fromLatin1(name));
}

// The window's control with that role; a missing one ends the test program at once, naming it.
template <class Control = QWidget>
Control* ByRole(const QWidget& window, const char* role)
{
    for (Control* control : window.findChildren<Control*>())
        if (control->property("role").toString() == QLatin1String(role))
            return control;
    qFatal("no control with the role %s in %s", role, qPrintable(window.windowTitle()));
}

inline void Click(const QWidget& window, const char* role)
{
    QTest::mouseClick(ByRole<QAbstractButton>(window, role), Qt::LeftButton);
}

// Empties the field with that role, types `text` into it and presses Enter.
inline void Commit(const QWidget& window, const char* role, const QString& text)
{
    auto* box = ByRole<QLineEdit>(window, role);
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The names of the controls the Tab key visits from the focused one, `steps` presses in all; the
// focused control first.
inline QStringList TabWalk(qsizetype steps)
{
    QStringList order{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    return order;
}

// The number of pixels of the picture that are not `colour`.
inline int CountNot(const QImage& picture, Colour colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixel(x, y) != colour;
    return count;
}

inline bool IsBlank(const QImage& picture, Colour background) { return CountNot(picture, background) == 0; }

// The number of pixels in which the picture differs from the raster (a picture of another size
// differs everywhere).
inline int Mismatches(const QImage& picture, const Raster& expected)
{
    if (picture.width() != expected.Width() || picture.height() != expected.Height())
        return expected.Width() * expected.Height();
    int count = 0;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            count += picture.pixel(x, y) != expected.Pixel(x, y);
    return count;
}

} // namespace morvanes::testing
