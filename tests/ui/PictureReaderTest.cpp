// Reading a saved picture's recipe back: real saves read back as they were written (long digits
// included), every kind of hostile file gives one sentence naming the file and what is wrong, and a
// fuzz run over damaged saves and random chunk sets never crashes, never accepts a recipe that
// breaks the rules, and stays quick.

#include "support/FuzzSeed.h"
#include "ui/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <random>

using namespace morvanes;

namespace {

// The program's own Software text, so saves built with it pass the check on which program wrote
// them; hand-built chunks use its Latin-1 bytes.
const QString Software = PictureSoftwareText();

// A small saved picture with `texts`, through the program's own writer.
QByteArray SavedPicture(const PictureTexts& texts)
{
    // The directory and the file in it are removed when this function returns, so the bytes are
    // read into memory first and only they are kept.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(qRgb(0xEF, 0xEF, 0xEF));
    QString reason;
    // Every case built on this fixture would be meaningless without it, so a failing writer stops
    // the whole run with its reason.
    if (!WritePicture(path, image, texts, &reason))
        qFatal("cannot write the fixture: %s", qPrintable(reason));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// PNG's CRC-32 over the chunk type and data, written out bit by bit.
quint32 Crc(const QByteArray& bytes)
{
    // Starts from all ones and complements at the end; in the inner step, 0u - (crc & 1u) is all
    // ones when the bit shifted out is 1 and zero otherwise, so the reflected polynomial is mixed
    // in only then, without a branch.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays out one PNG chunk: a 4-byte big-endian length of the data alone, the type, the data, then
// the CRC. For a tEXt of "Level", a NUL and "4" (7 data bytes) the length bytes are 00 00 00 07
// and the chunk is 19 bytes.
QByteArray Chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk;
    const auto length = static_cast<quint32>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += static_cast<char>((length >> shift) & 0xFF);
    // The CRC covers the type and data but not the length, so it is taken before the type and data
    // are appended.
    const quint32 crc = Crc(type + data);
    chunk += type + data;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += static_cast<char>((crc >> shift) & 0xFF);
    return chunk;
}

// The chunks of a PNG, as (type, data); the signature left off.
QList<QPair<QByteArray, QByteArray>> ChunksOf(const QByteArray& png)
{
    QList<QPair<QByteArray, QByteArray>> chunks;
    // Starts past the 8-byte signature; a chunk needs at least 12 bytes (length, type, CRC), so a
    // trailing piece shorter than that is dropped, and mid gives only the bytes left when a length
    // runs past the end.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const auto length = static_cast<qsizetype>(
            static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
            static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        // Skips the 4 length bytes, 4 type bytes, the data and the 4 CRC bytes.
        at += 12 + length;
    }
    return chunks;
}

// A PNG of the chunks of `png` with `texts` (keyword, text) as tEXt chunks in place of its own texts.
QByteArray WithTexts(const QByteArray& png, const QList<QPair<QByteArray, QByteArray>>& texts)
{
    // The 8-byte signature is copied as it stands.
    QByteArray out = png.left(8);
    for (const auto& [type, data] : ChunksOf(png)) {
        // Every text chunk of the original, plain, compressed or international, is dropped, so
        // only the given texts remain.
        if (type == "tEXt" || type == "zTXt" || type == "iTXt")
            continue;
        // The given texts go in just before IDAT, between the header and the image data, in the
        // order given and with repeated keywords kept, which the "repeated level" case needs.
        if (type == "IDAT" && !texts.isEmpty())
            for (const auto& [keyword, text] : texts)
                out += Chunk("tEXt", keyword + '\0' + text);
        // Copied chunks get a CRC recomputed by Chunk rather than their original bytes.
        out += Chunk(type, data);
        if (type == "IHDR")
            continue;
    }
    return out;
}

// Writes `bytes` to `name` in `dir` and returns the path; a failed open or short write stops the
// run. Callers reuse one name, so each call overwrites the previous file.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A recipe the reader hands out must keep its own rules.
QString Broken(const PictureRecipe& recipe)
{
    // Returns an empty string when the recipe keeps the rules, otherwise a short reason for the
    // failure message. The title must match one of PictureFigures by its title text.
    const auto figure = std::find_if(PictureFigures().begin(), PictureFigures().end(),
                                     [&](const PictureFigure& f) { return recipe.title == QLatin1String(f.title); });
    if (figure == PictureFigures().end())
        return QStringLiteral("unknown title ") + recipe.title;
    // Only the count is compared: fewer values than the figure lists is refused, but names are not
    // matched against the figure's.
    if (recipe.values.size() < figure->values.size())
        return QStringLiteral("values missing");
    for (const auto& [name, text] : recipe.values) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        // Text such as "12 levels" fails the parse; one that parses to an infinity or NaN fails
        // the finiteness check.
        if (!ok || !std::isfinite(value))
            return name + QStringLiteral(" is ") + text.left(40);
    }
    return {};
}

} // namespace

