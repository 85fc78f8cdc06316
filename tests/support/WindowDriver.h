#pragma once
// Drives a window as a user does, by the object names of its controls, and reads its picture:
// find a control, click a button, type a value and press Enter, walk the Tab key, count pixels.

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

inline void Click(const QWidget& window, const char* button)
{
    QTest::mouseClick(Find<QAbstractButton>(window, button), Qt::LeftButton);
}

// Empties the field, types `text` into it and presses Enter.
inline void Commit(const QWidget& window, const char* field, const QString& text)
{
    auto* box = Find<QLineEdit>(window, field);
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
