// "Julia Set of This Point" on the Mandelbrot picture, through the window registry as the program
// wires it: the Complex Numbers window opens (or comes forward) with that point as its constant A,
// its full view in the fields, and the Julia set drawn.

#include "app/Windows.h"
#include "support/PlaneWindowDriver.h"
#include "ui/Fonts.h"

#include <QTest>

using namespace morvanes;
using namespace morvanes::testing;

namespace {

// 128 pixels to a unit: column c shows re = −1.58203125 + c/128, row r shows im = 1.58203125 − r/128.
constexpr PlaneRange Exact{-1.58203125, 1.58203125, -1.58203125, 1.58203125};
constexpr PlaneRange JuliaFullView{-2.0, 2.0, -2.0, 2.0};
const QString JuliaOfPoint = QStringLiteral("Julia Set of This Point");

} // namespace

class JuliaOfPointTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void opensTheJuliaSetOfThePointUnderTheMenu()
    {
        Windows windows([] {});
        auto* mandelbrot = qobject_cast<PlaneWindow*>(windows.ShowWindow(Figure::Mandelbrot));
        QVERIFY(mandelbrot);
        QVERIFY(QTest::qWaitForWindowExposed(mandelbrot));

        // Before anything is drawn the picture has no points to offer.
        QVERIFY(!ChooseFromPictureMenu(*mandelbrot, {100, 300}, JuliaOfPoint));
        QVERIFY(!windows.Window(Figure::Julia));

        TypeView(*mandelbrot, Exact);
        mandelbrot->Start();
        const QImage mandelbrotPicture = mandelbrot->Surface().Image();

        struct Step {
            Pixel pixel;
            QString aReal;
            QString aImag;
        };
        // Pixel (100, 300) shows −0.80078125 − 0.76171875i; pixel (300, 100) shows its negative.
        for (const Step& step :
             {Step{{100, 300}, "-0.80078125", "-0.76171875"}, Step{{300, 100}, "0.76171875", "0.80078125"}}) {
            QWidget* before = windows.Window(Figure::Julia);
            QVERIFY(ChooseFromPictureMenu(*mandelbrot, step.pixel, JuliaOfPoint));
            auto* julia = qobject_cast<PlaneWindow*>(windows.Window(Figure::Julia));
            QVERIFY(julia);
            if (before)
                QCOMPARE(julia, before); // the same window, brought forward
            QVERIFY(julia->isVisible());
            QTRY_COMPARE(QApplication::activeWindow(), julia);

            QCOMPARE(Field(*julia, "AReal")->text(), step.aReal);
            QCOMPARE(Field(*julia, "AImag")->text(), step.aImag);
            QCOMPARE(julia->AReal(), step.aReal.toDouble());
            QCOMPARE(julia->AImag(), step.aImag.toDouble());
            QCOMPARE(RangeTexts(*julia), (QStringList{"-2", "2", "-2", "2"}));
            QCOMPARE(julia->Range(), JuliaFullView);

            const QImage picture = julia->Surface().Image();
            QCOMPARE(
                Mismatches(picture, ScannedPicture(PlaneKind::Julia, JuliaFullView, julia->AReal(), julia->AImag())),
                0);
            QVERIFY(Coloured(picture) > 1000);
            QVERIFY(Field(*julia, "StartTime")->isVisible()); // drawn by "start": the panel shows its times

            // The Mandelbrot window is left as it was.
            QCOMPARE(mandelbrot->Range(), Exact);
            QCOMPARE(mandelbrot->Surface().Image(), mandelbrotPicture);
        }
    }
};

QTEST_MAIN(JuliaOfPointTest)
#include "JuliaOfPointTest.moc"
