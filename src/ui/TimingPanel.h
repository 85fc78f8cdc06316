#pragma once
// TimingPanel: how long the last drawing took, hidden until a drawing completes.
//
// The full variant (Label7 "Start" + Text6, Label8 "Finish" + Text7, Label6 "描画時間" over Label9)
// shows the start and finish time of day and the elapsed time; the elapsed-only variant (Label3
// "描画時間" over Label2) shows the elapsed time alone. The panel only shows what it is given; the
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
    // The full variant; `top` is the twips row of Label7 and Text6 (3600, or 3720 on Form5).
    static TimingPanel Full(QWidget* window, int top);
    // The elapsed-only variant with Label3 at (left, top) and Label2 360 twips below it.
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
        // Label6, Label7, Label8, Label9, Text6, Text7: the order in which they are shown and hidden.
        std::array<QWidget*, 6> all;
        QLabel* elapsed;     // Label9
        QLineEdit* start;    // Text6
        QLineEdit* finish;   // Text7
    };
    struct ElapsedControls {
        QLabel* title;   // Label3
        QLabel* elapsed; // Label2
    };

    explicit TimingPanel(std::variant<FullControls, ElapsedControls> controls) : controls_(controls) {}

    std::variant<FullControls, ElapsedControls> controls_;
};

} // namespace morvanes
