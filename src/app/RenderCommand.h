#pragma once
// `morvanes render`: draws one figure to a PNG file without a window or a display.
//
//   morvanes render FIGURE [NAME=VALUE ...] [--size WxH] -o FILE.png
//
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
// must be finite; Passes is a whole number from 1 to 100,000,000 (a plain decimal, '+' allowed) or
// "auto".
// --size takes WxH (or WXH), each side a plain decimal of 1 … MaxRenderSide. A NAME given twice,
// or -o or --size given twice, takes its last value.
RenderArguments ParseRenderArguments(const std::vector<std::string>& arguments);

// The largest picture side the command draws.
constexpr int MaxRenderSide = 32768;

// Texts for the command line: the program's usage, the render command's and the version line.
std::string ProgramUsage();
std::string RenderUsage();
std::string VersionLine();

// The picture's text chunks: Software, Title (the window's caption), then every value by name as
// its shortest round-trip text, and Passes when it is not the window's standard count.
std::vector<std::pair<QString, QString>> RenderTexts(const RenderRequest& request);

// Draws the picture of `request`: a plane figure as an 8-bit indexed image on the 16-colour
// palette (one byte a pixel, no copy of the rendered picture), a line figure as RGB32 on the
// window's background. Polls `cancelled` while a plane figure renders; returns nothing when it said
// yes. `progress(done, total)` is called on the calling thread as bands complete (stage by stage
// for Passes=auto). `passes`, if given, gets the count a plane picture was drawn at. A picture too
// large to allocate throws std::bad_alloc.
std::optional<QImage> RenderImage(const RenderRequest& request, const std::atomic<bool>* cancelled = nullptr,
                                  const std::function<void(int, int)>& progress = {}, int* passes = nullptr);

// Draws `request` and writes its file (recording the count Passes=auto chose when it is not the
// standard one); what the command does after reading its arguments. Returns
// the exit status (0, 2 or 130) and, on an error, the reason in `reason`.
int RenderToFile(const RenderRequest& request, const std::atomic<bool>* cancelled,
                 const std::function<void(int, int)>& progress, std::string* reason);

// The whole command: `arguments` are those after "render". Returns the exit status.
int RunRenderCommand(const std::vector<std::string>& arguments);

} // namespace morvanes
