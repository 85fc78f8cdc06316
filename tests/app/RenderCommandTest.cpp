// `morvanes render` as a user runs it: the built program in a process of its own, with no display
// (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed from its environment). Every figure's file
// is decoded and compared pixel for pixel with the figure drawn here on a bare Raster: the plane
// figures by the window's scan with the scalar point rules, a sized plane picture from the formula
// of one grid point per pixel. The refused command lines exit with 2 and one line on stderr and
// leave the output folder empty; Ctrl+C exits with 130 and leaves it empty too.

#include "core/automaton/CellularAutomaton.h"
#include "core/plane/DeepPlane.h"
#include "core/plane/PointRules.h"
#include "core/plane/ScanPlane.h"
#include "core/raster/Raster.h"
#include "core/subdivision/DragonCurve.h"
#include "core/subdivision/KochCurve.h"
#include "core/subdivision/RecursiveCircles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

using namespace morvanes;

namespace {

using Texts = std::map<QString, QString>;

// What a finished run gives: the exit code, whether it ended other than normally, and stdout and
// stderr decoded as UTF-8. status stays -1 only if it is never set.
struct Outcome {
    int status = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// The test's own environment, minus the three variables that would point Qt at a display. This
// makes the rendering prove it needs no display server.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Runs the built program, whose path is compiled in as MORVANES_BINARY, and waits up to 60
// seconds. A run that does not finish in time calls qFatal, which aborts the whole test program
// and not just this case.
Outcome Run(const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(WithoutDisplay());
    process.start(QStringLiteral(MORVANES_BINARY), arguments);
    if (!process.waitForFinished(60000))
        qFatal("morvanes %s did not finish", qPrintable(arguments.join(QLatin1Char(' '))));
    // The exit code only means something for a normal exit, so crashed is recorded beside it for
    // the checks to test first.
    return {process.exitCode(), process.exitStatus() != QProcess::NormalExit,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The background of the line figures' windows, Qt's standard window grey.
constexpr Colour Grey = MakeColour(0xEF, 0xEF, 0xEF);

// The plane figure of the window's scan on a bare raster of the window's picture.
template <class Rule>
Raster Scanned(const PlaneRange& range, Rule rule)
{
    // The window's 405×405 picture, starting in palette colour 0, with ScanPlane writing the
    // figure into it exactly as the window does.
    Raster raster(405, 405, PaletteColour(0));
    ScanPlane(range, rule, raster);
    return raster;
}

// One grid point per pixel, written out: column i at RealMin + i·(RealMax − RealMin)/W, row j at
// ImagMax − j·(ImagMax − ImagMin)/H.
template <class Rule>
Raster PointPerPixel(const PlaneRange& range, Rule rule, int width, int height)
{
    // Pixels that no point reaches keep palette colour 0.
    Raster raster(width, height, PaletteColour(0));
    // The step divides by the pixel count, so RealMax itself is never sampled. At 810 pixels over
    // RealMin -2 to RealMax 1, the step is 3/810, column 0 is at -2 and column 809 is at about
    // 0.9963.
    const double realStep = (range.RealMax - range.RealMin) / width;
    const double imagStep = (range.ImagMax - range.ImagMin) / height;
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j) {
            // Rows run downward from ImagMax, so row 0 is the top edge of the view.
            const int n = rule(range.RealMin + i * realStep, range.ImagMax - j * imagStep);
            // A count of n ≥ 1 cycles through palette colours 1 to 15: n = 15 gives colour 1 and n
            // = 16 gives colour 2. A count below 1 leaves colour 0.
            if (n >= 1)
                raster.PutPixel(i, j, PaletteColour(1 + n % 15));
        }
    return raster;
}

// A deep view counted by DeepPlane itself, one point per pixel, from the texts of its values.
Raster Deep(const QStringList& bounds, int passes, int width, int height)
{
    // Each bound is parsed from its full text, so digits beyond double precision reach the deep
    // counting.
    const auto number = [](const QString& text) { return DeepNumber::FromText(text.toStdString()); };
    // The bounds are taken in the order RealMin, RealMax, ImagMin, ImagMax, and Limit is the pass
    // count the picture is drawn at.
    DeepSetup setup{.Julia = false,
                    .AReal = DeepNumber(),
                    .AImag = DeepNumber(),
                    .View = {number(bounds[0]), number(bounds[1]), number(bounds[2]), number(bounds[3])},
                    .Width = width,
                    .Height = height,
                    .Limit = passes};
    // The plane is built once from the setup, and then every pixel of the picture is counted from
    // it.
    const DeepPlane plane(setup);
    Raster raster(width, height, PaletteColour(0));
    // Each pixel is counted by the plane itself and coloured by the same n % 15 rule as
    // PointPerPixel.
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            if (const int n = plane.CountPixel(i, j); n >= 1)
                raster.PutPixel(i, j, PaletteColour(1 + n % 15));
    return raster;
}

// A line figure drawn by the Draw overload chosen by its params type, on the window's grey. The
// default 385×385 is the line figures' default picture size.
template <class Params>
Raster LineFigure(const Params& params, int width = 385, int height = 385)
{
    Raster raster(width, height, Grey);
    Draw(raster, params);
    return raster;
}

// The automaton on its default 533×261 picture, started on a colour-0 background as the render
// command is expected to draw it.
Raster Automaton()
{
    Raster raster(533, 261, PaletteColour(0));
    CellularAutomaton().Start(raster);
    return raster;
}

// Where the file differs from the raster: "" when it is the same picture.
QString Difference(const QImage& file, const Raster& expected)
{
    // Sizes are checked first, so the pixel loop below never reads outside either picture.
    if (file.width() != expected.Width() || file.height() != expected.Height())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(file.width())
            .arg(file.height())
            .arg(expected.Width())
            .arg(expected.Height());
    // Converting to RGB32 lets an indexed PNG and an RGB one both be compared through pixel().
    const QImage pixels = file.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    QString first;
    // Every differing pixel is counted, but only the first one in row order is described;
    // differing++ == 0 is true for that first one alone.
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            if (pixels.pixel(x, y) != expected.Pixel(x, y) && differing++ == 0)
                first = QStringLiteral("(%1, %2) is %3, expected %4")
                            .arg(x)
                            .arg(y)
                            .arg(pixels.pixel(x, y), 8, 16)
                            .arg(expected.Pixel(x, y), 8, 16);
    // For example, "12 pixels differ, first (3, 0) is ff…, expected ff…", or an empty string when
    // the two match.
    return differing ? QStringLiteral("%1 pixels differ, first %2").arg(differing).arg(first) : QString();
}

// Every text key of the file goes into the map. Comparing whole maps makes an extra or missing key
// fail the check as surely as a wrong value does.
Texts TextsOf(const QImage& image)
{
    Texts texts;
    for (const QString& key : image.textKeys())
        texts[key] = image.text(key);
    return texts;
}

// Adds the Software and Title entries every saved picture carries to the figure's own values.
Texts Expected(const QString& title, Texts values)
{
    values[QStringLiteral("Software")] = QStringLiteral("Morvanes " MORVANES_EXPECTED_VERSION);
    values[QStringLiteral("Title")] = title;
    return values;
}

} // namespace

// QTest data columns need their types registered as metatypes, including the std::function that
// draws each expected picture.
Q_DECLARE_METATYPE(Texts)
Q_DECLARE_METATYPE(std::function<Raster()>)

class RenderCommandTest : public QObject {
    Q_OBJECT

private slots:
    // QTest runs each slot once for every row its matching _data slot adds, fetching that row's
    // columns with QFETCH.
    void drawsTheFigure_data();
    void drawsTheFigure();
    void refusesWithOneLine_data();
    void refusesWithOneLine();
    void answersHelpAndVersion_data();
    void answersHelpAndVersion();
    void writesAnSvgDrawing();
    void fromDrawsTheSavedPictureAgain_data();
    void fromDrawsTheSavedPictureAgain();
    void automaticPassesRecordTheCountTheyDrewAt();
    void keepsAnOldFileWhenTheWriteFails();
    void antialiasedPixelIsTheAverageOfItsSamples_data();
    void antialiasedPixelIsTheAverageOfItsSamples();
    void interruptLeavesNoFile();
};

// Each row gives the arguments before -o, a function drawing the expected raster on demand, and
// the exact text map the file must carry.
void RenderCommandTest::drawsTheFigure_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<std::function<Raster()>>("expected");
    QTest::addColumn<Texts>("texts");
    // Copied into the lambdas by [=], so the range is still valid when the function is called
    // later in drawsTheFigure.
    const PlaneRange mandelbrot{-2, 1, -1.5, 1.5};

