// Every figure window driven by a random user with hostile texts (see support/RandomUser.h). After
// every "start" the drawing's cost, counted on the picture's raster, must stay within a bound set
// by the picture's size, and every value the drawing read must be finite; then the window must
// still answer: the reference values typed into it draw the reference picture, pixel for pixel,
// as worked out here without the figure code. A drawing that runs away is stopped while it runs,
// at its first repaint beyond the bound; a start that hangs without drawing anything, by the test's
// time limit (the seed is printed before the first start).
//
// The seed and the number of starts come from MORVANES_FUZZ_SEED and MORVANES_FUZZ_STARTS (the
// defaults: a fixed seed, and a number of starts set by the build); a failure names the seed.

#include "app/Windows.h"
#include "core/raster/Raster.h"
#include "support/FuzzSeed.h"
#include "support/RandomUser.h"
#include "ui/Fonts.h"

#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <complex>
#include <functional>
#include <map>

using namespace morvanes;
using namespace morvanes::testing;

namespace {

// The figures' own π.
constexpr double Pi = 3.14159;
const Colour Black = PaletteColour(0);

// ---- The reference pictures, each worked out from the figure's definition --------------------

// The plane windows' reference views have a grid step of exactly 1/128 (405 steps span 405/128),
// so grid point (i, j) is (RealMin + i/128, ImagMin + j/128) exactly and lands on pixel
// (i, 405 − j): column 405 and row −1 … fall off the picture.
constexpr double GridStep = 1.0 / 128;
constexpr double ViewSpan = 405 * GridStep;

struct PlaneReference {
    double realMin, imagMin;
    double aReal = 0, aImag = 0; // the Julia constant ("Complex Numbers" only)
};

Raster PlanePicture(const Raster& like, const PlaneReference& view, const std::function<int(double, double)>& passes)
{
    Raster picture(like.Width(), like.Height(), Black);
    picture.SetScale(0, 0, like.Width(), like.Height()); // user units are pixels
    for (int i = 0; i < like.Width(); ++i)
        for (int row = 0; row < like.Height(); ++row) {
            const int j = like.Height() - row;
            const int n = passes(view.realMin + i * GridStep, view.imagMin + j * GridStep);
            if (n > 0)
                picture.PlotPoint(i, row, PaletteColour(1 + n % 15));
        }
    return picture;
}

// z ← z² + c until |z| > 2: the pass it escaped at, or 0.
int EscapePass(std::complex<double> z, std::complex<double> c, int limit)
{
    for (int n = 1; n <= limit; ++n) {
        z = {z.real() * z.real() - z.imag() * z.imag() + c.real(), 2 * z.real() * z.imag() + c.imag()};
        if (z.real() * z.real() + z.imag() * z.imag() > 4)
            return n;
    }
    return 0;
}

// z ← 0.67 z + 1/(3z²) until two step lengths agree within 5e-6: the pass, or 0.
int NewtonPass(double re, double im)
{
    const double tolerance = 5 * 1e-6;
    if (std::fabs(re) < tolerance && std::fabs(im) < tolerance)
        return 0;
    std::complex<double> z(re, im);
    double previous = 0;
    for (int n = 1; n <= 30; ++n) {
        const std::complex<double> next = 0.67 * z + 1.0 / (3.0 * z * z);
        if (n >= 2) {
            const double step = std::abs(next - z);
            if (std::fabs(step - previous) < tolerance)
                return n;
            previous = step;
        }
        z = next;
    }
    return 0;
}

// One Koch side drawn by recursion: each segment's four children run between the points
// 0, 0.33, 0.5 + 0.2886i, 0.66 and 1 along it.
void KochSide(Raster& picture, double x1, double y1, double x2, double y2, int level)
{
    if (level == 0) {
        picture.DrawLine(x1, y1, x2, y2, Black);
        return;
    }
    static constexpr double Re[] = {0, 0.33, 0.5, 0.66, 1};
    static constexpr double Im[] = {0, 0, 0.2886, 0, 0};
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    for (int m = 0; m < 4; ++m)
        KochSide(picture, x1 + (dx * Re[m] - dy * Im[m]), y1 + (dx * Im[m] + dy * Re[m]),
                 x1 + (dx * Re[m + 1] - dy * Im[m + 1]), y1 + (dx * Im[m + 1] + dy * Re[m + 1]), level - 1);
}

Raster KochPicture(const Raster& like, int level)
{
    Raster picture(like.Width(), like.Height(), like.Background());
    picture.SetScale(120, 400, 520, 0);
    for (int side = 1; side <= 3; ++side) {
        // The first vertex straight above the centre (320, 200), the others a third of a turn on.
        const double from = (side - 1) * ((2 * Pi) / 3) + Pi / 2;
        const double to = side * ((2 * Pi) / 3) + Pi / 2;
        const double x1 = 320 + 200 * std::cos(from);
        const double y1 = 200 - 200 * std::sin(from);
        picture.PlotPoint(x1, y1, Black);
        KochSide(picture, x1, y1, 320 + 200 * std::cos(to), 200 - 200 * std::sin(to), level);
    }
    return picture;
}

// The dragon as one path: a segment folds to the right of its direction when it is the first
// segment or a second child, to the left when it is a first child.
void DragonPath(Raster& picture, double x1, double y1, double x2, double y2, int level, bool left)
{
    if (level == 0) {
        picture.DrawLineTo(x2, y2, Black);
        return;
    }
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double side = left ? 0.5 : -0.5;
    const double middleX = x1 + (dx * 0.5 - dy * side);
    const double middleY = y1 + (dx * side + dy * 0.5);
    DragonPath(picture, x1, y1, middleX, middleY, level - 1, true);
    DragonPath(picture, middleX, middleY, x1 + (dx * 1 - dy * 0), y1 + (dx * 0 + dy * 1), level - 1, false);
}

Raster DragonPicture(const Raster& like, int level)
{
    Raster picture(like.Width(), like.Height(), like.Background());
    picture.SetScale(40, 400, 440, 0);
    picture.PlotPoint(100, 250, Black);
    DragonPath(picture, 100, 250, 350, 250, level, false);
    return picture;
}

// A circle, then its `count` children of radius r / ratio touching it from inside, each with its own.
void Circles(Raster& picture, double x, double y, double radius, double ratio, int count, int levels)
{
    picture.DrawCircle(x, y, radius, Black);
    if (levels == 0)
        return;
    for (int m = 1; m <= count; ++m) {
        const double child = radius / ratio;
        const double angle = m == 1 ? 0.0 : ((Pi * 2) / count) * (m - 1);
        Circles(picture, (child * (ratio - 1)) * std::cos(angle) + x, (child * (ratio - 1)) * std::sin(angle) + y,
                child, ratio, count, levels - 1);
    }
}

Raster CirclePicture(const Raster& like, double ratio, int count, int levels)
{
    Raster picture(like.Width(), like.Height(), like.Background());
    picture.SetScale(-220, 220, 220, -220);
    Circles(picture, 0, 0, 200, ratio, count, levels);
    return picture;
}

// Rule 90 from one cell is Pascal's triangle mod 2: cell j of row i lives when i + j − 270 is even
// and C(i, (i + j − 270) / 2) is odd, that is when k = (i + j − 270) / 2 has no bit that i lacks.
Raster AutomatonPicture(const Raster& like)
{
    Raster picture(like.Width(), like.Height(), Black);
    picture.SetScale(0, 0, 540, -270);
    picture.PlotPoint(0, 0, PaletteColour(1));
    for (int i = 1; i <= 269; ++i)
        for (int j = 270 - i; j <= 270 + i; ++j) {
            const int twiceK = i + j - 270;
            const bool alive = twiceK % 2 == 0 && ((twiceK / 2) & ~i) == 0;
            picture.PlotPoint(j, -i, alive ? PaletteColour(7) : Black);
        }
    return picture;
}

// The figure a window draws, known by its caption.
Figure FigureOf(const QWidget& window)
{
    static const std::map<QString, Figure> figures{
        {QStringLiteral("Mandelbrot Set"), Figure::Mandelbrot},
        {QStringLiteral("Julia Set"), Figure::NewtonBasins},
        {QStringLiteral("Complex Numbers"), Figure::Julia},
        {QStringLiteral("Koch Curve"), Figure::Koch},
        {QStringLiteral("Recursive Figure"), Figure::RecursiveCircles},
        {QStringLiteral("Cellular Automata"), Figure::CellularAutomaton},
        {QStringLiteral("Dragon Curve"), Figure::Dragon},
    };
    const auto figure = figures.find(window.windowTitle());
    if (figure == figures.end())
        qFatal("no figure is drawn in a window captioned %s", qPrintable(window.windowTitle()));
    return figure->second;
}

// A window's reference: the texts typed into its fields (or the role of the option clicked) and its picture.
struct Reference {
    QStringList texts;
    std::function<Raster(const Raster&)> picture;
};

const PlaneReference MandelbrotView{0.2, 0};       // the cusp of the set and the bands around it
const PlaneReference NewtonView{2, -ViewSpan / 2}; // well inside the basin of 1
const PlaneReference JuliaView{-2, -1.5, -0.8, 0.156};

QStringList RangeTexts(const PlaneReference& view)
{
    QStringList texts;
    for (const double bound : {view.realMin, view.realMin + ViewSpan, view.imagMin, view.imagMin + ViewSpan})
        texts << QString::number(bound, 'g', 17);
    return texts;
}

Reference ReferenceOf(Figure figure)
{
    if (figure == Figure::Mandelbrot)
        return {RangeTexts(MandelbrotView), [](const Raster& like) {
                    return PlanePicture(like, MandelbrotView, [](double re, double im) {
                        return EscapePass(0, {re, im}, 100);
                    });
                }};
    if (figure == Figure::NewtonBasins)
        return {RangeTexts(NewtonView), [](const Raster& like) { return PlanePicture(like, NewtonView, NewtonPass); }};
    if (figure == Figure::Julia)
        return {RangeTexts(JuliaView) << QStringLiteral("-0.8") << QStringLiteral("0.156"), [](const Raster& like) {
                    return PlanePicture(like, JuliaView, [](double re, double im) {
                        return EscapePass({re, im}, {JuliaView.aReal, JuliaView.aImag}, 30);
                    });
                }};
    if (figure == Figure::Koch)
        return {{QStringLiteral("Level4")}, [](const Raster& like) { return KochPicture(like, 4); }};
    if (figure == Figure::RecursiveCircles)
        return {{QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("2")},
                [](const Raster& like) { return CirclePicture(like, 3, 6, 2); }};
    if (figure == Figure::CellularAutomaton)
        return {{}, AutomatonPicture};
    return {{QStringLiteral("10")}, [](const Raster& like) { return DragonPicture(like, 10); }};
}

int Mismatches(const Raster& picture, const Raster& expected)
{
    if (picture.Width() != expected.Width() || picture.Height() != expected.Height())
        return expected.Width() * expected.Height();
    int count = 0;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            count += picture.Pixel(x, y) != expected.Pixel(x, y);
    return count;
}

// ---- What a start may cost ---------------------------------------------------------------------

bool IsPlaneWindow(Figure figure)
{
    return figure == Figure::Mandelbrot || figure == Figure::NewtonBasins || figure == Figure::Julia;
}

// The most a start may cost, operations and work together, from the picture's size W × H. Every
// figure clears the picture once (W × H), then:
// - a plane window plots at most one point per grid point of its 405-step grid (a step per pixel).
//   A pass moves a counter by the step rounded to whole units in the last place of the counter,
//   at least two thirds of the step or nothing (which ends the loop), so a counter takes at most
//   1.5 × 405 + 2 passes;
// - the automaton plots each cell of its triangle once, fewer cells than pixels;
// - the Koch and dragon curves draw about a line per pixel they cover (a subtree whose pixels are
//   known costs one point), the dragon's deepest levels about twice that;
// - the circle figure spends at most its work budget of some 400 pictures' worth of circles on
//   the walk it draws (it plans before it draws, so no walk is given up), and plots each pixel it
//   stamps or sweeps at most once; the bound keeps the room for two such walks.
std::uint64_t CostBound(const FigureWindow& window)
{
    const Raster& picture = window.Surface().Picture();
    const double w = picture.Width();
    const double h = picture.Height();
    const double area = w * h;
    const Figure figure = FigureOf(window);
    double bound = 1000 * area; // the circle figure
    if (IsPlaneWindow(figure))
        bound = area + 1 + (1.5 * w + 2) * (1.5 * h + 2);
    else if (figure == Figure::CellularAutomaton || figure == Figure::Koch)
        bound = 2 * area;
    else if (figure == Figure::Dragon)
        bound = 4 * area;
    return static_cast<std::uint64_t>(bound);
}

// ---- Failures ----------------------------------------------------------------------------------

struct Run {
    std::uint64_t seed;
    std::uint64_t starts = 0; // pressed so far
};

// `what` went wrong in start number `start` of the run.
QString Describe(const Run& run, std::uint64_t start, const RandomUser& user, const QString& what)
{
    return QStringLiteral("%1, in start %2 (%3); the round: %4")
        .arg(what)
        .arg(start)
        .arg(QString::fromStdString(ReplayHint(run.seed)), user.Steps().join(QStringLiteral("; ")));
}

// Checks one start; returns what was wrong, or an empty text.
QString StartFaults(FigureWindow& window, StartCost cost)
{
    QStringList faults;
    const std::uint64_t bound = CostBound(window);
    if (cost.operations + cost.work > bound)
        faults << QStringLiteral("%1 cost %2 operations and %3 work, over its bound %4")
                      .arg(window.windowTitle())
                      .arg(cost.operations)
                      .arg(cost.work)
                      .arg(bound);
    if (const auto& values = window.DrawnValues())
        for (const auto& [name, value] : *values)
            if (!std::isfinite(value))
                faults
                    << QStringLiteral("%1 drew with %2 = %3").arg(window.windowTitle(), QLatin1String(name)).arg(value);
    return faults.join(QStringLiteral("; "));
}

// Types the window's reference values (or clicks its option) and presses "start"; returns how many
// pixels of the picture differ from the reference picture, which `expected` keeps per window.
int ReferenceMismatches(RandomUser& user, Figure figure, const RandomUser::StartCheck& check,
                        std::map<Figure, Raster>& expected)
{
    FigureWindow& window = user.Open(figure);
    const Reference reference = ReferenceOf(figure);
    user.Note(QStringLiteral("the reference values"));
    if (figure == Figure::Koch) {
        QTest::mouseClick(ByRole<QRadioButton>(window, qPrintable(reference.texts.front())), Qt::LeftButton);
    } else {
        const std::vector<ParamField*> fields = FieldsOf(window);
        for (std::size_t i = 0; i < fields.size(); ++i)
            EnterText(fields[i], reference.texts[static_cast<qsizetype>(i)], Typing::Keys);
    }
    user.Start(window, check);
    const Raster& picture = window.Surface().Picture();
    auto known = expected.find(figure);
    if (known == expected.end())
        known = expected.emplace(figure, reference.picture(picture)).first;
    return Mismatches(picture, known->second);
}

// Stops a drawing that runs past its bound while it runs: the surface repaints every 16 ms during
// a drawing, and each repaint looks at what the drawing has cost so far.
class RunawayGuard final : public QObject {
public:
    RunawayGuard(const RandomUser& user, const Run& run) : user_(user), run_(run) { qApp->installEventFilter(this); }
    ~RunawayGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        FigureWindow* drawing = user_.Drawing();
        if (event->type() == QEvent::Paint && drawing && watched == &drawing->Surface()) {
            const StartCost cost = user_.CostSoFar();
            if (cost.operations + cost.work > CostBound(*drawing))
                qFatal("%s",
                       qPrintable(Describe(
                           run_, run_.starts + 1, user_,
                           QStringLiteral("%1 ran past its bound while drawing").arg(drawing->windowTitle()))));
        }
        return false;
    }

private:
    const RandomUser& user_;
    const Run& run_;
};

