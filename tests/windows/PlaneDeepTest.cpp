// Deep views on the "Mandelbrot Set" and "Complex Numbers" windows: typed bounds keep every digit,
// views past double precision are drawn with one point per pixel and counted as direct MPFR
// iteration counts them, the wheel goes on zooming, "Back" restores the digits and a saved picture
// carries them.

#include "core/plane/DeepPlane.h"
#include "core/raster/Palette.h"
#include "support/PlaneWindowDriver.h"
#include "ui/Fonts.h"
#include "windows/PlaneWindow.h"

#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <mpfr.h>

#include <cmath>
#include <set>

using namespace morvanes;
using namespace morvanes::testing;

namespace {

class StillClock final : public Clock {
public:
    int TimeOfDayNow() const override { return 0; }
    std::int64_t DateTimeNow() const override { return 0; }
};

struct Shown {
    StillClock clock;
    PlaneWindow window;

    Shown(PlaneKind kind, int passes)
        : window(
              kind, [] {}, clock)
    {
        window.SetPasses(passes);
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the window did not come up");
    }

    // Types the four texts, presses "start" and waits for the drawing to end.
    void DrawTyped(const QStringList& bounds)
    {
        Type(window, "RealMin", bounds[0]);
        Type(window, "RealMax", bounds[1]);
        Type(window, "ImagMin", bounds[2]);
        Type(window, "ImagMax", bounds[3]);
        window.Start();
        WaitForDrawing();
    }

    void WaitForDrawing() { QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 120'000); }
};

// An MPFR number that frees itself.
struct Big {
    mpfr_t v;
    explicit Big(int bits) { mpfr_init2(v, bits); }
    ~Big() { mpfr_clear(v); }
    Big(const Big&) = delete;
    Big& operator=(const Big&) = delete;
};

// min + index · (max − min) / pixels (or max − … for rows), from the decimal texts, at `bits` bits.
void GridPoint(mpfr_t out, const QString& min, const QString& max, int index, int pixels, bool fromMax)
{
    const int bits = static_cast<int>(mpfr_get_prec(out));
    Big low(bits);
    Big high(bits);
    mpfr_set_str(low.v, min.toLatin1().constData(), 10, MPFR_RNDN);
    mpfr_set_str(high.v, max.toLatin1().constData(), 10, MPFR_RNDN);
    mpfr_sub(out, high.v, low.v, MPFR_RNDN);
    mpfr_mul_si(out, out, index, MPFR_RNDN);
    mpfr_div_si(out, out, pixels, MPFR_RNDN);
    if (fromMax)
        mpfr_sub(out, high.v, out, MPFR_RNDN);
    else
        mpfr_add(out, low.v, out, MPFR_RNDN);
}

// The pass count of z ← z² + c from z = z0 by plain MPFR iteration: the first pass after which
// |z|² > 4, or 0 within `limit` passes.
int DirectCount(mpfr_t zRe, mpfr_t zIm, mpfr_t cRe, mpfr_t cIm, int limit)
{
    const int bits = static_cast<int>(mpfr_get_prec(zRe));
    Big x2(bits);
    Big y2(bits);
    Big xy(bits);
    Big size(bits);
    for (int n = 1; n <= limit; ++n) {
        mpfr_sqr(x2.v, zRe, MPFR_RNDN);
        mpfr_sqr(y2.v, zIm, MPFR_RNDN);
        mpfr_mul(xy.v, zRe, zIm, MPFR_RNDN);
        mpfr_sub(zRe, x2.v, y2.v, MPFR_RNDN);
        mpfr_add(zRe, zRe, cRe, MPFR_RNDN);
        mpfr_mul_2si(zIm, xy.v, 1, MPFR_RNDN);
        mpfr_add(zIm, zIm, cIm, MPFR_RNDN);
        mpfr_sqr(x2.v, zRe, MPFR_RNDN);
        mpfr_sqr(y2.v, zIm, MPFR_RNDN);
        mpfr_add(size.v, x2.v, y2.v, MPFR_RNDN);
        if (mpfr_cmp_ui(size.v, 4) > 0)
            return n;
    }
    return 0;
}

Colour ColourOf(int passes) { return PaletteColour(passes == 0 ? 0 : static_cast<PaletteIndex>(1 + passes % 15)); }

// How many distinct colours a picture shows.
int Colours(const QImage& picture)
{
    std::set<QRgb> seen;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            seen.insert(picture.pixel(x, y));
    return static_cast<int>(seen.size());
}

// A view 2.5e-30 wide around i, typed with more digits than a double holds.
const QStringList TypedNearI{"-1.2345678901234567890123456789e-30", "1.2345678901234567890123456789e-30",
                             "0.99999999999999999999999999999876543210987654321",
                             "1.00000000000000000000000000000123456789012345678"};

long long Black(const QImage& picture)
{
    long long count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixel(x, y) == PaletteColour(0);
    return count;
}

QString Text(const DeepNumber& value) { return QString::fromStdString(value.ToText()); }

} // namespace

class PlaneDeepTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    // A view 1e-30 wide (Mandelbrot) or 1e-40 wide (Julia) is drawn with one point per pixel, and
    // every pixel checked shows the count of plain MPFR iteration of its grid point.
    void deepPixelsCountAsDirectIteration_data()
    {
        QTest::addColumn<bool>("julia");
        QTest::newRow("Mandelbrot Set") << false;
        QTest::newRow("Complex Numbers") << true;
    }

