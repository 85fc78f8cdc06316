// Saving a line figure's picture as an SVG drawing: the drawing, rasterised at the picture's size by
// Qt's own SVG renderer, covers the window's picture within a pixel (and inks nothing farther than
// that from it), it carries the values it was drawn from by name, the save dialog offers it, and a
// plane window refuses it with a message and writes nothing.

#include "support/FixedClock.h"
#include "support/WindowDriver.h"
#include "ui/Fonts.h"
#include "windows/AutomatonWindow.h"
#include "windows/CircleWindow.h"
#include "windows/DragonWindow.h"
#include "windows/KochWindow.h"
#include "windows/PlaneWindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace morvanes;
using morvanes::testing::Click;
using morvanes::testing::Commit;
using morvanes::testing::FixedClock;

namespace {

struct Case {
    const char* name;
    std::function<std::unique_ptr<FigureWindow>(const Clock&)> make;
    std::function<void(FigureWindow&)> before; // what "start" draws from
    QStringList values;                        // the <value> elements the drawing must hold
};

const Case Cases[] = {
    {"Koch 4",
     [](const Clock& clock) { return std::make_unique<KochWindow>([] {}, clock); },
     [](FigureWindow& w) { Click(w, "Level4"); },
     {R"(<value name="Title">Koch Curve</value>)", R"(<value name="Level">4</value>)"}},
    {"Koch 10",
     [](const Clock& clock) { return std::make_unique<KochWindow>([] {}, clock); },
     [](FigureWindow& w) { Click(w, "Level10"); },
     {R"(<value name="Level">10</value>)"}},
    {"Dragon 12",
     [](const Clock& clock) { return std::make_unique<DragonWindow>([] {}, clock); },
     [](FigureWindow& w) { Commit(w, "Level", "12"); },
     {R"(<value name="Title">Dragon Curve</value>)", R"(<value name="Level">12</value>)"}},
    {"Dragon 30, settled",
     [](const Clock& clock) { return std::make_unique<DragonWindow>([] {}, clock); },
     [](FigureWindow& w) { Commit(w, "Level", "30"); },
     {R"(<value name="Level">30</value>)"}},
    {"Circles 3/6/3",
     [](const Clock&) { return std::make_unique<CircleWindow>([] {}); },
     [](FigureWindow& w) {
         Commit(w, "RadiusRatio", "3");
         Commit(w, "InscribedCount", "6");
         Commit(w, "Level", "3");
     },
     {R"(<value name="Title">Recursive Figure</value>)", R"(<value name="RadiusRatio">3</value>)",
      R"(<value name="InscribedCount">6</value>)", R"(<value name="Level">3</value>)"}},
    {"Circles 2.5/5/6",
     [](const Clock&) { return std::make_unique<CircleWindow>([] {}); },
     [](FigureWindow& w) {
         Commit(w, "RadiusRatio", "2.5");
         Commit(w, "InscribedCount", "5");
         Commit(w, "Level", "6");
     },
     {R"(<value name="RadiusRatio">2.5</value>)"}},
    {"Automaton",
     [](const Clock&) { return std::make_unique<AutomatonWindow>([] {}); },
     [](FigureWindow&) {},
     {R"(<value name="Title">Cellular Automata</value>)"}},
};

// A pixel counts as inked when it is farther from the background than `share` of the way to the
// farthest colour (each channel's distance summed).
QImage InkMask(const QImage& image, QRgb background, double share)
{
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    QImage mask(image.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (distance(image.pixel(x, y), background) > share * 3 * 255)
                mask.setPixel(x, y, qRgb(255, 255, 255));
    return mask;
}

// How many inked pixels of `a` have no inked pixel of `b` within one pixel.
int FartherThanOnePixel(const QImage& a, const QImage& b)
{
    const auto inked = [](const QImage& mask, int x, int y) {
        return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() && qGray(mask.pixel(x, y)) != 0;
    };
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!inked(a, x, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = inked(b, x + dx, y + dy);
            count += !near;
        }
    return count;
}

} // namespace

class VectorPictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void drawingCoversThePicture_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(Cases)); ++i)
            QTest::newRow(Cases[i].name) << i;
    }

    void drawingCoversThePicture()
    {
        QFETCH(int, index);
        const Case& c = Cases[index];
        FixedClock clock({36000, 36001}, {0, 1});
        const std::unique_ptr<FigureWindow> window = c.make(clock);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        c.before(*window);
        Click(*window, "start");
        QTemporaryDir dir;
        const QString path = dir.filePath("drawing.svg");
        QVERIFY(window->SaveImageTo(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"drawing.svg"});

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith(QStringLiteral("<?xml")));
        QVERIFY(text.contains(QStringLiteral("<value name=\"Software\">Morvanes ")));
        for (const QString& value : c.values)
            QVERIFY2(text.contains(value), qPrintable(value));

        const QImage picture = window->Surface().Image().convertToFormat(QImage::Format_RGB32);
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.defaultSize(), picture.size());
        QImage drawn(picture.size(), QImage::Format_RGB32);
        drawn.fill(Qt::magenta); // the drawing paints its own background over this
        {
            QPainter painter(&drawn);
            renderer.render(&painter);
        }
        const QRgb background = window->Surface().Picture().Background();
        // Every inked pixel of the picture is inked in the drawing within a pixel; every pixel the
        // drawing inks clearly (past half the contrast) is within a pixel of the picture's ink.
        const QImage pictureInk = InkMask(picture, background, 0.0);
        QVERIFY(morvanes::testing::CountNot(picture, background) > 0);
        QCOMPARE(FartherThanOnePixel(pictureInk, InkMask(drawn, background, 0.0)), 0);
        QCOMPARE(FartherThanOnePixel(InkMask(drawn, background, 0.5), pictureInk), 0);
    }

    // A blank picture is its background alone.
    void blankPictureIsItsBackground()
    {
        FixedClock clock({0});
        DragonWindow window([] {}, clock);
        QTemporaryDir dir;
        QVERIFY(window.SaveImageTo(dir.filePath("blank.svg")));
        QFile file(dir.filePath("blank.svg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains("<polyline"));
        QVERIFY(text.contains("<value name=\"Comment\">Blank"));
    }

    // The dialog of a line figure offers both types, and a name without an extension takes the
    // chosen filter's; a plane window offers PNG alone and refuses an SVG name with a message.
    void saveDialogOffersTheDrawing()
    {
        QTemporaryDir dir;
        FixedClock clock({0, 1});
        KochWindow koch([] {}, clock);
        koch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&koch));
        Click(koch, "Level4");
        Click(koch, "start");
        koch.SaveImage();
        auto* dialog = koch.findChild<QFileDialog*>("SaveImageDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), (QStringList{"PNG image (*.png)", "SVG drawing (*.svg)"}));
        dialog->setDirectory(dir.path());
        dialog->selectNameFilter(QStringLiteral("SVG drawing (*.svg)"));
        emit dialog->filterSelected(QStringLiteral("SVG drawing (*.svg)"));
        dialog->selectFile(dir.filePath("snowflake"));
        static_cast<QDialog*>(dialog)->accept();
        QVERIFY(QFileInfo::exists(dir.filePath("snowflake.svg")));
        QVERIFY(QSvgRenderer(dir.filePath("snowflake.svg")).isValid());

        PlaneWindow plane(
            PlaneKind::Mandelbrot, [] {}, clock);
        plane.SaveImage();
        auto* planeDialog = plane.findChild<QFileDialog*>("SaveImageDialog");
        QVERIFY(planeDialog);
        QCOMPARE(planeDialog->nameFilters(), QStringList{"PNG image (*.png)"});
        planeDialog->reject();
        QVERIFY(!plane.SaveImageTo(dir.filePath("plane.svg")));
        auto* box = plane.findChild<QMessageBox*>("SaveImageFailed");
        QVERIFY(box);
        QVERIFY2(box->informativeText().contains(QStringLiteral("PNG only")), qPrintable(box->informativeText()));
        QVERIFY(!QFileInfo::exists(dir.filePath("plane.svg")));
        box->close();
    }
};

QTEST_MAIN(VectorPictureTest)
#include "VectorPictureTest.moc"
