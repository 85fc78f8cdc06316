#include "ui/Fonts.h"
#include "windows/AutomatonWindow.h"
#include "core/raster/Raster.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace morvanes;

class AutomatonWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void layoutAsTabulated()
    {
        AutomatonWindow window([] {});
        QCOMPARE(window.objectName(), QStringLiteral("Form7"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Cellular Automata"));
        QCOMPARE(window.geometry(), QRect(110, 23, 553, 470));

        auto* title = window.findChild<QLabel*>(QStringLiteral("Label1"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("   Cellular  Automata   "));
        QCOMPARE(title->geometry(), QRect(16, 8, 521, 49));
        QCOMPARE(title->font().family(), QStringLiteral("Century"));
        QCOMPARE(title->font().pixelSize(), 37);
        QVERIFY(title->font().bold() && title->font().underline());

        auto* picture = window.findChild<DrawingSurface*>(QStringLiteral("Picture1"));
        QVERIFY(picture);
        QCOMPARE(picture->geometry(), QRect(8, 120, 537, 265));
        QCOMPARE(picture->Picture().Width(), 533);
        QCOMPARE(picture->Picture().Height(), 261);
        QCOMPARE(picture->Image().pixel(0, 0), PaletteColour(0));

        const struct {
            const char* name;
            const char* caption;
            QRect rect;
        } buttons[] = {{"Command2", "start", {200, 432, 97, 25}},
                       {"Command3", "clear", {320, 432, 97, 25}},
                       {"Command1", "menu", {440, 432, 97, 25}}};
        for (const auto& b : buttons) {
            auto* button = window.findChild<QPushButton*>(QString::fromLatin1(b.name));
            QVERIFY2(button, b.name);
            QCOMPARE(button->text(), QString::fromLatin1(b.caption));
            QCOMPARE(button->geometry(), b.rect);
            QCOMPARE(button->font().family(), JapaneseFamily);
            QCOMPARE(button->font().pixelSize(), 19);
            QVERIFY(button->font().bold());
        }
    }

    void focusStartsOnThePictureAndFollowsTheTabOrder()
    {
        AutomatonWindow window([] {});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Picture1"));
        QStringList order;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"Command1", "Command2", "Command3", "Picture1"}));
    }

    void startDrawsTheTriangleClearWipesItMenuShowsTheMenu()
    {
        int menuShown = 0;
        AutomatonWindow window([&] { ++menuShown; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        const QImage picture = window.Surface().Image();
        // The window shows exactly what the automaton draws on a bare raster of its size.
        Raster expected(533, 261, PaletteColour(0));
        CellularAutomaton().Start(expected);
        int grey = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                QCOMPARE(picture.pixel(x, y), expected.Pixel(x, y));
                grey += picture.pixel(x, y) == PaletteColour(7);
            }
        QCOMPARE(picture.pixel(0, 0), PaletteColour(1));
        QCOMPARE(picture.pixel(267, 1), PaletteColour(7)); // cell 271 of row 1
        QCOMPARE(picture.pixel(266, 260), PaletteColour(0)); // the middle of the bottom row is dark
        // Cells are a little narrower than pixels, so a few live cells share a pixel with a neighbour.
        QVERIFY2(grey > 6000 && grey <= 6674, qPrintable(QString::number(grey)));

        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command3")), Qt::LeftButton);
        const QImage cleared = window.Surface().Image();
        for (int y = 0; y < cleared.height(); ++y)
            for (int x = 0; x < cleared.width(); ++x)
                QCOMPARE(cleared.pixel(x, y), PaletteColour(0));

        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        QCOMPARE(window.Surface().Image(), picture); // every run draws the same picture
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QCOMPARE(menuShown, 1);
    }
};

QTEST_MAIN(AutomatonWindowTest)
#include "AutomatonWindowTest.moc"