    void deepPixelsCountAsDirectIteration()
    {
        QFETCH(bool, julia);
        constexpr int Passes = 1000;
        constexpr int Bits = 400;
        Shown shown(julia ? PlaneKind::Julia : PlaneKind::Mandelbrot, Passes);
        PlaneWindow& window = shown.window;
        const QString aRe = QStringLiteral("-0.8");
        const QString aIm = QStringLiteral("0.156");
        QStringList bounds;
        if (julia) {
            Type(window, "AReal", aRe);
            Type(window, "AImag", aIm);
            // Around a point of the Julia set's boundary: its repelling fixed point.
            const auto [re, im] = RepellingFixedPoint(DeepNumber::FromText("-0.8"), DeepNumber::FromText("0.156"), 300);
            const DeepNumber half = DeepNumber::FromText("5e-41");
            const DeepRange range = DeepRangeAround(re, im, half, half);
            bounds = {Text(range.RealMin), Text(range.RealMax), Text(range.ImagMin), Text(range.ImagMax)};
        } else {
            // Around i, where the set's filaments meet: counts grow slowly with depth.
            const DeepNumber half = DeepNumber::FromText("5e-31");
            const DeepRange range = DeepRangeAround(DeepNumber(), DeepNumber::FromText("1"), half, half);
            bounds = {Text(range.RealMin), Text(range.RealMax), Text(range.ImagMin), Text(range.ImagMax)};
        }
        shown.DrawTyped(bounds);
        QVERIFY(window.DrewDeep());
        QCOMPARE(RangeTexts(window), bounds); // every digit typed stays

        const QImage picture = window.Surface().Image();
        std::set<int> counts;
        for (int k = 0; k < 27; ++k) {
            const int column = (k * 151 + 7) % 405;
            const int row = (k * 97 + 13) % 405;
            Big re(Bits);
            Big im(Bits);
            GridPoint(re.v, bounds[0], bounds[1], column, 405, false);
            GridPoint(im.v, bounds[2], bounds[3], row, 405, true);
            int n = 0;
            if (julia) {
                Big cRe(Bits);
                Big cIm(Bits);
                mpfr_set_str(cRe.v, aRe.toLatin1().constData(), 10, MPFR_RNDN);
                mpfr_set_str(cIm.v, aIm.toLatin1().constData(), 10, MPFR_RNDN);
                n = DirectCount(re.v, im.v, cRe.v, cIm.v, Passes);
            } else {
                Big zRe(Bits);
                Big zIm(Bits);
                mpfr_set_zero(zRe.v, 1);
                mpfr_set_zero(zIm.v, 1);
                n = DirectCount(zRe.v, zIm.v, re.v, im.v, Passes);
            }
            counts.insert(n);
            QVERIFY2(picture.pixel(column, row) == ColourOf(n),
                     qPrintable(QStringLiteral("pixel %1, %2: %3 passes").arg(column).arg(row).arg(n)));
        }
        QVERIFY2(counts.size() >= 4, "the pixels checked should show several counts");
    }