    // At the default size every figure is its window's picture of the README's values.
    QTest::newRow("mandelbrot") << QStringList{"mandelbrot"} << std::function([=] {
        // The rule's own default limit is used here, matching the window's standard count. That is
        // why the row records no Passes text.
        return Scanned(mandelbrot, MandelbrotPointRule{});
    }) << Expected("Mandelbrot Set", {{"RealMin", "-2"}, {"RealMax", "1"}, {"ImagMin", "-1.5"}, {"ImagMax", "1.5"}});
    QTest::newRow("julia") << QStringList{"julia"} << std::function([] {
        return Scanned({-1.6, 1.6, -1, 1}, JuliaPointRule{-0.8, 0.156});
    })
                           << Expected("Complex Numbers",
                                       {{"RealMin", "-1.6"},
                                        {"RealMax", "1.6"},
                                        {"ImagMin", "-1"},
                                        {"ImagMax", "1"},
                                        {"AReal", "-0.8"},
                                        {"AImag", "0.156"}});
    QTest::newRow("newton") << QStringList{"newton"} << std::function([] {
        return Scanned({-2, 2, -2, 2}, NewtonPointRule{});
    }) << Expected("Julia Set", {{"RealMin", "-2"}, {"RealMax", "2"}, {"ImagMin", "-2"}, {"ImagMax", "2"}});
    QTest::newRow("koch") << QStringList{"koch"} << std::function([] { return LineFigure(KochParams{4}); })
                          << Expected("Koch Curve", {{"Level", "4"}});
    QTest::newRow("dragon") << QStringList{"dragon"} << std::function([] { return LineFigure(DragonParams{12}); })
                            << Expected("Dragon Curve", {{"Level", "12"}});
    QTest::newRow("circles") << QStringList{"circles"} << std::function([] {
        return LineFigure(CircleParams{3, 6, 3});
    }) << Expected("Recursive Figure", {{"RadiusRatio", "3"}, {"InscribedCount", "6"}, {"Level", "3"}});
    // The automaton takes no values, so its file carries only Software and Title.
    QTest::newRow("automaton") << QStringList{"automaton"} << std::function(Automaton)
                               << Expected("Cellular Automata", {});

