#pragma once
// PictureFile: how a picture is written to a file, the one way "Save Image…" and the `render` command
// both use. The file is a PNG of the image at its own size, carrying text chunks (name, text) in the
// order given. It is written through QSaveFile: a temporary file beside the target that is renamed
// onto it only once everything was written, so a failure or a cancellation leaves nothing at the
// path and an older file there untouched.

#include "core/vector/VectorCanvas.h"

#include <QImage>
#include <QSaveFile>
#include <QString>

#include <functional>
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

} // namespace morvanes