class PictureReaderTest : public QObject {
    Q_OBJECT

private slots:
    // libpng's warnings about the damaged files are expected by the hundred.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio=false")); }

    // Each case goes through the program's own writer and back. In the third, a Software text with
    // another version is still accepted, the Author text does not appear in the values, and "+1"
    // and "-1.5e0" come back as written rather than reformatted.
    void readsWhatWasSaved()
    {
        QTemporaryDir dir;
        // A value of many more digits than a double holds passes through as it was written.
        const QString longDigits = QStringLiteral("-0.") + QString(1000, QLatin1Char('7'));
        const struct {
            PictureTexts texts;
            PictureRecipe expected;
        } cases[] = {
            {{{"Software", Software}, {"Title", "Koch Curve"}, {"Level", "7"}}, {"Koch Curve", {{"Level", "7"}}}},
            {{{"Software", Software}, {"Title", "Cellular Automata"}}, {"Cellular Automata", {}}},
            {{{"Software", "Morvanes 9.9"},
              {"Title", "Mandelbrot Set"},
              {"ImagMax", "1.5"},
              {"RealMin", longDigits},
              {"RealMax", "+1"},
              {"ImagMin", "-1.5e0"},
              {"Passes", "1000"},
              {"Author", "someone"}},
             {"Mandelbrot Set",
              {{"RealMin", longDigits},
               {"RealMax", "+1"},
               {"ImagMin", "-1.5e0"},
               {"ImagMax", "1.5"},
               {"Passes", "1000"}}}},
            {{{"Software", Software},
              {"Title", "Recursive Figure"},
              {"RadiusRatio", "3"},
              {"InscribedCount", "6"},
              {"Level", "3"}},
             {"Recursive Figure", {{"RadiusRatio", "3"}, {"InscribedCount", "6"}, {"Level", "3"}}}},
        };
        for (const auto& c : cases) {
            const QString path = Write(dir, QStringLiteral("saved.png"), SavedPicture(c.texts));
            QString error;
            // On refusal the optional is empty and `error` holds the message shown by QVERIFY2.
            const std::optional<PictureRecipe> recipe = ReadPicture(path, &error);
            QVERIFY2(recipe, qPrintable(error));
            QCOMPARE(recipe->title, c.expected.title);
            QCOMPARE(recipe->values, c.expected.values);
            // The size comes from the PNG header of the 7 by 5 fixture, not from the texts.
            QCOMPARE(QSize(recipe->width, recipe->height), QSize(7, 5));
        }
    }