    // Values given: the pass limit reaches the rule, and a limit other than the window's is recorded.
    QTest::newRow("mandelbrot values") << QStringList{"mandelbrot",   "RealMin=-0.75", "RealMax=-0.74",
                                                      "ImagMin=+0.1", "ImagMax=0.11",  "Passes=500"}
                                       << std::function([] {
                                              // Passes=500 reaches the rule as its limit, and
                                              // since it is not the window's 100 it is saved as a
                                              // text. A '+' given on a bound is not kept in the
                                              // saved text.
                                              return Scanned({-0.75, -0.74, 0.1, 0.11}, MandelbrotPointRule{500});
                                          })
                                       << Expected("Mandelbrot Set",
                                                   {{"RealMin", "-0.75"},
                                                    {"RealMax", "-0.74"},
                                                    {"ImagMin", "0.1"},
                                                    {"ImagMax", "0.11"},
                                                    {"Passes", "500"}});
    // Passes=30 is julia's standard count, so no Passes text is expected even though it was given.
    QTest::newRow("julia values") << QStringList{"julia", "AReal=0.285", "AImag=0.01", "Passes=30"}
                                  << std::function([] {
                                         return Scanned({-1.6, 1.6, -1, 1}, JuliaPointRule{0.285, 0.01});
                                     })
                                  << Expected("Complex Numbers",
                                              {{"RealMin", "-1.6"},
                                               {"RealMax", "1.6"},
                                               {"ImagMin", "-1"},
                                               {"ImagMax", "1"},
                                               {"AReal", "0.285"},
                                               {"AImag", "0.01"}});
    // Level=7 is one of the three Koch levels the window offers.
    QTest::newRow("koch level 7") << QStringList{"koch", "Level=7"}
                                  << std::function([] { return LineFigure(KochParams{7}); })
                                  << Expected("Koch Curve", {{"Level", "7"}});