// Warnings that thousands of typed characters and window switches raise by the hundred, and that
// say nothing about the program: QTest reports every key no widget accepts (Enter in a text box is
// one), the text engine every font that lacks a script of some random character, and the
// offscreen platform every raise().
QtMessageHandler g_defaultHandler = nullptr;

void QuietExpectedWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg &&
        (message == QLatin1String("Keyboard event not accepted by receiving widget") ||
         message.trimmed().startsWith(QLatin1String("OpenType support missing for")) ||
         message == QLatin1String("This plugin does not support raise()")))
        return;
    g_defaultHandler(type, context, message);
}

} // namespace

class RandomStartsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        InstallFontStandIns();
        g_defaultHandler = qInstallMessageHandler(QuietExpectedWarnings);
    }

    void randomStarts()
    {
        Run run{FuzzSeed()};
        const std::uint64_t starts = EnvironmentNumber("MORVANES_FUZZ_STARTS", MORVANES_FUZZ_DEFAULT_STARTS);
        qInfo("%llu random starts, %s", static_cast<unsigned long long>(starts), ReplayHint(run.seed).c_str());

        Windows windows([] {});
        windows.ShowMenu();
        RandomUser user(windows, run.seed);
        RunawayGuard guard(user, run);
        std::map<Figure, Raster> expected;

        QStringList faults;
        const auto check = [&](FigureWindow& window, StartCost cost) {
            ++run.starts;
            if (const QString fault = StartFaults(window, cost); !fault.isEmpty())
                faults << Describe(run, run.starts, user, fault);
        };
        while (run.starts < starts && faults.size() < 5) {
            const Figure figure = user.Round(check);
            // The window still answers: the reference values draw the reference picture.
            if (const int wrong = ReferenceMismatches(user, figure, check, expected))
                faults << Describe(run, run.starts, user,
                                   QStringLiteral("the reference picture came out with %1 pixels wrong").arg(wrong));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

    // Inputs that once hung a window, each typed into a fresh program and held to the same checks.
    void regressions_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<QStringList>("texts");
        const int circles = int(Figure::RecursiveCircles);
        // Growing circles passed over one by one, uncounted: 1e277 siblings that enclose the picture.
        QTest::newRow("circles -5.9e-6 / 1e277 / 99")
            << circles << QStringList{"-5.9128284789604004e-06", "1e277", "99"};
        QTest::newRow("circles 0.5 / 1e9 / 99") << circles << QStringList{"0.5", "1e9", "99"};
        // Radii beyond the double range were settled before the budget could count them.
        QTest::newRow("circles -1e-310 / 2^32 / 2")
            << circles << QStringList{"-9.9999999999999694e-311", "4294967296", "2"};
    }

    void regressions()
    {
        QFETCH(int, figure);
        QFETCH(QStringList, texts);
        Windows windows([] {});
        windows.ShowMenu();
        RandomUser user(windows, 0);
        FigureWindow& window = user.Open(Figure(figure));
        const std::vector<ParamField*> fields = FieldsOf(window);
        QCOMPARE(fields.size(), std::size_t(texts.size()));
        for (std::size_t i = 0; i < fields.size(); ++i)
            EnterText(fields[i], texts[static_cast<qsizetype>(i)], Typing::Keys);

        QStringList faults;
        const auto check = [&](FigureWindow& started, StartCost cost) {
            if (const QString fault = StartFaults(started, cost); !fault.isEmpty())
                faults << fault;
        };
        user.Start(window, check);
        std::map<Figure, Raster> expected;
        QCOMPARE(ReferenceMismatches(user, Figure(figure), check, expected), 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(RandomStartsTest)
#include "RandomStartsTest.moc"
