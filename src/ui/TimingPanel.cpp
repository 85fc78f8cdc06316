/*
 * Builds the timing panel's controls on a window and shows or hides them. Full and ElapsedOnly
 * create hidden labels and time boxes at twips positions, tag the controls that carry times with a
 * RoleProperty value, and keep them in one alternative of the controls_ variant. ShowTimes works
 * only on a Full panel and ShowElapsed only on an ElapsedOnly panel, because std::get throws
 * std::bad_variant_access on the other alternative. HideTimes, StartBox and FinishBox work on
 * either.
 */
#include "ui/TimingPanel.h"

#include "core/text/Clock.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/ParamField.h"

namespace morvanes {

namespace {

// Turns a count of seconds into a QString through FormatClock, in the given clock pattern.
QString Format(std::int64_t seconds, ClockPattern pattern)
{
    return QString::fromStdString(FormatClock(seconds, pattern));
}

// A 975 × 270 twips time box with its top-left corner at (left, top), on the FieldGrey base, kept
// hidden until ShowTimes shows it.
QLineEdit* AddTimeBox(QWidget* window, const char* name, int left, int top)
{
    auto* box = Place(new QLineEdit(window), name, {left, top, 975, 270}, JapaneseFont(9.75));
    QPalette colours = box->palette();
    colours.setColor(QPalette::Base, FieldGrey);
    box->setPalette(colours);
    box->hide();
    return box;
}

// Hides any control and returns it, so that each control can be created and hidden in one
// expression.
template <class Control>
Control* Hidden(Control* control)
{
    control->hide();
    return control;
}

// One visitor out of one lambda per variant.
template <class... Lambdas>
struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};

} // namespace

// Each row is 360 twips below the one before it. With top 3600, Start is at 3600, Finish at 3960,
// the title at 4320 and the elapsed time at 4560. The captions sit at left 6480 and the boxes at
// 7200.
TimingPanel TimingPanel::Full(QWidget* window, int top)
{
    constexpr Qt::Alignment TopLeft = Qt::AlignLeft | Qt::AlignTop;
    auto* startCaption = Hidden(
        AddLabel(window, "Label7", QStringLiteral("Start"), {6480, top, 735, 255}, JapaneseFont(11.25), TopLeft));
    auto* start = AddTimeBox(window, "Text6", 7200, top);
    start->setProperty(RoleProperty, QStringLiteral("StartTime"));
    auto* finishCaption = Hidden(AddLabel(window, "Label8", QStringLiteral("Finish"), {6480, top + 360, 735, 255},
                                          JapaneseFont(11.25), TopLeft));
    auto* finish = AddTimeBox(window, "Text7", 7200, top + 360);
    finish->setProperty(RoleProperty, QStringLiteral("FinishTime"));
    auto* title = Hidden(AddLabel(window, "Label6", QStringLiteral("描画時間"), {6480, top + 720, 1695, 255},
                                  JapaneseFont(11.25), Qt::AlignCenter));
    auto* elapsed = Hidden(AddLabel(window, "Label9", QString(), {6480, top + 960, 1695, 375}, JapaneseFont(15.75),
                                    Qt::AlignCenter, LabelBorder::SunkenSingle));
    elapsed->setProperty(RoleProperty, QStringLiteral("ElapsedTime"));
    // The six widgets in `all` are shown and hidden in this order. The elapsed, start and finish
    // pointers name three of the same widgets again, so that their texts can be set directly.
    return TimingPanel(
        FullControls{{title, startCaption, finishCaption, elapsed, start, finish}, elapsed, start, finish});
}

// The elapsed label has the same left as the title and sits 360 twips lower. With top 1000, the
// title is at 1000 and the time at 1360.
TimingPanel TimingPanel::ElapsedOnly(QWidget* window, int left, int top)
{
    auto* title = Hidden(AddLabel(window, "Label3", QStringLiteral("描画時間"), {left, top, 1575, 375},
                                  JapaneseFont(14.25), Qt::AlignCenter));
    auto* elapsed = Hidden(AddLabel(window, "Label2", QString(), {left, top + 360, 1575, 375}, JapaneseFont(14.25),
                                    Qt::AlignCenter, LabelBorder::SunkenSingle));
    elapsed->setProperty(RoleProperty, QStringLiteral("ElapsedTime"));
    return TimingPanel(ElapsedControls{title, elapsed});
}

void TimingPanel::ShowTimes(int start, int finish, int elapsed)
{
    // Throws std::bad_variant_access on a panel made by ElapsedOnly.
    FullControls& full = std::get<FullControls>(controls_);
    for (QWidget* control : full.all)
        control->show();
    // Each text is emptied before it is set, as the panel has always done it.
    full.start->setText(QString());
    // Start and finish are given in the HhMmSs pattern and the elapsed time in HMmSs.
    full.start->setText(Format(start, ClockPattern::HhMmSs));
    full.finish->setText(QString());
    full.finish->setText(Format(finish, ClockPattern::HhMmSs));
    full.elapsed->setText(QString());
    full.elapsed->setText(Format(elapsed, ClockPattern::HMmSs));
}

void TimingPanel::ShowElapsed(std::int64_t elapsed)
{
    // Throws std::bad_variant_access on a panel made by Full.
    ElapsedControls& panel = std::get<ElapsedControls>(controls_);
    panel.elapsed->show();
    panel.title->show();
    panel.elapsed->setText(Format(elapsed, ClockPattern::HMmSs));
}

void TimingPanel::HideTimes()
{
    // Only the elapsed-only branch empties its text before hiding. The full branch keeps its
    // texts, and ShowTimes replaces them later.
    std::visit(Overloaded{[](FullControls& full) {
                              // The texts stay as they are, hidden, until the next drawing.
                              for (QWidget* control : full.all)
                                  control->hide();
                          },
                          [](ElapsedControls& panel) {
                              panel.elapsed->setText(QString());
                              panel.elapsed->hide();
                              panel.title->hide();
                          }},
               controls_);
}

QLineEdit* TimingPanel::StartBox() const
{
    // std::get_if gives null for the other alternative, so these two getters return nullptr on an
    // elapsed-only panel.
    const auto* full = std::get_if<FullControls>(&controls_);
    return full ? full->start : nullptr;
}

QLineEdit* TimingPanel::FinishBox() const
{
    const auto* full = std::get_if<FullControls>(&controls_);
    return full ? full->finish : nullptr;
}

} // namespace morvanes