    // Other sizes: one grid point per pixel for the plane; the line figures fill the picture.
    QTest::newRow("mandelbrot 810x810") << QStringList{"mandelbrot", "--size", "810x810"} << std::function([=] {
        // At a size other than 405×405, the plane is expected as one grid point per pixel rather
        // than the window's scan.
        return PointPerPixel(mandelbrot, MandelbrotPointRule{}, 810, 810);
    }) << Expected("Mandelbrot Set", {{"RealMin", "-2"}, {"RealMax", "1"}, {"ImagMin", "-1.5"}, {"ImagMax", "1.5"}});
    // A view past double precision, its bounds given with more digits than a double holds: drawn by
    // DeepPlane at any size, the texts saved with every digit.
    const QStringList deep{"-1.2345678901234567890123456789e-30", "1.2345678901234567890123456789e-30",
                           "0.99999999999999999999999999999876543210987654321",
                           "1.00000000000000000000000000000123456789012345678"};
    // 1000 passes at 200×150, checked against DeepPlane with the same bound texts, which are saved
    // digit for digit.
    QTest::newRow("mandelbrot deep 200x150") << QStringList{"mandelbrot",
                                                            "RealMin=" + deep[0],
                                                            "RealMax=" + deep[1],
                                                            "ImagMin=" + deep[2],
                                                            "ImagMax=" + deep[3],
                                                            "Passes=1000",
                                                            "--size",
                                                            "200x150"}
                                             << std::function([=] { return Deep(deep, 1000, 200, 150); })
                                             << Expected("Mandelbrot Set",
                                                         {{"RealMin", deep[0]},
                                                          {"RealMax", deep[1]},
                                                          {"ImagMin", deep[2]},
                                                          {"ImagMax", deep[3]},
                                                          {"Passes", "1000"}});
    // The --size= form and a Passes value that differs from the standard 30, so Passes is
    // recorded.
    QTest::newRow("newton 300x120")
        << QStringList{"newton", "--size=300x120", "Passes=40"} << std::function([] {
               return PointPerPixel({-2, 2, -2, 2}, NewtonPointRule{40}, 300, 120);
           })
        << Expected("Julia Set",
                    {{"RealMin", "-2"}, {"RealMax", "2"}, {"ImagMin", "-2"}, {"ImagMax", "2"}, {"Passes", "40"}});
    // A non-integer dragon level is accepted and saved as "9.5", and the curve fills the whole
    // 600×300 picture.
    QTest::newRow("dragon 600x300") << QStringList{"dragon", "Level=9.5", "--size", "600x300"}
                                    << std::function([] { return LineFigure(DragonParams{9.5}, 600, 300); })
                                    << Expected("Dragon Curve", {{"Level", "9.5"}});
    // Level was not given, yet the default 3 is both drawn and saved, so defaults appear in the
    // texts as well.
    QTest::newRow("circles 200x500") << QStringList{"circles", "RadiusRatio=2.5", "InscribedCount=5", "--size",
                                                    "200x500"}
                                     << std::function([] {
                                            return LineFigure(CircleParams{2.5, 5, 3}, 200, 500);
                                        })
                                     << Expected("Recursive Figure",
                                                 {{"RadiusRatio", "2.5"}, {"InscribedCount", "5"}, {"Level", "3"}});
}

// Renders into a fresh temporary folder and checks a silent exit 0, the single output file, its
// PNG content, its pixels and its texts.
void RenderCommandTest::drawsTheFigure()
{
    QFETCH(QStringList, arguments);
    QFETCH(std::function<Raster()>, expected);
    QFETCH(Texts, texts);
    // The folder and everything in it are removed when the test returns, so no row sees another
    // row's files.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.png"));

    // -o comes last, after any --size or values the row gives.
    const Outcome run = Run(QStringList{"render"} + arguments + QStringList{"-o", path});
    // Success is fully silent, with nothing written to stderr or stdout.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, QString());
    QVERIFY(!run.crashed);
    QCOMPARE(run.status, 0);
    // The file and nothing else: the temporary file was renamed onto it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"picture.png"});

    // format() looks at the file's content, so this checks that real PNG data was written, not
    // just a file named .png.
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    // The expected picture is only drawn here, when the row's function is called.
    const QString difference = Difference(image, expected());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The texts must match exactly, including the Software version and the Title.
    QCOMPARE(TextsOf(image), texts);
    // A plane picture is kept as palette indices and written as such.
    if (texts.count(QStringLiteral("RealMin")))
        QCOMPARE(image.format(), QImage::Format_Indexed8);
}

// Passes=auto: the file is the picture at the count it records, which is more than the standard
// count where the picture needs more (the Mandelbrot full view, a Julia set just past the cusp
// whose points all escape after 67 to 70 passes, and a deep view just past the Mandelbrot set's
// cusp, drawn by the deep counting), at the window's size and at others.
void RenderCommandTest::automaticPassesRecordTheCountTheyDrewAt()
{
    // One Passes=auto case: its arguments, the least count the file must record, and a function
    // drawing the picture at a given count.
    struct Case {
        QStringList arguments;
        int atLeast;
        std::function<Raster(int)> expected;
    };
    // The view of the Julia case, captured by copy by its lambda.
    const PlaneRange ghost{-0.3, 0.3, -0.3, 0.3};
    // A deep view 2e-30 wide at 0.2501, just past the cusp: every point escapes after about 300 passes.
    const QStringList pastCusp{"0.250099999999999999999999999999", "0.250100000000000000000000000001", "-1e-30",
                               "1e-30"};
    // Turns four bound texts into RealMin=… RealMax=… ImagMin=… ImagMax= arguments in that order.
    const auto DeepNamed = [](const QStringList& bounds) {
        return QStringList{"RealMin=" + bounds[0], "RealMax=" + bounds[1], "ImagMin=" + bounds[2],
                           "ImagMax=" + bounds[3]};
    };
    // Lower limits: 200 for the full Mandelbrot, whose standard count is 100; 70 for the Julia
    // set, whose standard is 30; and 400 for the deep view.
    const Case cases[] = {
        {{"mandelbrot", "Passes=auto"},
         200,
         [](int passes) {
             return Scanned({-2, 1, -1.5, 1.5}, MandelbrotPointRule{passes});
         }},
        {{"julia", "RealMin=-0.3", "RealMax=0.3", "ImagMin=-0.3", "ImagMax=0.3", "AReal=0.252", "AImag=0",
          "Passes=auto", "--size", "150x100"},
         70,
         [=](int passes) {
             return PointPerPixel(ghost, JuliaPointRule{0.252, 0, passes}, 150, 100);
         }},
        {QStringList{"mandelbrot", "Passes=auto", "--size", "60x40"} + DeepNamed(pastCusp), 400,
         [=](int passes) { return Deep(pastCusp, passes, 60, 40); }},
    };
    // Each case renders into its own folder, so a file left by one case can never satisfy another.
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("auto.png"));
        const Outcome run = Run(QStringList{"render"} + c.arguments + QStringList{"-o", path});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        const QImage image(path);
        QVERIFY(!image.isNull());
        bool number = false;
        // The recorded count must be a plain integer no lower than the case's limit. The picture
        // redrawn at exactly that count must then match every pixel, which ties the record to the
        // count that was actually drawn.
        const int passes = image.text(QStringLiteral("Passes")).toInt(&number);
        QVERIFY2(number && passes >= c.atLeast, qPrintable(image.text(QStringLiteral("Passes"))));
        const QString difference = Difference(image, c.expected(passes));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

// Each row gives the arguments and words stderr must contain. OUT becomes a path in the test's
// empty folder, and FOLDER becomes an existing subfolder.
void RenderCommandTest::refusesWithOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("words");
    // "OUT" stands for a file in the test's empty folder.
    QTest::newRow("unknown figure") << QStringList{"sierpinski", "-o", "OUT"} << "unknown figure 'sierpinski'";
    QTest::newRow("unknown option") << QStringList{"mandelbrot", "--colour", "-o", "OUT"}
                                    << "unknown option '--colour'";
    QTest::newRow("name of another figure")
        << QStringList{"koch", "RealMin=1", "-o", "OUT"} << "no value named 'RealMin'";
    QTest::newRow("not a number") << QStringList{"mandelbrot", "RealMin=abc", "-o", "OUT"} << "RealMin=abc";
    QTest::newRow("trailing text") << QStringList{"dragon", "Level=4x", "-o", "OUT"} << "Level=4x";
    QTest::newRow("not finite") << QStringList{"circles", "Level=nan", "-o", "OUT"} << "Level=nan";
    QTest::newRow("koch level") << QStringList{"koch", "Level=5", "-o", "OUT"} << "Level 4, 7 or 10";
    QTest::newRow("size zero") << QStringList{"mandelbrot", "--size", "0x10", "-o", "OUT"} << "--size 0x10";
    QTest::newRow("size too large") << QStringList{"mandelbrot", "--size", "100000x100000", "-o", "OUT"}
                                    << "--size 100000x100000";
    QTest::newRow("no passes") << QStringList{"mandelbrot", "Passes=0", "-o", "OUT"} << "Passes=0";
    QTest::newRow("passes not whole") << QStringList{"julia", "Passes=1e99", "-o", "OUT"} << "Passes=1e99";
    QTest::newRow("passes auto on a line figure")
        << QStringList{"koch", "Passes=auto", "-o", "OUT"} << "koch has no value named 'Passes'";
    // A missing -o is refused with a message containing the "-o FILE.png" usage.
    QTest::newRow("no output") << QStringList{"mandelbrot"} << "-o FILE.png";
    // An absolute path outside the temporary folder, whose parent is not expected to exist;
    // refusesWithOneLine checks that it still does not exist afterwards.
    QTest::newRow("folder missing") << QStringList{"mandelbrot", "-o", "/nonexistent/dir/x.png"}
                                    << "/nonexistent/dir/x.png";
    QTest::newRow("output is a folder") << QStringList{"koch", "-o", "FOLDER"} << "cannot write";
    // OUT does not exist yet when the command runs, so --from has nothing to read.
    QTest::newRow("from a missing file") << QStringList{"--from", "OUT", "-o", "OUT"} << "no such file";
    QTest::newRow("from and a figure") << QStringList{"koch", "--from", "OUT", "-o", "OUT"}
                                       << "--from takes the figure";
    // The second --from uses the --from=FILE form and is still counted as a repeat.
    QTest::newRow("from twice") << QStringList{"--from", "OUT", "--from=OUT", "-o", "OUT"} << "--from given twice";
    QTest::newRow("from without a file") << QStringList{"-o", "OUT", "--from"} << "--from needs a file";
    QTest::newRow("antialias 5") << QStringList{"mandelbrot", "--antialias", "5", "-o", "OUT"} << "--antialias 5";
    QTest::newRow("antialias not a number")
        << QStringList{"julia", "--antialias", "2x2", "-o", "OUT"} << "--antialias 2x2";
    // 32,768 × 32,768 RGB pixels take 3 GB, more than a picture may take: refused before any work.
    QTest::newRow("too large to keep") << QStringList{"newton", "--size", "32768x32768", "--antialias",
                                                      "4",      "-o",     "OUT"}
                                       << "more than the 1024 MB a picture may take";
    // Replacing OUT in "OUT.svg" gives "picture.png.svg", a name that ends in .svg, and a plane
    // figure cannot be written that way.
    QTest::newRow("plane as svg") << QStringList{"julia", "-o", "OUT.svg"} << "plane pictures are PNG only";
    // Four million segments of some six pixels each: none is settled, and the count passes the
    // limit halfway through.
    QTest::newRow("svg too large") << QStringList{"dragon", "Level=22", "--size", "20000x20000", "-o", "OUT.SVG"}
                                   << "too many for an SVG drawing";
}

