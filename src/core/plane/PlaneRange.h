#pragma once
// The rectangle of the complex plane that a plane window scans, as committed in its four range
// fields, and the grid that divides it: each axis range in GridSteps steps, so nominally 406 × 406
// grid points. The steps are computed here once per scan and handed to the two counting loops.

namespace morvanes {

struct PlaneRange {
    double RealMin = 0.0; // left edge; start of the outer (column) loop
    double RealMax = 0.0; // right edge; bound of the outer loop
    double ImagMin = 0.0; // bottom edge; start of the inner (row) loop
    double ImagMax = 0.0; // top edge; bound of the inner loop

    friend bool operator==(const PlaneRange&, const PlaneRange&) = default;
};

// Everything a plane picture is drawn from: the view, for the Julia set its constant A, and how many
// passes a point gets at most (0: the window's standard count; AutomaticPassChoice: chosen for each
// drawing from what the picture needs, see core/render/AutomaticPasses.h).
struct PlaneParams {
    PlaneRange Range;
    double AReal = 0.0;
    double AImag = 0.0;
    int Passes = 0;
};

// The most passes a plane picture can be asked for.
constexpr int MaxPasses = 100'000'000;
// PlaneParams::Passes of drawings whose count is chosen automatically.
constexpr int AutomaticPassChoice = -1;

constexpr int GridSteps = 405;

// (to − from) / GridSteps. When the difference itself overflows (bounds of opposite sign near the
// ends of the double range) the step is taken as to / GridSteps − from / GridSteps instead, which is
// finite and equal to within rounding, so the scan still covers the whole range.
double GridStep(double from, double to);

struct PlaneSteps {
    double RealStep = 0.0;
    double ImagStep = 0.0;
};

PlaneSteps StepsOf(const PlaneRange& range);

// Whether all four bounds are finite numbers.
bool IsFinite(const PlaneRange& range);

// Whether a scan of `range` draws anything at all: every bound must be finite and neither step may
// be zero. Equal bounds on an axis (a fresh window's range of four zeros, for one) give a zero step,
// with which the counting loop would never move, so such a range is not scanned.
bool IsScannable(const PlaneRange& range);

} // namespace morvanes
