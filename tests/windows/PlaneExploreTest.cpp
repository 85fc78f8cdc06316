// Exploring a plane window with the mouse: a dragged rectangle or a wheel step becomes the view,
// written into the fields and drawn by "start"; "Back" and "Full View" from the picture's menu; the
// limit of double precision. Pixels are those of the picture's client area.

#include "support/PlaneWindowDriver.h"
#include "ui/Fonts.h"
#include "windows/PlaneWindow.h"

#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QRubberBand>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <functional>

using namespace morvanes;
using namespace morvanes::testing;

Q_DECLARE_METATYPE(PlaneKind)
Q_DECLARE_METATYPE(PlaneRange)
Q_DECLARE_METATYPE(Pixel)

namespace {

// Every reading one second later than the one before, so the panel tells how many drawings ran.
class CountingClock final : public Clock {
public:
    int TimeOfDayNow() const override { return readings_++; }
    std::int64_t DateTimeNow() const override { return 0; }
    int Drawings() const { return readings_ / 2; }

private:
    mutable int readings_ = 0;
};

// 128 pixels to a unit: column c shows re = −1.58203125 + c/128, row r shows im = 1.58203125 − r/128,
// exactly in binary, so the views below are worked out by hand.
constexpr PlaneRange Exact{-1.58203125, 1.58203125, -1.58203125, 1.58203125};
constexpr PlaneRange ExactReversed{1.58203125, -1.58203125, 1.58203125, -1.58203125};
constexpr PlaneRange DeepView{-0.17821878103988129, -0.17821678103988128, 0.82566238914314405, 0.82566438914314411};

QStringList Texts(const PlaneRange& range)
{
    return {QString::number(range.RealMin, 'g', 17), QString::number(range.RealMax, 'g', 17),
            QString::number(range.ImagMin, 'g', 17), QString::number(range.ImagMax, 'g', 17)};
}

// A window on the screen showing `view`, drawn by "start".
struct Shown {
    CountingClock clock;
    PlaneWindow window;

    Shown(PlaneKind kind, std::optional<PlaneRange> view, double aReal = 0, double aImag = 0)
        : window(
              kind, [] {}, clock)
    {
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window did not come up");
        if (kind == PlaneKind::Julia) {
            Type(window, "AReal", QString::number(aReal));
            Type(window, "AImag", QString::number(aImag));
        }
        if (view) {
            TypeView(window, *view);
            window.Start();
        }
    }

    // The picture shows `view`, drawn as the bare scan draws it, and the fields hold it.
    void ExpectShowing(PlaneKind kind, const PlaneRange& view, const QStringList& texts)
    {
        QCOMPARE(RangeTexts(window), texts);
        QCOMPARE(window.Range(), view);
        QCOMPARE(Mismatches(window.Surface().Image(), ScannedPicture(kind, view, window.AReal(), window.AImag())), 0);
    }

    // The picture is the bare scan of `view` at `passes` passes.
    void ExpectShowingAt(PlaneKind kind, const PlaneRange& view, int passes)
    {
        QCOMPARE(window.Range(), view);
        QCOMPARE(
            Mismatches(window.Surface().Image(), ScannedPicture(kind, view, window.AReal(), window.AImag(), passes)),
            0);
    }
};

// Around 0 in the Julia set of A = 0.252, just outside the Mandelbrot set past its cusp: every point
// escapes, but only after 67 to 70 passes, so the standard picture (30 passes) is black.
constexpr PlaneRange Ghost{-0.3, 0.3, -0.3, 0.3};
constexpr double GhostA = 0.252;

// The drawn value `name`, or -1 when the picture's values do not hold it.
double DrawnValue(const PlaneWindow& window, const char* name)
{
    if (!window.DrawnValues())
        return -1;
    for (const auto& [known, value] : *window.DrawnValues())
        if (QByteArray(known) == name)
            return value;
    return -1;
}

QString Count(int passes) { return QLocale(QLocale::English).toString(passes); }

// Runs `handle` on the input dialog as soon as one is open (from the nested loop of the menu or of
// the dialog itself), once.
void OnInputDialog(const std::function<void(QInputDialog&)>& handle)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        handle(*dialog);
    });
    timer->start(10);
}

