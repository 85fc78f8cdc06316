#pragma once
// `morvanes render`: draws one figure to a PNG file, or a line figure to an SVG drawing, without a
// window or a display.
//
//   morvanes render FIGURE [NAME=VALUE ...] [--size WxH] -o FILE.png|FILE.svg
//   morvanes render --from SAVED.png [NAME=VALUE ...] [--size WxH] -o FILE.png|FILE.svg
//
// --from draws the recipe a saved picture carries (its figure, values and size) again, with any
// value or size given after it in place of the file's.
//
// The file's type follows the extension of -o: ".svg" (any case) writes an SVG drawing of the
// figure's lines, circles or cells (see core/vector/SvgWriter.h), any other name a PNG. Plane
// figures are PNG only, and a figure of more than VectorElementLimit shapes is refused as an SVG.
// FIGURE is one of mandelbrot, julia, newton, koch, dragon, circles, automaton. Every value a window
// stores can be given by the name its picture file records it under; values not given are those of
// the README's pictures. The picture has the window's size unless --size names another: a plane
// figure at the window's 405 × 405 is the window's picture pixel for pixel, at any other size it has
// one grid point per pixel; a line figure scales itself to the picture as it does in its window.
// The file is the one "Save Image…" writes (see ui/PictureFile.h), written only once the whole
// picture is computed, through a temporary file renamed onto FILE.
//
// The command prints nothing on success, except a progress line when stderr is a terminal. An error
// prints one line "morvanes render: …" on stderr and exits with status 2; Ctrl+C exits with 130.
// Neither leaves a file behind.

#include "core/vector/VectorCanvas.h"

#include <QImage>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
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
    std::string output;

    // The value named `name`; NaN when there is none.
    double Value(const char* name) const;
    // The text value `name` was given as; empty when it was not given.
    std::string Text(const char* name) const;
};

// The command line after "render": the request, or help, or the one-line reason it was refused.
struct RenderArguments {
    bool help = false;
    RenderRequest request;
    std::string error; // empty when the command line was understood
};

// Reads the arguments that follow "render". Pure: touches no file.
//
// A value is the whole text read as a double (std::from_chars, with one leading '+' allowed) and
// must be finite; for mandelbrot and julia a number beyond the range of doubles (1e-400) is read
// too, as its nearest double, and the text keeps every digit given, of any length. Passes is a
// whole number from 1 to 100,000,000 (a plain decimal, '+' allowed) or "auto".
// --size takes WxH (or WXH), each side a plain decimal of 1 … MaxRenderSide. A NAME given twice,
// or -o or --size given twice, takes its last value.
RenderArguments ParseRenderArguments(const std::vector<std::string>& arguments);

// `--from FILE.png` (or --from=FILE.png) in the arguments after "render": the same arguments with
// the picture's recipe in its place, read by ReadPicture (see ui/PictureFile.h) — its figure, its
// values as NAME=VALUE and its size as --size — ahead of the others, so that values and a size given
// on the command line override the file's. Arguments without --from come back as they are. A file
// that cannot be read, a FIGURE given beside --from or --from given twice gives nothing and the
// reason in `error`.
std::optional<std::vector<std::string>> ExpandFromPicture(const std::vector<std::string>& arguments,
                                                          std::string* error);

// The largest picture side the command draws.
constexpr int MaxRenderSide = 32768;

// Texts for the command line: the program's usage, the render command's and the version line.
std::string ProgramUsage();
std::string RenderUsage();
std::string VersionLine();

// The picture's text chunks: Software, Title (the window's caption), then every value by name as
// its shortest round-trip text (or, for a text with more than a double's digits, the shortest text
// that reads back as every digit given), and Passes when it is not the window's standard count.
std::vector<std::pair<QString, QString>> RenderTexts(const RenderRequest& request);

// Draws the picture of `request`: a plane figure as an 8-bit indexed image. A mandelbrot or julia
// view that the doubles do not draw (DrawsInDoubles, judged as for the window's 405-pixel picture)
// is drawn with DeepPlane from the values' texts, one point per pixel at any size. Plane figures
// come on the 16-colour
// palette (one byte a pixel, no copy of the rendered picture), a line figure as RGB32 on the
// window's background. Polls `cancelled` while a plane figure renders; returns nothing when it said
// yes. `progress(done, total)` is called on the calling thread as bands complete (stage by stage
// for Passes=auto). `passes`, if given, gets the count a plane picture was drawn at. A picture too
// large to allocate throws std::bad_alloc.
std::optional<QImage> RenderImage(const RenderRequest& request, const std::atomic<bool>* cancelled = nullptr,
                                  const std::function<void(int, int)>& progress = {}, int* passes = nullptr);

// Whether the output names an SVG drawing: it ends in ".svg", in any case. The other names get a PNG.
bool OutputIsSvg(const std::string& output);

// The line figure of `request` as shapes (see core/vector/VectorCanvas.h), at the picture's size and
// on its window's background; nothing for a plane figure, or for a figure of more than
// VectorElementLimit elements (found out as soon as the drawing passes it).
std::optional<VectorPicture> RenderVector(const RenderRequest& request);

// Draws `request` and writes its file (recording the count Passes=auto chose when it is not the
// standard one); what the command does after reading its arguments. Returns
// the exit status (0, 2 or 130) and, on an error, the reason in `reason`.
int RenderToFile(const RenderRequest& request, const std::atomic<bool>* cancelled,
                 const std::function<void(int, int)>& progress, std::string* reason);

// The whole command: `arguments` are those after "render". Returns the exit status.
int RunRenderCommand(const std::vector<std::string>& arguments);

} // namespace morvanes
