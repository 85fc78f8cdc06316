#pragma once
// PictureFile: how a picture is written to a file, the one way "Save Image…" and the `render` command
// both use, and how a saved picture's recipe is read back (ReadPicture, below). The file is a PNG of the image at its own size, carrying text chunks (name, text) in the
// order given. It is written through QSaveFile: a temporary file beside the target that is renamed
// onto it only once everything was written, so a failure or a cancellation leaves nothing at the
// path and an older file there untouched.

#include "core/vector/VectorCanvas.h"

#include <QImage>
#include <QSaveFile>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace morvanes {

// The text chunks of a picture file, e.g. {"Title", "Mandelbrot Set"}.
using PictureTexts = std::vector<std::pair<QString, QString>>;

// The Software chunk every picture carries: the program's name and version.
QString PictureSoftwareText();

// Writes `image` with `texts` to `file`, which must be open for writing, and commits it. When
// `keep` is given and says no after the data are written, the file is discarded instead of
// committed. On failure (or discarding) nothing is committed, `reason` (when not null) says why and
// the result is false.
bool WritePicture(QSaveFile& file, const QImage& image, const PictureTexts& texts, QString* reason,
                  const std::function<bool()>& keep = {});

// Writes `picture` as an SVG drawing (see core/vector/SvgWriter.h) with `texts` to `file`, open for
// writing, and commits it; `keep` and the result as for WritePicture.
bool WriteVectorPicture(QSaveFile& file, const VectorPicture& picture, const PictureTexts& texts, QString* reason,
                        const std::function<bool()>& keep = {});

// Whether `path` names an SVG drawing: it ends in ".svg", in any case.
bool IsSvgPath(const QString& path);

// Opens a QSaveFile at `path` and writes the picture as above.
bool WritePicture(const QString& path, const QImage& image, const PictureTexts& texts, QString* reason);

// A figure as its picture files name it: its window's caption (the Title text) and the values its
// pictures carry, by name in the window's order. A plane figure's pictures may carry Passes too.
struct PictureFigure {
    const char* title;
    std::vector<const char*> values;
    bool plane;
};
const std::vector<PictureFigure>& PictureFigures();

// What a saved picture was drawn from: the figure, by its window's caption, and its values as the
// file writes them (text, so that digits beyond a double's pass through), every value of the figure
// in the window's order, then Passes when the file has it.
struct PictureRecipe {
    QString title;
    std::vector<std::pair<QString, QString>> values;
    int width = 0; // the picture's size in pixels
    int height = 0;
};

// The longest value text a picture may carry.
inline constexpr int MaxPictureValueLength = 4096;

// Reads the recipe of a picture this program saved, from its text chunks alone (the pixels are not
// decoded). Each value must be a finite number by the render command's NAME=VALUE rules (see
// core/text/ValueText.h), a Koch level 4, 7 or 10, Passes a whole number from 1 to 100,000,000.
// Anything else gives nothing, and `error` (one sentence naming the file and what is wrong): a
// file that is not a PNG or is cut short, a text chunk repeated or larger than any value, a picture
// of another program (its Software text), of no figure or an unknown one (its Title), a blank one,
// a value missing, not a number or not finite. The file's chunks are walked once with bounded reads,
// so a hostile file costs little time and memory.
std::optional<PictureRecipe> ReadPicture(const QString& path, QString* error);

} // namespace morvanes
