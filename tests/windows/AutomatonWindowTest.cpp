#include "windows/AutomatonWindow.h"
#include "core/raster/Raster.h"
#include "support/LayoutChecks.h"
#include "support/WindowDriver.h"
#include "ui/Fonts.h"

#include <QTest>

using namespace morvanes;
using namespace morvanes::testing;

class AutomatonWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void layout()
    {
        AutomatonWindow window([] {});
        VERIFY_NO_FAULTS(ControlSetFaults(window, Names({"Label1", "Picture1", "Command1", "Command2", "Command3"})));
        QVERIFY(HiddenControls(window).isEmpty());
        VERIFY_NO_FAULTS(CaptionsThatDoNotFit(window));
        VERIFY_NO_FAULTS(FontFaults(window, {QStringLiteral("Label1")}, {QStringLiteral("Label1")}));
        VERIFY_NO_FAULTS(
            RowsMismatches(window,
                           {
                               {"Form7", "Cellular Automata", {1650, 345, 8295, 7050}, 0},
                               {"Label1", "   Cellular  Automata   ", {240, 120, 7815, 735}, 27.75, Qt::AlignHCenter},
                               {"Picture1", "", {120, 1800, 8055, 3975}, 0},
                               {"Command2", "start", {3000, 6480, 1455, 375}, 14.25},
                               {"Command3", "clear", {4800, 6480, 1455, 375}, 14.25},
                               {"Command1", "menu", {6600, 6480, 1455, 375}, 14.25},
                           }));
        // A sunken border of 2 pixels on every side around a black client area.
        QCOMPARE(window.Surface().Picture().Width(), 533);
        QCOMPARE(window.Surface().Picture().Height(), 261);
        QVERIFY(IsBlank(window.Surface().Image(), PaletteColour(0)));
    }

    void focusStartsOnThePictureAndFollowsTheTabOrder()
    {
        AutomatonWindow window([] {});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(TabWalk(4), (QStringList{"Picture1", "Command1", "Command2", "Command3", "Picture1"}));
    }

    void startDrawsTheTriangleClearWipesItMenuShowsTheMenu()
    {
        int menuShown = 0;
        AutomatonWindow window([&] { ++menuShown; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Click(window, "start");
        const QImage picture = window.Surface().Image();
        // The window shows exactly what the automaton draws on a bare raster of its size.
        Raster expected(533, 261, PaletteColour(0));
        CellularAutomaton().Start(expected);
        QCOMPARE(Mismatches(picture, expected), 0);
        QCOMPARE(picture.pixel(0, 0), PaletteColour(1));
        QCOMPARE(picture.pixel(267, 1), PaletteColour(7));   // cell 271 of row 1
        QCOMPARE(picture.pixel(266, 260), PaletteColour(0)); // the middle of the bottom row is dark
        // Cells are a little narrower than pixels, so a few live cells share a pixel with a neighbour.
        const int grey = 533 * 261 - CountNot(picture, PaletteColour(7));
        QVERIFY2(grey > 6000 && grey <= 6674, qPrintable(QString::number(grey)));

        Click(window, "clear");
        QVERIFY(IsBlank(window.Surface().Image(), PaletteColour(0)));

        Click(window, "start");
        QCOMPARE(window.Surface().Image(), picture); // every run draws the same picture
        Click(window, "menu");
        QCOMPARE(menuShown, 1);
    }
};

QTEST_MAIN(AutomatonWindowTest)
#include "AutomatonWindowTest.moc"
