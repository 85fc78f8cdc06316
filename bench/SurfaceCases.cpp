// Cases for the drawing surface and the automaton window.

#include "Bench.h"
#include "Cases.h"

#include "core/raster/Raster.h"
#include "ui/DrawingSurface.h"
#include "windows/AutomatonWindow.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace morvanes::bench {

namespace {

void SurfacePlotPoints(const char* filter)
{
    // Each case returns at once unless Selected accepts its name against the filter given on the
    // command line.
    if (!Selected("surface_plot_points", filter))
        return;
    // 406 × 406 points over a 405-pixel area, as a complex-plane scan plots them.
    DrawingSurface surface(QSize(409, 409), DrawingSurface::Border::Sunken, PaletteColour(0));
    // The window is shown and its pending events handled before timing, so the measured runs draw
    // into a widget already on screen.
    surface.show();
    QCoreApplication::processEvents();
    constexpr int Side = 406;
    std::vector<Colour> bare(405 * 405);
    const Timing t = Compare(
        [&] {
            // Set on every run, so each run maps the same plane rectangle onto the surface.
            surface.SetScale(-2.0, -1.5, 1.0, 1.5);
            double re = -2.0;
            // A step of 3/405 from -2 and from -1.5 gives 406 values per axis, reaching about 1.0
            // and 1.5 at index 405, one more than the 405 pixels.
            for (int i = 0; i < Side; ++i, re += 3.0 / 405) {
                double im = -1.5;
                // Colours cycle through palette entries 1 to 15 along diagonals; entry 0, the
                // background, is never plotted.
                for (int j = 0; j < Side; ++j, im += 3.0 / 405)
                    surface.PlotPoint(re, -im, PaletteColour(1 + (i + j) % 15));
            }
        },
        [&] {
            // The same pixels, mapped the same way, written straight into a buffer.
            const double unit = 405.0 / 3.0;
            double re = -2.0;
            for (int i = 0; i < Side; ++i, re += 3.0 / 405) {
                double im = -1.5;
                for (int j = 0; j < Side; ++j, im += 3.0 / 405) {
                    // Column and row as distances in pixels from the left and top edges, 135
                    // pixels per unit: re = -0.5 gives c = 202.5, written at column 203.
                    const double c = (re + 2.0) * unit;
                    const double r = (-im + 1.5) * unit;
                    // Adding 0.5 and truncating rounds to the nearest pixel; the bounds keep the
                    // index within 0 to 404, so the point at about 405 on each axis (the last
                    // column, the first row) is dropped.
                    if (c >= -0.5 && c < 404.5 && r >= -0.5 && r < 404.5)
                        bare[static_cast<std::size_t>(static_cast<int>(r + 0.5) * 405 + static_cast<int>(c + 0.5))] =
                            PaletteColour(1 + (i + j) % 15);
                }
            }
            // One pixel is read into g_sink, so the buffer's writes have a use.
            g_sink = bare[12345];
        },
        31);
    Report("surface_plot_points", t, "points=" + std::to_string(Side * Side));
}

void SurfaceShortLines(const char* filter)
{
    if (!Selected("surface_short_lines", filter))
        return;
    // One million lines 0.01 to 2 pixels long in random directions.
    constexpr int Lines = 1'000'000;
    // A fixed seed makes every run of the program draw the same million lines.
    std::mt19937 random(90);
    std::uniform_real_distribution<float> position(0.0f, 385.0f), length(0.01f, 2.0f), angle(0.0f, 6.28318f);
    std::vector<std::array<float, 4>> lines(Lines);
    for (auto& line : lines) {
        const float x = position(random), y = position(random), l = length(random), a = angle(random);
        // Endpoints may reach up to 2 units past the 0 to 385 square.
        line = {x, y, x + l * std::cos(a), y + l * std::sin(a)};
    }
    DrawingSurface surface(QSize(385, 385), DrawingSurface::Border::None, PaletteColour(15));
    surface.show();
    QCoreApplication::processEvents();
    Raster bare(385, 385, PaletteColour(15));
    // The surface and the bare raster are both drawn through the same Canvas calls, so both
    // timings cover the same line data and colours.
    const auto draw = [&](Canvas& canvas) {
        canvas.SetScale(0, 385, 385, 0);
        for (const auto& line : lines)
            canvas.DrawLine(line[0], line[1], line[2], line[3], PaletteColour(0));
    };
    const Timing t = Compare([&] { draw(surface); }, [&] { draw(bare); }, 15);
    // The case time divided by the line count: a case time of 50,000,000 ns reports 50.
    Report("surface_short_lines", t, "ns_per_line=" + std::to_string(t.caseNs / Lines));
}

void AutomatonStart(const char* filter)
{
    if (!Selected("automaton_start", filter))
        return;
    AutomatonWindow window([] {});
    window.show();
    QCoreApplication::processEvents();
    // Bare: the same rows computed and each cell's colour written straight into a 533 × 261 pixel
    // buffer, its pixel looked up in tables made beforehand: rule 90 and its pixels, nothing else.
    CellularAutomaton bare;
    std::vector<Colour> pixels(533 * 261);
    std::vector<int> columnOf(541), rowOf(270);
    // Maps j from 0 to 540 to columns by rounding j × 533/540: j = 270 gives 267, and j = 540
    // gives 533, clamped to 532.
    for (int j = 0; j <= 540; ++j)
        columnOf[static_cast<std::size_t>(j)] = std::min(532, static_cast<int>(j * 533.0 / 540.0 + 0.5));
    // Rows the same way, i from 0 to 269 by i × 261/270: i = 135 gives 131 and i = 269 gives 260.
    for (int i = 0; i < 270; ++i)
        rowOf[static_cast<std::size_t>(i)] = std::min(260, static_cast<int>(i * 261.0 / 270.0 + 0.5));
    const Colour live = PaletteColour(7), dead = PaletteColour(0);
    const Timing t = Compare([&] { window.Start(); },
                             [&] {
                                 // Refilled on each run, so every run starts from the same buffer.
                                 std::fill(pixels.begin(), pixels.end(), dead);
                                 pixels[0] = PaletteColour(1);
                                 bare.Grow([&](int j, int i, std::int32_t value) {
                                     pixels[static_cast<std::size_t>(rowOf[static_cast<std::size_t>(i)] * 533 +
                                                                     columnOf[static_cast<std::size_t>(j)])] =
                                         value ? live : dead;
                                 });
                                 g_sink = pixels[12345];
                             },
                             101);
    Report("automaton_start", t);
}

} // namespace

void RunSurfaceCases(const char* filter)
{
    // The cases run in this order, and each one checks the filter itself.
    SurfacePlotPoints(filter);
    SurfaceShortLines(filter);
    AutomatonStart(filter);
}

} // namespace morvanes::bench
