/*
 * Qt Test suite for PlaneWindow, run once per window kind wherever a data function calls
 * EachWindow. Each slot builds a window around a FixedClock and a menu callback. It commits bounds
 * (and the constant A on the Julia kind) through the helpers below, then presses Start or Clear.
 * It compares the drawn surface pixel for pixel with what ScannedPicture produces for the same
 * inputs, and reads the timing panel's texts, which come from the clock's readings. The helpers in
 * the anonymous namespace hold the commit sequence and the panel checks that several slots share.
 */
#include "windows/PlaneWindow.h"
#include "core/plane/ScanPlane.h"
#include "core/raster/Raster.h"
#include "support/FixedClock.h"
#include "support/LayoutChecks.h"
#include "support/PlaneWindowDriver.h"
#include "support/WindowDriver.h"
#include "ui/Fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace morvanes;
using namespace morvanes::testing;

// Both types appear as QTest data columns, and QFETCH can only carry them once they are registered
// as metatypes.
Q_DECLARE_METATYPE(PlaneKind)
Q_DECLARE_METATYPE(PlaneRange)

namespace {

// Seconds since midnight: 9*3600 + 59*60 + 59 = 35999. Two seconds later the clock crosses the
// hour, so the finish time reads 10:00:01.
constexpr int TenToTen = 9 * 3600 + 59 * 60 + 59; // 09:59:59

// Commits the four bounds, and on "Complex Numbers" the constant A as well.
void CommitView(PlaneWindow& window, PlaneKind kind, const PlaneRange& range, double aReal = -0.8, double aImag = 0.156)
{
    // Each bound goes through Commit on its own field, so the window's stored range changes one
    // value at a time in this order.
    Commit(window, "RealMin", QString::number(range.RealMin));
    Commit(window, "RealMax", QString::number(range.RealMax));
    Commit(window, "ImagMin", QString::number(range.ImagMin));
    Commit(window, "ImagMax", QString::number(range.ImagMax));
    // The two A fields exist only on the Julia kind, so aReal and aImag are dropped for the other
    // kinds.
    if (kind == PlaneKind::Julia) {
        Commit(window, "AReal", QString::number(aReal));
        Commit(window, "AImag", QString::number(aImag));
    }
}

// What ScanPlane draws for `window`'s rule on a bare raster the size of its picture.
Raster Expected(PlaneKind kind, const PlaneRange& range, double aReal = 0, double aImag = 0)
{
    // The defaults here are A = 0 + 0i, not the -0.8 + 0.156i that CommitView defaults to. A Julia
    // caller must pass A explicitly to match what it committed, and the check at the Julia branch
    // of the start test uses the zero defaults on purpose.
    return ScannedPicture(kind, range, aReal, aImag);
}

// The timing panel: its three captions, known by their names alone, and the three times.
QList<QWidget*> PanelControls(PlaneWindow& window)
{
    // The three captions are looked up by object name and the three time controls by role, so the
    // panel is always six widgets in this order.
    return {Find(window, "Label6"),      Find(window, "Label7"),       Find(window, "Label8"),
            ByRole(window, "StartTime"), ByRole(window, "FinishTime"), ByRole(window, "ElapsedTime")};
}

// True only when none of the six is hidden. This is not the negation of PanelHidden: a panel that
// is partly shown fails both checks.
bool PanelShown(PlaneWindow& window)
{
    const QList<QWidget*> panel = PanelControls(window);
    return std::none_of(panel.begin(), panel.end(), [](const QWidget* control) { return control->isHidden(); });
}

// True only when every one of the six is hidden.
bool PanelHidden(PlaneWindow& window)
{
    const QList<QWidget*> panel = PanelControls(window);
    return std::all_of(panel.begin(), panel.end(), [](const QWidget* control) { return control->isHidden(); });
}

// These ranges feed the start test. The clear test uses JuliaView for every kind, and the
// degenerate test starts from NewtonView before overwriting some bounds.
const PlaneRange MandelbrotView{-2.0, 1.0, -1.5, 1.5};
const PlaneRange NewtonView{-2.0, 2.0, -2.0, 2.0};
const PlaneRange JuliaView{-1.6, 1.6, -1.0, 1.0};

// The data of a test that runs once on each of the three windows.
void EachWindow()
{
    QTest::addColumn<PlaneKind>("kind");
    // Row names follow the window titles. The "Julia Set" row runs PlaneKind::Newton and the
    // "Complex Numbers" row runs PlaneKind::Julia, matching the titles checked in layout.
    QTest::newRow("Mandelbrot Set") << PlaneKind::Mandelbrot;
    QTest::newRow("Julia Set") << PlaneKind::Newton;
    QTest::newRow("Complex Numbers") << PlaneKind::Julia;
}

} // namespace

class PlaneWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test slot, so every window built below is measured with the fonts this
    // call installs.
    void initTestCase() { InstallFontStandIns(); }

    void layout_data() { EachWindow(); }

    // Every window has exactly its controls, every caption fits, every text is in its face; a few
    // rows of each layout table, where the three windows differ, stand for the rest.
    void layout()
    {
        QFETCH(PlaneKind, kind);
        // A clock holding a single reading is enough here, because nothing in this test starts a
        // drawing.
        FixedClock clock({0});
        PlaneWindow window(
            kind, [] {}, clock);

        // The twenty controls every kind shares. Julia adds four captions and two fields for A,
        // for twenty-six in all.
        QSet<QString> controls = Names({"Label1", "Picture1", "Command1", "Command2", "Command3", "Label2", "Label3",
                                        "Label4", "Label5",   "Text1",    "Text2",    "Text3",    "Text4",  "Label6",
                                        "Label7", "Label8",   "Label9",   "Text6",    "Text7",    "Label10"});
        if (kind == PlaneKind::Julia)
            controls += Names({"Label11", "Label12", "Label13", "Label14", "Text5", "Text8"});
        // The window must hold exactly this set, with nothing missing and nothing extra.
        VERIFY_NO_FAULTS(ControlSetFaults(window, controls));
        // The timing panel and the busy caption wait hidden.
        QCOMPARE(HiddenControls(window), Names({"Label6", "Label7", "Label8", "Label9", "Text6", "Text7", "Label10"}));
        // Checked against the installed fonts, so text widths do not depend on the host machine.
        VERIFY_NO_FAULTS(CaptionsThatDoNotFit(window));
        VERIFY_NO_FAULTS(FontFaults(window, {QStringLiteral("Label1")}, {}));
        QVERIFY(!window.autoFillBackground()); // the platform's background
        // Every line edit starts empty on the grey base, including the A fields on the Julia kind.
        for (const QLineEdit* box : window.findChildren<QLineEdit*>()) {
            QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
            QCOMPARE(box->palette().color(QPalette::Base), QColor(192, 192, 192));
        }
        // The picture surface is 405 by 405 and starts filled with palette colour 0, the same
        // colour the later tests treat as background.
        const DrawingSurface& picture = window.Surface();
        QCOMPARE(picture.Picture().Width(), 405);
        QCOMPARE(picture.Picture().Height(), 405);
        QVERIFY(IsBlank(picture.Image(), PaletteColour(0)));

        constexpr Qt::Alignment C = Qt::AlignHCenter;
        constexpr Qt::Alignment L = Qt::AlignLeft;
        // Each row gives a name, a caption, a geometry, a font size and, for labels, an alignment.
        // The window's own row is Form2, Form4 or Form5, which also fixes its title.
        switch (kind) {
        case PlaneKind::Mandelbrot:
            VERIFY_NO_FAULTS(RowsMismatches(window,
                                            {
                                                {"Form2", "Mandelbrot Set", {1290, 345, 8295, 7050}, 0},
                                                {"Label1", "Mandelbrot  Set", {120, 0, 6135, 615}, 27.75, C},
                                                {"Picture1", "", {120, 720, 6135, 6135}, 0},
                                                {"Label2", "*** 実部 ***", {6360, 600, 1815, 375}, 14.25, C},
                                                {"Text1", "", {6720, 960, 1455, 375}, 14.25},
                                                {"Label5", "～", {6360, 2880, 375, 375}, 15.75, L},
                                                {"Label7", "Start", {6480, 3600, 735, 255}, 11.25, L},
                                                {"Text6", "", {7200, 3600, 975, 270}, 9.75},
                                                {"Label9", "", {6480, 4560, 1695, 375}, 15.75, C},
                                                {"Label10", "描画中...", {6480, 3600, 1575, 375}, 18, C},
                                                {"Command2", "menu", {6600, 6360, 1455, 375}, 14.25},
                                            }));
            break;
        case PlaneKind::Newton:
            VERIFY_NO_FAULTS(RowsMismatches(window,
                                            {
                                                {"Form4", "Julia Set", {1470, 525, 8295, 7050}, 0},
                                                {"Label1", "Julia  Set", {0, 0, 6135, 615}, 27.75, C},
                                                {"Label4", "～", {6360, 1440, 375, 375}, 15.75, C},
                                                {"Text4", "", {6720, 2880, 1455, 375}, 14.25},
                                                {"Label6", "描画時間", {6480, 4320, 1695, 255}, 11.25, C},
                                                {"Label10", "描画中...", {6600, 3600, 1575, 375}, 18, C},
                                                {"Command1", "start", {6600, 5160, 1455, 375}, 14.25},
                                            }));
            break;
        case PlaneKind::Julia:
            VERIFY_NO_FAULTS(RowsMismatches(window,
                                            {
                                                {"Form5", "Complex Numbers", {1650, 690, 8295, 7050}, 0},
                                                {"Label1", "Complex  Numbers", {120, 0, 6135, 735}, 27.75, C},
                                                {"Label11", "f(z)=z**2+A", {6360, 120, 1815, 375}, 14.25, C},
                                                {"Label2", "*** 実部 ***", {6360, 600, 1815, 255}, 12, C},
                                                {"Text1", "", {6840, 840, 1215, 330}, 11.25},
                                                {"Label12", "A =", {6480, 2760, 615, 375}, 15.75, L},
                                                {"Text8", "", {7080, 3120, 855, 315}, 11.25},
                                                {"Label14", "i", {8040, 3120, 255, 375}, 14.25, L},
                                                {"Label8", "Finish", {6480, 4080, 735, 255}, 11.25, L},
                                                {"Text7", "", {7200, 4080, 975, 270}, 9.75},
                                                {"Label10", "描画中...", {6600, 3720, 1575, 375}, 18, C},
                                                {"Command3", "clear", {6600, 5880, 1455, 375}, 14.25},
                                            }));
            break;
        }
    }

    void formulaLabelIsBoxedOnGrey()
    {
        FixedClock clock({0});
        PlaneWindow window(
            PlaneKind::Julia, [] {}, clock);
        // The formula caption exists only on the Julia kind. It is the one label drawn with a
        // filled grey background and a plain one-pixel box, while its text colour stays the
        // application default.
        auto* formula = Find<QLabel>(window, QStringLiteral("Label11"));
        QVERIFY(formula->autoFillBackground());
        QCOMPARE(formula->palette().color(QPalette::Window), QColor(192, 192, 192));
        QCOMPARE(formula->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
        QCOMPARE(formula->frameShape(), QFrame::Box);
        QCOMPARE(formula->frameShadow(), QFrame::Plain);
        QCOMPARE(formula->lineWidth(), 1);
        // The elapsed-time label is the only one checked here for a sunken frame, which sets it
        // apart from the plain boxed formula.
        QCOMPARE(ByRole<QLabel>(window, "ElapsedTime")->frameShadow(), QFrame::Sunken);
    }

    void focusStartsLowestAndTabsInIndexOrder_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        // Each list begins with the control that must hold the initial focus, then names every
        // stop in Tab order.
        QTest::addColumn<QStringList>("panelHidden"); // the whole Tab cycle from the initial focus
        QTest::addColumn<QStringList>("panelShown");
        // The Mandelbrot window's cycle runs from Command3 down to Picture1, the reverse of the
        // other two. With the panel shown, Text7 and Text6 slot in right after Command3.
        QTest::newRow("Mandelbrot Set") << PlaneKind::Mandelbrot
                                        << QStringList{"Command3", "Text4",    "Text3",    "Text2",
                                                       "Text1",    "Command2", "Command1", "Picture1"}
                                        << QStringList{"Command3", "Text7", "Text6",    "Text4",    "Text3",
                                                       "Text2",    "Text1", "Command2", "Command1", "Picture1"};
        // Here Text6 and Text7 fall between Text4 and Command3. On the Julia kind, Text5 and Text8
        // follow Command3 at the end of the cycle.
        QTest::newRow("Julia Set") << PlaneKind::Newton << QStringList{"Picture1", "Command1", "Command2", "Text1",
                                                                       "Text2",    "Text3",    "Text4",    "Command3"}
                                   << QStringList{"Picture1", "Command1", "Command2", "Text1", "Text2",
                                                  "Text3",    "Text4",    "Text6",    "Text7", "Command3"};
        QTest::newRow("Complex Numbers") << PlaneKind::Julia
                                         << QStringList{"Picture1", "Command1", "Command2", "Text1", "Text2",
                                                        "Text3",    "Text4",    "Command3", "Text5", "Text8"}
                                         << QStringList{"Picture1", "Command1", "Command2", "Text1",
                                                        "Text2",    "Text3",    "Text4",    "Text6",
                                                        "Text7",    "Command3", "Text5",    "Text8"};
    }

    void focusStartsLowestAndTabsInIndexOrder()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(QStringList, panelHidden);
        QFETCH(QStringList, panelShown);

        FixedClock clock({0});
        PlaneWindow window(
            kind, [] {}, clock);
        // Focus and Tab traversal are only real once the window is shown and active, so the test
        // waits for activation before reading focusWidget.
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The first name of the hidden-panel list doubles as the expected initial focus.
        QCOMPARE(QApplication::focusWidget()->objectName(), panelHidden.front());

        // Hidden Text6/Text7 are skipped; once "start" has shown them they take their places.
        QCOMPARE(TabWalk(panelHidden.size()), panelHidden + QStringList{panelHidden.front()});
        // Calling Start directly shows the panel without a click, so the focus stays where the
        // last Tab walk left it.
        window.Start();
        // The expected list repeats its first name, so after one press per stop the focus must be
        // back where it started.
        QCOMPARE(TabWalk(panelShown.size()), panelShown + QStringList{panelShown.front()});
    }

    void enterWalksTheFieldChainAndCommits_data() { EachWindow(); }

    void enterWalksTheFieldChainAndCommits()
    {
        QFETCH(PlaneKind, kind);
        FixedClock clock({0});
        PlaneWindow window(
            kind, [] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The Enter chain runs through the four bound fields in this order, then on the Julia kind
        // through the two A fields.
        QList<QWidget*> chain{ByRole(window, "RealMin"), ByRole(window, "RealMax"), ByRole(window, "ImagMin"),
                              ByRole(window, "ImagMax")};
        // Six strings for the longest chain. Kinds without A use only the first four.
        const QStringList typed{"-2", "1", "-1.5", "1.5", "-0.8", "0.156"};
        if (kind == PlaneKind::Julia)
            chain << ByRole(window, "AReal") << ByRole(window, "AImag");
        chain.front()->setFocus();
        // Each pass checks that Return moved the focus to the next field before typing into it, so
        // the chain is proven link by link.
        for (qsizetype i = 0; i < chain.size(); ++i) {
            QWidget* field = QApplication::focusWidget();
            QCOMPARE(field, chain[i]);
            QTest::keyClicks(field, typed[i]);
            QTest::keyClick(field, Qt::Key_Return);
        }
        // Return on the last field commits it but moves the focus nowhere.
        QCOMPARE(QApplication::focusWidget(), chain.back()); // the last field keeps the focus
        QCOMPARE(window.Range().RealMin, -2.0);
        QCOMPARE(window.Range().RealMax, 1.0);
        QCOMPARE(window.Range().ImagMin, -1.5);
        QCOMPARE(window.Range().ImagMax, 1.5);
        // Kinds without A fields keep A at 0 + 0i, the value those windows report.
        QCOMPARE(window.AReal(), kind == PlaneKind::Julia ? -0.8 : 0.0);
        QCOMPARE(window.AImag(), kind == PlaneKind::Julia ? 0.156 : 0.0);
    }

    void startDrawsWhatTheScanDrawsAndShowsTheTimes_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<PlaneRange>("range");
        QTest::addColumn<double>("aReal");
        QTest::addColumn<double>("aImag");
        QTest::newRow("Mandelbrot Set") << PlaneKind::Mandelbrot << MandelbrotView << 0.0 << 0.0;
        QTest::newRow("Julia Set") << PlaneKind::Newton << NewtonView << 0.0 << 0.0;
        QTest::newRow("Complex Numbers") << PlaneKind::Julia << JuliaView << -0.8 << 0.156;
    }

    void startDrawsWhatTheScanDrawsAndShowsTheTimes()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(PlaneRange, range);
        QFETCH(double, aReal);
        QFETCH(double, aImag);

        // Start reads the clock at 35999 seconds (09:59:59) and finish at 36001 (10:00:01), so the
        // elapsed label shows 0:00:02.
        FixedClock clock({TenToTen, TenToTen + 2});
        PlaneWindow window(
            kind, [] {}, clock);
        window.show();
        // The test waits for the window to be exposed, and Click then presses the "start" button.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CommitView(window, kind, range, aReal, aImag);
        Click(window, "start");

        const QImage picture = window.Surface().Image();
        // Zero mismatches means the window's drawing is exactly ScannedPicture for the same range
        // and A.
        QCOMPARE(Mismatches(picture, Expected(kind, range, aReal, aImag)), 0);
        // Not a vacuous match: the figure has both coloured bands and a black set.
        const int coloured = CountNot(picture, PaletteColour(0));
        // 405*405 = 164025 pixels. The figure must colour more than a quarter of them (41006) but
        // not all.
        QVERIFY2(coloured > 405 * 405 / 4 && coloured < 405 * 405, qPrintable(QString::number(coloured)));
        if (kind == PlaneKind::Julia) // a different A gives a different picture
            QVERIFY(Mismatches(picture, Expected(kind, range)) > 1000);

        QVERIFY(PanelShown(window));
        QCOMPARE(ByRole<QLineEdit>(window, "StartTime")->text(), QStringLiteral("09:59:59"));
        QCOMPARE(ByRole<QLineEdit>(window, "FinishTime")->text(), QStringLiteral("10:00:01"));
        QCOMPARE(ByRole<QLabel>(window, "ElapsedTime")->text(), QStringLiteral("0:00:02"));
        // Label10, the busy caption, is hidden again once the drawing ends.
        QVERIFY(Find(window, QStringLiteral("Label10"))->isHidden());
    }

    void clearWipesAndEmptiesButKeepsTheCommittedValues_data() { EachWindow(); }

    void clearWipesAndEmptiesButKeepsTheCommittedValues()
    {
        QFETCH(PlaneKind, kind);
        // The two drawings read the clock in pairs. 100 and 101 give elapsed 0:00:01; 200 and 203
        // give start 00:03:20 and elapsed 0:00:03.
        FixedClock clock({100, 101, 200, 203});
        int menuShown = 0;
        PlaneWindow window(
            kind, [&] { ++menuShown; }, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // JuliaView is committed for every kind. On the Julia kind, A takes CommitView's default
        // -0.8 + 0.156i.
        CommitView(window, kind, JuliaView);
        std::vector<const char*> fields{"RealMin", "RealMax", "ImagMin", "ImagMax"};
        if (kind == PlaneKind::Julia)
            fields.insert(fields.end(), {"AReal", "AImag"});
        Click(window, "start");
        const QImage first = window.Surface().Image();
        QVERIFY(CountNot(first, PaletteColour(0)) > 0);

        // Clear repaints the whole surface in palette colour 0, hides the panel and empties the
        // committed fields.
        Click(window, "clear");
        QCOMPARE(CountNot(window.Surface().Image(), PaletteColour(0)), 0);
        QVERIFY(PanelHidden(window));
        // The fields are empty, yet the window still holds their values, which the second drawing
        // reuses.
        for (const char* role : fields)
            QVERIFY2(ByRole<QLineEdit>(window, role)->text().isEmpty(), role);
        // The hidden panel keeps its texts until the next "start" overwrites them.
        QCOMPARE(ByRole<QLabel>(window, "ElapsedTime")->text(), QStringLiteral("0:00:01"));

        // A number typed without Enter takes no part.
        QTest::keyClicks(ByRole(window, "RealMin"), QStringLiteral("0.5"));
        if (kind == PlaneKind::Julia)
            QTest::keyClicks(ByRole(window, "AReal"), QStringLiteral("0.3"));
        Click(window, "start");
        // Exact QImage equality: the typed-but-uncommitted 0.5 and 0.3 changed nothing.
        QCOMPARE(window.Surface().Image(), first);
        QVERIFY(PanelShown(window));
        QCOMPARE(ByRole<QLineEdit>(window, "StartTime")->text(), QStringLiteral("00:03:20"));
        QCOMPARE(ByRole<QLabel>(window, "ElapsedTime")->text(), QStringLiteral("0:00:03"));

        // The menu callback has not run during start or clear. One click on "menu" calls it
        // exactly once and leaves this window visible.
        QCOMPARE(menuShown, 0);
        Click(window, "menu");
        QCOMPARE(menuShown, 1);
        QVERIFY(window.isVisible()); // the window stays open behind the menu
    }

    void reversedBoundsMirrorThePicture_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<PlaneRange>("range");
        // With true, RealMin and RealMax are swapped. With false, ImagMin and ImagMax are swapped
        // instead.
        QTest::addColumn<bool>("leftRight"); // else upside down
        QTest::newRow("Mandelbrot Set, real reversed")
            << PlaneKind::Mandelbrot << PlaneRange{1.0, -2.0, -1.5, 1.5} << true;
        QTest::newRow("Complex Numbers, imaginary reversed")
            << PlaneKind::Julia << PlaneRange{-1.6, 1.6, 1.0, -1.0} << false;
    }

    void reversedBoundsMirrorThePicture()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(PlaneRange, range);
        QFETCH(bool, leftRight);

        FixedClock clock({0});
        PlaneWindow window(
            kind, [] {}, clock);
        // The window is never shown here. Commit and Start work on the hidden window, and the
        // drawing still lands on the surface.
        CommitView(window, kind, range);
        window.Start();
        const QImage picture = window.Surface().Image();
        // A is passed explicitly because CommitView set -0.8 + 0.156i on the Julia kind. For
        // Mandelbrot the A arguments play no part.
        QCOMPARE(Mismatches(picture, Expected(kind, range, -0.8, 0.156)), 0);

        // The same range with each pair put in ascending order, so the mirror comparison has an
        // upright reference.
        const PlaneRange upright{std::min(range.RealMin, range.RealMax), std::max(range.RealMin, range.RealMax),
                                 std::min(range.ImagMin, range.ImagMax), std::max(range.ImagMin, range.ImagMax)};
        const Raster normal = Expected(kind, upright, -0.8, 0.156);
        // Grid point k of 0 … 405 lands on pixel k counted from the RealMin (ImagMax) edge, and the
        // 406th falls off the far edge; so the reversed picture's pixel i shows the upright one's
        // pixel 405 − i, except at i = 0. (The reversed counter accumulates its rounding from the
        // other end; over these two ranges that moves no point across a band edge.)
        int mirrored = 0;
        int straight = 0;
        // Row and column 0 are skipped because pixel 0 has no mirror partner (405 − 0 falls off
        // the picture).
        for (int y = 1; y < 405; ++y)
            for (int x = 1; x < 405; ++x) {
                const Colour pixel = picture.pixel(x, y);
                mirrored += pixel != (leftRight ? normal.Pixel(405 - x, y) : normal.Pixel(x, 405 - y));
                straight += pixel != normal.Pixel(x, y);
            }
        QCOMPARE(mirrored, 0);
        // More than 16402 differing pixels shows the picture really flipped, rather than both
        // comparisons passing because it is symmetric.
        QVERIFY2(straight > 405 * 405 / 10, qPrintable(QString::number(straight)));
    }

    void degenerateRangesDrawNothingAndFinish_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<QStringList>("commits"); // field=text pairs typed after a normal drawing
        QTest::addColumn<bool>("firstColumn");    // whether the scan still draws its first column
        // A fresh window never had a bound committed, so Start must draw nothing and still finish
        // with the panel shown.
        QTest::newRow("Mandelbrot Set, nothing committed") << PlaneKind::Mandelbrot << QStringList{} << false;
        QTest::newRow("Mandelbrot Set, equal real bounds")
            << PlaneKind::Mandelbrot << QStringList{"RealMin=-2", "RealMax=-2"} << false;
        QTest::newRow("Julia Set, equal imaginary bounds")
            << PlaneKind::Newton << QStringList{"ImagMin=0.5", "ImagMax=0.5"} << false;
        QTest::newRow("Complex Numbers, nothing committed") << PlaneKind::Julia << QStringList{} << false;
        // The step is far below the precision of 1e17: the counter stalls after one column, which
        // is drawn at the left edge (every point there escapes at pass 1).
        QTest::newRow("Mandelbrot Set, stalled counter")
            << PlaneKind::Mandelbrot << QStringList{"RealMin=100000000000000000", "RealMax=100000000000000016"} << true;
    }

    void degenerateRangesDrawNothingAndFinish()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(QStringList, commits);
        QFETCH(bool, firstColumn);

        // Start and finish both read 50, which gives an elapsed time of 0:00:00.
        FixedClock clock({50, 50});
        PlaneWindow window(
            kind, [] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // These rows first draw a full NewtonView picture and clear it. Only the named bounds are
        // then overwritten, so the rest keep their NewtonView values.
        if (!commits.isEmpty()) {
            CommitView(window, kind, NewtonView);
            window.Start();
            QVERIFY(CountNot(window.Surface().Image(), PaletteColour(0)) > 0);
            window.Clear();
            for (const QString& commit : commits)
                Commit(window, qPrintable(commit.section('=', 0, 0)), commit.section('=', 1));
        }
        Click(window, "start");
        const QImage picture = window.Surface().Image();
        if (firstColumn) {
            // Columns 1 to 404 must all be background, so nothing remains of the earlier drawing.
            QCOMPARE(CountNot(picture.copy(1, 0, 404, 405), PaletteColour(0)), 0); // the earlier picture is gone
            // At least 404 of the 405 pixels in column 0 must be coloured, the one column the
            // stalled counter draws.
            QVERIFY(CountNot(picture.copy(0, 0, 1, 405), PaletteColour(0)) >= 404);
        } else {
            QCOMPARE(CountNot(picture, PaletteColour(0)), 0); // the earlier picture is gone
        }
        QVERIFY(PanelShown(window));
        // Even when nothing is drawn, the panel shows the clock's readings, here 0:00:00.
        QCOMPARE(ByRole<QLabel>(window, "ElapsedTime")->text(), QStringLiteral("0:00:00"));
    }

    void hugeBoundsFinishWithPaletteColoursOnly_data() { EachWindow(); }

    void hugeBoundsFinishWithPaletteColoursOnly()
    {
        QFETCH(PlaneKind, kind);
        // Readings 7 and 8 give an elapsed time of 0:00:01.
        FixedClock clock({7, 8});
        PlaneWindow window(
            kind, [] {}, clock);
        // Bounds and A at ±1e300. A applies only on the Julia kind; the others keep A = 0.
        CommitView(window, kind, {-1e300, 1e300, -1e300, 1e300}, 1e300, -1e300);
        // The field's text, formatted by QString::number, must convert back to exactly 1e300 when
        // committed.
        QCOMPARE(window.Range().RealMax, 1e300);
        window.Start();
        QVERIFY(PanelShown(window));
        QCOMPARE(ByRole<QLabel>(window, "ElapsedTime")->text(), QStringLiteral("0:00:01"));
        const QImage picture = window.Surface().Image();
        QSet<Colour> palette;
        // The sixteen palette colours, indices 0 to 15. Every pixel of the huge-range picture must
        // be one of them.
        for (PaletteIndex i = 0; i < 16; ++i)
            palette.insert(PaletteColour(i));
        int foreign = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                foreign += !palette.contains(picture.pixel(x, y));
        QCOMPARE(foreign, 0);
        // The reference is built from the values the window stored, so it matches whatever the
        // window parsed from the committed texts.
        QCOMPARE(Mismatches(picture, Expected(kind, window.Range(), window.AReal(), window.AImag())), 0);
    }
};

// QTEST_MAIN supplies the main that creates the application object and runs every private slot.
// The moc include compiles this file's Q_OBJECT class.
QTEST_MAIN(PlaneWindowTest)
#include "PlaneWindowTest.moc"
