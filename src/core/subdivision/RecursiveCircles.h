#pragma once
// The recursive circle figure: circles inscribed in circles.
//
// "start" clears the surface, sets the scale (-220, 220)–(220, -220) and draws the outer circle of
// radius 200 at the origin. Each circle then holds InscribedCount children of radius
// r / RadiusRatio, each r − r / RadiusRatio from its centre at the angles 0, AngleStep,
// 2·AngleStep, … with AngleStep = 6.28318 / InscribedCount, down to Level levels. The tree is walked
// depth first without recursion, by the same per-level counters as the segment subdivision: row k
// of CircleX, CircleY and CircleRadius holds the circle being worked on at level k and
// ChildCount(k) how many of its siblings have been placed. Every circle is drawn the moment it is
// placed, before its children.
//
// The typed values can ask for anything, so a run is bounded:
// - InscribedCount or RadiusRatio 0, NaN or infinite draws the outer circle alone; a Level below 1
//   (or NaN) too; a fractional Level draws its whole part; 100 or more draws CircleMaxLevel levels.
// - A circle whose centre or radius is no longer a finite number (ratios near 0 grow the radii
//   past the double range) is not drawn, and neither are the circles inside it, which could only be
//   infinite or NaN as well. Nothing but finite values reaches the canvas.
// - A run places at most CircleBudget circles (6 circles per circle and 99 levels, or 1e9 circles
//   on one level, would never end); it then stops, leaves its counters at 0 like a finished run
//   and says so in its result.

#include "core/subdivision/FigurePi.h"
#include "core/subdivision/NoAction.h"
#include "core/raster/Canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace morvanes {

inline constexpr int CircleMaxLevel = 99;
inline constexpr int CircleRows = CircleMaxLevel + 2; // a run clears the counter below its deepest level
// The most circles one run places, the outer circle included. A circle of about the outer circle's
// size costs about 4.4 µs on the bare raster, the dearest kind, so a run at the budget ends within
// about a second whatever was typed; the figures worth looking at (6 circles and 6 levels is
// 55,987) stay well inside it.
inline constexpr std::int64_t CircleBudget = 250'000;

struct CircleRun {
    std::int64_t circlesPlaced = 0; // the outer circle included
    bool stoppedEarly = false;      // the budget ran out before the figure was complete

    friend bool operator==(const CircleRun&, const CircleRun&) = default;
};

// The number of levels drawn below the outer circle for the window's three values (see above).
int CircleWalkLevel(double radiusRatio, double inscribedCount, double level);

class RecursiveCircles {
public:
    std::array<double, CircleRows> CircleX{};
    std::array<double, CircleRows> CircleY{};
    std::array<double, CircleRows> CircleRadius{};

    // Row k: circles placed so far inside the current level k − 1 circle; 0 between runs.
    int ChildCount(int row) const { return row >= 0 && row < CircleRows ? childCount_[row] : 0; }

    // The window's whole drawing: Clear, SetScale and every circle in PaletteColour(0). Templated
    // on the canvas like the curves' Draw.
    template <class Surface>
    CircleRun Draw(Surface& canvas, double radiusRatio, double inscribedCount, double level);

    // The walk behind Draw, with the drawing left to the caller: drawCircle(x, y, radius) for the
    // outer circle and then every placed circle, all finite. NoAction times the bare walk.
    template <typename DrawCircleAction>
    CircleRun Walk(double radiusRatio, double inscribedCount, double level, DrawCircleAction&& drawCircle);

private:
    std::array<int, CircleRows> childCount_{};
};

template <typename DrawCircleAction>
CircleRun RecursiveCircles::Walk(double radiusRatio, double inscribedCount, double level,
                                 DrawCircleAction&& drawCircle)
{
    CircleX[0] = 0;
    CircleY[0] = 0;
    CircleRadius[0] = 200;
    drawCircle(CircleX[0], CircleY[0], CircleRadius[0]);
    CircleRun run{1, false};

    const int last = CircleWalkLevel(radiusRatio, inscribedCount, level);
    if (last == 0)
        return run;
    const double AngleStep = (FigurePi * 2) / inscribedCount;

    int k = 0;
    bool skipChildren = false; // the circle just placed could not be drawn
    for (;;) {
        ++k;
        int m = 1;
        if (k > last || skipChildren) {
            skipChildren = false;
            // Unwind: clear the level being left, go up while that level's parent is complete.
            for (;;) {
                childCount_[k] = 0;
                --k;
                if (k < 1)
                    return run;
                if (childCount_[k] < inscribedCount)
                    break;
            }
            m = childCount_[k] + 1;
        }
        if (run.circlesPlaced >= CircleBudget) {
            std::fill(childCount_.begin() + 1, childCount_.begin() + last + 2, 0);
            run.stoppedEarly = true;
            return run;
        }
        ++run.circlesPlaced;

        // Child m of the circle in row k − 1. Child 1 lies at angle 0 even when AngleStep itself
        // overflows (an InscribedCount of 1e-320).
        const double radius = CircleRadius[k - 1] / radiusRatio;
        const double angle = m == 1 ? 0.0 : AngleStep * (m - 1);
        CircleRadius[k] = radius;
        CircleX[k] = (radius * (radiusRatio - 1)) * std::cos(angle) + CircleX[k - 1];
        CircleY[k] = (radius * (radiusRatio - 1)) * std::sin(angle) + CircleY[k - 1];
        if (std::isfinite(CircleX[k]) && std::isfinite(CircleY[k]) && std::isfinite(radius))
            drawCircle(CircleX[k], CircleY[k], radius);
        else
            skipChildren = true;
        ++childCount_[k];
    }
}

template <class Surface>
CircleRun RecursiveCircles::Draw(Surface& canvas, double radiusRatio, double inscribedCount, double level)
{
    const Colour black = PaletteColour(0);
    canvas.Clear();
    canvas.SetScale(-220, 220, 220, -220);
    return Walk(radiusRatio, inscribedCount, level, [&](double x, double y, double radius) {
        canvas.DrawCircle(x, y, radius, black);
    });
}

extern template CircleRun RecursiveCircles::Draw<Canvas>(Canvas& canvas, double radiusRatio, double inscribedCount,
                                                         double level);

} // namespace morvanes
