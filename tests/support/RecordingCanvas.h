#pragma once
// A canvas that records every operation with its arguments, so figure tests can
// compare the exact sequence a figure draws. It keeps the pixel grid of the picture it stands for
// (the figure windows' 385 × 385 by default), so figures take the same path on it as on a raster.

#include "core/raster/Canvas.h"
#include "core/raster/PixelGrid.h"

#include <array>
#include <ostream>
#include <vector>

namespace morvanes::testing {

enum class Op { SetScale, Clear, PlotPoint, DrawLine, DrawLineTo, DrawCircle };

struct Call {
    Op op;
    std::array<double, 4> args{}; // unused slots stay 0
    Colour colour = 0;

    friend bool operator==(const Call&, const Call&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Call& call)
{
    static constexpr const char* Names[] = {"SetScale", "Clear", "PlotPoint", "DrawLine", "DrawLineTo", "DrawCircle"};
    out << Names[static_cast<int>(call.op)] << '(' << call.args[0] << ", " << call.args[1] << ", " << call.args[2]
        << ", " << call.args[3] << "; #" << std::hex << call.colour << std::dec << ')';
    return out;
}

class RecordingCanvas final : public Canvas {
public:
    std::vector<Call> calls;

    explicit RecordingCanvas(int width = 385, int height = 385) : grid_(width, height) { }

    void SetScale(double x1, double y1, double x2, double y2) override
    {
        grid_.SetScale(x1, y1, x2, y2);
        calls.push_back({Op::SetScale, {x1, y1, x2, y2}});
    }
    void Clear() override { calls.push_back({Op::Clear, {}}); }
    void PlotPoint(double x, double y, Colour c) override { calls.push_back({Op::PlotPoint, {x, y}, c}); }
    void DrawLine(double x1, double y1, double x2, double y2, Colour c) override
    {
        calls.push_back({Op::DrawLine, {x1, y1, x2, y2}, c});
    }
    void DrawLineTo(double x, double y, Colour c) override { calls.push_back({Op::DrawLineTo, {x, y}, c}); }
    void DrawCircle(double cx, double cy, double r, Colour c) override
    {
        calls.push_back({Op::DrawCircle, {cx, cy, r}, c});
    }

    const PixelGrid& Grid() const override { return grid_; }

    std::vector<Call> OfKind(Op op) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }

private:
    PixelGrid grid_;
};

} // namespace morvanes::testing
