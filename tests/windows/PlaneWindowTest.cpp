#include "ui/Fonts.h"
#include "windows/PlaneWindow.h"
#include "core/plane/ScanPlane.h"
#include "support/FixedClock.h"
#include "core/raster/Raster.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace morvanes;
using testing::FixedClock;

Q_DECLARE_METATYPE(PlaneKind)
Q_DECLARE_METATYPE(PlaneRange)

namespace {

constexpr int TenToTen = 9 * 3600 + 59 * 60 + 59; // 09:59:59

template <class T = QWidget>
T* Find(QWidget& window, const QString& name)
{
    T* control = window.findChild<T*>(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}

// Types `text` into the field and presses Enter, as a user does.
void Commit(PlaneWindow& window, const char* field, const QString& text)
{
    auto* box = Find<ParamField>(window, QString::fromLatin1(field));
    box->setFocus();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

void CommitRange(PlaneWindow& window, const PlaneRange& range)
{
    Commit(window, "Text1", QString::number(range.RealMin));
    Commit(window, "Text2", QString::number(range.RealMax));
    Commit(window, "Text3", QString::number(range.ImagMin));
    Commit(window, "Text4", QString::number(range.ImagMax));
}

void Click(PlaneWindow& window, const char* button)
{
    QTest::mouseClick(Find<QPushButton>(window, QString::fromLatin1(button)), Qt::LeftButton);
}

// What ScanPlane draws for `window`'s rule on a bare raster the size of its picture.
Raster Expected(PlaneKind kind, const PlaneRange& range, double aReal = 0, double aImag = 0)
{
    Raster raster(405, 405, PaletteColour(0));
    switch (kind) {
    case PlaneKind::Mandelbrot:
        ScanPlane(range, MandelbrotPointRule{}, raster);
        break;
    case PlaneKind::Newton:
        ScanPlane(range, NewtonPointRule{}, raster);
        break;
    case PlaneKind::Julia:
        ScanPlane(range, JuliaPointRule{aReal, aImag}, raster);
        break;
    }
    return raster;
}

int Mismatches(const QImage& picture, const Raster& expected)
{
    int count = 0;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            count += picture.pixel(x, y) != expected.Pixel(x, y);
    return count;
}

int CountNot(const QImage& picture, Colour colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += picture.pixel(x, y) != colour;
    return count;
}

bool PanelShown(PlaneWindow& window)
{
    for (const char* name : {"Label6", "Label7", "Label8", "Label9", "Text6", "Text7"})
        if (Find(window, QString::fromLatin1(name))->isHidden())
            return false;
    return true;
}

const PlaneRange MandelbrotView{-2.0, 1.0, -1.5, 1.5};
const PlaneRange NewtonView{-2.0, 2.0, -2.0, 2.0};
const PlaneRange JuliaView{-1.6, 1.6, -1.0, 1.0};

} // namespace

class PlaneWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void layoutAsTabulated_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<double>("points"); // 0: no font of its own
        QTest::addColumn<bool>("title");    // "Century" rather than the Japanese face
        QTest::addColumn<int>("align");     // horizontal alignment of a label, 0 for other controls
        QTest::addColumn<bool>("hidden");

        constexpr int C = Qt::AlignHCenter;
        constexpr int L = Qt::AlignLeft;
        const auto row = [](PlaneKind kind, const char* form, const char* control, const QString& text, QRect twips,
                            double points, bool title, int align, bool hidden) {
            QTest::addRow("%s %s", form, control) << kind << QString::fromLatin1(control) << text << twips << points << title
                                                 << align << hidden;
        };

        // Form2 and Form4 share everything but the title's place, Label10's place and the tab order.
        for (const auto& [kind, form, title, titleLeft, busyLeft] :
             {std::tuple{PlaneKind::Mandelbrot, "Form2", "Mandelbrot  Set", 120, 6480},
              std::tuple{PlaneKind::Newton, "Form4", "Julia  Set", 0, 6600}}) {
            row(kind, form, "Picture1", {}, {120, 720, 6135, 6135}, 0, false, 0, false);
            row(kind, form, "Label1", QString::fromUtf8(title), {titleLeft, 0, 6135, 615}, 27.75, true, C, false);
            row(kind, form, "Label2", QStringLiteral("*** 実部 ***"), {6360, 600, 1815, 375}, 14.25, false, C, false);
            row(kind, form, "Text1", {}, {6720, 960, 1455, 375}, 14.25, false, 0, false);
            row(kind, form, "Label4", QStringLiteral("～"), {6360, 1440, 375, 375}, 15.75, false, C, false);
            row(kind, form, "Text2", {}, {6720, 1440, 1455, 375}, 14.25, false, 0, false);
            row(kind, form, "Label3", QStringLiteral("*** 虚部 ***"), {6360, 2040, 1815, 375}, 14.25, false, C, false);
            row(kind, form, "Text3", {}, {6720, 2400, 1455, 375}, 14.25, false, 0, false);
            row(kind, form, "Label5", QStringLiteral("～"), {6360, 2880, 375, 375}, 15.75, false, L, false);
            row(kind, form, "Text4", {}, {6720, 2880, 1455, 375}, 14.25, false, 0, false);
            row(kind, form, "Label7", QStringLiteral("Start"), {6480, 3600, 735, 255}, 11.25, false, L, true);
            row(kind, form, "Text6", {}, {7200, 3600, 975, 270}, 9.75, false, 0, true);
            row(kind, form, "Label8", QStringLiteral("Finish"), {6480, 3960, 735, 255}, 11.25, false, L, true);
            row(kind, form, "Text7", {}, {7200, 3960, 975, 270}, 9.75, false, 0, true);
            row(kind, form, "Label6", QStringLiteral("描画時間"), {6480, 4320, 1695, 255}, 11.25, false, C, true);
            row(kind, form, "Label9", {}, {6480, 4560, 1695, 375}, 15.75, false, C, true);
            row(kind, form, "Label10", QStringLiteral("描画中..."), {busyLeft, 3600, 1575, 375}, 18, false, C, true);
            row(kind, form, "Command1", QStringLiteral("start"), {6600, 5160, 1455, 375}, 14.25, false, 0, false);
            row(kind, form, "Command3", QStringLiteral("clear"), {6600, 5760, 1455, 375}, 14.25, false, 0, false);
            row(kind, form, "Command2", QStringLiteral("menu"), {6600, 6360, 1455, 375}, 14.25, false, 0, false);
        }

        const PlaneKind k = PlaneKind::Julia;
        const char* f = "Form5";
        row(k, f, "Picture1", {}, {120, 720, 6135, 6135}, 0, false, 0, false);
        row(k, f, "Label1", QStringLiteral("Complex  Numbers"), {120, 0, 6135, 735}, 27.75, true, C, false);
        row(k, f, "Label11", QStringLiteral("f(z)=z**2+A"), {6360, 120, 1815, 375}, 14.25, false, C, false);
        row(k, f, "Label2", QStringLiteral("*** 実部 ***"), {6360, 600, 1815, 255}, 12, false, C, false);
        row(k, f, "Text1", {}, {6840, 840, 1215, 330}, 11.25, false, 0, false);
        row(k, f, "Label4", QStringLiteral("～"), {6480, 1200, 375, 375}, 15.75, false, C, false);
        row(k, f, "Text2", {}, {6840, 1200, 1215, 330}, 11.25, false, 0, false);
        row(k, f, "Label3", QStringLiteral("*** 虚部 ***"), {6360, 1680, 1815, 255}, 12, false, C, false);
        row(k, f, "Text3", {}, {6840, 1920, 1215, 330}, 11.25, false, 0, false);
        row(k, f, "Label5", QStringLiteral("～"), {6480, 2280, 375, 375}, 15.75, false, L, false);
        row(k, f, "Text4", {}, {6840, 2280, 1215, 330}, 11.25, false, 0, false);
        row(k, f, "Label12", QStringLiteral("A ="), {6480, 2760, 615, 375}, 15.75, false, L, false);
        row(k, f, "Text5", {}, {7080, 2760, 855, 315}, 11.25, false, 0, false);
        row(k, f, "Label13", QStringLiteral("+"), {6840, 3120, 255, 255}, 14.25, false, L, false);
        row(k, f, "Text8", {}, {7080, 3120, 855, 315}, 11.25, false, 0, false);
        row(k, f, "Label14", QStringLiteral("i"), {8040, 3120, 255, 375}, 14.25, false, L, false);
        row(k, f, "Label7", QStringLiteral("Start"), {6480, 3720, 735, 255}, 11.25, false, L, true);
        row(k, f, "Text6", {}, {7200, 3720, 975, 270}, 9.75, false, 0, true);
        row(k, f, "Label10", QStringLiteral("描画中..."), {6600, 3720, 1575, 375}, 18, false, C, true);
        row(k, f, "Label8", QStringLiteral("Finish"), {6480, 4080, 735, 255}, 11.25, false, L, true);
        row(k, f, "Text7", {}, {7200, 4080, 975, 270}, 9.75, false, 0, true);
        row(k, f, "Label6", QStringLiteral("描画時間"), {6480, 4440, 1695, 255}, 11.25, false, C, true);
        row(k, f, "Label9", {}, {6480, 4680, 1695, 375}, 15.75, false, C, true);
        row(k, f, "Command1", QStringLiteral("start"), {6600, 5280, 1455, 375}, 14.25, false, 0, false);
        row(k, f, "Command3", QStringLiteral("clear"), {6600, 5880, 1455, 375}, 14.25, false, 0, false);
        row(k, f, "Command2", QStringLiteral("menu"), {6600, 6480, 1455, 375}, 14.25, false, 0, false);
    }

