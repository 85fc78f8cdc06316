#pragma once
// A canvas that records every operation with its arguments, so figure tests can
// compare the exact sequence a figure draws.

#include "core/raster/Canvas.h"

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

    void SetScale(double x1, double y1, double x2, double y2) override { calls.push_back({Op::SetScale, {x1, y1, x2, y2}}); }
    void Clear() override { calls.push_back({Op::Clear, {}}); }
    void PlotPoint(double x, double y, Colour c) override { calls.push_back({Op::PlotPoint, {x, y}, c}); }
    void DrawLine(double x1, double y1, double x2, double y2, Colour c) override
    {
        calls.push_back({Op::DrawLine, {x1, y1, x2, y2}, c});
    }
    void DrawLineTo(double x, double y, Colour c) override { calls.push_back({Op::DrawLineTo, {x, y}, c}); }
    void DrawCircle(double cx, double cy, double r, Colour c) override { calls.push_back({Op::DrawCircle, {cx, cy, r}, c}); }

    std::vector<Call> OfKind(Op op) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }
};

} // namespace morvanes::testing