// The tooltip shown over the picture by now (empty when none).
QString ToolTipShown()
{
    QTest::qWait(20);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class PlaneExploreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void dragWritesTheFieldsAndDraws_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<PlaneRange>("view");
        QTest::addColumn<Pixel>("from");
        QTest::addColumn<Pixel>("to");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QStringList>("texts"); // RealMin, RealMax, ImagMin, ImagMax
        // The pointer ends at (200, 160): 100 across, 110 down; the square takes 110 each way.
        QTest::newRow("Mandelbrot Set, square")
            << PlaneKind::Mandelbrot << Exact << Pixel{100, 50} << Pixel{200, 160} << false
            << QStringList{"-0.80078125", "0.05859375", "0.33203125", "1.19140625"};
        QTest::newRow("Complex Numbers, free with Shift")
            << PlaneKind::Julia << Exact << Pixel{100, 50} << Pixel{200, 160} << true
            << QStringList{"-0.80078125", "-0.01953125", "0.33203125", "1.19140625"};
        // Upwards and to the left on a view that runs the other way on both axes: the rectangle's
        // left column still gives RealMin and its top row ImagMax, so the new view is reversed too.
        QTest::newRow("Julia Set, reversed, dragged up-left")
            << PlaneKind::Newton << ExactReversed << Pixel{300, 300} << Pixel{250, 200} << false
            << QStringList{"0.01953125", "-0.76171875", "0.76171875", "-0.01953125"};
    }

    void dragWritesTheFieldsAndDraws()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(PlaneRange, view);
        QFETCH(Pixel, from);
        QFETCH(Pixel, to);
        QFETCH(bool, shift);
        QFETCH(QStringList, texts);

        Shown shown(kind, view, -0.8, 0.156);
        PlaneWindow& window = shown.window;
        Drag(window, from, to, shift ? Qt::ShiftModifier : Qt::NoModifier);

        const PlaneRange zoomed{texts[0].toDouble(), texts[1].toDouble(), texts[2].toDouble(), texts[3].toDouble()};
        shown.ExpectShowing(kind, zoomed, texts);
        QVERIFY(Coloured(window.Surface().Image()) > 1000);
        // Drawn by "start" itself: the panel shows the second drawing's times.
        QCOMPARE(shown.clock.Drawings(), 2);
        QCOMPARE(Field(window, "StartTime")->text(), QStringLiteral("00:00:02"));
        QCOMPARE(QApplication::focusWidget(), &window.Surface()); // where the press put it, not in a field
        if (kind == PlaneKind::Julia) {                           // the constant is no part of the view
            QCOMPARE(window.AReal(), -0.8);
            QCOMPARE(Field(window, "AReal")->text(), QStringLiteral("-0.8"));
        }
    }

    // On a deep view the corner pixels' points need all 17 digits: the texts read back as the very
    // doubles that were stored, and those are the points of the rectangle's corners.
    void dragOnADeepViewKeepsEveryDigit()
    {
        Shown shown(PlaneKind::Mandelbrot, DeepView);
        PlaneWindow& window = shown.window;
        Drag(window, {40, 300}, {340, 20}, Qt::ShiftModifier);

        const PlaneRange& stored = window.Range();
        const QStringList texts = RangeTexts(window);
        QCOMPARE(texts[0].toDouble(), stored.RealMin);
        QCOMPARE(texts[1].toDouble(), stored.RealMax);
        QCOMPARE(texts[2].toDouble(), stored.ImagMin);
        QCOMPARE(texts[3].toDouble(), stored.ImagMax);
        const double width = DeepView.RealMax - DeepView.RealMin;
        const double height = DeepView.ImagMax - DeepView.ImagMin;
        const double tolerance = width * 1e-9;
        QVERIFY(std::abs(stored.RealMin - (DeepView.RealMin + 40 * width / 405)) < tolerance);
        QVERIFY(std::abs(stored.RealMax - (DeepView.RealMin + 340 * width / 405)) < tolerance);
        QVERIFY(std::abs(stored.ImagMax - (DeepView.ImagMax - 20 * height / 405)) < tolerance);
        QVERIFY(std::abs(stored.ImagMin - (DeepView.ImagMax - 300 * height / 405)) < tolerance);
        QCOMPARE(Mismatches(window.Surface().Image(), ScannedPicture(PlaneKind::Mandelbrot, stored)), 0);
        QVERIFY(Coloured(window.Surface().Image()) > 405 * 405 / 2);
    }

    void gesturesThatAreNoDragChangeNothing_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("click") << "click";
        QTest::newRow("move shorter than the drag distance") << "jitter";
        QTest::newRow("Esc during the drag") << "escape";
        QTest::newRow("rectangle without height") << "flat";
        QTest::newRow("right button") << "right";
        QTest::newRow("a drawing while dragging") << "drawing";
        QTest::newRow("nothing drawn yet") << "fresh";
        QTest::newRow("wheel with nothing drawn yet") << "fresh wheel";
        QTest::newRow("half a wheel notch") << "half notch";
    }

    void gesturesThatAreNoDragChangeNothing()
    {
        QFETCH(QString, gesture);
        const bool fresh = gesture.startsWith(QStringLiteral("fresh"));
        Shown shown(PlaneKind::Mandelbrot, fresh ? std::nullopt : std::optional(Exact));
        PlaneWindow& window = shown.window;
        DrawingSurface* picture = &window.Surface();
        const QImage before = picture->Image();
        const QStringList texts = RangeTexts(window);
        const PlaneRange range = window.Range();

        if (gesture == "click") {
            QTest::mouseClick(picture, Qt::LeftButton, {}, At(window, {100, 100}));
        } else if (gesture == "jitter") {
            QTest::mousePress(picture, Qt::LeftButton, {}, At(window, {100, 100}));
            QTest::mouseMove(picture, At(window, {103, 104}));
            QTest::mouseRelease(picture, Qt::LeftButton, {}, At(window, {103, 104}));
        } else if (gesture == "escape") {
            QTest::mousePress(picture, Qt::LeftButton, {}, At(window, {100, 100}));
            QTest::mouseMove(picture, At(window, {200, 200}));
            QTest::keyClick(picture, Qt::Key_Escape);
            QTest::mouseMove(picture, At(window, {250, 250}));
            QTest::mouseRelease(picture, Qt::LeftButton, {}, At(window, {250, 250}));
        } else if (gesture == "flat") {
            Drag(window, {100, 100}, {300, 100}, Qt::ShiftModifier);
        } else if (gesture == "right") {
            QTest::mousePress(picture, Qt::RightButton, {}, At(window, {100, 100}));
            QTest::mouseMove(picture, At(window, {200, 200}));
            QTest::mouseRelease(picture, Qt::RightButton, {}, At(window, {200, 200}));
        } else if (gesture == "drawing") {
            QTest::mousePress(picture, Qt::LeftButton, {}, At(window, {100, 100}));
            QTest::mouseMove(picture, At(window, {200, 200}));
            window.Start(); // as by Enter on "start"; the drag began on the earlier picture
            QTest::mouseMove(picture, At(window, {250, 250}));
            QTest::mouseRelease(picture, Qt::LeftButton, {}, At(window, {250, 250}));
        } else if (gesture == "fresh") {
            Drag(window, {100, 100}, {200, 200});
        } else if (gesture == "fresh wheel") {
            Wheel(window, {100, 100}, 120);
        } else if (gesture == "half notch") {
            Wheel(window, {100, 100}, 60);
        }

        QCOMPARE(RangeTexts(window), texts);
        QCOMPARE(window.Range(), range);
        QCOMPARE(picture->Image(), before);
        QCOMPARE(shown.clock.Drawings(), gesture == "drawing" ? 2 : fresh ? 0 : 1);
        const auto* band = picture->findChild<QRubberBand*>();
        QVERIFY(!band || band->isHidden()); // none left behind
    }

    void wheelZoomsByTwoAroundThePointer()
    {
        Shown shown(PlaneKind::Mandelbrot, Exact);
        PlaneWindow& window = shown.window;
        // Pixel (100, 300) shows (−0.80078125, −0.76171875); every bound halves its distance to it.
        Wheel(window, {100, 300}, 120);
        shown.ExpectShowing(PlaneKind::Mandelbrot, {-1.19140625, 0.390625, -1.171875, 0.41015625},
                            {"-1.19140625", "0.390625", "-1.171875", "0.41015625"});
        // Towards the user: out again, around the same point, back to the view typed at first.
        Wheel(window, {100, 300}, -120);
        shown.ExpectShowing(PlaneKind::Mandelbrot, Exact, Texts(Exact));
        // Finer steps add up to a notch; two notches at once zoom by 4.
        Wheel(window, {100, 300}, 60);
        QCOMPARE(shown.clock.Drawings(), 3);
        Wheel(window, {100, 300}, 60);
        QCOMPARE(shown.clock.Drawings(), 4);
        Wheel(window, {100, 300}, -240);
        shown.ExpectShowing(PlaneKind::Mandelbrot, {-2.36328125, 3.96484375, -2.40234375, 3.92578125},
                            {"-2.36328125", "3.96484375", "-2.40234375", "3.92578125"});
    }

    // Wheel steps that the window system queued while the drawing of an earlier step ran are
    // dropped: their timestamps fall within that drawing.
    void wheelStepsQueuedDuringADrawingAreDropped()
    {
        Shown shown(PlaneKind::Mandelbrot, Exact);
        PlaneWindow& window = shown.window;
        Wheel(window, {100, 300}, 120, 10'000);
        QCOMPARE(shown.clock.Drawings(), 2);
        const PlaneRange afterOne = window.Range();
        Wheel(window, {100, 300}, 120, 10'000); // turned in the same millisecond the drawing began
        QCOMPARE(shown.clock.Drawings(), 2);
        QCOMPARE(window.Range(), afterOne);
        Wheel(window, {100, 300}, 120, 10'000 + 60'000); // a minute later
        QCOMPARE(shown.clock.Drawings(), 3);
    }

    // Double precision resolves a view down to about 1e-13 of the size of its bounds; on "Julia Set"
    // a zoom past that draws nothing and says so, zooming out still works and the pictures stay
    // whole. (The other two windows go on with deep drawings: PlaneDeepTest.)
    void zoomStopsWhereDoublePrecisionEnds()
    {
        const PlaneRange deepest{-0.75, -0.75 + 2.5e-13, 0.1, 0.1 + 2.5e-13};
        Shown shown(PlaneKind::Newton, deepest);
        PlaneWindow& window = shown.window;
        Wheel(window, {200, 200}, 120); // 1.25e-13 wide at 0.75: still resolved, 6.25e-14 would not be
        QCOMPARE(shown.clock.Drawings(), 2);
        const PlaneRange limit = window.Range();
        QVERIFY(limit.RealMax - limit.RealMin < 2e-13);
        QCOMPARE(Mismatches(window.Surface().Image(), ScannedPicture(PlaneKind::Newton, limit)), 0);
        const QImage atLimit = window.Surface().Image();
        const QStringList texts = RangeTexts(window);

        for (const bool dragged : {false, true}) {
            QToolTip::hideText();
            if (dragged)
                Drag(window, {100, 100}, {250, 250});
            else
                Wheel(window, {200, 200}, 120);
            QCOMPARE(shown.clock.Drawings(), 2);
            QCOMPARE(RangeTexts(window), texts);
            QCOMPARE(window.Range(), limit);
            QCOMPARE(window.Surface().Image(), atLimit);
            QTRY_VERIFY(QToolTip::isVisible());
            QVERIFY2(QToolTip::text().contains(QStringLiteral("Cannot zoom in further")), qPrintable(QToolTip::text()));
        }

        Wheel(window, {200, 200}, -120);
        QCOMPARE(shown.clock.Drawings(), 3);
        QVERIFY(window.Range().RealMax - window.Range().RealMin > 2e-13);
    }

    void zoomingOutStopsAtTheEndOfTheDoubleRange()
    {
        Shown shown(PlaneKind::Newton, PlaneRange{-1e308, 1e308, -1e308, 1e308});
        PlaneWindow& window = shown.window;
        QToolTip::hideText();
        Wheel(window, {202, 202}, -120);
        QCOMPARE(shown.clock.Drawings(), 1);
        QCOMPARE(window.Range(), (PlaneRange{-1e308, 1e308, -1e308, 1e308}));
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(QStringLiteral("Cannot zoom out further")), qPrintable(QToolTip::text()));
    }

    void fullViewAndBackFromThePictureMenu_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<QStringList>("full");
        QTest::newRow("Mandelbrot Set") << PlaneKind::Mandelbrot << QStringList{"-2", "1", "-1.5", "1.5"};
        QTest::newRow("Julia Set") << PlaneKind::Newton << QStringList{"-2", "2", "-2", "2"};
        QTest::newRow("Complex Numbers") << PlaneKind::Julia << QStringList{"-2", "2", "-2", "2"};
    }

    void fullViewAndBackFromThePictureMenu()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(QStringList, full);
        const PlaneRange fullView{full[0].toDouble(), full[1].toDouble(), full[2].toDouble(), full[3].toDouble()};

        Shown shown(kind, Exact, -0.8, 0.156);
        PlaneWindow& window = shown.window;
        QVERIFY(!ChooseFromPictureMenu(window, {10, 10}, QStringLiteral("Back"))); // nothing before the first view

        QVERIFY(ChooseFromPictureMenu(window, {10, 10}, QStringLiteral("Full View")));
        shown.ExpectShowing(kind, fullView, full);
        QCOMPARE(shown.clock.Drawings(), 2);
        if (kind == PlaneKind::Julia) { // the constant is kept
            QCOMPARE(window.AReal(), -0.8);
            QCOMPARE(window.AImag(), 0.156);
        }

        Drag(window, {100, 50}, {200, 160});
        const PlaneRange dragged = window.Range();
        const QStringList draggedTexts = RangeTexts(window);
        Wheel(window, {30, 30}, 240);
        QCOMPARE(shown.clock.Drawings(), 4);
        window.Start(); // the same view again is no new step
        QCOMPARE(shown.clock.Drawings(), 5);

        // Back, as many steps as were made, from the menu, with Alt+Left and with the mouse's back
        // button; each writes the fields and draws.
        QVERIFY(ChooseFromPictureMenu(window, {10, 10}, QStringLiteral("Back")));
        shown.ExpectShowing(kind, dragged, draggedTexts);
        // The offscreen platform leaves no window active when a menu closes; a desktop hands the
        // keyboard back to the window.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
        shown.ExpectShowing(kind, fullView, full);
        QTest::mouseClick(&window.Surface(), Qt::BackButton, {}, At(window, {10, 10}));
        shown.ExpectShowing(kind, Exact, Texts(Exact));
        QCOMPARE(shown.clock.Drawings(), 8);

        QVERIFY(!ChooseFromPictureMenu(window, {10, 10}, QStringLiteral("Back")));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(shown.clock.Drawings(), 8);
        QCOMPARE(Field(window, "StartTime")->text(), QStringLiteral("00:00:14"));
    }

    // After a drawing of a range that cannot be scanned the picture shows no view: the mouse does
    // nothing, and "Back" returns to the last view shown.
    void backAfterADrawingOfNothing()
    {
        Shown shown(PlaneKind::Mandelbrot, Exact);
        PlaneWindow& window = shown.window;
        Type(window, "RealMax", QStringLiteral("-1.58203125")); // RealMax = RealMin
        window.Start();
        QCOMPARE(Coloured(window.Surface().Image()), 0);
        Drag(window, {100, 100}, {200, 200});
        QCOMPARE(shown.clock.Drawings(), 2);

        QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
        shown.ExpectShowing(PlaneKind::Mandelbrot, Exact, Texts(Exact));
    }

    void passesMenuRedrawsTheViewAtTheChosenCount_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<QString>("standard");
        QTest::addColumn<int>("standardCount");
        QTest::newRow("Mandelbrot Set") << PlaneKind::Mandelbrot << QStringLiteral("&Standard (100)") << 100;
        QTest::newRow("Julia Set") << PlaneKind::Newton << QStringLiteral("&Standard (30)") << 30;
        QTest::newRow("Complex Numbers") << PlaneKind::Julia << QStringLiteral("&Standard (30)") << 30;
    }

    // Each choice redraws the view shown at its count, which the tooltip names and the picture's
    // values record when it is not the standard one.
    void passesMenuRedrawsTheViewAtTheChosenCount()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(QString, standard);
        QFETCH(int, standardCount);
        Shown shown(kind, Exact, -0.8, 0.156);
        PlaneWindow& window = shown.window;
        QCOMPARE(window.Surface().toolTip(), QStringLiteral("%1 passes").arg(standardCount));
        QCOMPARE(DrawnValue(window, "Passes"), -1.0);

        QString checked;
        const QStringList entries = ChoosePasses(window, QStringLiteral("1,000"), &checked);
        QCOMPARE(entries,
                 (QStringList{standard, QStringLiteral("&Automatic"), QStringLiteral("1,000"), QStringLiteral("10,000"),
                              QStringLiteral("100,000"), QStringLiteral("&Other…")}));
        QCOMPARE(checked, standard);
        QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 60000);
        QCOMPARE(shown.clock.Drawings(), 2);
        shown.ExpectShowingAt(kind, Exact, 1000);
        QCOMPARE(window.Surface().toolTip(), QStringLiteral("1,000 passes"));
        QCOMPARE(DrawnValue(window, "Passes"), 1000.0);

        ChoosePasses(window, standard, &checked);
        QCOMPARE(checked, QStringLiteral("1,000"));
        QVERIFY(!window.Drawing());
        QCOMPARE(shown.clock.Drawings(), 3);
        shown.ExpectShowing(kind, Exact, Texts(Exact));
        QCOMPARE(window.Surface().toolTip(), QStringLiteral("%1 passes").arg(standardCount));
        QCOMPARE(DrawnValue(window, "Passes"), -1.0);
        QVERIFY(!ChooseFromPictureMenu(window, {10, 10}, QStringLiteral("Back"))); // no new view

        // Before anything is drawn a choice is kept for the first drawing, and draws nothing itself.
        Shown fresh(kind, std::nullopt);
        ChoosePasses(fresh.window, QStringLiteral("10,000"));
        QCOMPARE(fresh.clock.Drawings(), 0);
        QCOMPARE(fresh.window.Params().Passes, 10000);
    }

    // Shift+F10, P, A: Automatic, from the keyboard.
    void mnemonicsChooseAutomaticFromTheKeyboard()
    {
        Shown shown(PlaneKind::Julia, Ghost, GhostA, 0.0);
        PlaneWindow& window = shown.window;
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.Surface().setFocus(); // in a text box the keys open the box's own menu
        bool submenu = false;
        QTimer::singleShot(0, [&submenu] {
            QWidget* menu = QApplication::activePopupWidget();
            if (!menu)
                return;
            QTest::keyClick(menu, Qt::Key_P);
            QTimer::singleShot(0, [&submenu, menu] {
                QWidget* passes = QApplication::activePopupWidget();
                if (passes && passes != menu) {
                    submenu = true;
                    QTest::keyClick(passes, Qt::Key_A);
                } else if (passes) {
                    passes->close();
                }
            });
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(submenu);
        QCOMPARE(window.Params().Passes, AutomaticPassChoice);
        QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 60000);
        QCOMPARE(shown.clock.Drawings(), 2);
        QVERIFY(window.DrawnPasses() >= 70);
    }

    // A black picture suggests more passes; Automatic finds them and keeps them through the zoom;
    // "Back" brings the view back with its choice.
    void automaticFollowsTheZoomAndBackRestoresTheChoice()
    {
        Shown shown(PlaneKind::Julia, std::nullopt, GhostA, 0.0);
        PlaneWindow& window = shown.window;
        QToolTip::hideText();
        TypeView(window, Ghost);
        window.Start();
        QVERIFY(Coloured(window.Surface().Image()) < 405 * 405 / 20);
        QVERIFY2(ToolTipShown().contains(QStringLiteral("right-click the picture: Passes")),
                 qPrintable(ToolTipShown()));

        ChoosePasses(window, QStringLiteral("&Automatic"));
        QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 60000);
        const int chosen = window.DrawnPasses();
        QVERIFY2(chosen >= 70 && chosen <= MaxAutomaticPasses, qPrintable(QString::number(chosen)));
        shown.ExpectShowingAt(PlaneKind::Julia, Ghost, chosen);
        QVERIFY(Coloured(window.Surface().Image()) > 405 * 405 / 2);
        QCOMPARE(window.Surface().toolTip(), QStringLiteral("Automatic: %1 passes").arg(Count(chosen)));
        QCOMPARE(DrawnValue(window, "Passes"), double(chosen));
        QTemporaryDir folder;
        QVERIFY(window.SaveImageTo(folder.filePath(QStringLiteral("ghost.png"))));
        QCOMPARE(QImage(folder.filePath(QStringLiteral("ghost.png"))).text(QStringLiteral("Passes")),
                 QString::number(chosen));

        Wheel(window, {300, 202}, 120); // in
        QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 60000);
        QCOMPARE(window.Params().Passes, AutomaticPassChoice);
        const PlaneRange zoomed = window.Range();
        QVERIFY(zoomed.RealMax - zoomed.RealMin < 0.4);
        shown.ExpectShowingAt(PlaneKind::Julia, zoomed, window.DrawnPasses());
        QCOMPARE(window.Surface().toolTip(), QStringLiteral("Automatic: %1 passes").arg(Count(window.DrawnPasses())));

        ChoosePasses(window, QStringLiteral("&Standard (30)"));
        QCOMPARE(window.Params().Passes, 0);
        shown.ExpectShowingAt(PlaneKind::Julia, zoomed, 30);

        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(window.Params().Passes, AutomaticPassChoice);
        QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 60000);
        QCOMPARE(window.DrawnPasses(), chosen);
        shown.ExpectShowingAt(PlaneKind::Julia, Ghost, chosen);
    }

    // "Other…" asks for a whole number from 1 to 100,000,000; cancelling it changes nothing.
    void otherAsksForAnyCountWithinBounds()
    {
        Shown shown(PlaneKind::Newton, Exact);
        PlaneWindow& window = shown.window;
        int minimum = 0;
        int maximum = 0;
        int belowOne = 0;
        int tooMany = 0;
        OnInputDialog([&](QInputDialog& dialog) {
            minimum = dialog.intMinimum();
            maximum = dialog.intMaximum();
            dialog.setIntValue(0);
            belowOne = dialog.intValue();
            dialog.setIntValue(-1);
            belowOne = std::min(belowOne, dialog.intValue());
            dialog.setTextValue(QStringLiteral("1e99"));
            tooMany = dialog.intValue();
            dialog.setIntValue(2500);
            dialog.accept();
        });
        ChoosePasses(window, QStringLiteral("&Other…"));
        QCOMPARE(minimum, 1);
        QCOMPARE(maximum, MaxPasses);
        QCOMPARE(belowOne, 1);
        QCOMPARE(tooMany, 1); // text is no count: the value stays
        QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 60000);
        shown.ExpectShowingAt(PlaneKind::Newton, Exact, 2500);
        QCOMPARE(window.Surface().toolTip(), QStringLiteral("2,500 passes"));

        OnInputDialog([](QInputDialog& dialog) { dialog.reject(); });
        QString checked;
        ChoosePasses(window, QStringLiteral("&Other…"), &checked);
        QCOMPARE(checked, QStringLiteral("&Other…"));
        QCOMPARE(window.Params().Passes, 2500);
        QCOMPARE(shown.clock.Drawings(), 2);
    }

    // The full views are square, and no full view is black enough to suggest more passes.
    void fullViewsAreSquareAndSuggestNothing()
    {
        for (PlaneKind kind : {PlaneKind::Mandelbrot, PlaneKind::Newton, PlaneKind::Julia}) {
            for (const double aReal : {0.0, -0.8}) {
                Shown shown(kind, std::nullopt, aReal, 0.156);
                QToolTip::hideText();
                QVERIFY(ChooseFromPictureMenu(shown.window, {10, 10}, QStringLiteral("Full View")));
                const PlaneRange full = shown.window.Range();
                QCOMPARE(full.RealMax - full.RealMin, full.ImagMax - full.ImagMin);
                QCOMPARE(ToolTipShown(), QString());
            }
        }
    }

    // A start that can draw nothing says why, and still shows its times.
    void aStartThatCannotDrawSaysWhy()
    {
        Shown fresh(PlaneKind::Mandelbrot, std::nullopt);
        QToolTip::hideText();
        Click(fresh.window, "start");
        QVERIFY2(ToolTipShown().contains(QStringLiteral("type the four bounds")), qPrintable(ToolTipShown()));
        QVERIFY(ByRole<QLabel>(fresh.window, "ElapsedTime")->isVisible());
        QCOMPARE(fresh.window.Surface().toolTip(), QString());

        Shown equal(PlaneKind::Julia, Exact);
        Type(equal.window, "ImagMax", QString::number(Exact.ImagMin, 'g', 17));
        QToolTip::hideText();
        Click(equal.window, "start");
        QVERIFY2(ToolTipShown().contains(QStringLiteral("ImagMin and ImagMax are equal")), qPrintable(ToolTipShown()));
        QVERIFY(ByRole<QLabel>(equal.window, "ElapsedTime")->isVisible());
    }

    void onlyTheMandelbrotPictureOffersJuliaSets()
    {
        for (PlaneKind kind : {PlaneKind::Newton, PlaneKind::Julia}) {
            Shown shown(kind, Exact);
            QVERIFY(!ChooseFromPictureMenu(shown.window, {10, 10}, QStringLiteral("Julia Set of This Point")));
        }
        Shown mandelbrot(PlaneKind::Mandelbrot, std::nullopt); // nothing drawn: no point to take
        QVERIFY(!ChooseFromPictureMenu(mandelbrot.window, {10, 10}, QStringLiteral("Julia Set of This Point")));
    }
};

QTEST_MAIN(PlaneExploreTest)
#include "PlaneExploreTest.moc"
