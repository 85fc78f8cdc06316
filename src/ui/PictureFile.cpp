#include "ui/PictureFile.h"

#include "ui/Program.h"

#include <QImageWriter>

namespace morvanes {

QString PictureSoftwareText()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(ProgramName), QLatin1String(ProgramVersion));
}

bool WritePicture(QSaveFile& file, const QImage& image, const PictureTexts& texts, QString* reason,
                  const std::function<bool()>& keep)
{
    QString why;
    // The writer takes the texts itself, so the image is never detached (copied) to carry them.
    QImageWriter writer(&file, "png");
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