    // Sixty notches of the wheel towards i (twenty under the sanitizers), each over the pixel nearest
    // it, from a view just past double precision down to 1e-32: every picture has several colours. (Around the seahorse
    // valley's point the pictures are black at 2,000 passes from about 1e-14 on: its counts grow
    // faster with depth than i's.)
    void wheelGoesOnDeeper()
    {
        Shown shown(PlaneKind::Mandelbrot, 1000);
        PlaneWindow& window = shown.window;
        const DeepNumber re = DeepNumber::FromText("0");
        const DeepNumber im = DeepNumber::FromText("1");
        const DeepNumber half = DeepNumber::FromText("1e-14");
        const DeepRange start = DeepRangeAround(re, im, half, half);
        shown.DrawTyped({Text(start.RealMin), Text(start.RealMax), Text(start.ImagMin), Text(start.ImagMax)});
        for (int turn = 1; turn <= MORVANES_DEEP_WHEEL_TURNS; ++turn) {
            const DeepRange& view = window.ExactRange();
            const double across = (re - view.RealMin).ToDouble() / (view.RealMax - view.RealMin).ToDouble();
            const double down = (view.ImagMax - im).ToDouble() / (view.ImagMax - view.ImagMin).ToDouble();
            const Pixel nearest{static_cast<int>(std::lround(across * 405)), static_cast<int>(std::lround(down * 405))};
            QVERIFY(nearest.column > 0 && nearest.column < 404 && nearest.row > 0 && nearest.row < 404);
            Wheel(window, nearest, 120);
            shown.WaitForDrawing();
            const double width = (window.ExactRange().RealMax - window.ExactRange().RealMin).ToDouble();
            QVERIFY2(std::abs(width / 2e-14 - std::ldexp(1.0, -turn)) < 1e-6 * std::ldexp(1.0, -turn),
                     qPrintable(QStringLiteral("turn %1: width %2").arg(turn).arg(width)));
            QVERIFY2(Colours(window.Surface().Image()) >= 3, qPrintable(QStringLiteral("turn %1").arg(turn)));
        }
        QVERIFY(window.DrewDeep());
    }

    // Automatic on deep views: the stages count with the deep counting and the picture is the deep
    // picture at the count they end at. The filled Julia set of A = 0.252 (just past the cusp) escapes
    // everywhere near 0 after 67 to 70 passes: 30, 60, then 120 passes; around i at 2.5e-30 the
    // Mandelbrot window's count is whatever the stages say, the picture that of the count.
    void automaticOnDeepViews_data()
    {
        QTest::addColumn<bool>("julia");
        QTest::addColumn<QStringList>("bounds");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("Julia set of 0.252 around 0.1")
            << true
            << QStringList{"0.099999999999999999999999999999", "0.100000000000000000000000000001", "-1e-30", "1e-30"}
            << 120 << 120;
        QTest::newRow("Mandelbrot set around i") << false << TypedNearI << 100 << MaxAutomaticPasses;
    }
    void automaticOnDeepViews()
    {
        QFETCH(bool, julia);
        QFETCH(QStringList, bounds);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        Shown shown(julia ? PlaneKind::Julia : PlaneKind::Mandelbrot, AutomaticPassChoice);
        PlaneWindow& window = shown.window;
        if (julia) {
            Type(window, "AReal", QStringLiteral("0.252"));
            Type(window, "AImag", QStringLiteral("0"));
        }
        shown.DrawTyped(bounds);
        QVERIFY(window.DrewDeep());
        const int passes = window.DrawnPasses();
        QVERIFY2(passes >= lowest && passes <= highest, qPrintable(QString::number(passes)));
        const QImage automatic = window.Surface().Image();
        window.SetPasses(passes);
        window.Start();
        shown.WaitForDrawing();
        QCOMPARE(window.Surface().Image(), automatic);
    }

