#include "ui/PictureFile.h"

#include "core/vector/SvgWriter.h"
#include "ui/Program.h"

#include <QImageWriter>

namespace morvanes {

QString PictureSoftwareText()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(ProgramName), QLatin1String(ProgramVersion));
}

namespace {

// The writer's quality that Qt's PNG writer turns into zlib level 1.
constexpr int FastestCompression = 80;

} // namespace

bool WritePicture(QSaveFile& file, const QImage& image, const PictureTexts& texts, QString* reason,
                  const std::function<bool()>& keep)
{
    QString why;
    // The writer takes the texts itself, so the image is never detached (copied) to carry them.
    QImageWriter writer(&file, "png");
    // zlib's fastest level: a picture of palette colours packs almost as small at it, and a poster of
    // sixteen million pixels is written in a fraction of the time the default level takes.
    writer.setQuality(FastestCompression);
    for (const auto& [name, text] : texts)
        writer.setText(name, text);
    if (!writer.write(image))
        why = writer.errorString();
    else if (keep && !keep())
        why = QStringLiteral("cancelled");
    else if (!file.commit())
        why = file.errorString();
    if (why.isEmpty())
        return true;
    file.cancelWriting();
    if (reason)
        *reason = why;
    return false;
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
    else if (keep && !keep())
        why = QStringLiteral("cancelled");
    else if (!file.commit())
        why = file.errorString();
    if (why.isEmpty())
        return true;
    file.cancelWriting();
    if (reason)
        *reason = why;
    return false;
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