// Checks a refusal: exit 2, nothing on stdout, and one stderr line starting "morvanes render: "
// with the row's words. Nothing may be left in either folder.
void RenderCommandTest::refusesWithOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, words);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    // Made before the run so the FOLDER row has a real directory as its output.
    QDir(folder.path()).mkdir(QStringLiteral("folder"));
    // replaceInStrings substitutes inside each argument, so "--from=OUT" and "OUT.svg" are
    // rewritten as well.
    arguments.replaceInStrings(QStringLiteral("OUT"), path);
    arguments.replaceInStrings(QStringLiteral("FOLDER"), folder.filePath(QStringLiteral("folder")));

    // Only "render" is added; the rows carry their own -o when they have one.
    const Outcome run = Run(QStringList{"render"} + arguments);
    QVERIFY(!run.crashed);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.startsWith(QStringLiteral("morvanes render: ")), qPrintable(run.err));
    // A single trailing newline and no other, so the reason fits on one line.
    QVERIFY2(run.err.endsWith(QLatin1Char('\n')) && run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err));
    QVERIFY2(run.err.contains(words), qPrintable(run.err));
    // Nothing was written: no file, no temporary, and the folder named as output is still empty.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(folder.filePath(QStringLiteral("folder"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!QFile::exists(QStringLiteral("/nonexistent/dir/x.png")));
}

