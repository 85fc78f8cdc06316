#include "ui/PictureFile.h"

#include "core/render/PalettePng.h"
#include "core/render/ThreadCount.h"
#include "core/vector/SvgWriter.h"
#include "ui/Program.h"

#include "core/text/ValueText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvanes {

QString PictureSoftwareText()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(ProgramName), QLatin1String(ProgramVersion));
}

namespace {

// The writer's quality that Qt's PNG writer turns into zlib level 1.
constexpr int FastestCompression = 80;

} // namespace

namespace {

// Ends a write whose content failed with `why` (empty: it succeeded): commits the file unless the
// content failed or `keep` says no, otherwise drops it and gives the reason.
bool FinishWriting(QSaveFile& file, QString why, const std::function<bool()>& keep, QString* reason)
{
    if (why.isEmpty() && keep && !keep())
        why = QStringLiteral("cancelled");
    if (why.isEmpty() && !file.commit())
        why = file.errorString();
    if (why.isEmpty())
        return true;
    file.cancelWriting();
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool WritePicture(QSaveFile& file, const QImage& image, const PictureTexts& texts, QString* reason,
                  const std::function<bool()>& keep)
{
    QString why;
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() > 0) {
        // A picture of palette indices (every plane picture the render command draws) goes through the
        // program's own writer, which compresses on every core.
        const QList<QRgb> table = image.colorTable();
        const std::vector<Colour> palette(table.begin(), table.end());
        PngTexts pngTexts;
        for (const auto& [name, text] : texts)
            pngTexts.emplace_back(name.toStdString(), text.toStdString());
        const PalettePicture picture{.pixels = image.constBits(),
                                     .width = image.width(),
                                     .height = image.height(),
                                     .stride = static_cast<std::size_t>(image.bytesPerLine()),
                                     .palette = palette,
                                     .dotsPerMeterX = image.dotsPerMeterX(),
                                     .dotsPerMeterY = image.dotsPerMeterY()};
        try {
            const bool written = WritePalettePng(picture, pngTexts, RenderThreadCount(), [&](std::string_view bytes) {
                return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
            });
            if (!written)
                why = file.errorString();
        } catch (const std::bad_alloc&) {
            why = QStringLiteral("not enough memory to compress the picture");
        } catch (const std::invalid_argument& error) {
            why = QString::fromUtf8(error.what());
        }
        return FinishWriting(file, why, keep, reason);
    }
    // The writer takes the texts itself, so the image is never detached (copied) to carry them.
    QImageWriter writer(&file, "png");
    // zlib's fastest level: a picture of palette colours packs almost as small at it, and a poster of
    // sixteen million pixels is written in a fraction of the time the default level takes.
    writer.setQuality(FastestCompression);
    for (const auto& [name, text] : texts)
        writer.setText(name, text);
    if (!writer.write(image))
        why = writer.errorString();
    return FinishWriting(file, why, keep, reason);
}

bool WriteVectorPicture(QSaveFile& file, const VectorPicture& picture, const PictureTexts& texts, QString* reason,
                        const std::function<bool()>& keep)
{
    SvgTexts svgTexts;
    for (const auto& [name, text] : texts)
        svgTexts.emplace_back(name.toStdString(), text.toStdString());
    QString why;
    const bool written = WriteSvg(picture, svgTexts, [&file](std::string_view piece) {
        return file.write(piece.data(), static_cast<qint64>(piece.size())) == static_cast<qint64>(piece.size());
    });
    if (!written)
        why = file.errorString();
    return FinishWriting(file, why, keep, reason);
}

bool IsSvgPath(const QString& path) { return path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive); }

bool WritePicture(const QString& path, const QImage& image, const PictureTexts& texts, QString* reason)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return WritePicture(file, image, texts, reason);
}

} // namespace morvanes

