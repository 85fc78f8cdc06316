#pragma once
// The scan of a plane window's "start": clear the canvas, scale it so that RealMin is the left edge
// and ImagMax the top, then walk the grid column by column (re from RealMin towards RealMax), each
// column from ImagMin towards ImagMax, ask the window's point rule about every grid point and plot
// those it colours at (re, −im). ScanGrid is the one pair of loops; ScanPlane draws with it and
// ScanPassCounts records the rule's answers without a canvas (for measuring the bare computation).
//
// A range that IsScannable rejects (equal bounds, a zero step, a bound that is not finite) draws
// nothing: the canvas is still cleared and, for finite bounds, scaled.

#include "core/plane/CountingLoop.h"
#include "core/plane/PlaneRange.h"
#include "core/plane/PointRules.h"
#include "core/raster/Canvas.h"

#include <concepts>
#include <utility>
#include <vector>

namespace morvanes {

// The palette entry of a point that escaped or settled at pass n >= 1: 1 + (n mod 15), never 0.
constexpr PaletteIndex PassPaletteIndex(int n) { return 1 + n % 15; }

// Calls visit(re, im) for every grid point of `range`, in scan order.
template <class Visit>
void ScanGrid(const PlaneRange& range, Visit&& visit)
{
    if (!IsScannable(range))
        return;
    const PlaneSteps steps = StepsOf(range);
    CountingLoop(range.RealMin, range.RealMax, steps.RealStep, [&](double re) {
        CountingLoop(range.ImagMin, range.ImagMax, steps.ImagStep, [&](double im) { visit(re, im); });
    });
}

// Clears `canvas` and sets its scale to the corners (RealMin, −ImagMax) and (RealMax, −ImagMin).
// The scale is left alone when a bound is not finite.
void PreparePlaneCanvas(const PlaneRange& range, Canvas& canvas);

// Templated on the canvas as well as the rule: a window hands over its final DrawingSurface, so
// PlotPoint is called directly (and inlined) instead of through the Canvas interface.
template <PointRule Rule, std::derived_from<Canvas> Surface>
void ScanPlane(const PlaneRange& range, Rule&& rule, Surface& canvas)
{
    PreparePlaneCanvas(range, canvas);
    ScanGrid(range, [&](double re, double im) {
        const int n = rule(re, im);
        if (n >= 1)
            canvas.PlotPoint(re, -im, PaletteColour(PassPaletteIndex(n)));
    });
}

// Replaces the contents of `counts` with the rule's answer for every grid point, in scan order.
template <PointRule Rule>
void ScanPassCounts(const PlaneRange& range, Rule&& rule, std::vector<int>& counts)
{
    counts.clear();
    ScanGrid(range, [&](double re, double im) { counts.push_back(rule(re, im)); });
}

} // namespace morvanes