// Help and version are answered on stdout with exit 0, both at the top level and after render.
void RenderCommandTest::answersHelpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("words");
    QTest::newRow("--help") << QStringList{"--help"} << "morvanes render";
    QTest::newRow("-h") << QStringList{"-h"} << "morvanes --version";
    // The version line must match exactly, through its final newline.
    QTest::newRow("--version") << QStringList{"--version"} << "Morvanes " MORVANES_EXPECTED_VERSION "\n";
    QTest::newRow("render --help") << QStringList{"render", "--help"}
                                   << "FIGURE [NAME=VALUE ...] [--size WxH] -o FILE.png";
    // Help after a figure and a value is still the render help, and it names InscribedCount.
    QTest::newRow("render -h") << QStringList{"render", "koch", "-h"} << "InscribedCount";
}

// Run without a prefix, because some rows test the program's top-level options.
void RenderCommandTest::answersHelpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, words);
    const Outcome run = Run(arguments);
    QVERIFY(!run.crashed);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    QVERIFY2(run.out.contains(words), qPrintable(run.out));
}

// An -o ending in .svg writes the line figure as an SVG drawing: Koch level 4 is its 3 · 4^4 lines
// (each some five pixels long, so none is settled), with the values by name.
void RenderCommandTest::writesAnSvgDrawing()
{
    // The .svg extension alone chooses the drawing format.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("snowflake.svg"));
    const Outcome run = Run({"render", "koch", "Level=4", "--size", "300x200", "-o", path});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"snowflake.svg"});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The drawing's size and viewBox both follow --size.
    QVERIFY(text.contains(QStringLiteral(R"(width="300" height="200" viewBox="0 0 300 200")")));
    QVERIFY(text.contains(QStringLiteral(R"(<value name="Title">Koch Curve</value>)")));
    QVERIFY(text.contains(QStringLiteral(R"(<value name="Level">4</value>)")));
    QVERIFY(text.contains(QStringLiteral(R"(<value name="Software">Morvanes )" MORVANES_EXPECTED_VERSION)));
    // Each polyline of n points "x,y" holds n commas and so n − 1 segments; 18 is the length of
    // `<polyline points="`.
    int segments = 0;
    for (qsizetype at = text.indexOf(QStringLiteral("<polyline points=\"")); at >= 0;
         at = text.indexOf(QStringLiteral("<polyline points=\""), at + 1)) {
        const qsizetype end = text.indexOf(QLatin1Char('"'), at + 18);
        segments += int(text.mid(at + 18, end - at - 18).count(QLatin1Char(','))) - 1;
    }
    // 3 · 4^4 = 768 segments, every line of the level-4 snowflake.
    QCOMPARE(segments, 3 * 256);
}

