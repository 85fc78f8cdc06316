#pragma once
// The complex-plane window: a 405-pixel square picture, the four range fields (and on the
// "Complex Numbers" window two more for the constant A), "start", "clear" and "menu", and the full
// timing panel. One frame, three windows; they differ only in layout details and point rule:
//
//   Form2 "Mandelbrot Set"   PlaneKind::Mandelbrot   MandelbrotPointRule
//   Form4 "Julia Set"        PlaneKind::Newton       NewtonPointRule (the basins of z³ = 1)
//   Form5 "Complex Numbers"  PlaneKind::Julia        JuliaPointRule{AReal, AImag}
//
// "start" reads the clock, scans the committed rectangle onto the picture, reads the clock again
// and shows the three times. A range with equal bounds or a zero step on either axis (a fresh
// window, where every bound reads 0) clears the picture, draws nothing and shows its times as any
// other drawing does.

#include "plane/PlaneRange.h"
#include "surface/DrawingSurface.h"
#include "widgets/Clock.h"
#include "widgets/ParamField.h"
#include "widgets/TimingPanel.h"

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace morvanes {

enum class PlaneKind {
    Mandelbrot, // Form2, "Mandelbrot Set"
    Newton,     // Form4, "Julia Set"
    Julia,      // Form5, "Complex Numbers"
};

class PlaneWindow final : public QWidget {
    Q_OBJECT

public:
    // `clock` is read at the beginning and end of every "start"; it must outlive the window.
    PlaneWindow(PlaneKind kind, std::function<void()> showMenu, const Clock& clock);

    PlaneKind Kind() const { return kind_; }
    DrawingSurface& Surface() { return *picture_; }

    // The committed values (0 until their field is first committed with Enter).
    const PlaneRange& Range() const { return range_; }
    double AReal() const { return aReal_; }
    double AImag() const { return aImag_; }

    // The times of the last "start", in seconds of the day (elapsed: seconds).
    int StartTime() const { return startTime_; }
    int FinishTime() const { return finishTime_; }
    int ElapsedTime() const { return elapsedTime_; }

    // The "start" and "clear" handlers; the benchmark drives Start directly.
    void Start();
    void Clear();

private:
    void Scan();

    PlaneKind kind_;
    std::function<void()> showMenu_;
    const Clock& clock_;

    PlaneRange range_;
    double aReal_ = 0.0;
    double aImag_ = 0.0;
    int startTime_ = 0;
    int finishTime_ = 0;
    int elapsedTime_ = 0;

    DrawingSurface* picture_ = nullptr;
    // Text1 … Text4, then Text5 and Text8 on Form5: the order in which "clear" empties them.
    std::vector<ParamField*> fields_;
    TimingPanel panel_;
};

} // namespace morvanes
