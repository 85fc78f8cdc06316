#include "core/raster/Raster.h"
#include "support/FixedClock.h"
#include "support/LayoutChecks.h"
#include "support/WindowDriver.h"
#include "ui/Fonts.h"
#include "windows/CircleWindow.h"
#include "windows/DragonWindow.h"
#include "windows/KochWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace morvanes;
using namespace morvanes::testing;

namespace {

// The three windows of this test.
enum class Kind { Koch, Dragon, Circles };

} // namespace

Q_DECLARE_METATYPE(Kind)

namespace {

// Reads the clock through a FixedClock and calls `onReading` first, so a test can look at the
// window at the moments "start" takes its start and finish times.
class ObservingClock final : public Clock {
public:
    ObservingClock(std::vector<std::int64_t> dateTimes, std::function<void()> onReading)
        : clock_({}, std::move(dateTimes)), onReading_(std::move(onReading))
    { }
    int TimeOfDayNow() const override { return clock_.TimeOfDayNow(); }
    std::int64_t DateTimeNow() const override
    {
        onReading_();
        return clock_.DateTimeNow();
    }

private:
    FixedClock clock_;
    std::function<void()> onReading_;
};

std::unique_ptr<QWidget> MakeWindow(
    Kind kind, const Clock& clock, std::function<void()> showMenu = [] {})
{
    if (kind == Kind::Koch)
        return std::make_unique<KochWindow>(std::move(showMenu), clock);
    if (kind == Kind::Dragon)
        return std::make_unique<DragonWindow>(std::move(showMenu), clock);
    return std::make_unique<CircleWindow>(std::move(showMenu));
}

Colour ControlBackground(const QWidget& window) { return window.palette().color(QPalette::Window).rgb(); }

// A bare raster of the surface's size and background, for the core to draw on.
Raster BareRaster(const QWidget& window) { return Raster(385, 385, ControlBackground(window)); }

// The picture must be the raster pixel for pixel and show at least `minInk` black pixels.
bool SamePicture(const QImage& picture, const Raster& expected, int minInk)
{
    if (const int differ = Mismatches(picture, expected); differ != 0) {
        qWarning("%d pixels differ", differ);
        return false;
    }
    const int ink = picture.width() * picture.height() - CountNot(picture, PaletteColour(0));
    if (ink < minInk)
        qWarning("only %d black pixels", ink);
    return ink >= minInk;
}

// The data of a test that runs once on each of the three windows.
void EachWindow()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("Koch Curve") << Kind::Koch;
    QTest::newRow("Dragon Curve") << Kind::Dragon;
    QTest::newRow("Recursive Figure") << Kind::Circles;
}

} // namespace

class SubdivisionWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void layout_data() { EachWindow(); }

    // Every window has exactly its controls, every caption fits, every text is in its face; a few
    // rows of each layout table stand for the rest.
    void layout()
    {
        QFETCH(Kind, kind);
        FixedClock clock({});
        const auto window = MakeWindow(kind, clock);

        QSet<QString> controls = Names({"Label1", "Picture1", "Command1", "Command2", "Command3"});
        QSet<QString> hidden;
        if (kind == Kind::Koch) {
            controls += Names({"Frame1", "Option1", "Option2", "Option3", "Label2", "Label3"});
            hidden = Names({"Label2", "Label3"}); // the timing panel
        } else if (kind == Kind::Dragon) {
            controls += Names({"Label4", "Text1", "Label2", "Label3"});
            hidden = Names({"Label2", "Label3"});
        } else {
            controls += Names({"Label2", "Label3", "Label4", "Label5", "Text1", "Text2", "Text3"});
        }
        VERIFY_NO_FAULTS(ControlSetFaults(*window, controls));
        QCOMPARE(HiddenControls(*window), hidden);
        VERIFY_NO_FAULTS(CaptionsThatDoNotFit(*window));
        VERIFY_NO_FAULTS(FontFaults(*window, {QStringLiteral("Label1")}, {QStringLiteral("Label1")}));
        // Every label is centred but the dragon's "Level", which stands left of its field.
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            const bool left = kind == Kind::Dragon && label->objectName() == QLatin1String("Label4");
            QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask,
                     Qt::Alignment(left ? Qt::AlignLeft : Qt::AlignHCenter));
        }

        constexpr Qt::Alignment C = Qt::AlignHCenter;
        constexpr Qt::Alignment L = Qt::AlignLeft;
        if (kind == Kind::Koch) {
            VERIFY_NO_FAULTS(RowsMismatches(*window,
                                            {
                                                {"Form3", "Koch Curve", {1290, 345, 8295, 7050}, 0},
                                                {"Label1", "   Koch  Curve   ", {360, 120, 7575, 735}, 27.75, C},
                                                {"Picture1", "", {360, 960, 5775, 5775}, 0},
                                                {"Frame1", "Level", {6480, 1560, 1575, 1455}, 11.25},
                                                {"Option3", "Level 10", {120, 1080, 1335, 255}, 11.25}, // within Frame1
                                                {"Label2", "", {6480, 3720, 1575, 375}, 14.25, C},
                                                {"Command2", "start", {6480, 4440, 1575, 495}, 14.25},
                                            }));
        } else if (kind == Kind::Dragon) {
            VERIFY_NO_FAULTS(RowsMismatches(*window,
                                            {
                                                {"Form8", "Dragon Curve", {1470, 525, 8295, 7050}, 0},
                                                {"Label1", "   Dragon  Curve   ", {360, 120, 7575, 735}, 27.75, C},
                                                {"Picture1", "", {120, 1080, 5775, 5775}, 0},
                                                {"Label4", "Level", {6480, 2760, 855, 375}, 15.75, L},
                                                {"Text1", "", {7320, 2760, 495, 375}, 12},
                                                {"Label3", "描画時間", {6360, 3480, 1575, 375}, 14.25, C},
                                                {"Command1", "menu", {6360, 6240, 1575, 495}, 14.25},
                                            }));
        } else {
            VERIFY_NO_FAULTS(RowsMismatches(*window,
                                            {
                                                {"Form6", "Recursive Figure", {1650, 525, 8295, 7050}, 0},
                                                {"Label1", "   Recursive Figure   ", {360, 120, 7575, 735}, 27.75, C},
                                                {"Picture1", "", {240, 960, 5775, 5775}, 0},
                                                {"Label5", "円による再帰図形", {6120, 1080, 2055, 255}, 11.25, C},
                                                // Two lines high: the caption breaks instead of being cut at both ends.
                                                {"Label2", "外円と内円の半径の比率", {6240, 1560, 1935, 495}, 11.25, C},
                                                {"Text2", "", {6600, 2880, 1335, 375}, 12},
                                                {"Command3", "clear", {6480, 5400, 1575, 495}, 14.25},
                                            }));
        }
    }

    void picturesBordersAndBackgrounds_data() { EachWindow(); }

    void picturesBordersAndBackgrounds()
    {
        QFETCH(Kind, kind);
        FixedClock clock({});
        const auto window = MakeWindow(kind, clock);
        auto* picture = Find<DrawingSurface>(*window, "Picture1");
        // No border: the picture fills the control, in the platform's control background.
        QCOMPARE(picture->frameStyle(), int(QFrame::NoFrame));
        QCOMPARE(picture->Picture().Width(), 385);
        QCOMPARE(picture->Picture().Height(), 385);
        QVERIFY(IsBlank(picture->Image(), ControlBackground(*window)));

        if (kind == Kind::Circles) {
            auto* heading = Find<QLabel>(*window, "Label5");
            QCOMPARE(heading->frameStyle(), QFrame::Box | QFrame::Plain);
            QVERIFY(heading->autoFillBackground());
            QCOMPARE(heading->palette().color(QPalette::Window), QColor(192, 192, 192));
        } else {
            QCOMPARE(ByRole<QLabel>(*window, "ElapsedTime")->frameStyle(), QFrame::Panel | QFrame::Sunken);
        }
    }

    void focusStartsAsTabulatedAndFollowsTheTabOrder_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QStringList>("order");  // the tab order, first the control focused at start
        QTest::addColumn<QStringList>("tabbed"); // where the Tab key stops
        const QStringList koch{"Picture1", "Command1", "Command2", "Command3", "Option1", "Option2", "Option3"};
        const QStringList dragon{"Command3", "Command2", "Command1", "Picture1", "Text1"};
        const QStringList circles{"Command3", "Command2", "Command1", "Picture1", "Text1", "Text2", "Text3"};
        // The option buttons of Frame1 are one tab stop; the arrow keys move within it.
        QTest::newRow("Koch Curve") << Kind::Koch << koch << koch.mid(0, 5);
        QTest::newRow("Dragon Curve") << Kind::Dragon << dragon << dragon;
        QTest::newRow("Recursive Figure") << Kind::Circles << circles << circles;
    }

    void focusStartsAsTabulatedAndFollowsTheTabOrder()
    {
        QFETCH(Kind, kind);
        QFETCH(QStringList, order);
        FixedClock clock({});
        const auto window = MakeWindow(kind, clock);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget* first = QApplication::focusWidget();
        QCOMPARE(first->objectName(), order.front());

        QStringList chain{first->objectName()};
        for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w->objectName();
        QCOMPARE(chain, order);

        QFETCH(QStringList, tabbed);
        QCOMPARE(TabWalk(tabbed.size()), tabbed + QStringList{tabbed.front()}); // and round to the first again
    }

    void kochOptionsStoreTheLevelAndStartDrawsIt()
    {
        int menuShown = 0;
        FixedClock clock({}, {100, 102, 200, 200, 300, 301});
        KochWindow window([&] { ++menuShown; }, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* elapsed = ByRole<QLabel>(window, "ElapsedTime");
        auto* caption = Find<QLabel>(window, "Label3");

        // Before any option: level 0, the bare triangle, then the elapsed time.
        Click(window, "start");
        Raster triangle = BareRaster(window);
        Draw(triangle, KochParams{0});
        QVERIFY(SamePicture(window.Surface().Image(), triangle, 300));
        QVERIFY(elapsed->isVisible() && caption->isVisible());
        QCOMPARE(elapsed->text(), QStringLiteral("0:00:02"));

        // An option stores its level and draws nothing; the buttons exclude each other.
        Click(window, "Level10");
        QCOMPARE(window.Level(), 10);
        Click(window, "Level4");
        QCOMPARE(window.Level(), 4);
        QVERIFY(ByRole<QRadioButton>(window, "Level4")->isChecked());
        QVERIFY(!ByRole<QRadioButton>(window, "Level10")->isChecked());
        // The arrow keys move the selection within the frame and store its level like a click.
        ByRole<QRadioButton>(window, "Level4")->setFocus();
        QTest::keyClick(ByRole<QRadioButton>(window, "Level4"), Qt::Key_Down);
        QVERIFY(ByRole<QRadioButton>(window, "Level7")->isChecked());
        QCOMPARE(window.Level(), 7);
        Click(window, "Level4");
        QCOMPARE(window.Level(), 4);
        QVERIFY(SamePicture(window.Surface().Image(), triangle, 300));

        Click(window, "start");
        Raster level4 = BareRaster(window);
        Draw(level4, KochParams{4});
        QVERIFY(SamePicture(window.Surface().Image(), level4, 1000));
        QCOMPARE(elapsed->text(), QStringLiteral("0:00:00"));
        const QImage drawn = window.Surface().Image();

        // "clear" wipes the picture and hides the panel; the level and the selection stay.
        Click(window, "clear");
        QVERIFY(IsBlank(window.Surface().Image(), ControlBackground(window)));
        QVERIFY(elapsed->isHidden() && caption->isHidden());
        QCOMPARE(elapsed->text(), QString());
        QCOMPARE(window.Level(), 4);
        QVERIFY(ByRole<QRadioButton>(window, "Level4")->isChecked());

        Click(window, "start");
        QCOMPARE(window.Surface().Image(), drawn);
        QVERIFY(elapsed->isVisible() && caption->isVisible());
        QCOMPARE(elapsed->text(), QStringLiteral("0:00:01"));

        Click(window, "menu");
        QCOMPARE(menuShown, 1);
    }

    void aSecondStartKeepsTheFirstTimeUntilItEnds_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("Koch Curve") << Kind::Koch;
        QTest::newRow("Dragon Curve") << Kind::Dragon;
    }

    void aSecondStartKeepsTheFirstTimeUntilItEnds()
    {
        QFETCH(Kind, kind);
        QLabel* elapsed = nullptr;
        DrawingSurface* picture = nullptr;
        QStringList seen; // the elapsed time at each reading: its text, or "hidden"
        QList<bool> blankAtReading;
        const ObservingClock clock({10, 13, 20, 21}, [&] {
            seen << (elapsed->isVisible() ? elapsed->text() : QStringLiteral("hidden"));
            blankAtReading << IsBlank(picture->Image(), picture->Picture().Background());
        });
        const auto window = MakeWindow(kind, clock);
        elapsed = ByRole<QLabel>(*window, "ElapsedTime");
        picture = Find<DrawingSurface>(*window, "Picture1");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        Click(*window, "start");
        Click(*window, "start");
        // The start time is read before the picture is cleared, the finish time after the last line;
        // the panel shows the first time all through the second drawing.
        QCOMPARE(seen, (QStringList{"hidden", "hidden", "0:00:03", "0:00:03"}));
        QCOMPARE(blankAtReading, (QList<bool>{true, false, false, false}));
        QCOMPARE(elapsed->text(), QStringLiteral("0:00:01"));
    }

    void dragonDrawsTheCommittedLevel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("drawnLevel");
        QTest::newRow("whole level") << "12" << 12;
        QTest::newRow("fraction: its whole part") << "2.7" << 2;
        QTest::newRow("negative: level 0") << "-3" << 0;
        QTest::newRow("no number: level 0") << "abc" << 0;
    }

    void dragonDrawsTheCommittedLevel()
    {
        QFETCH(QString, typed);
        QFETCH(int, drawnLevel);
        FixedClock clock({});
        DragonWindow window([] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Commit(window, "Level", typed);
        QCOMPARE(QApplication::focusWidget(), ByRole(window, "Level")); // no next field
        Click(window, "start");
        Raster expected = BareRaster(window);
        Draw(expected, DragonParams{static_cast<double>(drawnLevel)});
        QVERIFY(SamePicture(window.Surface().Image(), expected, 200));
    }

    void dragonUsesOnlyCommittedLevelsAndClearKeepsThem()
    {
        int menuShown = 0;
        FixedClock clock({}, {0, 2, 5, 5});
        DragonWindow window([&] { ++menuShown; }, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* field = ByRole<QLineEdit>(window, "Level");
        auto* elapsed = ByRole<QLabel>(window, "ElapsedTime");

        // Typed without Enter: "start" draws the stored level, 0 (the straight segment).
        QTest::keyClicks(field, "9");
        Click(window, "start");
        Raster segment = BareRaster(window);
        Draw(segment, DragonParams{0});
        QVERIFY(SamePicture(window.Surface().Image(), segment, 200));
        QCOMPARE(elapsed->text(), QStringLiteral("0:00:02"));
        QVERIFY(Find<QLabel>(window, "Label3")->isVisible());

        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(window.Level(), 9.0);
        Click(window, "clear");
        QVERIFY(IsBlank(window.Surface().Image(), ControlBackground(window)));
        QCOMPARE(field->text(), QString());
        QVERIFY(elapsed->isHidden() && Find<QLabel>(window, "Label3")->isHidden());
        QCOMPARE(elapsed->text(), QString());

        // With the field empty, "start" draws the level committed before "clear".
        Click(window, "start");
        Raster level9 = BareRaster(window);
        Draw(level9, DragonParams{9});
        QVERIFY(SamePicture(window.Surface().Image(), level9, 500));
        QCOMPARE(elapsed->text(), QStringLiteral("0:00:00"));

        Click(window, "menu");
        QCOMPARE(menuShown, 1);
    }

    void dragonLevel100Finishes()
    {
        FixedClock clock({});
        DragonWindow window([] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Commit(window, "Level", QStringLiteral("100"));
        QCOMPARE(window.Level(), 100.0);
        window.Start();
        // A filled dragon, not a segment.
        QVERIFY(!IsBlank(window.Surface().Image(), ControlBackground(window)));
        QCOMPARE(window.Surface().Picture().CurrentX(), 350.0); // the path ended where it should
        QCOMPARE(window.Surface().Picture().CurrentY(), 250.0);
        QVERIFY(ByRole<QLabel>(window, "ElapsedTime")->isVisible());
    }

    void circlesDrawTheCommittedValues()
    {
        int menuShown = 0;
        CircleWindow window([&] { ++menuShown; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Nothing committed: every value reads 0, which draws the outer circle alone.
        Click(window, "start");
        Raster outer = BareRaster(window);
        Draw(outer, CircleParams{0, 0, 0});
        QVERIFY(SamePicture(window.Surface().Image(), outer, 900));
        QCOMPARE(window.LastRun().circlesPlaced, std::int64_t{1});

        // Enter walks the chain ratio → count → level and stays there.
        ByRole(window, "RadiusRatio")->setFocus();
        for (const char* value : {"3", "6", "3"}) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(value));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), ByRole(window, "Level"));
        QCOMPARE(window.RadiusRatio(), 3.0);
        QCOMPARE(window.InscribedCount(), 6.0);
        QCOMPARE(window.Level(), 3.0);

        Click(window, "start");
        Raster expected = BareRaster(window);
        Draw(expected, CircleParams{3, 6, 3});
        QVERIFY(SamePicture(window.Surface().Image(), expected, 3000));
        QCOMPARE(window.LastRun(), (CircleResult{259, 3, true, {}}));
        const QImage drawn = window.Surface().Image();

        // A level typed without Enter is not used.
        QTest::keyClicks(ByRole(window, "Level"), "4");
        Click(window, "start");
        QCOMPARE(window.LastRun().circlesPlaced, std::int64_t{259});
        QCOMPARE(window.Surface().Image(), drawn);
        Commit(window, "Level", QStringLiteral("4"));
        Click(window, "start");
        QCOMPARE(window.LastRun().circlesPlaced, std::int64_t{1555});
        const QImage level4 = window.Surface().Image();

        // "clear" empties the fields and keeps the values: the next "start" draws level 4 again.
        Click(window, "clear");
        QVERIFY(IsBlank(window.Surface().Image(), ControlBackground(window)));
        for (const char* role : {"RadiusRatio", "InscribedCount", "Level"})
            QCOMPARE(ByRole<QLineEdit>(window, role)->text(), QString());
        QCOMPARE(window.RadiusRatio(), 3.0);
        QCOMPARE(window.Level(), 4.0);
        Click(window, "start");
        QCOMPARE(window.LastRun().circlesPlaced, std::int64_t{1555});
        QCOMPARE(window.Surface().Image(), level4);

        Click(window, "menu");
        QCOMPARE(menuShown, 1);
    }

    void circlesTooLargeToDrawWholeSaySo()
    {
        CircleWindow window([] {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Ratio −1.0002 with three children: circles that barely shrink, more distinct ones on a level
        // than can be drawn, and open pixels that no search settles.
        Commit(window, "RadiusRatio", QStringLiteral("-1.0002"));
        Commit(window, "InscribedCount", QStringLiteral("3"));
        Commit(window, "Level", QStringLiteral("99"));
        window.Start();
        QVERIFY(window.Drawing());
        QCOMPARE(window.Surface().cursor().shape(), Qt::BusyCursor); // the blank picture is busy
        QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 120000);         // seconds of search, more under the sanitizers
        QVERIFY(!window.Surface().testAttribute(Qt::WA_SetCursor));
        QVERIFY(!window.LastRun().whole);
        QVERIFY(!IsBlank(window.Surface().Image(), ControlBackground(window)));
        QVERIFY(window.Surface().toolTip().contains(QString::number(window.LastRun().levelsDrawn)));
        // A figure drawn whole says nothing.
        Commit(window, "RadiusRatio", QStringLiteral("3"));
        Commit(window, "InscribedCount", QStringLiteral("6"));
        window.Start();
        QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 30000); // 3 / 6 / 99 too, under the sanitizers
        QVERIFY(window.LastRun().whole);
        QVERIFY(window.Surface().toolTip().isEmpty());
    }
};

QTEST_MAIN(SubdivisionWindowsTest)
#include "SubdivisionWindowsTest.moc"
