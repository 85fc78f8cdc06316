// Circle figures that outlast the click: drawn on a worker while the window answers, ending on the
// picture the figure draws directly, and abandoned cleanly by "clear", a new "start" or closing.

#include "core/raster/Raster.h"
#include "core/subdivision/RecursiveCircles.h"
#include "support/WindowDriver.h"
#include "windows/CircleWindow.h"

#include <QTest>

#include <algorithm>
#include <memory>

using namespace morvanes;
using namespace morvanes::testing;

namespace {

Colour ControlBackground(const QWidget& window) { return window.palette().color(QPalette::Window).rgb(); }

// The figure drawn directly on a bare raster of the surface's size and background.
Raster Direct(const QWidget& window, const CircleParams& params, CircleResult* result = nullptr)
{
    Raster raster(385, 385, ControlBackground(window));
    const CircleResult run = Draw(raster, params);
    if (result)
        *result = run;
    return raster;
}

bool SamePixels(const Raster& a, const Raster& b)
{
    const auto size = static_cast<std::size_t>(a.Width()) * static_cast<std::size_t>(a.Height());
    return a.Width() == b.Width() && a.Height() == b.Height() && std::equal(a.Data(), a.Data() + size, b.Data());
}

void Type(CircleWindow& window, const CircleParams& params)
{
    Commit(window, "RadiusRatio", QString::number(params.RadiusRatio));
    Commit(window, "InscribedCount", QString::number(params.InscribedCount));
    Commit(window, "Level", QString::number(params.Level));
}

// Enclosing circles a hundred a circle, ninety-nine levels: about half a second of planning and
// sweeping on a fast machine, several times the wait within the click.
constexpr CircleParams Slow{0.95, 100, 99};
constexpr CircleParams Small{3, 6, 3};

// Shows the window, types the values and presses "start".
void Start(CircleWindow& window, const CircleParams& params)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Type(window, params);
    Click(window, "start");
}

void WaitForTheEnd(const CircleWindow& window) { QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 60000); }

} // namespace

class CircleDrawingTest : public QObject {
    Q_OBJECT

private slots:
    // A long figure ends on the picture, the counts and the result of the direct drawing.
    void longFigureEndsAsDrawnDirectly()
    {
        CircleWindow window([] {});
        Start(window, Slow);
        WaitForTheEnd(window);
        CircleResult expected;
        const Raster direct = Direct(window, Slow, &expected);
        QVERIFY(SamePixels(window.Surface().Picture(), direct));
        QCOMPARE(window.Surface().Picture().Operations(), direct.Operations());
        QCOMPARE(window.LastRun(), expected);
        QVERIFY(expected.whole);
        QVERIFY(window.Surface().toolTip().isEmpty());
    }

    // "clear" during a drawing: the picture stays blank, then and after the abandoned worker is gone.
    void clearAbandonsTheDrawing()
    {
        CircleWindow window([] {});
        Start(window, Slow);
        Click(window, "clear");
        QVERIFY(!window.Drawing());
        const Raster blank(385, 385, ControlBackground(window));
        QVERIFY(SamePixels(window.Surface().Picture(), blank));
        // Long enough for the abandoned figure to have ended on any machine that runs the suite.
        QTest::qWait(1500);
        QVERIFY(SamePixels(window.Surface().Picture(), blank));
        QVERIFY(!window.DrawnValues());
    }

    // A new "start" replaces the drawing under way: three in a row end on the last one's picture,
    // which the abandoned ones never overwrite.
    void newStartReplacesTheDrawing()
    {
        CircleWindow window([] {});
        Start(window, Slow);
        Click(window, "start");
        Type(window, Small);
        Click(window, "start");
        WaitForTheEnd(window);
        CircleResult expected;
        const Raster direct = Direct(window, Small, &expected);
        QVERIFY(SamePixels(window.Surface().Picture(), direct));
        QCOMPARE(window.LastRun(), expected);
        QTest::qWait(1500);
        QVERIFY(SamePixels(window.Surface().Picture(), direct));
    }

    // Closing the window during a drawing leaves the worker nothing of the window's to touch.
    void closingDuringADrawing()
    {
        for (int i = 0; i < 3; ++i) {
            auto window = std::make_unique<CircleWindow>([] {});
            Start(*window, Slow);
            window.reset();
        }
        QTest::qWait(1500);
        // The pool's workers are free again: a new window draws at once.
        CircleWindow window([] {});
        Start(window, Small);
        WaitForTheEnd(window);
        QVERIFY(SamePixels(window.Surface().Picture(), Direct(window, Small)));
    }
};

QTEST_MAIN(CircleDrawingTest)
#include "CircleDrawingTest.moc"
