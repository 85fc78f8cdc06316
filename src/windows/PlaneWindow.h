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

#include "core/plane/PlaneRange.h"
#include "core/text/Clock.h"
#include "ui/FigureWindow.h"
#include "ui/ParamField.h"
#include "ui/TimingPanel.h"

#include <vector>

namespace morvanes {

enum class PlaneKind {
    Mandelbrot, // Form2, "Mandelbrot Set"
    Newton,     // Form4, "Julia Set"
    Julia,      // Form5, "Complex Numbers"
};

class PlaneWindow final : public FigureWindow {
    Q_OBJECT

public:
    // `clock` is read at the beginning and end of every "start"; it must outlive the window.
    PlaneWindow(PlaneKind kind, std::function<void()> showMenu, const Clock& clock);

    // The committed values (0 until their field is first committed with Enter).
    const PlaneRange& Range() const { return range_; }
    double AReal() const { return aReal_; }
    double AImag() const { return aImag_; }

    void Start() override;
    void Clear() override;

protected:
    NamedValues StoredValues() const override;

private:
    void Scan();

    PlaneKind kind_;
    const Clock& clock_;

    PlaneRange range_;
    double aReal_ = 0.0;
    double aImag_ = 0.0;
    // The times of the last "start", in seconds of the day (elapsed: seconds).
    int startTime_ = 0;
    int finishTime_ = 0;
    int elapsedTime_ = 0;

    // Text1 … Text4, then Text5 and Text8 on Form5: the Enter chain, and the order in which "clear"
    // empties them.
    std::vector<ParamField*> fields_;
    TimingPanel timing_;
};

} // namespace morvanes