    // Each row pairs file bytes with a fragment the single error message must contain.
    void refusesHostileFilesWithOneMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        const QByteArray koch = SavedPicture({{"Software", Software}, {"Title", "Koch Curve"}, {"Level", "4"}});
        const auto saved = [](const QString& title, const QString& name, const QString& value) {
            return SavedPicture({{"Software", Software}, {"Title", title}, {name, value}});
        };
        // Foreign bytes and an empty file give the same message.
        QTest::newRow("not a PNG") << QByteArray("GIF89a and more") << "not a PNG image";
        QTest::newRow("empty") << QByteArray() << "not a PNG image";
        // Signature (8) plus the IHDR chunk (4 + 4 + 13 + 4 = 25) is 33 bytes, so 30 ends inside
        // the header's CRC.
        QTest::newRow("cut in the header") << koch.left(30) << "cut short";
        // Ends two bytes into the keyword "Level", in the middle of a text chunk.
        QTest::newRow("cut in a text") << koch.left(koch.indexOf("Level") + 2) << "cut short";
        QTest::newRow("no values at all") << SavedPicture({}) << "none of the values";
        QTest::newRow("another program") << SavedPicture({{"Software", "GIMP 2.10"}, {"Title", "Koch Curve"}})
                                         << "saved by “GIMP 2.10”";
        // The Software text begins with the same letters as the program's name, yet is refused.
        QTest::newRow("program name inside another")
            << SavedPicture({{"Software", "Morvanesque 1"}}) << "not by Morvanes";
        QTest::newRow("no title") << SavedPicture({{"Software", Software}, {"Level", "4"}}) << "no Title";
        QTest::newRow("unknown title") << saved("Sierpinski Carpet", "Level", "4") << "“Sierpinski Carpet”";
        // A Dragon Curve with only a RadiusRatio is reported for the Level it lacks, not for the
        // stray keyword.
        QTest::newRow("title of another figure") << saved("Dragon Curve", "RadiusRatio", "3") << "no Level value";
        QTest::newRow("missing value") << saved("Recursive Figure", "Level", "3") << "no RadiusRatio value";
        QTest::newRow("nan") << saved("Dragon Curve", "Level", "nan") << "“nan” is not a finite number";
        QTest::newRow("1e999") << saved("Dragon Curve", "Level", "1e999") << "“1e999” is not a finite number";
        QTest::newRow("trailing text") << saved("Dragon Curve", "Level", "12 levels") << "is not a number";
        // Built by hand: a Level text with no characters is reported as if it were missing.
        QTest::newRow("empty value") << WithTexts(
                                            koch,
                                            {{"Software", Software.toLatin1()}, {"Title", "Koch Curve"}, {"Level", ""}})
                                     << "no Level value";
        // The message lists the Koch levels that are allowed.
        QTest::newRow("koch level 5") << saved("Koch Curve", "Level", "5") << "4, 7 or 10";
        QTest::newRow("passes not whole") << SavedPicture({{"Software", Software},
                                                           {"Title", "Julia Set"},
                                                           {"RealMin", "-2"},
                                                           {"RealMax", "2"},
                                                           {"ImagMin", "-2"},
                                                           {"ImagMax", "2"},
                                                           {"Passes", "2.5"}})
                                          << "Passes value “2.5”";
        // Lengths are reported with thousands separators: 5000 gives "5,000", 1 << 20 gives
        // "1,048,576".
        QTest::newRow("long value") << saved("Dragon Curve", "Level", QString(5000, QLatin1Char('1')))
                                    << "5,000 characters long";
        QTest::newRow("megabyte of digits")
            << saved("Dragon Curve", "Level", QString(1 << 20, QLatin1Char('9'))) << "1,048,576 characters long";
        // A 1 MiB text chunk with no Title is refused by the chunk's size, before any value is
        // examined.
        QTest::newRow("megabyte of plain text")
            << WithTexts(koch, {{"Software", Software.toLatin1()}, {"Level", QByteArray(1 << 20, '3')}})
            << "text chunk of";
        // Two Level texts with different values are refused rather than one being picked.
        QTest::newRow("repeated level")
            << WithTexts(koch,
                         {{"Software", Software.toLatin1()}, {"Title", "Koch Curve"}, {"Level", "4"}, {"Level", "10"}})
            << "“Level” twice";
        QTest::newRow("blank") << SavedPicture({{"Software", Software},
                                                {"Title", "Cellular Automata"},
                                                {"Comment", "Blank: nothing drawn since the window opened"}})
                               << "blank picture";
    }

    // Besides the fragment, every refusal must start with the file's native path in quotes, stay
    // on one line and under 300 characters, even for the megabyte inputs.
    void refusesHostileFilesWithOneMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        QTemporaryDir dir;
        const QString path = Write(dir, QStringLiteral("hostile.png"), bytes);
        QString error;
        QVERIFY(!ReadPicture(path, &error));
        QVERIFY2(error.contains(words), qPrintable(error));
        // toNativeSeparators makes the expected path match on Windows, where the message shows
        // backslashes.
        QVERIFY2(error.startsWith(QStringLiteral("“") + QDir::toNativeSeparators(path) + QStringLiteral("”")),
                 qPrintable(error));
        QVERIFY2(!error.contains(QLatin1Char('\n')) && error.size() < 300, qPrintable(error));
    }

    // A missing path and a directory give different messages.
    void refusesWhatIsNoFile()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!ReadPicture(dir.filePath(QStringLiteral("missing.png")), &error));
        QVERIFY2(error.contains(QStringLiteral("no such file")), qPrintable(error));
        QVERIFY(!ReadPicture(dir.path(), &error));
        QVERIFY2(error.contains(QStringLiteral("not a file")), qPrintable(error));
    }

    // Damaged saves (bytes flipped, files cut short) and random sets of chunks from hostile texts:
    // the reader answers every one with a recipe that keeps the rules or one message.
    void fuzzedFilesGetAnAnswer()
    {
        // ReplayHint(seed) goes into every failure message so a failing run can be repeated with
        // the same seed.
        const std::uint64_t seed = morvanes::testing::FuzzSeed();
        const int runs = int(morvanes::testing::EnvironmentNumber("MORVANES_FUZZ_RUNS", 2000));
        std::mt19937_64 random(seed);
        // Gives 0 to n - 1; an n of 0 is treated as 1, giving 0 and avoiding a modulo by zero.
        const auto below = [&](qsizetype n) { return qsizetype(random() % std::uint64_t(std::max<qsizetype>(n, 1))); };
        const QList<QByteArray> saves = {
            SavedPicture({{"Software", Software}, {"Title", "Koch Curve"}, {"Level", "10"}}),
            SavedPicture({{"Software", Software},
                          {"Title", "Complex Numbers"},
                          {"RealMin", "-1.6"},
                          {"RealMax", "1.6"},
                          {"ImagMin", "-1"},
                          {"ImagMax", "1"},
                          {"AReal", "-0.8"},
                          {"AImag", QStringLiteral("0.") + QString(300, QLatin1Char('1'))}}),
        };
        const QList<QByteArray> keywords = {"Software",    "Title",          "Level",   "RealMin", "RealMax",
                                            "ImagMin",     "ImagMax",        "AReal",   "AImag",   "Passes",
                                            "RadiusRatio", "InscribedCount", "Comment", ""};
        const QList<QByteArray> texts = {Software.toLatin1(),
                                         "Koch Curve",
                                         "Dragon Curve",
                                         "Complex Numbers",
                                         "Recursive Figure",
                                         "Cellular Automata",
                                         "4",
                                         "-1e308",
                                         "1e999",
                                         "nan",
                                         "inf",
                                         "0x1p3",
                                         "+-1",
                                         "",
                                         QByteArray(3000, '5'),
                                         "\xff\xfe",
                                         "7\0"
                                         "8"};
        QTemporaryDir dir;
        int accepted = 0;
        for (int run = 0; run < runs; ++run) {
            // Which of the two saves each run damages is picked at random, independently of the
            // kind of damage.
            const QByteArray& save = saves[below(saves.size())];
            QByteArray bytes;
            // run % 3 rotates evenly through the three kinds of damage.
            switch (run % 3) {
            case 0: // flipped bytes
                bytes = save;
                // Overwrites 1 to 8 bytes at random positions, possibly the same one twice.
                for (int flips = 1 + int(below(8)); flips > 0; --flips)
                    bytes[below(bytes.size())] = static_cast<char>(random());
                break;
            case 1: // cut short
                // Keeps 0 to size - 1 bytes, so every file is short and some are empty.
                bytes = save.left(below(save.size()));
                break;
            default: { // a random set of texts, repeats included
                QList<QPair<QByteArray, QByteArray>> chunks;
                // Zero to nine chunks; keyword and text are picked independently, giving repeats,
                // unknown pairings and saves with no texts at all.
                for (int n = int(below(10)); n > 0; --n)
                    chunks.append({keywords[below(keywords.size())], texts[below(texts.size())]});
                bytes = WithTexts(save, chunks);
                break;
            }
            }
            const QString path = Write(dir, QStringLiteral("fuzz.png"), bytes);
            QString error;
            const std::optional<PictureRecipe> recipe = ReadPicture(path, &error);
            const QString hint =
                QString::fromStdString(morvanes::testing::ReplayHint(seed)) + QStringLiteral(", run %1").arg(run);
            // An accepted recipe must pass Broken; a refusal must still be one line starting with
            // the quoted path.
            if (recipe) {
                ++accepted;
                const QString broken = Broken(*recipe);
                QVERIFY2(broken.isEmpty(), qPrintable(broken + QStringLiteral("; ") + hint));
            } else {
                QVERIFY2(error.startsWith(QStringLiteral("“")) && !error.contains(QLatin1Char('\n')),
                         qPrintable(error + QStringLiteral("; ") + hint));
            }
        }
        // Flipping a byte of a pixel or of a text's tail leaves many saves readable.
        QVERIFY(accepted > 0);
    }
};

// Q_OBJECT in a .cpp file needs the moc output included at its end; QTEST_MAIN supplies main,
// which creates the application and runs every private slot.
QTEST_MAIN(PictureReaderTest)
#include "PictureReaderTest.moc"
