#pragma once
// Checks of a window's layout that need no copy of its tables: which named controls it has, that
// every caption fits its box in its own font, that every text is in the faces the program uses;
// and a check of one sampled row of a layout table. Each returns what is wrong, one line a fault,
// so that a test can report all of them at once with VERIFY_NO_FAULTS.

#include "ui/Fonts.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSet>
#include <QStringList>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <initializer_list>

// Passes when the list of faults is empty, else fails and prints every one of them.
#define VERIFY_NO_FAULTS(faults)                                                                                       \
    do {                                                                                                               \
        const QStringList verifiedFaults = (faults);                                                                   \
        QVERIFY2(verifiedFaults.isEmpty(), qPrintable(verifiedFaults.join(QLatin1Char('\n'))));                        \
    } while (false)

namespace morvanes::testing {

// The object names of every widget inside the window; Qt's own inner widgets (qt_…) left out and
// a widget without a name listed by its class, as "(QFrame)".
inline QSet<QString> NamedControls(const QWidget& window)
{
    QSet<QString> names;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty())
            names.insert(QStringLiteral("(%1)").arg(QString::fromLatin1(control->metaObject()->className())));
        else if (!name.startsWith(QLatin1String("qt_")))
            names.insert(name);
    }
    return names;
}

// The controls that the window has but should not, and those it should have but has not. Every
// control but the option buttons of a frame stands directly on the window.
inline QStringList ControlSetFaults(const QWidget& window, const QSet<QString>& expected)
{
    const QSet<QString> actual = NamedControls(window);
    QStringList faults;
    for (const QString& name : actual - expected)
        faults << QStringLiteral("stray control %1").arg(name);
    for (const QString& name : expected - actual)
        faults << QStringLiteral("missing control %1").arg(name);
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const QWidget* parent = control->parentWidget();
        if (parent != &window && !qobject_cast<const QGroupBox*>(parent) &&
            !control->objectName().startsWith(QLatin1String("qt_")))
            faults << QStringLiteral("%1 stands on %2, not on the window")
                          .arg(control->objectName(), parent->objectName());
    }
    faults.sort();
    return faults;
}

// The named controls that are hidden (not shown with the window).
inline QSet<QString> HiddenControls(const QWidget& window)
{
    QSet<QString> names;
    for (const QWidget* control : window.findChildren<QWidget*>())
        if (control->isHidden() && !control->objectName().isEmpty() &&
            !control->objectName().startsWith(QLatin1String("qt_")))
            names.insert(control->objectName());
    return names;
}

inline QSet<QString> Names(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* name : names)
        set.insert(QString::fromUtf8(name));
    return set;
}

// What a control shows as its caption: a label's or button's text, a frame's title, a text box's
// text, or a window's title.
inline QString Caption(const QWidget& control)
{
    if (auto* label = qobject_cast<const QLabel*>(&control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(&control))
        return button->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(&control))
        return frame->title();
    if (auto* box = qobject_cast<const QLineEdit*>(&control))
        return box->text();
    return control.windowTitle();
}

inline QString SizeText(QSize size) { return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()); }

// Where the ink of `text` falls when it is drawn with `flags` into `box` in `font`: the smallest
// rectangle holding every pixel that the text covers, in the coordinates of `box`; empty for a
// text without ink. The text is drawn on a canvas far larger than the box, so ink outside it shows.
inline QRect InkRect(const QFont& font, const QRect& box, int flags, const QString& text)
{
    const int margin = 4 * QFontMetrics(font).height() + box.width();
    QImage canvas(box.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(margin, margin), box.size()), flags | Qt::TextDontClip, text);
    }
    QRect ink;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) >= 128) // at least half covered: the faint edges of glyphs do not count
                ink |= QRect(x, y, 1, 1);
    return ink.translated(box.topLeft() - QPoint(margin, margin));
}

// The caption of one control, drawn in its font, stays inside the control, so that none of it is
// cut: a label's laid out in its frame as the label lays it out (broken into lines where the label
// wraps), a button's centred on it (beside the indicator of an option button), a frame's title
// across the frame. Empty when it fits or the control has no caption.
inline QStringList CaptionFaults(const QWidget& control)
{
    const QFont& font = control.font();
    QRect ink;
    QRect room = control.rect();
    if (auto* label = qobject_cast<const QLabel*>(&control)) {
        const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        ink = InkRect(font, label->contentsRect(), flags, label->text());
    } else if (auto* option = qobject_cast<const QRadioButton*>(&control)) {
        const QStyle* style = option->style();
        const int indicator = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option) +
            style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option);
        room.setLeft(indicator);
        ink = InkRect(font, room, Qt::AlignLeft | Qt::AlignVCenter, option->text());
    } else if (auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        ink = InkRect(font, room, Qt::AlignCenter, button->text());
    } else if (auto* frame = qobject_cast<const QGroupBox*>(&control)) {
        ink = InkRect(font, room, Qt::AlignHCenter | Qt::AlignTop, frame->title());
    }
    if (ink.isEmpty() || room.contains(ink))
        return {};
    return {QStringLiteral("%1 \"%2\": its ink spans %3 from %4, %5; there is room for %6 from %7, %8")
                .arg(control.objectName(), Caption(control), SizeText(ink.size()))
                .arg(ink.x())
                .arg(ink.y())
                .arg(SizeText(room.size()))
                .arg(room.x())
                .arg(room.y())};
}

