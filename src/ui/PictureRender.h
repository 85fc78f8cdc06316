#pragma once
// Drawing a figure's picture at any size, away from its window: what `morvanes render` and a
// window's "Save Image…" at another size share.
//
// A plane figure at the window's 405 × 405 is the window's picture pixel for pixel; at any other size
// it has one grid point per pixel (see core/render/PlaneGrid.h), computed on every thread and kept as
// one byte a pixel. With antialiasing N (2 … 4) every pixel is the average of the palette colours of
// its N × N grid points in the picture of N·W × N·H (always the grid of one point per pixel), each
// channel rounded to the nearest; the sub-samples are computed a band of rows at a time, so the
// memory is the W × H RGB picture and one band. A line figure scales itself to the picture as it does
// in its window, lines one pixel wide (antialiasing does not apply to it).

#include "core/vector/VectorCanvas.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvanes {

enum class RenderFigure { Mandelbrot, Julia, Newton, Koch, Dragon, Circles, Automaton };

// What to draw, with every value filled in.
struct RenderRequest {
    RenderFigure figure = RenderFigure::Mandelbrot;
    // Every value the picture is drawn from, by the names and in the order its window gives them.
    std::vector<std::pair<std::string, double>> values;
    // The texts the values were given as (the Mandelbrot and Julia figures' values only), with
    // every digit: a view past double precision is drawn from them (see RenderImage).
    std::vector<std::pair<std::string, std::string>> texts;
    // The plane figures' pass limit (the window's standard count unless Passes= was given); 0 for
    // the line figures. With `automaticPasses` (Passes=auto) the count is chosen as the windows'
    // Automatic does (core/render/AutomaticPasses.h), starting from this standard count.
    int passes = 0;
    bool automaticPasses = false;
    int width = 0;
    int height = 0;
    // Samples per pixel on each axis for a plane figure: 1 (none) to MaxAntialias.
    int antialias = 1;
    std::string output;

    // The value named `name`; NaN when there is none.
    double Value(const char* name) const;
    // The text value `name` was given as; empty when it was not given.
    std::string Text(const char* name) const;
};

// A figure as the render command and the picture files know it.
struct FigureInfo {
    const char* name; // on the command line
    RenderFigure figure;
    const char* title; // the window's caption
    int width;         // the window's picture
    int height;
    int passes; // the window's standard pass limit; 0 for a line figure
    // The values by name and in the window's order, as the README's pictures have them.
    std::vector<std::pair<const char*, double>> defaults;
};

// The seven figures, in the menu's order.
const std::vector<FigureInfo>& Figures();
// The figure of that command-line name, or of that caption; nothing for another.
const FigureInfo* FindFigure(std::string_view name);
const FigureInfo* FindFigureTitled(std::string_view title);
const FigureInfo& InfoOf(RenderFigure figure);
bool IsPlaneFigure(RenderFigure figure);

// The largest picture side drawn, and the most samples per pixel on each axis.
constexpr int MaxRenderSide = 32768;
constexpr int MaxAntialias = 4;
// The most memory the kept picture may take: 32,768 × 32,768 at one byte a pixel.
constexpr std::uint64_t MaxPictureBytes = 1ULL << 30;

// The bytes the picture of `request` keeps while it is drawn and written (its pixels, and for an
// antialiased picture one band of sub-samples).
std::uint64_t PictureBytes(const RenderRequest& request);
// Why the picture of `request` cannot be kept, in a sentence; empty when it can: more than
// MaxPictureBytes, or more than the memory the machine has available now.
std::string PictureMemoryProblem(const RenderRequest& request);

// The request for a window's picture: the figure of that caption, `values` by name (a plane
// figure's Passes among them, or the standard count without it), at width × height; `texts` are the
// same values as the window's saved picture writes them (every digit of a deep view's bounds).
// Nothing for a caption no figure has.
std::optional<RenderRequest> RequestForPicture(const QString& title,
                                               const std::vector<std::pair<const char*, double>>& values,
                                               const std::vector<std::pair<const char*, std::string>>& texts, int width,
                                               int height, int antialias = 1);

// The picture's text chunks: Software, Title (the window's caption), then every value by name as
// its shortest round-trip text (or, for a text with more than a double's digits, the shortest text
// that reads back as every digit given), and Passes when it is not the window's standard count.
std::vector<std::pair<QString, QString>> RenderTexts(const RenderRequest& request);

// Draws the picture of `request`: a plane figure as an 8-bit indexed image on the 16-colour
// palette (one byte a pixel, no copy of the rendered picture), or antialiased as RGB888; a line
// figure as RGB32 on the window's background. A mandelbrot or julia view that the doubles do not draw
// (DrawsInDoubles, judged as for the window's 405-pixel picture) is drawn with DeepPlane from the
// values' texts, one point per pixel at any size (antialiased: its sub-samples all at once). Polls
// `cancelled` while a plane figure renders; returns nothing when it said yes. `progress(done,
// total)` is called on the calling thread as bands complete (stage by stage for Passes=auto).
// `passes`, if given, gets the count a plane picture was drawn at. A picture too large to allocate
// throws std::bad_alloc.
std::optional<QImage> RenderImage(const RenderRequest& request, const std::atomic<bool>* cancelled = nullptr,
                                  const std::function<void(int, int)>& progress = {}, int* passes = nullptr);

// Whether the output names an SVG drawing: it ends in ".svg", in any case. The other names get a PNG.
bool OutputIsSvg(const std::string& output);

// The line figure of `request` as shapes (see core/vector/VectorCanvas.h), at the picture's size and
// on its window's background; nothing for a plane figure, or for a figure of more than
// VectorElementLimit elements (found out as soon as the drawing passes it).
std::optional<VectorPicture> RenderVector(const RenderRequest& request);

// Draws `request` and writes its file to request.output (through a temporary file renamed onto it
// only once the whole picture is written). Returns 0 when written, 2 on an error with the reason in
// `reason` (a picture that cannot be kept is refused before any work), 130 when `cancelled` said
// yes; neither of the last two leaves a file.
int RenderToFile(const RenderRequest& request, const std::atomic<bool>* cancelled,
                 const std::function<void(int, int)>& progress, std::string* reason);

} // namespace morvanes
