#pragma once
// TimingPanel: how long the last drawing took, hidden until a drawing completes.
//
// The full variant ("Start" and its time box, "Finish" and its time box, "描画時間" over the elapsed
// time) shows the start and finish time of day and the elapsed time; the elapsed-only variant
// ("描画時間" over the elapsed time) shows the elapsed time alone. The panel only shows what it is given; the
// window reads the clock.

#include "core/text/Clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <array>
#include <cstdint>
#include <variant>

namespace morvanes {

class TimingPanel {
public:
    // The full variant; `top` is the twips row of "Start" and its time box (3600, or 3720 on "Complex Numbers").
    static TimingPanel Full(QWidget* window, int top);
    // The elapsed-only variant with its title at (left, top) and the elapsed time 360 twips below it.
    static TimingPanel ElapsedOnly(QWidget* window, int left, int top);

    // Full variant: shows the panel with the start and finish times of day and the elapsed time.
    void ShowTimes(int start, int finish, int elapsed);
    // Elapsed-only variant: shows the panel with the elapsed time.
    void ShowElapsed(std::int64_t elapsed);
    // Elapsed-only variant: reads the date and time, runs the drawing, reads it again and shows the
    // difference. The panel keeps the earlier time on show until the drawing ends.
    template <class Drawing>
    void TimeDrawing(const Clock& clock, Drawing&& drawing)
    {
        const std::int64_t start = clock.DateTimeNow();
        drawing();
        ShowElapsed(ElapsedDateTime(start, clock.DateTimeNow()));
    }
    void HideTimes();

    // The two text boxes of the full variant, which take part in the window's tab order; nullptr
    // on the elapsed-only variant.
    QLineEdit* StartBox() const;
    QLineEdit* FinishBox() const;

private:
    struct FullControls {
        // The title, the two captions, the elapsed time and the two time boxes: the order in which
        // they are shown and hidden.
        std::array<QWidget*, 6> all;
        QLabel* elapsed;
        QLineEdit* start;
        QLineEdit* finish;
    };
    struct ElapsedControls {
        QLabel* title;
        QLabel* elapsed;
    };

    explicit TimingPanel(std::variant<FullControls, ElapsedControls> controls) : controls_(controls) { }

    std::variant<FullControls, ElapsedControls> controls_;
};

} // namespace morvanes