    void layoutAsTabulated()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        QFETCH(double, points);
        QFETCH(bool, title);
        QFETCH(int, align);
        QFETCH(bool, hidden);

        FixedClock clock({0});
        PlaneWindow window(kind, [] {}, clock);
        auto* widget = window.findChild<QWidget*>(control);
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget(), &window);
        QCOMPARE(widget->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
        QCOMPARE(widget->isHidden(), hidden);
        if (points > 0) {
            QCOMPARE(widget->font().pixelSize(), static_cast<int>(std::lround(points * 4 / 3)));
            QCOMPARE(widget->font().family(), title ? TitleFamily : JapaneseFamily);
            QVERIFY(widget->font().bold());
            QVERIFY(!widget->font().underline());
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(label->text(), text);
            QCOMPARE(static_cast<int>(label->alignment() & Qt::AlignHorizontal_Mask), align);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QCOMPARE(button->text(), text);
        } else if (auto* box = qobject_cast<QLineEdit*>(widget)) {
            QVERIFY(box->text().isEmpty());
            QCOMPARE(box->palette().color(QPalette::Base), QColor(192, 192, 192));
        } else {
            auto* picture = qobject_cast<DrawingSurface*>(widget);
            QVERIFY(picture);
            QCOMPARE(picture->Picture().Width(), 405);
            QCOMPARE(picture->Picture().Height(), 405);
            QCOMPARE(CountNot(picture->Image(), PaletteColour(0)), 0);
        }
    }

    void windowsAsTabulated_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<int>("controls");
        QTest::newRow("Form2") << PlaneKind::Mandelbrot << "Form2" << "Mandelbrot Set" << QRect(1290, 345, 8295, 7050) << 20;
        QTest::newRow("Form4") << PlaneKind::Newton << "Form4" << "Julia Set" << QRect(1470, 525, 8295, 7050) << 20;
        QTest::newRow("Form5") << PlaneKind::Julia << "Form5" << "Complex Numbers" << QRect(1650, 690, 8295, 7050) << 26;
    }

    void windowsAsTabulated()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, twips);
        QFETCH(int, controls);

        FixedClock clock({0});
        PlaneWindow window(kind, [] {}, clock);
        QCOMPARE(window.objectName(), name);
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(window.geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
        QVERIFY(!window.autoFillBackground()); // the platform's background
        // Exactly the tabulated controls, no strays.
        QCOMPARE(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), controls);
    }

    void formulaLabelIsBoxedOnGrey()
    {
        FixedClock clock({0});
        PlaneWindow window(PlaneKind::Julia, [] {}, clock);
        auto* formula = Find<QLabel>(window, QStringLiteral("Label11"));
        QVERIFY(formula->autoFillBackground());
        QCOMPARE(formula->palette().color(QPalette::Window), QColor(192, 192, 192));
        QCOMPARE(formula->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
        QCOMPARE(formula->frameShape(), QFrame::Box);
        QCOMPARE(formula->frameShadow(), QFrame::Plain);
        QCOMPARE(formula->lineWidth(), 1);
        QCOMPARE(Find<QLabel>(window, QStringLiteral("Label9"))->frameShadow(), QFrame::Sunken);
    }

    void focusStartsLowestAndTabsInIndexOrder_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<QStringList>("panelHidden"); // the whole Tab cycle from the initial focus
        QTest::addColumn<QStringList>("panelShown");
        QTest::newRow("Form2") << PlaneKind::Mandelbrot
                               << QStringList{"Command3", "Text4", "Text3", "Text2", "Text1", "Command2", "Command1", "Picture1"}
                               << QStringList{"Command3", "Text7", "Text6", "Text4", "Text3",   "Text2",
                                              "Text1",    "Command2", "Command1", "Picture1"};
        QTest::newRow("Form4") << PlaneKind::Newton
                               << QStringList{"Picture1", "Command1", "Command2", "Text1", "Text2", "Text3", "Text4", "Command3"}
                               << QStringList{"Picture1", "Command1", "Command2", "Text1", "Text2",
                                              "Text3",    "Text4",    "Text6",    "Text7", "Command3"};
        QTest::newRow("Form5") << PlaneKind::Julia
                               << QStringList{"Picture1", "Command1", "Command2", "Text1", "Text2",
                                              "Text3",    "Text4",    "Command3", "Text5", "Text8"}
                               << QStringList{"Picture1", "Command1", "Command2", "Text1", "Text2", "Text3",
                                              "Text4",    "Text6",    "Text7",    "Command3", "Text5", "Text8"};
    }

    void focusStartsLowestAndTabsInIndexOrder()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(QStringList, panelHidden);
        QFETCH(QStringList, panelShown);

        FixedClock clock({0});
        PlaneWindow window(kind, [] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget()->objectName(), panelHidden.front());

        const auto walk = [&](int steps) {
            QStringList order{QApplication::focusWidget()->objectName()};
            for (int i = 1; i <= steps; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                order << QApplication::focusWidget()->objectName();
            }
            return order;
        };
        // Hidden Text6/Text7 are skipped; once "start" has shown them they take their places.
        QCOMPARE(walk(panelHidden.size()), panelHidden + QStringList{panelHidden.front()});
        window.Start();
        QCOMPARE(walk(panelShown.size()), panelShown + QStringList{panelShown.front()});
    }

    void enterWalksTheFieldChainAndCommits_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::newRow("Form2") << PlaneKind::Mandelbrot;
        QTest::newRow("Form4") << PlaneKind::Newton;
        QTest::newRow("Form5") << PlaneKind::Julia;
    }

    void enterWalksTheFieldChainAndCommits()
    {
        QFETCH(PlaneKind, kind);
        FixedClock clock({0});
        PlaneWindow window(kind, [] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QStringList chain{"Text1", "Text2", "Text3", "Text4"};
        const QStringList typed{"-2", "1", "-1.5", "1.5", "-0.8", "0.156"};
        if (kind == PlaneKind::Julia)
            chain << "Text5" << "Text8";
        Find(window, chain.front())->setFocus();
        for (qsizetype i = 0; i < chain.size(); ++i) {
            QWidget* field = QApplication::focusWidget();
            QCOMPARE(field->objectName(), chain[i]);
            QTest::keyClicks(field, typed[i]);
            QTest::keyClick(field, Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), chain.back()); // the last field keeps the focus
        QCOMPARE(window.Range().RealMin, -2.0);
        QCOMPARE(window.Range().RealMax, 1.0);
        QCOMPARE(window.Range().ImagMin, -1.5);
        QCOMPARE(window.Range().ImagMax, 1.5);
        QCOMPARE(window.AReal(), kind == PlaneKind::Julia ? -0.8 : 0.0);
        QCOMPARE(window.AImag(), kind == PlaneKind::Julia ? 0.156 : 0.0);
    }

    void startDrawsWhatTheScanDrawsAndShowsTheTimes_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<PlaneRange>("range");
        QTest::addColumn<double>("aReal");
        QTest::addColumn<double>("aImag");
        QTest::newRow("Form2 Mandelbrot") << PlaneKind::Mandelbrot << MandelbrotView << 0.0 << 0.0;
        QTest::newRow("Form4 Newton") << PlaneKind::Newton << NewtonView << 0.0 << 0.0;
        QTest::newRow("Form5 Julia") << PlaneKind::Julia << JuliaView << -0.8 << 0.156;
    }

    void startDrawsWhatTheScanDrawsAndShowsTheTimes()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(PlaneRange, range);
        QFETCH(double, aReal);
        QFETCH(double, aImag);

        FixedClock clock({TenToTen, TenToTen + 2});
        PlaneWindow window(kind, [] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CommitRange(window, range);
        if (kind == PlaneKind::Julia) {
            Commit(window, "Text5", QString::number(aReal));
            Commit(window, "Text8", QString::number(aImag));
        }
        Click(window, "Command1");

        const QImage picture = window.Surface().Image();
        QCOMPARE(Mismatches(picture, Expected(kind, range, aReal, aImag)), 0);
        // Not a vacuous match: the figure has both coloured bands and a black set.
        const int coloured = CountNot(picture, PaletteColour(0));
        QVERIFY2(coloured > 405 * 405 / 4 && coloured < 405 * 405, qPrintable(QString::number(coloured)));
        if (kind == PlaneKind::Julia) // a different A gives a different picture
            QVERIFY(Mismatches(picture, Expected(kind, range)) > 1000);

        QVERIFY(PanelShown(window));
        QCOMPARE(Find<QLineEdit>(window, QStringLiteral("Text6"))->text(), QStringLiteral("09:59:59"));
        QCOMPARE(Find<QLineEdit>(window, QStringLiteral("Text7"))->text(), QStringLiteral("10:00:01"));
        QCOMPARE(Find<QLabel>(window, QStringLiteral("Label9"))->text(), QStringLiteral("0:00:02"));
        QVERIFY(Find(window, QStringLiteral("Label10"))->isHidden());
    }

    void clearWipesAndEmptiesButKeepsTheCommittedValues_data() { enterWalksTheFieldChainAndCommits_data(); }

    void clearWipesAndEmptiesButKeepsTheCommittedValues()
    {
        QFETCH(PlaneKind, kind);
        FixedClock clock({100, 101, 200, 203});
        int menuShown = 0;
        PlaneWindow window(kind, [&] { ++menuShown; }, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CommitRange(window, JuliaView);
        QStringList fields{"Text1", "Text2", "Text3", "Text4"};
        if (kind == PlaneKind::Julia) {
            Commit(window, "Text5", QStringLiteral("-0.8"));
            Commit(window, "Text8", QStringLiteral("0.156"));
            fields << "Text5" << "Text8";
        }
        Click(window, "Command1");
        const QImage first = window.Surface().Image();
        QVERIFY(CountNot(first, PaletteColour(0)) > 0);

        Click(window, "Command3");
        QCOMPARE(CountNot(window.Surface().Image(), PaletteColour(0)), 0);
        for (const char* name : {"Label6", "Label7", "Label8", "Label9", "Text6", "Text7"})
            QVERIFY2(Find(window, QString::fromLatin1(name))->isHidden(), name);
        for (const QString& name : fields)
            QVERIFY2(Find<QLineEdit>(window, name)->text().isEmpty(), qPrintable(name));
        // The hidden panel keeps its texts until the next "start" overwrites them.
        QCOMPARE(Find<QLabel>(window, QStringLiteral("Label9"))->text(), QStringLiteral("0:00:01"));

        // A number typed without Enter takes no part.
        QTest::keyClicks(Find(window, QStringLiteral("Text1")), QStringLiteral("0.5"));
        if (kind == PlaneKind::Julia)
            QTest::keyClicks(Find(window, QStringLiteral("Text5")), QStringLiteral("0.3"));
        Click(window, "Command1");
        QCOMPARE(window.Surface().Image(), first);
        QVERIFY(PanelShown(window));
        QCOMPARE(Find<QLineEdit>(window, QStringLiteral("Text6"))->text(), QStringLiteral("00:03:20"));
        QCOMPARE(Find<QLabel>(window, QStringLiteral("Label9"))->text(), QStringLiteral("0:00:03"));

        QCOMPARE(menuShown, 0);
        Click(window, "Command2");
        QCOMPARE(menuShown, 1);
        QVERIFY(window.isVisible()); // the window stays open behind the menu
    }

    void reversedBoundsMirrorThePicture_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<PlaneRange>("range");
        QTest::addColumn<bool>("leftRight"); // else upside down
        QTest::newRow("Form2 real reversed") << PlaneKind::Mandelbrot << PlaneRange{1.0, -2.0, -1.5, 1.5} << true;
        QTest::newRow("Form5 imaginary reversed") << PlaneKind::Julia << PlaneRange{-1.6, 1.6, 1.0, -1.0} << false;
    }

    void reversedBoundsMirrorThePicture()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(PlaneRange, range);
        QFETCH(bool, leftRight);

        FixedClock clock({0});
        PlaneWindow window(kind, [] {}, clock);
        CommitRange(window, range);
        if (kind == PlaneKind::Julia) {
            Commit(window, "Text5", QStringLiteral("-0.8"));
            Commit(window, "Text8", QStringLiteral("0.156"));
        }
        window.Start();
        const QImage picture = window.Surface().Image();
        QCOMPARE(Mismatches(picture, Expected(kind, range, -0.8, 0.156)), 0);

        const PlaneRange upright{std::min(range.RealMin, range.RealMax), std::max(range.RealMin, range.RealMax),
                                 std::min(range.ImagMin, range.ImagMax), std::max(range.ImagMin, range.ImagMax)};
        const Raster normal = Expected(kind, upright, -0.8, 0.156);
        // Grid point k of 0 … 405 lands on pixel k counted from the RealMin (ImagMax) edge, and the
        // 406th falls off the far edge; so the reversed picture's pixel i shows the upright one's
        // pixel 405 − i, except at i = 0. (The reversed counter accumulates its rounding from the
        // other end; over these two ranges that moves no point across a band edge.)
        int mirrored = 0;
        int straight = 0;
        for (int y = 1; y < 405; ++y)
            for (int x = 1; x < 405; ++x) {
                const Colour pixel = picture.pixel(x, y);
                mirrored += pixel != (leftRight ? normal.Pixel(405 - x, y) : normal.Pixel(x, 405 - y));
                straight += pixel != normal.Pixel(x, y);
            }
        QCOMPARE(mirrored, 0);
        QVERIFY2(straight > 405 * 405 / 10, qPrintable(QString::number(straight)));
    }

    void degenerateRangesDrawNothingAndFinish_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::addColumn<QStringList>("commits"); // field=text pairs typed after a normal drawing
        QTest::addColumn<bool>("firstColumn");    // whether the scan still draws its first column
        QTest::newRow("Form2 nothing committed") << PlaneKind::Mandelbrot << QStringList{} << false;
        QTest::newRow("Form2 equal real bounds") << PlaneKind::Mandelbrot << QStringList{"Text1=-2", "Text2=-2"} << false;
        QTest::newRow("Form4 equal imaginary bounds") << PlaneKind::Newton << QStringList{"Text3=0.5", "Text4=0.5"} << false;
        QTest::newRow("Form5 nothing committed") << PlaneKind::Julia << QStringList{} << false;
        // The step is far below the precision of 1e17: the counter stalls after one column, which
        // is drawn at the left edge (every point there escapes at pass 1).
        QTest::newRow("Form2 stalled counter")
            << PlaneKind::Mandelbrot << QStringList{"Text1=100000000000000000", "Text2=100000000000000016"} << true;
    }

    void degenerateRangesDrawNothingAndFinish()
    {
        QFETCH(PlaneKind, kind);
        QFETCH(QStringList, commits);
        QFETCH(bool, firstColumn);

        FixedClock clock({50, 50});
        PlaneWindow window(kind, [] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!commits.isEmpty()) {
            CommitRange(window, NewtonView);
            window.Start();
            QVERIFY(CountNot(window.Surface().Image(), PaletteColour(0)) > 0);
            window.Clear();
            for (const QString& commit : commits)
                Commit(window, qPrintable(commit.section('=', 0, 0)), commit.section('=', 1));
        }
        Click(window, "Command1");
        const QImage picture = window.Surface().Image();
        if (firstColumn) {
            QCOMPARE(CountNot(picture.copy(1, 0, 404, 405), PaletteColour(0)), 0); // the earlier picture is gone
            QVERIFY(CountNot(picture.copy(0, 0, 1, 405), PaletteColour(0)) >= 404);
        } else {
            QCOMPARE(CountNot(picture, PaletteColour(0)), 0); // the earlier picture is gone
        }
        QVERIFY(PanelShown(window));
        QCOMPARE(Find<QLabel>(window, QStringLiteral("Label9"))->text(), QStringLiteral("0:00:00"));
    }

    void hugeBoundsFinishWithPaletteColoursOnly_data()
    {
        QTest::addColumn<PlaneKind>("kind");
        QTest::newRow("Form2") << PlaneKind::Mandelbrot;
        QTest::newRow("Form4") << PlaneKind::Newton;
        QTest::newRow("Form5") << PlaneKind::Julia;
    }

    void hugeBoundsFinishWithPaletteColoursOnly()
    {
        QFETCH(PlaneKind, kind);
        FixedClock clock({7, 8});
        PlaneWindow window(kind, [] {}, clock);
        CommitRange(window, {-1e300, 1e300, -1e300, 1e300});
        if (kind == PlaneKind::Julia) {
            Commit(window, "Text5", QStringLiteral("1e300"));
            Commit(window, "Text8", QStringLiteral("-1e300"));
        }
        QCOMPARE(window.Range().RealMax, 1e300);
        window.Start();
        QVERIFY(PanelShown(window));
        QCOMPARE(Find<QLabel>(window, QStringLiteral("Label9"))->text(), QStringLiteral("0:00:01"));
        const QImage picture = window.Surface().Image();
        QSet<Colour> palette;
        for (PaletteIndex i = 0; i < 16; ++i)
            palette.insert(PaletteColour(i));
        int foreign = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                foreign += !palette.contains(picture.pixel(x, y));
        QCOMPARE(foreign, 0);
        QCOMPARE(Mismatches(picture, Expected(kind, window.Range(), window.AReal(), window.AImag())), 0);
    }
};

QTEST_MAIN(PlaneWindowTest)
#include "PlaneWindowTest.moc"