inline QStringList CaptionsThatDoNotFit(const QWidget& window)
{
    QStringList faults;
    for (const QWidget* control : window.findChildren<QWidget*>())
        faults << CaptionFaults(*control);
    return faults;
}

// Every text of the window is bold, in the Japanese face except the controls named in `titles`,
// which are in the title face, and underlined only in the controls named in `underlined`.
inline QStringList FontFaults(const QWidget& window, const QSet<QString>& titles, const QSet<QString>& underlined)
{
    QStringList faults;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!qobject_cast<const QLabel*>(control) && !qobject_cast<const QAbstractButton*>(control) &&
            !qobject_cast<const QGroupBox*>(control) && !qobject_cast<const QLineEdit*>(control))
            continue;
        const QString name = control->objectName();
        const QFont& font = control->font();
        const QString family = titles.contains(name) ? TitleFamily : JapaneseFamily;
        if (font.family() != family || !font.bold())
            faults << QStringLiteral("%1 is in %2%3, not bold %4")
                          .arg(name, font.bold() ? QStringLiteral("bold ") : QString(), font.family(), family);
        if (font.underline() != underlined.contains(name))
            faults << QStringLiteral("%1 is %2underlined")
                          .arg(name, font.underline() ? QString() : QStringLiteral("not "));
    }
    return faults;
}

// One row of a layout table: a control (or the window itself) by name, its caption, its rectangle
// in twips (15 to a pixel), the point size of its font (0: a control with no text of its own), and
// for a label its horizontal alignment.
struct LayoutRow {
    const char* name;
    const char* caption; // UTF-8
    QRect twips;
    double points;
    Qt::Alignment align = {};
};

inline QStringList RowMismatches(const QWidget& window, const LayoutRow& row)
{
    const QString name = QString::fromLatin1(row.name);
    const QWidget* control = name == window.objectName() ? &window : window.findChild<QWidget*>(name);
    if (!control)
        return {QStringLiteral("no control %1").arg(name)};
    QStringList faults;
    const QRect pixels(row.twips.x() / 15, row.twips.y() / 15, row.twips.width() / 15, row.twips.height() / 15);
    if (control->geometry() != pixels)
        faults << QStringLiteral("%1 stands at %2, %3 with %4, not at %5, %6 with %7")
                      .arg(name)
                      .arg(control->x())
                      .arg(control->y())
                      .arg(SizeText(control->size()))
                      .arg(pixels.x())
                      .arg(pixels.y())
                      .arg(SizeText(pixels.size()));
    if (Caption(*control) != QString::fromUtf8(row.caption))
        faults << QStringLiteral("%1 reads \"%2\", not \"%3\"")
                      .arg(name, Caption(*control), QString::fromUtf8(row.caption));
    if (row.points > 0) {
        // Points at 96 dpi: 4 pixels to 3 points.
        const int pixelSize = static_cast<int>(std::lround(row.points * 4 / 3));
        if (control->font().pixelSize() != pixelSize)
            faults << QStringLiteral("%1 has a %2-pixel font, not %3")
                          .arg(name)
                          .arg(control->font().pixelSize())
                          .arg(pixelSize);
    }
    if (auto* label = qobject_cast<const QLabel*>(control); label && row.align != Qt::Alignment{}) {
        const Qt::Alignment horizontal = label->alignment() & Qt::AlignHorizontal_Mask;
        if (horizontal != row.align)
            faults << QStringLiteral("%1 is aligned %2, not %3").arg(name).arg(int(horizontal)).arg(int(row.align));
    }
    return faults;
}

// Every fault of every row.
inline QStringList RowsMismatches(const QWidget& window, std::initializer_list<LayoutRow> rows)
{
    QStringList faults;
    for (const LayoutRow& row : rows)
        faults << RowMismatches(window, row);
    return faults;
}

} // namespace morvanes::testing