    // The count follows the zoom: a view of the seahorse valley 1e-11 wide is black by the first
    // probe (none of its points escape by 1,600 passes); on a fresh window with Automatic it climbs
    // by its far sample (25,600 passes), and after a drawing of the view four times as wide, which
    // climbs, its probe reaches twice that count and it climbs too, to the same picture as at that
    // fixed count.
    void automaticFollowsTheZoom()
    {
        const auto around = [](const char* half) {
            const DeepNumber h = DeepNumber::FromText(half);
            const DeepRange range = DeepRangeAround(DeepNumber::FromText("-0.7436438870371587"),
                                                    DeepNumber::FromText("0.1318259042053119"), h, h);
            return QStringList{Text(range.RealMin), Text(range.RealMax), Text(range.ImagMin), Text(range.ImagMax)};
        };
        const long long pixels = 405LL * 405;
        {
            Shown fresh(PlaneKind::Mandelbrot, AutomaticPassChoice);
            fresh.DrawTyped(around("5e-12"));
            const int climbed = fresh.window.DrawnPasses();
            QVERIFY2(climbed >= 1600, qPrintable(QString::number(climbed)));
            QVERIFY(Black(fresh.window.Surface().Image()) * 100 < pixels * 95);
        }
        Shown shown(PlaneKind::Mandelbrot, AutomaticPassChoice);
        PlaneWindow& window = shown.window;
        shown.DrawTyped(around("2e-11"));
        const int wider = window.DrawnPasses();
        QVERIFY2(wider >= 1600, qPrintable(QString::number(wider)));
        shown.DrawTyped(around("5e-12"));
        const int passes = window.DrawnPasses();
        QVERIFY2(passes >= 1600, qPrintable(QString::number(passes)));
        const QImage automatic = window.Surface().Image();
        QVERIFY(Black(automatic) * 100 < pixels * 95);
        window.SetPasses(passes);
        window.Start();
        shown.WaitForDrawing();
        QCOMPARE(window.Surface().Image(), automatic);
    }

    // "Back" restores the digits of earlier deep views; a saved picture carries them.
    void backAndSavingKeepEveryDigit()
    {
        Shown shown(PlaneKind::Mandelbrot, 1000);
        PlaneWindow& window = shown.window;
        const QStringList typed = TypedNearI;
        shown.DrawTyped(typed);
        QVERIFY(window.DrewDeep());
        Drag(window, {100, 100}, {300, 300});
        shown.WaitForDrawing();
        const QStringList dragged = RangeTexts(window);
        QVERIFY(dragged != typed);
        Wheel(window, {50, 60}, 120 * 3);
        shown.WaitForDrawing();
        QVERIFY(RangeTexts(window) != dragged);

        QVERIFY(ChooseFromPictureMenu(window, {10, 10}, QStringLiteral("Back")));
        shown.WaitForDrawing();
        QCOMPARE(RangeTexts(window), dragged);
        QVERIFY(ChooseFromPictureMenu(window, {10, 10}, QStringLiteral("Back")));
        shown.WaitForDrawing();
        QCOMPARE(RangeTexts(window), typed);
        QCOMPARE(window.ExactRange().RealMin, DeepNumber::FromText(typed[0].toStdString()));

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(window.SaveImageTo(dir.filePath("deep.png")));
        QImageReader reader(dir.filePath("deep.png"));
        QCOMPARE(reader.text("RealMin"), typed[0]);
        QCOMPARE(reader.text("ImagMax"), typed[3]);
        QCOMPARE(reader.text("Passes"), QStringLiteral("1000"));
    }

    // "Julia Set of This Point" on a deep view hands over the point with the digits that place it.
    void juliaSetOfADeepPointKeepsItsDigits()
    {
        Shown shown(PlaneKind::Mandelbrot, 1000);
        PlaneWindow& window = shown.window;
        const QStringList typed = TypedNearI;
        shown.DrawTyped(typed);
        QSignalSpy spy(&window, &PlaneWindow::juliaPointRequested);
        QVERIFY(ChooseFromPictureMenu(window, {0, 0}, QStringLiteral("Julia Set of This Point")));
        QCOMPARE(spy.count(), 1);
        // Pixel (0, 0) shows RealMin, ImagMax: its text reads back as them to within 2^-24 pixel
        // (a pixel is 6.1e-33 wide).
        const DeepNumber re = DeepNumber::FromText(spy[0][0].toString().toStdString());
        const DeepNumber im = DeepNumber::FromText(spy[0][1].toString().toStdString());
        const DeepNumber pixel = DeepNumber::FromText("7e-33");
        const DeepNumber slack = pixel * DeepNumber::FromText("1e-7");
        const auto near = [&](const DeepNumber& a, const QString& b) {
            const DeepNumber d = a - DeepNumber::FromText(b.toStdString());
            return (d.Sign() < 0 ? -d : d) <= slack;
        };
        QVERIFY(near(re, typed[0]));
        QVERIFY(near(im, typed[3]));

        Shown julia(PlaneKind::Julia, 0);
        julia.window.ShowJuliaSet(spy[0][0].toString(), spy[0][1].toString());
        julia.WaitForDrawing();
        QCOMPARE(Field(julia.window, "AReal")->text(), spy[0][0].toString());
        QCOMPARE(julia.window.ExactAReal(), re);
        QCOMPARE(julia.window.AReal(), re.ToDouble());
    }