// render --from A.png draws A again: the same pixels and texts; a value or size given after it
// takes the file's place, as if the first command had been given it.
void RenderCommandTest::fromDrawsTheSavedPictureAgain_data()
{
    // first saves a.png, overrides follow --from a.png to give b.png, and direct draws c.png in
    // one go; b and c must match.
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QStringList>("direct"); // the command that draws the same picture at once
    // Rows with nothing to override pass this empty list.
    const QStringList none;
    QTest::newRow("julia, sized") << QStringList{"julia", "AReal=-0.7", "--size", "120x80"} << none
                                  << QStringList{"julia", "AReal=-0.7", "--size", "120x80"};
    QTest::newRow("mandelbrot, passes") << QStringList{"mandelbrot", "Passes=250", "RealMax=0.5"} << none
                                        << QStringList{"mandelbrot", "Passes=250", "RealMax=0.5"};
    QTest::newRow("koch") << QStringList{"koch", "Level=7"} << none << QStringList{"koch", "Level=7"};
    QTest::newRow("circles") << QStringList{"circles", "RadiusRatio=2.5", "InscribedCount=5", "Level=4"} << none
                             << QStringList{"circles", "RadiusRatio=2.5", "InscribedCount=5", "Level=4"};
    QTest::newRow("automaton") << QStringList{"automaton"} << none << QStringList{"automaton"};
    // The level given after --from replaces the saved 8, while the saved 200×150 size is kept.
    QTest::newRow("dragon, level overridden")
        << QStringList{"dragon", "Level=8", "--size", "200x150"} << QStringList{"Level=13"}
        << QStringList{"dragon", "Level=13", "--size", "200x150"};
    // The saved RealMin=-1 is kept, and the size given after --from wins.
    QTest::newRow("newton, size overridden") << QStringList{"newton", "RealMin=-1"} << QStringList{"--size=90x60"}
                                             << QStringList{"newton", "RealMin=-1", "--size", "90x60"};
}

// Three runs into one folder: save, draw again from the saved file, and draw the same picture
// directly for reference.
void RenderCommandTest::fromDrawsTheSavedPictureAgain()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, overrides);
    QFETCH(QStringList, direct);
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("a.png"));
    const QString again = folder.filePath(QStringLiteral("b.png"));
    const QString expected = folder.filePath(QStringLiteral("c.png"));
    // The first picture must be written successfully before --from has a file to read.
    QCOMPARE(Run(QStringList{"render"} + first + QStringList{"-o", saved}).status, 0);
    const Outcome run = Run(QStringList{"render", "--from", saved} + overrides + QStringList{"-o", again});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(Run(QStringList{"render"} + direct + QStringList{"-o", expected}).status, 0);

    // Both pictures are converted to RGB32, so an indexed file and an RGB file holding the same
    // colours compare equal.
    const QImage drawn = QImage(again).convertToFormat(QImage::Format_RGB32);
    const QImage wanted = QImage(expected).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!drawn.isNull());
    // Sizes are compared first, so a size mismatch is reported before the pixel check.
    QCOMPARE(drawn.size(), wanted.size());
    QVERIFY(drawn == wanted);
    // The texts are read from the files as saved, before any conversion.
    QCOMPARE(TextsOf(QImage(again)), TextsOf(QImage(expected)));
}

// Passes=0 is refused, and the file already at the path must keep its bytes. It must also be the
// only file there, with no temporary left beside it.
void RenderCommandTest::keepsAnOldFileWhenTheWriteFails()
{
    // A refused command line leaves a file already at the path as it was.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old picture");
    old.close();
    QCOMPARE(Run({"render", "mandelbrot", "Passes=0", "-o", path}).status, 2);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old picture"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"picture.png"});
}

// Small sizes at 2, 3 and 4 samples a side: 48×31, 37×20 and 23×29.
void RenderCommandTest::antialiasedPixelIsTheAverageOfItsSamples_data()
{
    QTest::addColumn<QStringList>("figure");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QSize>("size");
    QTest::newRow("mandelbrot 2") << QStringList{"mandelbrot", "RealMin=-0.8", "RealMax=-0.7", "ImagMin=0.05",
                                                 "ImagMax=0.15"}
                                  << 2 << QSize(48, 31);
    QTest::newRow("julia 3") << QStringList{"julia", "Passes=60"} << 3 << QSize(37, 20);
    QTest::newRow("newton 4") << QStringList{"newton"} << 4 << QSize(23, 29);
}

