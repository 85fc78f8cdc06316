/*
 * Tests the menu window and the window registry around it. The menu is built with two callbacks,
 * one taking the chosen figure and one taking "End", so the click tests just count what each
 * receives. The layout tests pin the frame, its controls, fonts, ovals and the prompt's timer. The
 * registry tests cover its whole lifecycle: ShowWindow creates a figure window once and brings it
 * back with its state, closing a figure window only hides it, and End or closing the menu calls
 * the quit callback and hides everything.
 */
#include "app/MenuWindow.h"
#include "app/Windows.h"
#include "support/LayoutChecks.h"
#include "support/WindowDriver.h"
#include "ui/Fonts.h"
#include "windows/AutomatonWindow.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

using namespace morvanes;
using namespace morvanes::testing;

namespace {
// What a click on the menu does besides opening a figure's window.
constexpr int Nothing = -1;
// Kept in the same int column as the figure values; clicks() tests for these two before turning
// the rest into a Figure.
constexpr int End = -2;
} // namespace

class MenuWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void fontStandInsAreInstalled()
    {
        const QStringList missing = MissingFontStandIns();
        QVERIFY2(missing.isEmpty(),
                 qPrintable("missing font stand-ins (captions would show boxes): " + missing.join(", ")));
        const QString japanese = QFontInfo(JapaneseFont(14.25)).family();
        // Accepts the exact family or any family whose name starts with IPA.
        QVERIFY2(japanese == QStringLiteral("IPAPGothic") || japanese.startsWith(QStringLiteral("IPA")),
                 qPrintable(japanese));
        const QString title = QFontInfo(TitleFont(27.75)).family();
        QVERIFY2(title.startsWith(QStringLiteral("C059")) || title.startsWith(QStringLiteral("TeX Gyre Schola")),
                 qPrintable(title));
        // Checks that the face actually has a glyph for the kanji, not just the family name.
        QVERIFY(QFontMetrics(JapaneseFont(14.25)).inFont(QChar(0x5B9F))); // 実
    }

    void windowFrame()
    {
        MenuWindow menu([](Figure) {}, [] {});
        // The callbacks do nothing because no control is clicked here.
        QCOMPARE(menu.objectName(), QStringLiteral("Form1"));
        QCOMPARE(menu.windowTitle(), QStringLiteral("Menu"));
        QCOMPARE(menu.geometry(), QRect(110, 46, 459, 433));
        QCOMPARE(menu.palette().color(QPalette::Window), QColor(224, 224, 224));
        QVERIFY(menu.autoFillBackground());
        QCOMPARE(menu.focusPolicy(), Qt::NoFocus);
    }

    // The menu has exactly its controls, every caption fits and is in the Japanese face; a few rows
    // of its layout table stand for the rest.
    void layout()
    {
        MenuWindow menu([](Figure) {}, [] {});
        // Shape9 is the frame round the Japanese label, checked in japaneseHasARoundedFrame.
        VERIFY_NO_FAULTS(
            ControlSetFaults(menu, Names({"Label1", "Label2", "Label3",  "Label4",  "Label5", "Label6", "Label7",
                                          "Label8", "Label9", "Label10", "Label11", "Shape1", "Shape2", "Shape3",
                                          "Shape4", "Shape5", "Shape6",  "Shape7",  "Shape8", "Shape9"})));
        VERIFY_NO_FAULTS(FontFaults(menu, {}, {QStringLiteral("Label1")}));
        for (const QLabel* label : menu.findChildren<QLabel*>()) {
            QCOMPARE(label->alignment(), Qt::AlignCenter);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        }
        // Each row gives a control's name, its caption with the spaces kept, its rectangle, its
        // point size and its alignment.
        constexpr Qt::Alignment C = Qt::AlignHCenter;
        VERIFY_NO_FAULTS(RowsMismatches(menu,
                                        {
                                            {"Label1", " The Collection of Morvanes ", {120, 360, 6615, 615}, 26.25, C},
                                            {"Label10", "Japanese", {4080, 1200, 2055, 375}, 15.75, C},
                                            {"Label2", " Cellular Automata", {360, 1320, 3015, 975}, 21.75, C},
                                            {"Label7", "  Mandelbrot Set", {3480, 4440, 3015, 975}, 20.25, C},
                                            {"Label9", "End", {4200, 5760, 1695, 495}, 20.25, C},
                                            {"Label11", "Select  Please !", {360, 6120, 3015, 255}, 14.25, C},
                                        }));

        VERIFY_NO_FAULTS(CaptionsThatDoNotFit(menu));
    }

    // Shape1 … Shape8 outline the choices Label2 … Label9: an oval over the label's rectangle (the
    // Mandelbrot one 120 twips higher), drawn above it, taking no clicks, each in a colour of its own.
    void outlines()
    {
        MenuWindow menu([](Figure) {}, [] {});
        const QObjectList& stacking = menu.children();
        QSet<QRgb> colours;
        for (int n = 1; n <= 8; ++n) {
            const auto* shape = Find<OutlineShape>(menu, QStringLiteral("Shape%1").arg(n));
            const auto* label = Find<QLabel>(menu, QStringLiteral("Label%1").arg(n + 1));
            // Shape6 belongs to Label7, the Mandelbrot label; 120 / 15 shifts it up by 8 pixels,
            // 15 twips to the pixel.
            QCOMPARE(shape->geometry(), label->geometry().translated(0, n == 6 ? -120 / 15 : 0));
            QCOMPARE(shape->ShapeKind(), OutlineShape::Kind::Oval);
            QVERIFY(shape->testAttribute(Qt::WA_TransparentForMouseEvents));
            // raise() and creation order both set children() order, so a later index means the
            // oval is painted over its label.
            QVERIFY(stacking.indexOf(shape) > stacking.indexOf(label));
            colours.insert(shape->Colour().rgb());
        }
        // Eight distinct RGB values mean no two ovals share a colour.
        QCOMPARE(colours.size(), 8);
        QCOMPARE(Find<OutlineShape>(menu, "Shape1")->Colour(), QColor(192, 0, 192));
        QCOMPARE(Find<OutlineShape>(menu, "Shape6")->Colour(), QColor(255, 128, 0));
        QCOMPARE(Find<OutlineShape>(menu, "Shape8")->Colour(), QColor(0, 0, 0));
    }

    void japaneseHasARoundedFrame()
    {
        MenuWindow menu([](Figure) {}, [] {});
        auto* frame = Find<OutlineShape>(menu, "Shape9");
        QCOMPARE(frame->ShapeKind(), OutlineShape::Kind::RoundedRectangle);
        // The frame covers Label10 exactly.
        QCOMPARE(frame->geometry(), Find(menu, "Label10")->geometry());
        QCOMPARE(frame->Colour(), menu.palette().color(QPalette::WindowText));
    }

    void clicks_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("figure"); // or Nothing, or End
        // Points are in menu pixels; "Complex Numbers" opens Figure::Julia and "Julia Set" opens
        // Figure::NewtonBasins.
        QTest::newRow("Cellular Automata") << QPoint(124, 120) << int(Figure::CellularAutomaton);
        QTest::newRow("Complex Numbers") << QPoint(332, 160) << int(Figure::Julia);
        QTest::newRow("Dragon Curve") << QPoint(124, 200) << int(Figure::Dragon);
        QTest::newRow("Julia Set") << QPoint(332, 240) << int(Figure::NewtonBasins);
        QTest::newRow("Koch Curve") << QPoint(124, 280) << int(Figure::Koch);
        // Label7 spans y 4440/15 = 296 to 296 + 975/15 = 361, while its oval spans 288 to 353; y
        // 358 is in the label but not the oval.
        QTest::newRow("Mandelbrot Set, bottom strip below its oval") << QPoint(332, 358) << int(Figure::Mandelbrot);
        QTest::newRow("Recursive Figure") << QPoint(124, 360) << int(Figure::RecursiveCircles);
        QTest::newRow("End") << QPoint(336, 400) << End;
        // At y 291 the point is inside the oval (288 to 353) but above the label (296). The oval
        // takes no clicks, so nothing is chosen.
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
        // childAt skips widgets transparent to mouse events, so it finds the label beneath an
        // oval. A point over bare background falls back to the menu, and mapFrom turns menu
        // coordinates into the target's own.
        QTest::mouseClick(target ? target : &menu, Qt::LeftButton, {}, target ? target->mapFrom(&menu, at) : at);
        if (figure == Nothing) {
            QVERIFY(shown.empty());
            QCOMPARE(ended, 0);
        } else if (figure == End) {
            QVERIFY(shown.empty());
            QCOMPARE(ended, 1);
        } else {
            // The callback must run exactly once, with that figure.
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
        // Emitting timeout directly avoids waiting the 1000 ms. Each emission toggles the prompt:
        // the first hides it, the second shows it again.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QVERIFY(prompt->isHidden());
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QVERIFY(!prompt->isHidden());
    }

    void showWindowCreatesOnceAndRaisesUnchanged()
    {
        int quits = 0;
        Windows windows([&] { ++quits; });
        // Window returns null until ShowWindow first creates the figure's window.
        QVERIFY(!windows.Window(Figure::CellularAutomaton));
        QWidget* menu = windows.ShowMenu();
        QVERIFY(menu && menu->isVisible());
        QVERIFY(!windows.Window(Figure::CellularAutomaton)); // nothing else exists until chosen

        auto* automaton = qobject_cast<AutomatonWindow*>(windows.ShowWindow(Figure::CellularAutomaton));
        QVERIFY(automaton && automaton->isVisible());
        QVERIFY(menu->isVisible()); // the menu stays open beside it
        Click(*automaton, "start");
        // The picture is kept to prove it survives the window being hidden and shown again.
        const QImage drawn = automaton->Surface().Image();

        // "menu" brings the menu forward; the figure window stays open behind it.
        Click(*automaton, "menu");
        QVERIFY(automaton->isVisible());
        QWidget* clear = ByRole(*automaton, "clear");
        // Focus is moved off "start" so the check after reopening shows that focus is kept, not
        // reset.
        clear->setFocus();

        // Closing a figure window hides it with its state; choosing it again shows it as it was.
        automaton->close();
        QVERIFY(!automaton->isVisible());
        // The same pointer comes back; no second window is created.
        QCOMPARE(windows.ShowWindow(Figure::CellularAutomaton), automaton);
        QVERIFY(automaton->isVisible());
        QCOMPARE(automaton->Surface().Image(), drawn);
        QCOMPARE(automaton->focusWidget(), clear);

        // End calls the quit callback once and hides the menu and every figure window.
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
        // The data tags double as the expected objectNames, Form2 to Form8.
        QCOMPARE(window->objectName(), QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(window->windowTitle(), caption);
        QVERIFY(!window->parentWidget()); // a top-level window of its own, never modal
        QVERIFY(!window->isModal());
        // "menu" brings the menu forward and leaves the figure window open.
        auto* menuButton = ByRole<QPushButton>(*window, "menu");
        QCOMPARE(menuButton->text(), QStringLiteral("menu"));
        // The button keeps its historical name, which the plane windows number differently.
        const bool plane =
            figure == int(Figure::Mandelbrot) || figure == int(Figure::NewtonBasins) || figure == int(Figure::Julia);
        // Mandelbrot, NewtonBasins and Julia name it Command2; the other figures name it Command1.
        QCOMPARE(menuButton->objectName(), QString::fromLatin1(plane ? "Command2" : "Command1"));
        QTest::mouseClick(menuButton, Qt::LeftButton);
        // Menu() must exist and be shown even though ShowMenu was never called in this test.
        QVERIFY(windows.Menu() && windows.Menu()->isVisible());
        QVERIFY(window->isVisible());
    }

    void closingTheMenuEndsTheProgram()
    {
        int quits = 0;
        Windows windows([&] { ++quits; });
        QWidget* menu = windows.ShowMenu();
        QWidget* automaton = windows.ShowWindow(Figure::CellularAutomaton);
        // Closing the menu ends the program just as End does: one quit, and the figure window
        // hidden.
        menu->close();
        QCOMPARE(quits, 1);
        QVERIFY(!automaton->isVisible());
    }
};

QTEST_MAIN(MenuWindowTest)
#include "MenuWindowTest.moc"
