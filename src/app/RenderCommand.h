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

#include "ui/PictureRender.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morvanes {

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

// Texts for the command line: the program's usage, the render command's and the version line.
std::string ProgramUsage();
std::string RenderUsage();
std::string VersionLine();

// The whole command: `arguments` are those after "render". Returns the exit status.
int RunRenderCommand(const std::vector<std::string>& arguments);

} // namespace morvanes
