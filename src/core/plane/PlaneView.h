#pragma once
// The arithmetic of exploring a plane picture with the mouse: which point of the complex plane a
// pixel shows and which pixel a point lands on, the view that a dragged rectangle or a wheel step
// asks for, how deep double precision lets a view go, the text a bound is written into its field
// with, and the earlier views that "Back" walks through.
//
// A plane window draws `range` with the scale (RealMin, −ImagMax)–(RealMax, −ImagMin) and plots
// every point at (re, −im). PlaneView maps through a PixelGrid with that scale, the surface's own
// mapping, so a point maps to the pixel the drawing puts it on, and a pixel's centre is the point
// shown there.

#include "core/plane/PlaneRange.h"
#include "core/raster/PixelGrid.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

namespace morvanes {

// A pixel of a picture's client area, counted from the top-left pixel.
struct Pixel {
    int column = 0;
    int row = 0;

    friend bool operator==(const Pixel&, const Pixel&) = default;
};

struct PlanePoint {
    double re = 0.0;
    double im = 0.0;

    friend bool operator==(const PlanePoint&, const PlanePoint&) = default;
};

class PlaneView {
public:
    // The picture of width × height pixels that a scan of `range` draws. The range must be finite
    // with distinct bounds on both axes (as IsScannable demands).
    PlaneView(const PlaneRange& range, int width, int height);

    const PlaneRange& Range() const { return range_; }

    // Continuous pixel coordinates of a point, exactly as the surface computes them.
    double ColumnOf(double re) const;
    double RowOf(double im) const;
    // The pixel the drawing puts a point on, or nothing when it falls off the picture.
    std::optional<Pixel> PixelOf(PlanePoint point) const;
    // The point at the centre of a pixel.
    PlanePoint PointAt(Pixel pixel) const;

    // The view whose corners are the points of two opposite corner pixels of a rectangle, given in
    // either order: the left column's point becomes RealMin, the right one's RealMax, the top row's
    // ImagMax and the bottom row's ImagMin, so the new view runs the same way as this one.
    PlaneRange Framed(Pixel corner, Pixel opposite) const;
    // The view `factor` times deeper around the point of `pixel`, which stays on that pixel: every
    // bound moves towards the point to 1 / factor of its distance (factor 2 halves both ranges,
    // 0.5 doubles them).
    PlaneRange ZoomedAround(Pixel pixel, double factor) const;

private:
    PlaneRange range_;
    PixelGrid grid_; // the user y of a point is −im
};

// The opposite corner of a rubber band dragged from `press` to `pointer` on a picture of
// width × height pixels. The band stays on the picture: free (`square` false), the corner is the
// pointer clipped to the picture; square, it is the far corner of a square reaching from `press`
// towards the pointer as far as the pointer is on its farther axis, or to the picture's edge if that
// comes first.
Pixel DragCorner(Pixel press, Pixel pointer, int width, int height, bool square);

// How deep double precision resolves a view. On each axis the bounds must be finite and lie at least
// RelativeResolution of their larger magnitude apart, so that every one of the 405 columns or rows
// has a double of its own (a double's spacing is at most 2.2e-16 of its magnitude, a pixel is then
// at least 2.5e-16 of it); and at least SmallestSpan apart, which keeps the surface's 405 / span and
// the grid step well inside the range of normal doubles wherever the view lies.
constexpr double RelativeResolution = 1e-13;
constexpr double SmallestSpan = 1e-300;
bool IsResolvable(const PlaneRange& range);

// The views a window's picture has shown, for "Back". Every drawing of a view makes it the current
// one and puts the one before it (if different) on the list of earlier views; a drawing that draws
// nothing leaves the picture without a view, and "Back" from there returns to the last one shown.
// The list keeps the latest MaxEarlierViews views: a window lives as long as the program, and its
// memory should not grow with every view drawn in it. Each view keeps the pass choice it was last
// drawn with (PlaneParams::Passes), which "Back" restores with it; drawing the same view with another
// choice changes the current view's choice and adds no step.
template <typename View>
class BasicViewHistory {
public:
    static constexpr std::size_t MaxEarlierViews = 1000;

    // A drawing of `view` has completed, with the pass choice `passes`.
    void Drawn(const View& view, int passes = 0)
    {
        if (current_ && !(*current_ == view))
            Remember(*current_, currentPasses_);
        current_ = view;
        currentPasses_ = passes;
    }
    // A drawing has cleared the picture without drawing a view (its range could not be scanned).
    void DrewNothing()
    {
        if (current_)
            Remember(*current_, currentPasses_);
        current_.reset();
        currentPasses_ = 0;
    }

    // The view the picture shows, if any.
    const std::optional<View>& Current() const { return current_; }
    // The pass choice of the current view (0 when there is none).
    int CurrentPasses() const { return currentPasses_; }
    bool CanGoBack() const { return !earlier_.empty(); }
    // Takes the latest earlier view off the list and makes it current; nothing if there is none.
    std::optional<View> Back()
    {
        if (earlier_.empty())
            return std::nullopt;
        current_ = std::move(earlier_.back().view);
        currentPasses_ = earlier_.back().passes;
        earlier_.pop_back();
        return current_;
    }

private:
    struct Entry {
        View view;
        int passes = 0;
    };
    void Remember(const View& view, int passes)
    {
        if (earlier_.size() == MaxEarlierViews)
            earlier_.pop_front();
        earlier_.push_back({view, passes});
    }

    std::optional<View> current_;
    int currentPasses_ = 0;
    std::deque<Entry> earlier_;
};

using ViewHistory = BasicViewHistory<PlaneRange>;

} // namespace morvanes
