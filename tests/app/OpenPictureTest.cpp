// Opening a saved picture in the program: the window it came from shows again with its values and
// draws the same picture, from "Open Image…", a drop or the program's registry as `morvanes FILE.png`
// uses it; a bad file shows the reader's message and changes nothing; the picture's menu shows the
// keys of its entries.

#include "app/Windows.h"
#include "support/WindowDriver.h"
#include "ui/Fonts.h"
#include "windows/KochWindow.h"
#include "windows/PlaneWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

using namespace morvanes;
using morvanes::testing::ByRole;
using morvanes::testing::Click;
using morvanes::testing::Commit;

namespace {

struct Case {
    const char* name;
    Figure figure;
    std::function<void(FigureWindow&)> before; // the values the saved picture is drawn from
    std::function<void(FigureWindow&)> after;  // other values, shown before the picture is opened
};

const Case Cases[] = {
    {"Mandelbrot", Figure::Mandelbrot,
     [](FigureWindow& w) {
         Commit(w, "RealMin", "-0.8");
         Commit(w, "RealMax", "-0.7");
         Commit(w, "ImagMin", "0.05");
         Commit(w, "ImagMax", "0.15000000000000002");
         static_cast<PlaneWindow&>(w).SetPasses(300);
     },
     [](FigureWindow& w) {
         Commit(w, "RealMin", "-2");
         static_cast<PlaneWindow&>(w).SetPasses(0);
     }},
    {"Julia", Figure::Julia,
     [](FigureWindow& w) {
         Commit(w, "RealMin", "-1.6");
         Commit(w, "RealMax", "1.6");
         Commit(w, "ImagMin", "-1");
         Commit(w, "ImagMax", "1");
         Commit(w, "AReal", "-0.8");
         Commit(w, "AImag", "0.156");
     },
     [](FigureWindow& w) { Commit(w, "AImag", "0.3"); }},
    {"Koch", Figure::Koch, [](FigureWindow& w) { Click(w, "Level7"); }, [](FigureWindow& w) { Click(w, "Level4"); }},
    {"Dragon", Figure::Dragon, [](FigureWindow& w) { Commit(w, "Level", "11"); },
     [](FigureWindow& w) { Commit(w, "Level", "3"); }},
    {"Circles", Figure::RecursiveCircles,
     [](FigureWindow& w) {
         Commit(w, "RadiusRatio", "2.5");
         Commit(w, "InscribedCount", "5");
         Commit(w, "Level", "4");
     },
     [](FigureWindow& w) { Commit(w, "InscribedCount", "3"); }},
    {"Automaton", Figure::CellularAutomaton, [](FigureWindow&) {}, [](FigureWindow&) {}},
};

void Draw(FigureWindow& window)
{
    Click(window, "start");
    QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 30000);
}

} // namespace

class OpenPictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    // Saved from one window, opened in a fresh program: the same window, values and pixels.
    void openedPictureIsDrawnAgain_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(Cases)); ++i)
            QTest::newRow(Cases[i].name) << i;
    }

    void openedPictureIsDrawnAgain()
    {
        QFETCH(int, index);
        const Case& c = Cases[index];
        QTemporaryDir dir;
        const QString path = dir.filePath("saved.png");
        QImage saved;
        std::optional<NamedValues> drawn;
        {
            Windows first([] {});
            FigureWindow* window = first.ShowWindow(c.figure);
            c.before(*window);
            Draw(*window);
            QVERIFY(window->SaveImageTo(path));
            saved = window->Surface().Image();
            drawn = window->DrawnValues();
        }
        Windows program([] {});
        QVERIFY(program.OpenPicture(path, nullptr));
        FigureWindow* window = program.Window(c.figure);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window->Drawing(), 30000);
        QCOMPARE(window->Surface().Image(), saved);
        QCOMPARE(window->DrawnValues(), drawn);

        // In a window showing other values, "Open Image…" and a drop bring the picture back too.
        for (const bool drop : {false, true}) {
            c.after(*window);
            Draw(*window);
            if (drop) {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(path)});
                QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(window, &enter);
                QVERIFY(enter.isAccepted());
                QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(window, &dropped);
                QTRY_COMPARE(window->DrawnValues(), drawn);
            } else {
                window->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(window));
                QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
                auto* dialog = window->findChild<QFileDialog*>("OpenImageDialog");
                QVERIFY(dialog);
                dialog->selectFile(path);
                static_cast<QDialog*>(dialog)->accept();
            }
            QTRY_VERIFY_WITH_TIMEOUT(!window->Drawing(), 30000);
            QCOMPARE(window->DrawnValues(), drawn);
            QCOMPARE(window->Surface().Image(), saved);
        }
    }

    // A picture of another window opens that window; a bad file changes nothing and says why.
    void openingFromAnotherWindowAndBadFiles()
    {
        QTemporaryDir dir;
        Windows program([] {});
        FigureWindow* dragon = program.ShowWindow(Figure::Dragon);
        Commit(*dragon, "Level", "9");
        Draw(*dragon);
        QVERIFY(dragon->SaveImageTo(dir.filePath("dragon.png")));
        FigureWindow* koch = program.ShowWindow(Figure::Koch);
        Click(*koch, "Level10");
        Draw(*koch);
        Commit(*dragon, "Level", "2");
        Draw(*dragon);
        QVERIFY(koch->OpenImageFrom(dir.filePath("dragon.png")));
        QVERIFY(dragon->DrawnValues() && dragon->DrawnValues()->size() == 1);
        QCOMPARE(dragon->DrawnValues()->front().second, 9.0);

        QFile bad(dir.filePath("bad.png"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("\x89PNG\r\n\x1a\n and then nothing");
        bad.close();
        const QImage before = koch->Surface().Image();
        const std::optional<NamedValues> values = koch->DrawnValues();
        QVERIFY(!koch->OpenImageFrom(bad.fileName()));
        auto* box = koch->findChild<QMessageBox*>("OpenImageFailed");
        QVERIFY(box);
        QVERIFY2(box->text().contains("bad.png") && box->text().contains("damaged"), qPrintable(box->text()));
        box->close();
        QCOMPARE(koch->Surface().Image(), before);
        QCOMPARE(koch->DrawnValues(), values);
        QCOMPARE(static_cast<KochWindow*>(koch)->Level(), 10);
        QVERIFY(!program.Window(Figure::Mandelbrot)); // nothing else opened

        // Dropped on the menu, the picture opens in its window too.
        Commit(*dragon, "Level", "2");
        Draw(*dragon);
        MenuWindow* menu = program.ShowMenu();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dir.filePath("dragon.png"))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &dropped);
        QTRY_COMPARE(dragon->DrawnValues()->front().second, 9.0);
        // Anything but one PNG file is not taken.
        QMimeData text;
        text.setText(QStringLiteral("dragon.png"));
        QDragEnterEvent other(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(menu, &other);
        QVERIFY(!other.isAccepted());

        // `morvanes FILE.png` with a bad file: a message of its own, and no window.
        QVERIFY(!program.OpenPicture(dir.filePath("missing.png"), nullptr));
        QTRY_VERIFY(QApplication::topLevelWidgets().end() !=
                    std::find_if(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                                 [](QWidget* w) { return w->objectName() == "OpenImageFailed" && w->isVisible(); }));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "OpenImageFailed")
                w->close();
    }

    // The picture's menu shows the keys of Save, Copy and Open.
    void pictureMenuShowsItsKeys()
    {
        Windows program([] {});
        FigureWindow* window = program.ShowWindow(Figure::Dragon);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QStringList keys;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (const QAction* action : menu->actions())
                if (action->isShortcutVisibleInContextMenu())
                    keys << action->text() + '=' + action->shortcut().toString();
            menu->close();
        });
        QTest::keyClick(&window->Surface(), Qt::Key_Menu);
        QCOMPARE(keys, (QStringList{"Save Image…=Ctrl+S", "Copy Image=Ctrl+C", "Open Image…=Ctrl+O"}));
    }
};

QTEST_MAIN(OpenPictureTest)
#include "OpenPictureTest.moc"
