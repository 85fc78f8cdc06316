#include "ui/Fonts.h"
#include "windows/CircleWindow.h"
#include "windows/DragonWindow.h"
#include "windows/KochWindow.h"
#include "support/FixedClock.h"
#include "core/raster/Raster.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace morvanes;
using morvanes::testing::FixedClock;

namespace {

// Reads the clock through a FixedClock and calls `onReading` first, so a test can look at the
// window at the moments "start" takes its start and finish times.
class ObservingClock final : public Clock {
public:
    ObservingClock(std::vector<std::int64_t> dateTimes, std::function<void()> onReading)
        : clock_({}, std::move(dateTimes)), onReading_(std::move(onReading))
    {
    }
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

std::unique_ptr<QWidget> MakeWindow(const QString& form, const Clock& clock, std::function<void()> showMenu = [] {})
{
    if (form == QLatin1String("Form3"))
        return std::make_unique<KochWindow>(std::move(showMenu), clock);
    if (form == QLatin1String("Form8"))
        return std::make_unique<DragonWindow>(std::move(showMenu), clock);
    return std::make_unique<CircleWindow>(std::move(showMenu));
}

QString Caption(const QWidget* control)
{
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(control))
        return frame->title();
    if (auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    return control->windowTitle();
}

template <class Control = QWidget>
Control* Find(QWidget& window, const char* name)
{
    return window.findChild<Control*>(QString::fromLatin1(name));
}

void Click(QWidget& window, const char* button) { QTest::mouseClick(Find<QPushButton>(window, button), Qt::LeftButton); }

// Types `text` into the field and presses Enter.
void Commit(QWidget& window, const char* field, const QString& text)
{
    auto* box = Find<QLineEdit>(window, field);
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

Colour ControlBackground(const QWidget& window) { return window.palette().color(QPalette::Window).rgb(); }

// A bare raster of the surface's size and background, for the core to draw on.
Raster BareRaster(const QWidget& window) { return Raster(385, 385, ControlBackground(window)); }

// The picture must be the raster pixel for pixel and show at least `minInk` black pixels.
bool SamePicture(const QImage& picture, const Raster& expected, int minInk)
{
    if (picture.width() != expected.Width() || picture.height() != expected.Height())
        return false;
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != expected.Pixel(x, y)) {
                qWarning("pixel (%d, %d) differs", x, y);
                return false;
            }
            ink += picture.pixel(x, y) == PaletteColour(0);
        }
    if (ink < minInk)
        qWarning("only %d black pixels", ink);
    return ink >= minInk;
}

bool IsBlank(const QImage& picture, Colour background)
{
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != background)
                return false;
    return true;
}

} // namespace

class SubdivisionWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void layoutAsTabulated_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("family"); // empty for the window itself
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("hidden");

        const QString title = TitleFamily, japanese = JapaneseFamily;
        const auto row = [](const char* form, const char* name) -> QTestData& {
            return QTest::addRow("%s %s", form, name) << QString::fromLatin1(form) << QString::fromLatin1(name);
        };
        // Koch curve: 27.75 points is 37 pixels, 14.25 is 19, 11.25 is 15.
        row("Form3", "Form3") << "Koch Curve" << QRect(86, 23, 553, 470) << QString() << 0 << false;
        row("Form3", "Label1") << "   Koch  Curve   " << QRect(24, 8, 505, 49) << title << 37 << false;
        row("Form3", "Picture1") << "" << QRect(24, 64, 385, 385) << QString() << 0 << false;
        row("Form3", "Frame1") << "Level" << QRect(432, 104, 105, 97) << japanese << 15 << false;
        row("Form3", "Option1") << "Level 4" << QRect(8, 24, 89, 17) << japanese << 15 << false;
        row("Form3", "Option2") << "Level 7" << QRect(8, 48, 89, 17) << japanese << 15 << false;
        row("Form3", "Option3") << "Level 10" << QRect(8, 72, 89, 17) << japanese << 15 << false;
        row("Form3", "Label3") << "描画時間" << QRect(432, 224, 105, 25) << japanese << 19 << true;
        row("Form3", "Label2") << "" << QRect(432, 248, 105, 25) << japanese << 19 << true;
        row("Form3", "Command2") << "start" << QRect(432, 296, 105, 33) << japanese << 19 << false;
        row("Form3", "Command3") << "clear" << QRect(432, 352, 105, 33) << japanese << 19 << false;
        row("Form3", "Command1") << "menu" << QRect(432, 408, 105, 33) << japanese << 19 << false;
        // Dragon curve: 15.75 points is 21 pixels, 12 is 16.
        row("Form8", "Form8") << "Dragon Curve" << QRect(98, 35, 553, 470) << QString() << 0 << false;
        row("Form8", "Label1") << "   Dragon  Curve   " << QRect(24, 8, 505, 49) << title << 37 << false;
        row("Form8", "Picture1") << "" << QRect(8, 72, 385, 385) << QString() << 0 << false;
        row("Form8", "Label4") << "Level" << QRect(432, 184, 57, 25) << japanese << 21 << false;
        row("Form8", "Text1") << "" << QRect(488, 184, 33, 25) << japanese << 16 << false;
        row("Form8", "Label3") << "描画時間" << QRect(424, 232, 105, 25) << japanese << 19 << true;
        row("Form8", "Label2") << "" << QRect(424, 256, 105, 25) << japanese << 19 << true;
        row("Form8", "Command2") << "start" << QRect(424, 304, 105, 33) << japanese << 19 << false;
        row("Form8", "Command3") << "clear" << QRect(424, 360, 105, 33) << japanese << 19 << false;
        row("Form8", "Command1") << "menu" << QRect(424, 416, 105, 33) << japanese << 19 << false;
        // Recursive figure.
        row("Form6", "Form6") << "Recursive Figure" << QRect(110, 35, 553, 470) << QString() << 0 << false;
        row("Form6", "Label1") << "   Recursive Figure   " << QRect(24, 8, 505, 49) << title << 37 << false;
        row("Form6", "Picture1") << "" << QRect(16, 64, 385, 385) << QString() << 0 << false;
        row("Form6", "Label5") << "円による再帰図形" << QRect(408, 72, 137, 17) << japanese << 15 << false;
        row("Form6", "Label2") << "外円と内円の半径の比率" << QRect(416, 104, 129, 33) << japanese << 15 << false;
        row("Form6", "Text1") << "" << QRect(440, 136, 89, 25) << japanese << 16 << false;
        row("Form6", "Label3") << "内接する円の数" << QRect(416, 176, 129, 17) << japanese << 15 << false;
        row("Form6", "Text2") << "" << QRect(440, 192, 89, 25) << japanese << 16 << false;
        row("Form6", "Label4") << "レベル数" << QRect(440, 232, 89, 17) << japanese << 15 << false;
        row("Form6", "Text3") << "" << QRect(440, 248, 89, 25) << japanese << 16 << false;
        row("Form6", "Command2") << "start" << QRect(432, 304, 105, 33) << japanese << 19 << false;
        row("Form6", "Command3") << "clear" << QRect(432, 360, 105, 33) << japanese << 19 << false;
        row("Form6", "Command1") << "menu" << QRect(432, 416, 105, 33) << japanese << 19 << false;
    }

    void layoutAsTabulated()
    {
        QFETCH(QString, form);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, rect);
        QFETCH(QString, family);
        QFETCH(int, pixelSize);
        QFETCH(bool, hidden);

        FixedClock clock({});
        const auto window = MakeWindow(form, clock);
        QWidget* control = name == form ? window.get() : window->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->objectName(), name);
        QCOMPARE(Caption(control), caption);
        QCOMPARE(control->geometry(), rect);
        if (control != window.get())
            QCOMPARE(control->isHidden(), hidden);
        if (!family.isEmpty()) {
            QCOMPARE(control->font().family(), family);
            QCOMPARE(control->font().pixelSize(), pixelSize);
            QVERIFY(control->font().bold());
            QCOMPARE(control->font().underline(), name == QLatin1String("Label1"));
        }
        if (auto* label = qobject_cast<QLabel*>(control)) {
            const bool left = form == QLatin1String("Form8") && name == QLatin1String("Label4");
            QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::Alignment(left ? Qt::AlignLeft : Qt::AlignHCenter));
            // The caption is not cut at the sides; a label two lines high breaks it instead.
            const int flags = Qt::AlignCenter | (label->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect needed = QFontMetrics(label->font()).boundingRect(QRect(QPoint(), rect.size()), flags, caption);
            QVERIFY2(needed.width() <= rect.width(), qPrintable(QString::number(needed.width())));
        }
    }

    void picturesBordersAndBackgrounds_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("Form3") << "Form3";
        QTest::newRow("Form8") << "Form8";
        QTest::newRow("Form6") << "Form6";
    }

    void picturesBordersAndBackgrounds()
    {
        QFETCH(QString, form);
        FixedClock clock({});
        const auto window = MakeWindow(form, clock);
        auto* picture = Find<DrawingSurface>(*window, "Picture1");
        // No border: the picture fills the control, in the platform's control background.
        QCOMPARE(picture->frameStyle(), int(QFrame::NoFrame));
        QCOMPARE(picture->Picture().Width(), 385);
        QCOMPARE(picture->Picture().Height(), 385);
        QVERIFY(IsBlank(picture->Image(), ControlBackground(*window)));

        if (form == QLatin1String("Form6")) {
            auto* heading = Find<QLabel>(*window, "Label5");
            QCOMPARE(heading->frameStyle(), QFrame::Box | QFrame::Plain);
            QVERIFY(heading->autoFillBackground());
            QCOMPARE(heading->palette().color(QPalette::Window), QColor(192, 192, 192));
        } else {
            QCOMPARE(Find<QLabel>(*window, "Label2")->frameStyle(), QFrame::Panel | QFrame::Sunken);
        }
    }

    void focusStartsAsTabulatedAndFollowsTheTabOrder_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("order");  // the tab order, first the control focused at start
        QTest::addColumn<QStringList>("tabbed"); // where the Tab key stops
        const QStringList koch{"Picture1", "Command1", "Command2", "Command3", "Option1", "Option2", "Option3"};
        const QStringList dragon{"Command3", "Command2", "Command1", "Picture1", "Text1"};
        const QStringList circles{"Command3", "Command2", "Command1", "Picture1", "Text1", "Text2", "Text3"};
        // The option buttons of Frame1 are one tab stop; the arrow keys move within it.
        QTest::newRow("Form3") << "Form3" << koch << koch.mid(0, 5);
        QTest::newRow("Form8") << "Form8" << dragon << dragon;
        QTest::newRow("Form6") << "Form6" << circles << circles;
    }

    void focusStartsAsTabulatedAndFollowsTheTabOrder()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, order);
        FixedClock clock({});
        const auto window = MakeWindow(form, clock);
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
        QStringList walked{first->objectName()};
        for (int i = 0; i < tabbed.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, tabbed + QStringList{tabbed.front()}); // and round to the first again
    }

    void kochOptionsStoreTheLevelAndStartDrawsIt()
    {
        int menuShown = 0;
        FixedClock clock({}, {100, 102, 200, 200, 300, 301});
        KochWindow window([&] { ++menuShown; }, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* elapsed = Find<QLabel>(window, "Label2");
        auto* caption = Find<QLabel>(window, "Label3");

        // Before any option: level 0, the bare triangle, then the elapsed time.
        Click(window, "Command2");
        Raster triangle = BareRaster(window);
        KochCurve().Draw(triangle, 0);
        QVERIFY(SamePicture(window.Surface().Image(), triangle, 300));
        QVERIFY(elapsed->isVisible() && caption->isVisible());
        QCOMPARE(elapsed->text(), QStringLiteral("0:00:02"));

        // An option stores its level and draws nothing; the buttons exclude each other.
        QTest::mouseClick(Find<QRadioButton>(window, "Option3"), Qt::LeftButton);
        QCOMPARE(window.Level(), 10);
        QTest::mouseClick(Find<QRadioButton>(window, "Option1"), Qt::LeftButton);
        QCOMPARE(window.Level(), 4);
        QVERIFY(Find<QRadioButton>(window, "Option1")->isChecked());
        QVERIFY(!Find<QRadioButton>(window, "Option3")->isChecked());
        // The arrow keys move the selection within the frame and store its level like a click.
        Find<QRadioButton>(window, "Option1")->setFocus();
        QTest::keyClick(Find<QRadioButton>(window, "Option1"), Qt::Key_Down);
        QVERIFY(Find<QRadioButton>(window, "Option2")->isChecked());
        QCOMPARE(window.Level(), 7);
        QTest::mouseClick(Find<QRadioButton>(window, "Option1"), Qt::LeftButton);
        QCOMPARE(window.Level(), 4);
        QVERIFY(SamePicture(window.Surface().Image(), triangle, 300));

        Click(window, "Command2");
        Raster level4 = BareRaster(window);
        KochCurve().Draw(level4, 4);
        QVERIFY(SamePicture(window.Surface().Image(), level4, 1000));
        QCOMPARE(elapsed->text(), QStringLiteral("0:00:00"));
        const QImage drawn = window.Surface().Image();

        // "clear" wipes the picture and hides the panel; the level and the selection stay.
        Click(window, "Command3");
        QVERIFY(IsBlank(window.Surface().Image(), ControlBackground(window)));
        QVERIFY(elapsed->isHidden() && caption->isHidden());
        QCOMPARE(elapsed->text(), QString());
        QCOMPARE(window.Level(), 4);
        QVERIFY(Find<QRadioButton>(window, "Option1")->isChecked());

        Click(window, "Command2");
        QCOMPARE(window.Surface().Image(), drawn);
        QVERIFY(elapsed->isVisible() && caption->isVisible());
        QCOMPARE(elapsed->text(), QStringLiteral("0:00:01"));

        Click(window, "Command1");
        QCOMPARE(menuShown, 1);
    }

    void aSecondStartKeepsTheFirstTimeUntilItEnds_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("Form3") << "Form3";
        QTest::newRow("Form8") << "Form8";
    }

    void aSecondStartKeepsTheFirstTimeUntilItEnds()
    {
        QFETCH(QString, form);
        QLabel* elapsed = nullptr;
        DrawingSurface* picture = nullptr;
        QStringList seen; // Label2 at each reading: its text, or "hidden"
        QList<bool> blankAtReading;
        const ObservingClock clock({10, 13, 20, 21}, [&] {
            seen << (elapsed->isVisible() ? elapsed->text() : QStringLiteral("hidden"));
            blankAtReading << IsBlank(picture->Image(), picture->Picture().Background());
        });
        const auto window = MakeWindow(form, clock);
        elapsed = Find<QLabel>(*window, "Label2");
        picture = Find<DrawingSurface>(*window, "Picture1");
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        Click(*window, "Command2");
        Click(*window, "Command2");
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
        Commit(window, "Text1", typed);
        QCOMPARE(QApplication::focusWidget(), Find<QWidget>(window, "Text1")); // no next field
        Click(window, "Command2");
        Raster expected = BareRaster(window);
        DragonCurve().Draw(expected, drawnLevel);
        QVERIFY(SamePicture(window.Surface().Image(), expected, 200));
    }

    void dragonUsesOnlyCommittedLevelsAndClearKeepsThem()
    {
        int menuShown = 0;
        FixedClock clock({}, {0, 2, 5, 5});
        DragonWindow window([&] { ++menuShown; }, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* field = Find<QLineEdit>(window, "Text1");
        auto* elapsed = Find<QLabel>(window, "Label2");

        // Typed without Enter: "start" draws the stored level, 0 (the straight segment).
        QTest::keyClicks(field, "9");
        Click(window, "Command2");
        Raster segment = BareRaster(window);
        DragonCurve().Draw(segment, 0);
        QVERIFY(SamePicture(window.Surface().Image(), segment, 200));
        QCOMPARE(elapsed->text(), QStringLiteral("0:00:02"));
        QVERIFY(Find<QLabel>(window, "Label3")->isVisible());

        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(window.Level(), 9.0);
        Click(window, "Command3");
        QVERIFY(IsBlank(window.Surface().Image(), ControlBackground(window)));
        QCOMPARE(field->text(), QString());
        QVERIFY(elapsed->isHidden() && Find<QLabel>(window, "Label3")->isHidden());
        QCOMPARE(elapsed->text(), QString());

        // With the field empty, "start" draws the level committed before "clear".
        Click(window, "Command2");
        Raster level9 = BareRaster(window);
        DragonCurve().Draw(level9, 9);
        QVERIFY(SamePicture(window.Surface().Image(), level9, 500));
        QCOMPARE(elapsed->text(), QStringLiteral("0:00:00"));

        Click(window, "Command1");
        QCOMPARE(menuShown, 1);
    }

    void dragonLevel100Finishes()
    {
        FixedClock clock({});
        DragonWindow window([] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Commit(window, "Text1", QStringLiteral("100"));
        QCOMPARE(window.Level(), 100.0);
        window.Start();
        // A filled dragon, not a segment.
        QVERIFY(!IsBlank(window.Surface().Image(), ControlBackground(window)));
        QCOMPARE(window.Surface().Picture().CurrentX(), 350.0); // the path ended where it should
        QCOMPARE(window.Surface().Picture().CurrentY(), 250.0);
        QVERIFY(Find<QLabel>(window, "Label2")->isVisible());
    }

    void circlesDrawTheCommittedValues()
    {
        int menuShown = 0;
        CircleWindow window([&] { ++menuShown; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // Nothing committed: every value reads 0, which draws the outer circle alone.
        Click(window, "Command2");
        Raster outer = BareRaster(window);
        RecursiveCircles().Draw(outer, 0, 0, 0);
        QVERIFY(SamePicture(window.Surface().Image(), outer, 900));
        QCOMPARE(window.LastRun().circlesPlaced, std::int64_t{1});

        // Enter walks the chain Text1 → Text2 → Text3 and stays there.
        auto* text1 = Find<QLineEdit>(window, "Text1");
        text1->setFocus();
        for (const char* value : {"3", "6", "3"}) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(value));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget(), Find<QWidget>(window, "Text3"));
        QCOMPARE(window.RadiusRatio(), 3.0);
        QCOMPARE(window.InscribedCount(), 6.0);
        QCOMPARE(window.Level(), 3.0);

        Click(window, "Command2");
        Raster expected = BareRaster(window);
        RecursiveCircles().Draw(expected, 3, 6, 3);
        QVERIFY(SamePicture(window.Surface().Image(), expected, 3000));
        QCOMPARE(window.LastRun(), (CircleRun{259, 3, true}));
        const QImage drawn = window.Surface().Image();

        // A level typed without Enter is not used.
        QTest::keyClicks(Find<QLineEdit>(window, "Text3"), "4");
        Click(window, "Command2");
        QCOMPARE(window.LastRun().circlesPlaced, std::int64_t{259});
        QCOMPARE(window.Surface().Image(), drawn);
        Commit(window, "Text3", QStringLiteral("4"));
        Click(window, "Command2");
        QCOMPARE(window.LastRun().circlesPlaced, std::int64_t{1555});
        const QImage level4 = window.Surface().Image();

        // "clear" empties the fields and keeps the values: the next "start" draws level 4 again.
        Click(window, "Command3");
        QVERIFY(IsBlank(window.Surface().Image(), ControlBackground(window)));
        for (const char* name : {"Text1", "Text2", "Text3"})
            QCOMPARE(Find<QLineEdit>(window, name)->text(), QString());
        QCOMPARE(window.RadiusRatio(), 3.0);
        QCOMPARE(window.Level(), 4.0);
        Click(window, "Command2");
        QCOMPARE(window.LastRun().circlesPlaced, std::int64_t{1555});
        QCOMPARE(window.Surface().Image(), level4);

        Click(window, "Command1");
        QCOMPARE(menuShown, 1);
    }

    void circlesTooLargeToDrawWholeSaySo()
    {
        CircleWindow window([] {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Commit(window, "Text1", QStringLiteral("-0.5"));
        Commit(window, "Text2", QStringLiteral("6"));
        Commit(window, "Text3", QStringLiteral("99"));
        window.Start();
        QVERIFY(!window.LastRun().whole);
        QVERIFY(!IsBlank(window.Surface().Image(), ControlBackground(window)));
        QVERIFY(window.Surface().toolTip().contains(QString::number(window.LastRun().levelsDrawn)));
        // A figure drawn whole says nothing.
        Commit(window, "Text1", QStringLiteral("3"));
        window.Start();
        QVERIFY(window.LastRun().whole);
        QVERIFY(window.Surface().toolTip().isEmpty());
    }
};

QTEST_MAIN(SubdivisionWindowsTest)
#include "SubdivisionWindowsTest.moc"