namespace morvanes {

namespace {

constexpr int MaxPasses = 100'000'000;
// More chunks than any picture has before its pixels, and more bytes than any text chunk of one.
constexpr int MaxChunksBeforePixels = 1000;
constexpr quint32 MaxTextChunkBytes = 64 * 1024;

quint32 BigEndian(const char* bytes)
{
    const auto byte = [bytes](int i) { return static_cast<quint32>(static_cast<unsigned char>(bytes[i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// Walks the chunks before the pixels: a PNG signature, whole chunks, no text chunk larger than
// MaxTextChunkBytes and no keyword twice. Returns the reason when the file fails that.
QString WalkChunks(QFile& file)
{
    static const QByteArray Signature("\x89PNG\r\n\x1a\n", 8);
    if (file.read(8) != Signature)
        return QStringLiteral("it is not a PNG image");
    QStringList keywords;
    for (int chunks = 0;; ++chunks) {
        if (chunks == MaxChunksBeforePixels)
            return QStringLiteral("it has more than %1 chunks before its pixels").arg(MaxChunksBeforePixels);
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return QStringLiteral("the file is cut short");
        const quint32 length = BigEndian(header.constData());
        const QByteArray type = header.mid(4, 4);
        if (length > 0x7FFFFFFFu)
            return QStringLiteral("it is damaged (a chunk of impossible length)");
        if (chunks == 0 && type != "IHDR")
            return QStringLiteral("it is damaged (it does not start with an image header)");
        if (type == "IDAT" || type == "IEND")
            return {};
        const qint64 next = file.pos() + length + 4;
        if (next > file.size())
            return QStringLiteral("the file is cut short");
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            if (length > MaxTextChunkBytes)
                return QStringLiteral("it carries a text chunk of %L1 bytes, far more than any picture's values")
                    .arg(length);
            const QByteArray start = file.read(std::min<qint64>(length, 80));
            const QString keyword = QString::fromLatin1(start.left(start.indexOf('\0')));
            if (keywords.contains(keyword))
                return QStringLiteral("it carries the text “%1” twice").arg(keyword.left(80));
            keywords << keyword;
        }
        if (!file.seek(next))
            return QStringLiteral("the file is cut short");
    }
}

// A text shown in a message: at most 40 characters of it.
QString Shown(const QString& text) { return text.size() <= 40 ? text : text.left(40) + QStringLiteral("…"); }

// Checks one value of a figure; the reason when it is refused.
QString CheckValue(const PictureFigure& figure, const QString& name, const QString& text)
{
    if (text.size() > MaxPictureValueLength)
        return QStringLiteral("its %1 value is %L2 characters long, more than any value holds")
            .arg(name)
            .arg(text.size());
    std::string why;
    // The Mandelbrot set's and the Julia set's values keep every digit, beyond the range of doubles too.
    const bool deep = name != QLatin1String("Passes") &&
        (std::string_view(figure.title) == "Mandelbrot Set" || std::string_view(figure.title) == "Complex Numbers");
    const std::optional<double> value = ParseValueText(text.toStdString(), &why, deep);
    if (!value)
        return QStringLiteral("its %1 value “%2” %3").arg(name, Shown(text), QString::fromStdString(why));
    if (name == QLatin1String("Passes") && (*value != std::floor(*value) || *value < 1 || *value > MaxPasses))
        return QStringLiteral("its Passes value “%1” is not a whole number from 1 to %2")
            .arg(Shown(text))
            .arg(MaxPasses);
    if (std::string_view(figure.title) == "Koch Curve" && name == QLatin1String("Level") && *value != 4 &&
        *value != 7 && *value != 10)
        return QStringLiteral("its Level value “%1” is not one the Koch curve is drawn at (4, 7 or 10)")
            .arg(Shown(text));
    return {};
}

} // namespace

const std::vector<PictureFigure>& PictureFigures()
{
    static const std::vector<PictureFigure> figures = {
        {"Mandelbrot Set", {"RealMin", "RealMax", "ImagMin", "ImagMax"}, true},
        {"Complex Numbers", {"RealMin", "RealMax", "ImagMin", "ImagMax", "AReal", "AImag"}, true},
        {"Julia Set", {"RealMin", "RealMax", "ImagMin", "ImagMax"}, true},
        {"Koch Curve", {"Level"}, false},
        {"Dragon Curve", {"Level"}, false},
        {"Recursive Figure", {"RadiusRatio", "InscribedCount", "Level"}, false},
        {"Cellular Automata", {}, false},
    };
    return figures;
}

std::optional<PictureRecipe> ReadPicture(const QString& path, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("“%1” cannot be opened: %2.").arg(QDir::toNativeSeparators(path), reason);
        return std::nullopt;
    };
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return fail(QFileInfo::exists(path) ? QStringLiteral("it is not a file")
                                            : QStringLiteral("there is no such file"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (const QString reason = WalkChunks(file); !reason.isEmpty())
        return fail(reason);
    file.seek(0);

    // The texts come from the header; the pixels are never decoded.
    QImageReader reader(&file, "png");
    reader.setAllocationLimit(64);
    if (!reader.canRead() || !reader.size().isValid())
        return fail(QStringLiteral("it is not a PNG image that can be read (%1)").arg(reader.errorString()));
    const QString software = reader.text(QStringLiteral("Software"));
    const QString program = QString::fromLatin1(ProgramName);
    if (software.isEmpty())
        return fail(QStringLiteral("it carries none of the values %1 saves with its pictures").arg(program));
    if (software != program && !software.startsWith(program + QLatin1Char(' ')))
        return fail(QStringLiteral("it was saved by “%1”, not by %2").arg(Shown(software), program));
    const QString title = reader.text(QStringLiteral("Title"));
    const auto figure = std::find_if(PictureFigures().begin(), PictureFigures().end(),
                                     [&](const PictureFigure& known) { return title == QLatin1String(known.title); });
    if (title.isEmpty())
        return fail(QStringLiteral("it names no figure (it has no Title)"));
    if (figure == PictureFigures().end())
        return fail(QStringLiteral("its Title “%1” is not a figure %2 draws").arg(Shown(title), program));

    // A blank picture carries a Comment in place of its values.
    if (reader.text(QStringLiteral("Comment")).startsWith(QLatin1String("Blank")))
        return fail(QStringLiteral("it is a blank picture, saved before anything was drawn"));

    PictureRecipe recipe{title, {}, reader.size().width(), reader.size().height()};
    std::vector<QString> names(figure->values.begin(), figure->values.end());
    if (figure->plane && !reader.text(QStringLiteral("Passes")).isEmpty())
        names.push_back(QStringLiteral("Passes"));
    for (const QString& name : names) {
        const QString text = reader.text(name);
        if (text.isEmpty())
            return fail(QStringLiteral("it has no %1 value").arg(name));
        if (const QString reason = CheckValue(*figure, name, text); !reason.isEmpty())
            return fail(reason);
        recipe.values.emplace_back(name, text);
    }
    return recipe;
}

} // namespace morvanes
