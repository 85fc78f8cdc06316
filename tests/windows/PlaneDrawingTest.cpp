// Drawing a plane picture on worker threads: a short drawing is finished, timed and shown when
// "start" returns; a long one goes on while the window takes input, grows band by band, and a new
// drawing, "clear" or the wheel cancels it cleanly. Checked by events and by the picture, never by
// the clock.

#include "support/PlaneWindowDriver.h"
#include "ui/Fonts.h"
#include "windows/PlaneWindow.h"

#include <QLabel>
#include <QTest>

using namespace morvanes;
using namespace morvanes::testing;

namespace {

constexpr PlaneRange MandelbrotView{-2.0, 1.0, -1.5, 1.5};
// The seahorse valley 1e-8 wide: Automatic climbs through several stages of thousands of passes.
constexpr PlaneRange Seahorse{-0.7436438920371587, -0.7436438820371587, 0.13182589920531197, 0.13182590920531197};
// Passes enough to keep the workers busy for many seconds, even on a fast machine: a drawing that
// does not end while a test looks at it. (A cancelled worker's kernel gives up within 4,096 passes
// of the points it is counting, which an unoptimised sanitizer build counts quickly too.)
constexpr int Endless = 1'000'000;

// Every reading one second later than the one before.
class CountingClock final : public Clock {
public:
    int TimeOfDayNow() const override { return readings_++; }
    std::int64_t DateTimeNow() const override { return 0; }

private:
    mutable int readings_ = 0;
};

// The picture the scalar rule gives with `passes` passes.
Raster MandelbrotPicture(const PlaneRange& range, int passes)
{
    Raster raster(405, 405, PaletteColour(0));
    ScanPlane(range, MandelbrotPointRule{.Limit = passes}, raster);
    return raster;
}

// Gives bands that workers reported just before a cancel every chance to reach the window, were they
// not dropped: they come as queued calls.
void LetLateBandsArrive()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
}

struct Shown {
    CountingClock clock;
    PlaneWindow window{PlaneKind::Mandelbrot, [] {}, clock};

    Shown()
    {
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window did not come up");
        TypeView(window, MandelbrotView);
    }

    bool TimesShown() const { return ByRole(window, "StartTime")->isVisible(); }
};

} // namespace

class PlaneDrawingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void aShortDrawingIsFinishedWhenStartReturns()
    {
        Shown shown;
        Click(shown.window, "start");
        QVERIFY(!shown.window.Drawing());
        QVERIFY(shown.TimesShown());
        QCOMPARE(Mismatches(shown.window.Surface().Image(), MandelbrotPicture(MandelbrotView, 100)), 0);
    }

    // 2,000 passes take longer than "start" waits on a sanitizer build or a slow machine, and may not on
    // a fast one: either way the finished picture is the scalar rule's and the times come at its end.
    void aLongerDrawingEndsWithTheScalarRulesPictureAndItsTimes()
    {
        Shown shown;
        shown.window.SetPasses(2000);
        Click(shown.window, "start");
        QTRY_VERIFY_WITH_TIMEOUT(!shown.window.Drawing(), 120000);
        QVERIFY(shown.TimesShown());
        QCOMPARE(Mismatches(shown.window.Surface().Image(), MandelbrotPicture(MandelbrotView, 2000)), 0);
    }

    void theWindowTakesInputWhileADrawingGoesOn()
    {
        Shown shown;
        shown.window.SetPasses(Endless);
        Click(shown.window, "start");
        QVERIFY(shown.window.Drawing());
        QVERIFY(!shown.TimesShown()); // nothing has finished yet
        // The first bands (left of the set, where points escape at once) reach the picture.
        QTRY_VERIFY_WITH_TIMEOUT(Coloured(shown.window.Surface().Image()) > 0, 60000);
        Type(shown.window, "RealMax", QStringLiteral("0.5"));
        QCOMPARE(shown.window.Range().RealMax, 0.5);
        QVERIFY(shown.window.Drawing());
    }

    void clearCancelsTheDrawingAndNothingOfItIsDrawnAfterwards()
    {
        Shown shown;
        shown.window.SetPasses(Endless);
        Click(shown.window, "start");
        QTRY_VERIFY_WITH_TIMEOUT(Coloured(shown.window.Surface().Image()) > 0, 60000);
        Click(shown.window, "clear");
        QVERIFY(!shown.window.Drawing());
        QVERIFY(!shown.TimesShown());
        QVERIFY(!shown.window.DrawnValues());
        // Bands the workers finished just before the cancel must not arrive now.
        LetLateBandsArrive();
        QCOMPARE(Coloured(shown.window.Surface().Image()), 0);
    }

    void aNewStartReplacesTheDrawingUnderWay()
    {
        Shown shown;
        shown.window.SetPasses(Endless);
        Click(shown.window, "start");
        QVERIFY(shown.window.Drawing());
        shown.window.SetPasses(0);
        Click(shown.window, "start");
        QVERIFY(!shown.window.Drawing());
        QVERIFY(shown.TimesShown());
        LetLateBandsArrive();
        QCOMPARE(Mismatches(shown.window.Surface().Image(), MandelbrotPicture(MandelbrotView, 100)), 0);
    }

    // Automatic: the stages go on while the window takes input, and the drawing ends on the picture
    // of the count it chose, with its times.
    void anAutomaticDrawingEndsOnThePictureOfItsCount()
    {
        Shown shown;
        shown.window.SetPasses(AutomaticPassChoice);
        Click(shown.window, "start");
        QTRY_VERIFY_WITH_TIMEOUT(!shown.window.Drawing(), 120000);
        QVERIFY(shown.TimesShown());
        const int chosen = shown.window.DrawnPasses();
        QVERIFY2(chosen > 100, qPrintable(QString::number(chosen)));
        QCOMPARE(Mismatches(shown.window.Surface().Image(), MandelbrotPicture(MandelbrotView, chosen)), 0);
    }

    void clearCancelsAnAutomaticDrawingBetweenAndWithinStages()
    {
        Shown shown;
        TypeView(shown.window, Seahorse);
        shown.window.SetPasses(AutomaticPassChoice);
        for (int wait : {0, 30, 200}) {
            Click(shown.window, "start");
            QVERIFY(shown.window.Drawing());
            QTest::qWait(wait);
            Click(shown.window, "clear");
            QVERIFY(!shown.window.Drawing());
            LetLateBandsArrive();
            QCOMPARE(Coloured(shown.window.Surface().Image()), 0);
            QVERIFY(!shown.TimesShown());
            TypeView(shown.window, Seahorse);
        }
    }

    void theWheelZoomsDuringADrawing()
    {
        Shown shown;
        shown.window.SetPasses(Endless);
        Click(shown.window, "start");
        QVERIFY(shown.window.Drawing());
        shown.window.SetPasses(0);
        Wheel(shown.window, {202, 202}, 120); // one notch in, around the middle
        QVERIFY(!shown.window.Drawing());
        const PlaneRange zoomed = shown.window.Range();
        QVERIFY(zoomed.RealMax - zoomed.RealMin < 1.6);
        QCOMPARE(Mismatches(shown.window.Surface().Image(), MandelbrotPicture(zoomed, 100)), 0);
    }
};

QTEST_MAIN(PlaneDrawingTest)
#include "PlaneDrawingTest.moc"
