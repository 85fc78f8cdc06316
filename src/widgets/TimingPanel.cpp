/*
 * Builds the timing panel's hidden labels and time boxes at twips positions, then shows or hides
 * them. One object holds pointers for both variants, and the ones the factory does not set stay
 * null. HideTimes tells the variants apart by label2_. ShowTimes and ShowElapsed dereference their
 * own variant's pointers without a check, so each may be called only on a panel made by the
 * matching factory.
 */
#include "widgets/TimingPanel.h"

#include "app/Controls.h"
#include "app/Fonts.h"
#include "app/Twips.h"
#include "widgets/Clock.h"

namespace morvanes {

namespace {

constexpr QColor kBoxBackground{192, 192, 192};

QString Format(std::int64_t seconds, ClockPattern pattern)
{
    return QString::fromStdString(FormatClock(seconds, pattern));
}

// A 975 × 270 twips box at (left, top), on the grey base, hidden until ShowTimes.
QLineEdit* AddTimeBox(QWidget* window, const char* name, int left, int top)
{
    auto* box = new QLineEdit(window);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(TwipsRect(left, top, 975, 270));
    box->setFont(JapaneseFont(9.75));
    QPalette colours = box->palette();
    colours.setColor(QPalette::Base, kBoxBackground);
    box->setPalette(colours);
    box->hide();
    return box;
}

QLabel* Hidden(QLabel* label)
{
    label->hide();
    return label;
}

} // namespace

// The rows are 360 twips apart. With top 3600: Start and Text6 are at 3600, Finish and Text7 at
// 3960, Label6 at 4320 and Label9 at 4560.
TimingPanel TimingPanel::Full(QWidget* window, int top)
{
    constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignTop;
    TimingPanel panel;
    panel.label7_ = Hidden(AddLabel(window, "Label7", QStringLiteral("Start"), {6480, top, 735, 255}, JapaneseFont(11.25), kLeft));
    panel.text6_ = AddTimeBox(window, "Text6", 7200, top);
    panel.label8_ =
        Hidden(AddLabel(window, "Label8", QStringLiteral("Finish"), {6480, top + 360, 735, 255}, JapaneseFont(11.25), kLeft));
    panel.text7_ = AddTimeBox(window, "Text7", 7200, top + 360);
    panel.label6_ = Hidden(
        AddLabel(window, "Label6", QStringLiteral("描画時間"), {6480, top + 720, 1695, 255}, JapaneseFont(11.25), Qt::AlignCenter));
    panel.label9_ = Hidden(AddLabel(window, "Label9", QString(), {6480, top + 960, 1695, 375}, JapaneseFont(15.75),
                                    Qt::AlignCenter, LabelBorder::SunkenSingle));
    return panel;
}

TimingPanel TimingPanel::ElapsedOnly(QWidget* window, int left, int top)
{
    TimingPanel panel;
    panel.label3_ = Hidden(
        AddLabel(window, "Label3", QStringLiteral("描画時間"), {left, top, 1575, 375}, JapaneseFont(14.25), Qt::AlignCenter));
    panel.label2_ = Hidden(AddLabel(window, "Label2", QString(), {left, top + 360, 1575, 375}, JapaneseFont(14.25),
                                    Qt::AlignCenter, LabelBorder::SunkenSingle));
    return panel;
}

void TimingPanel::ShowTimes(int start, int finish, int elapsed)
{
    // Needs every full-variant pointer to be set. On an elapsed-only panel they are all null.
    for (QWidget* control : {static_cast<QWidget*>(label6_), static_cast<QWidget*>(label7_), static_cast<QWidget*>(label8_),
                             static_cast<QWidget*>(label9_), static_cast<QWidget*>(text6_), static_cast<QWidget*>(text7_)})
        control->show();
    // Each text is emptied and then set again.
    text6_->setText(QString());
    text6_->setText(Format(start, ClockPattern::HhMmSs));
    text7_->setText(QString());
    text7_->setText(Format(finish, ClockPattern::HhMmSs));
    label9_->setText(QString());
    label9_->setText(Format(elapsed, ClockPattern::HMmSs));
}

void TimingPanel::ShowElapsed(std::int64_t elapsed)
{
    label2_->show();
    label3_->show();
    label2_->setText(Format(elapsed, ClockPattern::HMmSs));
}

void TimingPanel::HideTimes()
{
    // Only ElapsedOnly sets label2_, so a non-null label2_ marks the elapsed-only variant. That
    // variant also empties its text, while the full variant keeps its texts hidden.
    if (label2_) {
        label2_->setText(QString());
        label2_->hide();
        label3_->hide();
        return;
    }
    for (QWidget* control : {static_cast<QWidget*>(label6_), static_cast<QWidget*>(label7_), static_cast<QWidget*>(label8_),
                             static_cast<QWidget*>(label9_), static_cast<QWidget*>(text6_), static_cast<QWidget*>(text7_)})
        control->hide();
}

} // namespace morvanes
