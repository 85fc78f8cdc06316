#pragma once
// TimingPanel: how long the last drawing took, hidden until a drawing completes.
//
// The full variant (Label7 "Start" + Text6, Label8 "Finish" + Text7, Label6 "描画時間" over Label9)
// shows the start and finish time of day and the elapsed time; the elapsed-only variant (Label3
// "描画時間" over Label2) shows the elapsed time alone. The panel only shows what it is given; the
// window reads the clock.

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <cstdint>

namespace morvanes {

class TimingPanel {
public:
    // The full variant; `top` is the twips row of Label7 and Text6 (3600, or 3720 on Form5).
    static TimingPanel Full(QWidget* window, int top);
    // The elapsed-only variant with Label3 at (left, top) and Label2 360 twips below it.
    static TimingPanel ElapsedOnly(QWidget* window, int left, int top);

    void ShowTimes(int start, int finish, int elapsed);
    void ShowElapsed(std::int64_t elapsed);
    void HideTimes();

    // The two text boxes of the full variant, which take part in the window's tab order.
    QLineEdit* StartBox() const { return text6_; }
    QLineEdit* FinishBox() const { return text7_; }

private:
    TimingPanel() = default;

    // Full variant.
    QLabel* label6_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label8_ = nullptr;
    QLabel* label9_ = nullptr;
    QLineEdit* text6_ = nullptr;
    QLineEdit* text7_ = nullptr;
    // Elapsed-only variant.
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
};

} // namespace morvanes