// Renders once with --antialias and once at samples times the size without it. Each smooth pixel
// must then be the rounded mean of its samples×samples block in the fine picture.
void RenderCommandTest::antialiasedPixelIsTheAverageOfItsSamples()
{
    QFETCH(QStringList, figure);
    QFETCH(int, samples);
    QFETCH(QSize, size);
    QTemporaryDir folder;
    const QString smooth = folder.filePath(QStringLiteral("smooth.png"));
    const QString fine = folder.filePath(QStringLiteral("fine.png"));
    const auto sizeText = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    // The smoothed picture at the row's size.
    QCOMPARE(Run(QStringList{"render"} + figure +
                 QStringList{"--size", sizeText(size), "--antialias", QString::number(samples), "-o", smooth})
                 .status,
             0);
    // QSize * int scales both sides: 48×31 at 2 samples gives a 96×62 fine picture.
    QCOMPARE(Run(QStringList{"render"} + figure + QStringList{"--size", sizeText(size * samples), "-o", fine}).status,
             0);
    const QImage averaged = QImage(smooth).convertToFormat(QImage::Format_RGB32);
    const QImage sub = QImage(fine).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(averaged.size(), size);
    QCOMPARE(sub.size(), size * samples);
    // The number of fine pixels averaged into each smooth pixel.
    const int count = samples * samples;
    std::set<QRgb> colours;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            int red = 0;
            int green = 0;
            int blue = 0;
            for (int dy = 0; dy < samples; ++dy)
                for (int dx = 0; dx < samples; ++dx) {
                    // The block of fine pixels starts at (x·samples, y·samples).
                    const QRgb colour = sub.pixel(x * samples + dx, y * samples + dy);
                    red += qRed(colour);
                    green += qGreen(colour);
                    blue += qBlue(colour);
                }
            // Each channel is rounded to nearest: with count 4 and reds of 0, 0, 255 and 255, (510
            // + 2) / 4 = 128.
            const QRgb expected =
                qRgb((red + count / 2) / count, (green + count / 2) / count, (blue + count / 2) / count);
            // The first mismatch stops the test with its position and both colours.
            if (averaged.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(averaged.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
            // Distinct colours are gathered for the check after the loop, which needs more than 16
            // of them.
            colours.insert(expected);
        }
    // The picture is more than its palette: some pixels mix colours.
    QVERIFY(colours.size() > 16);
}

// Starts a long render, waits until its output is open, and sends SIGINT while it is still
// drawing. It must exit 130 with no output and leave the folder empty.
void RenderCommandTest::interruptLeavesNoFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    QProcess process;
    process.setProcessEnvironment(WithoutDisplay());
    // Minutes of work, and a column of it (the render stops between columns) a fraction of a second.
    process.start(QStringLiteral(MORVANES_BINARY),
                  {"render", "mandelbrot", "Passes=100000", "--size", "4000x4000", "-o", path});
    // The process id is needed below for /proc and for kill.
    QVERIFY(process.waitForStarted());
    // The command opens its output before it starts drawing (and after it has taken Ctrl+C); on
    // Linux the temporary may be a file without a name in the folder, so look for it among the
    // process's open files.
    const auto openedOutput = [&] {
        // The error_code overloads never throw, so a process that has already gone yields no
        // matches instead of an exception.
        std::error_code error;
        // Linux lists each open descriptor of a process as a symlink under /proc/PID/fd.
        const std::filesystem::path descriptors = "/proc/" + std::to_string(process.processId()) + "/fd";
        // A descriptor pointing into the temporary folder shows the output is open, even when its
        // file has no name in the folder.
        for (const auto& link : std::filesystem::directory_iterator(descriptors, error))
            if (std::filesystem::read_symlink(link.path(), error).string().starts_with(folder.path().toStdString()))
                return true;
        return false;
    };
    // The process is polled every 10 ms for up to 20 seconds.
    QElapsedTimer waited;
    waited.start();
    while (!openedOutput() && waited.elapsed() < 20000)
        QThread::msleep(10);
    // Fails if the output was never opened within those 20 seconds.
    QVERIFY(openedOutput());
    // A further 100 ms, after which the process must still be running, so the interrupt lands
    // during the drawing and not after it has finished.
    QThread::msleep(100);
    QCOMPARE(process.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    // The command must stop within 20 seconds of the interrupt.
    QVERIFY(process.waitForFinished(20000));
    // A normal exit with code 130 shows that the command handled SIGINT itself, rather than being
    // killed by it.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(process.readAllStandardError(), QByteArray());
    // Hidden entries are listed too, so neither the picture nor any temporary may remain.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A main function without a GUI application, which is enough for QProcess and QImage here.
QTEST_GUILESS_MAIN(RenderCommandTest)
#include "RenderCommandTest.moc"