    // Where DeepPlane's precision ends the wheel stops and says so. A view 2e-1150 wide (its bounds
    // fill most of a field's 1,200 characters) goes 2^4 deeper, not 2^100,000.
    void deepZoomStopsWhereItsPrecisionEnds()
    {
        Shown shown(PlaneKind::Mandelbrot, 100);
        PlaneWindow& window = shown.window;
        const DeepRange deep = DeepRangeAround(DeepNumber::FromText("-0.75"), DeepNumber::FromText("0.1"),
                                               DeepNumber::FromText("1e-1150"), DeepNumber::FromText("1e-1150"));
        const QStringList typed{Text(deep.RealMin), Text(deep.RealMax), Text(deep.ImagMin), Text(deep.ImagMax)};
        shown.DrawTyped(typed);
        QVERIFY(window.DrewDeep());
        QCOMPARE(RangeTexts(window), typed);
        Wheel(window, {200, 200}, 120 * 4);
        shown.WaitForDrawing();
        const QStringList texts = RangeTexts(window);
        QVERIFY(texts != typed);
        QToolTip::hideText();
        Wheel(window, {200, 200}, 120 * 100'000);
        QVERIFY(!window.Drawing());
        QCOMPARE(RangeTexts(window), texts);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().contains(QStringLiteral("Cannot zoom in further")), qPrintable(QToolTip::text()));

        // 2^200 deeper the bounds take more than a field's 1,200 characters: the field shows their
        // beginning, and Enter on it unchanged keeps the whole value.
        Wheel(window, {200, 200}, 120 * 200);
        shown.WaitForDrawing();
        const DeepNumber whole = window.ExactRange().RealMin;
        QVERIFY(whole.ToText().size() > std::size_t{FieldMaxLength});
        QLineEdit* field = Field(window, "RealMin");
        QCOMPARE(field->text(), QString::fromStdString(whole.ToText()).left(FieldMaxLength));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(window.ExactRange().RealMin, whole);
    }

    // Typed extremes: a megabyte pasted keeps the field's 1,200 characters, a 1e-100000 exponent
    // is read whole, equal deep bounds draw nothing, reversed ones draw the mirror image.
    void typedExtremes()
    {
        Shown shown(PlaneKind::Mandelbrot, 1000);
        PlaneWindow& window = shown.window;
        const QString huge = QStringLiteral("0.") + QString(1 << 20, QChar('3'));
        QLineEdit* field = Field(window, "RealMax");
        field->setFocus();
        field->selectAll();
        field->insert(huge); // as a paste inserts it
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(Field(window, "RealMax")->text().size(), FieldMaxLength);
        QCOMPARE(window.ExactRange().RealMax, DeepNumber::FromText(huge.left(FieldMaxLength).toStdString()));

        Type(window, "RealMin", QStringLiteral("1e-100000"));
        QCOMPARE(window.ExactRange().RealMin, DeepNumber::FromText("1e-100000"));
        QCOMPARE(window.Range().RealMin, 0.0);

        const QStringList forward{"-1e-30", "1e-30", "0.999999999999999999999999999999",
                                  "1.000000000000000000000000000001"};
        shown.DrawTyped(forward);
        const QImage picture = window.Surface().Image();
        QVERIFY(Colours(picture) >= 3);
        shown.DrawTyped({forward[1], forward[0], forward[2], forward[3]});
        QVERIFY(window.DrewDeep());
        // Column i of the reversed view shows RealMax − i·w/405, column 405 − i of the forward one
        // RealMin + (405 − i)·w/405: the same point.
        const QImage reversed = window.Surface().Image();
        int differing = 0;
        for (int row = 0; row < 405; ++row)
            for (int column = 1; column < 405; ++column)
                differing += reversed.pixel(column, row) != picture.pixel(405 - column, row);
        QCOMPARE(differing, 0);

        shown.DrawTyped({forward[0], forward[0], forward[2], forward[3]});
        QVERIFY(!window.DrewDeep());
        QCOMPARE(Coloured(window.Surface().Image()), 0);
    }
};

QTEST_MAIN(PlaneDeepTest)
#include "PlaneDeepTest.moc"
