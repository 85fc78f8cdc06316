#include "ui/Fonts.h"
#include "app/MenuWindow.h"
#include "app/Windows.h"
#include "windows/AutomatonWindow.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

using namespace morvanes;

namespace {
// What a click on the menu does besides opening a figure's window.
constexpr int Nothing = -1;
constexpr int End = -2;
} // namespace

class MenuWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void fontStandInsAreInstalled()
    {
        const QStringList missing = MissingFontStandIns();
        QVERIFY2(missing.isEmpty(), qPrintable("missing font stand-ins (captions would show boxes): " + missing.join(", ")));
        const QString japanese = QFontInfo(JapaneseFont(14.25)).family();
        QVERIFY2(japanese == QStringLiteral("IPAPGothic") || japanese.startsWith(QStringLiteral("IPA")), qPrintable(japanese));
        const QString title = QFontInfo(TitleFont(27.75)).family();
        QVERIFY2(title.startsWith(QStringLiteral("C059")) || title.startsWith(QStringLiteral("TeX Gyre Schola")), qPrintable(title));
        QVERIFY(QFontMetrics(JapaneseFont(14.25)).inFont(QChar(0x5B9F))); // 実
    }

    void windowFrame()
    {
        MenuWindow menu([](Figure) {}, [] {});
        QCOMPARE(menu.objectName(), QStringLiteral("Form1"));
        QCOMPARE(menu.windowTitle(), QStringLiteral("Menu"));
        QCOMPARE(menu.geometry(), QRect(110, 46, 459, 433));
        QCOMPARE(menu.palette().color(QPalette::Window), QColor(224, 224, 224));
        QVERIFY(menu.autoFillBackground());
        QCOMPARE(menu.focusPolicy(), Qt::NoFocus);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("underlined");
        QTest::newRow("Label1") << " The Collection of Morvanes " << QRect(8, 24, 441, 41) << 35 << true;
        QTest::newRow("Label10") << "Japanese" << QRect(272, 80, 137, 25) << 21 << false;
        QTest::newRow("Label2") << " Cellular Automata" << QRect(24, 88, 201, 65) << 29 << false;
        QTest::newRow("Label3") << "  Complex  Numbers" << QRect(232, 128, 201, 65) << 29 << false;
        QTest::newRow("Label4") << "  Dragon  Curve" << QRect(24, 168, 201, 65) << 29 << false;
        QTest::newRow("Label5") << "     Julia     Set" << QRect(232, 208, 201, 65) << 29 << false;
        QTest::newRow("Label6") << "   Koch   Curve" << QRect(24, 248, 201, 65) << 29 << false;
        QTest::newRow("Label7") << "  Mandelbrot Set" << QRect(232, 296, 201, 65) << 27 << false;
        QTest::newRow("Label8") << "   Recursive Figure" << QRect(24, 328, 201, 65) << 29 << false;
        QTest::newRow("Label9") << "End" << QRect(280, 384, 113, 33) << 27 << false;
        QTest::newRow("Label11") << "Select  Please !" << QRect(24, 408, 201, 17) << 19 << false;
    }

    void labels()
    {
        QFETCH(QString, caption);
        QFETCH(QRect, rect);
        QFETCH(int, pixelSize);
        QFETCH(bool, underlined);
        MenuWindow menu([](Figure) {}, [] {});
        auto* label = menu.findChild<QLabel*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->geometry(), rect);
        QCOMPARE(label->font().family(), JapaneseFamily);
        QCOMPARE(label->font().pixelSize(), pixelSize);
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().underline(), underlined);
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }

    void outlines_data()
    {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("under");
        QTest::newRow("Shape1") << QRect(24, 88, 201, 65) << QColor(192, 0, 192) << "Label2";
        QTest::newRow("Shape2") << QRect(232, 128, 201, 65) << QColor(0, 0, 255) << "Label3";
        QTest::newRow("Shape3") << QRect(24, 168, 201, 65) << QColor(0, 255, 255) << "Label4";
        QTest::newRow("Shape4") << QRect(232, 208, 201, 65) << QColor(0, 255, 0) << "Label5";
        QTest::newRow("Shape5") << QRect(24, 248, 201, 65) << QColor(255, 255, 0) << "Label6";
        QTest::newRow("Shape6") << QRect(232, 288, 201, 65) << QColor(255, 128, 0) << "Label7";
        QTest::newRow("Shape7") << QRect(24, 328, 201, 65) << QColor(255, 0, 0) << "Label8";
        QTest::newRow("Shape8") << QRect(280, 384, 113, 33) << QColor(0, 0, 0) << "Label9";
    }

    void outlines()
    {
        QFETCH(QRect, rect);
        QFETCH(QColor, colour);
        QFETCH(QString, under);
        MenuWindow menu([](Figure) {}, [] {});
        auto* shape = menu.findChild<OutlineShape*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(shape);
        QCOMPARE(shape->geometry(), rect);
        QCOMPARE(shape->Colour(), colour);
        QCOMPARE(shape->ShapeKind(), OutlineShape::Kind::Oval);
        QVERIFY(shape->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Drawn above its label: later in the stacking order of their common parent.
        const QObjectList& siblings = menu.children();
        QVERIFY(siblings.indexOf(shape) > siblings.indexOf(menu.findChild<QLabel*>(under)));
    }

    void japaneseHasARoundedFrame()
    {
        MenuWindow menu([](Figure) {}, [] {});
        auto* frame = menu.findChild<OutlineShape*>(QStringLiteral("Shape9"));
        QVERIFY(frame);
        QCOMPARE(frame->ShapeKind(), OutlineShape::Kind::RoundedRectangle);
        QCOMPARE(frame->geometry(), menu.findChild<QLabel*>(QStringLiteral("Label10"))->geometry());
        QCOMPARE(frame->Colour(), menu.palette().color(QPalette::WindowText));
    }

    void clicks_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("figure"); // or Nothing, or End
        QTest::newRow("Cellular Automata") << QPoint(124, 120) << int(Figure::CellularAutomaton);
        QTest::newRow("Complex Numbers") << QPoint(332, 160) << int(Figure::Julia);
        QTest::newRow("Dragon Curve") << QPoint(124, 200) << int(Figure::Dragon);
        QTest::newRow("Julia Set") << QPoint(332, 240) << int(Figure::NewtonBasins);
        QTest::newRow("Koch Curve") << QPoint(124, 280) << int(Figure::Koch);
        QTest::newRow("Mandelbrot Set, bottom strip below its oval") << QPoint(332, 358) << int(Figure::Mandelbrot);
        QTest::newRow("Recursive Figure") << QPoint(124, 360) << int(Figure::RecursiveCircles);
        QTest::newRow("End") << QPoint(336, 400) << End;
        QTest::newRow("Mandelbrot oval's top strip") << QPoint(332, 291) << Nothing;
        QTest::newRow("title") << QPoint(200, 40) << Nothing;
        QTest::newRow("Japanese") << QPoint(340, 92) << Nothing;
        QTest::newRow("prompt") << QPoint(124, 415) << Nothing;
        QTest::newRow("background") << QPoint(440, 60) << Nothing;
    }

    void clicks()
    {
        QFETCH(QPoint, at);
        QFETCH(int, figure);
        std::vector<Figure> shown;
        int ended = 0;
        MenuWindow menu([&](Figure f) { shown.push_back(f); }, [&] { ++ended; });
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QWidget* target = menu.childAt(at);
        QTest::mouseClick(target ? target : &menu, Qt::LeftButton, {}, target ? target->mapFrom(&menu, at) : at);
        if (figure == Nothing) {
            QVERIFY(shown.empty());
            QCOMPARE(ended, 0);
        } else if (figure == End) {
            QVERIFY(shown.empty());
            QCOMPARE(ended, 1);
        } else {
            QCOMPARE(shown, std::vector<Figure>{Figure(figure)});
            QCOMPARE(ended, 0);
        }
    }

    void timerBlinksThePromptEverySecond()
    {
        MenuWindow menu([](Figure) {}, [] {});
        auto* timer = menu.findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(timer->isActive());
        auto* prompt = menu.findChild<QLabel*>(QStringLiteral("Label11"));
        QVERIFY(!prompt->isHidden());
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QVERIFY(prompt->isHidden());
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QVERIFY(!prompt->isHidden());
    }

    void showWindowCreatesOnceAndRaisesUnchanged()
    {
        int quits = 0;
        Windows windows([&] { ++quits; });
        QVERIFY(!windows.Window(Figure::CellularAutomaton));
        QWidget* menu = windows.ShowMenu();
        QVERIFY(menu && menu->isVisible());
        QVERIFY(!windows.Window(Figure::CellularAutomaton)); // nothing else exists until chosen

        auto* automaton = qobject_cast<AutomatonWindow*>(windows.ShowWindow(Figure::CellularAutomaton));
        QVERIFY(automaton && automaton->isVisible());
        QVERIFY(menu->isVisible()); // the menu stays open beside it
        QTest::mouseClick(automaton->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        const QImage drawn = automaton->Surface().Image();

        // "menu" brings the menu forward; the figure window stays open behind it.
        QTest::mouseClick(automaton->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
        QVERIFY(automaton->isVisible());
        automaton->findChild<QPushButton*>(QStringLiteral("Command3"))->setFocus();

        // Closing a figure window hides it with its state; choosing it again shows it as it was.
        automaton->close();
        QVERIFY(!automaton->isVisible());
        QCOMPARE(windows.ShowWindow(Figure::CellularAutomaton), automaton);
        QVERIFY(automaton->isVisible());
        QCOMPARE(automaton->Surface().Image(), drawn);
        QCOMPARE(automaton->focusWidget()->objectName(), QStringLiteral("Command3"));

        windows.End();
        QCOMPARE(quits, 1);
        QVERIFY(!menu->isVisible());
        QVERIFY(!automaton->isVisible());
    }

    void everyChoiceOpensItsWindow_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Form2") << int(Figure::Mandelbrot) << "Mandelbrot Set";
        QTest::newRow("Form3") << int(Figure::Koch) << "Koch Curve";
        QTest::newRow("Form4") << int(Figure::NewtonBasins) << "Julia Set";
        QTest::newRow("Form5") << int(Figure::Julia) << "Complex Numbers";
        QTest::newRow("Form6") << int(Figure::RecursiveCircles) << "Recursive Figure";
        QTest::newRow("Form7") << int(Figure::CellularAutomaton) << "Cellular Automata";
        QTest::newRow("Form8") << int(Figure::Dragon) << "Dragon Curve";
    }

    void everyChoiceOpensItsWindow()
    {
        QFETCH(int, figure);
        QFETCH(QString, caption);
        Windows windows([] {});
        QWidget* window = windows.ShowWindow(Figure(figure));
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->objectName(), QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(window->windowTitle(), caption);
        QVERIFY(!window->parentWidget()); // a top-level window of its own, never modal
        QVERIFY(!window->isModal());
        // "menu" brings the menu forward and leaves the figure window open.
        auto* menuButton = window->findChild<QPushButton*>(
            figure == int(Figure::Mandelbrot) || figure == int(Figure::NewtonBasins) || figure == int(Figure::Julia) ? "Command2"
                                                                                                             : "Command1");
        QVERIFY(menuButton);
        QCOMPARE(menuButton->text(), QStringLiteral("menu"));
        QTest::mouseClick(menuButton, Qt::LeftButton);
        QVERIFY(windows.Menu() && windows.Menu()->isVisible());
        QVERIFY(window->isVisible());
    }

    void closingTheMenuEndsTheProgram()
    {
        int quits = 0;
        Windows windows([&] { ++quits; });
        QWidget* menu = windows.ShowMenu();
        QWidget* automaton = windows.ShowWindow(Figure::CellularAutomaton);
        menu->close();
        QCOMPARE(quits, 1);
        QVERIFY(!automaton->isVisible());
    }
};

QTEST_MAIN(MenuWindowTest)
#include "MenuWindowTest.moc"
