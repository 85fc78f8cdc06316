// Saving and copying a figure window's picture: the file and the clipboard hold the picture pixel for
// pixel with the values it was drawn from, a failed write changes nothing, and the keys and the
// context menu reach both.

#include "support/FixedClock.h"
#include "support/WindowDriver.h"
#include "ui/Fonts.h"
#include "windows/AutomatonWindow.h"
#include "windows/CircleWindow.h"
#include "windows/DragonWindow.h"
#include "windows/KochWindow.h"
#include "windows/PlaneWindow.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace morvanes;
using morvanes::testing::ByRole;
using morvanes::testing::Click;
using morvanes::testing::Commit;
using morvanes::testing::FixedClock;

namespace {

using Texts = QList<QPair<QString, QString>>;

// One figure window: how to make it, what the user does before "start" and after it, and what a
// saved picture must then carry. Sizes and texts are written out by hand.
struct Case {
    const char* name;
    std::function<std::unique_ptr<FigureWindow>(const Clock&)> make;
    std::function<void(FigureWindow&)> before; // commits the values and clicks what "start" draws from
    std::function<void(FigureWindow&)> after;  // edits stored values after the drawing
    QSize size;
    QString caption;
    Texts values;
};

const Case Cases[] = {
    {"Mandelbrot",
     [](const Clock& clock) {
         return std::make_unique<PlaneWindow>(
             PlaneKind::Mandelbrot, [] {}, clock);
     },
     [](FigureWindow& w) {
         Commit(w, "RealMin", "-2.1");
         Commit(w, "RealMax", "0.6");
         Commit(w, "ImagMin", "-1.2");
         Commit(w, "ImagMax", "1.2000000000000002"); // the double after 1.2: needs all 17 digits
     },
     [](FigureWindow& w) { Commit(w, "RealMin", "-1"); },
     {405, 405},
     "Mandelbrot Set",
     {{"RealMin", "-2.1"}, {"RealMax", "0.6"}, {"ImagMin", "-1.2"}, {"ImagMax", "1.2000000000000002"}}},
    {"Julia",
     [](const Clock& clock) {
         return std::make_unique<PlaneWindow>(
             PlaneKind::Julia, [] {}, clock);
     },
     [](FigureWindow& w) {
         Commit(w, "RealMin", "-1.6");
         Commit(w, "RealMax", "1.6");
         Commit(w, "ImagMin", "-1");
         Commit(w, "ImagMax", "1");
         Commit(w, "AReal", "-0.8");
         Commit(w, "AImag", "1.56e-1");
     },
     [](FigureWindow& w) { Commit(w, "AImag", "0.3"); },
     {405, 405},
     "Complex Numbers",
     {{"RealMin", "-1.6"},
      {"RealMax", "1.6"},
      {"ImagMin", "-1"},
      {"ImagMax", "1"},
      {"AReal", "-0.8"},
      {"AImag", "0.156"}}},
    {"Newton",
     [](const Clock& clock) {
         return std::make_unique<PlaneWindow>(
             PlaneKind::Newton, [] {}, clock);
     },
     [](FigureWindow& w) {
         Commit(w, "RealMin", "-2");
         Commit(w, "RealMax", "2");
         Commit(w, "ImagMin", "-2");
         Commit(w, "ImagMax", "2");
     },
     [](FigureWindow& w) { Commit(w, "ImagMax", "7"); },
     {405, 405},
     "Julia Set",
     {{"RealMin", "-2"}, {"RealMax", "2"}, {"ImagMin", "-2"}, {"ImagMax", "2"}}},
    {"Koch",
     [](const Clock& clock) { return std::make_unique<KochWindow>([] {}, clock); },
     [](FigureWindow& w) { Click(w, "Level4"); },
     [](FigureWindow& w) { Click(w, "Level10"); },
     {385, 385},
     "Koch Curve",
     {{"Level", "4"}}},
    {"Dragon",
     [](const Clock& clock) { return std::make_unique<DragonWindow>([] {}, clock); },
     [](FigureWindow& w) { Commit(w, "Level", "12"); },
     [](FigureWindow& w) { Commit(w, "Level", "3"); },
     {385, 385},
     "Dragon Curve",
     {{"Level", "12"}}},
    {"Circles",
     [](const Clock&) { return std::make_unique<CircleWindow>([] {}); },
     [](FigureWindow& w) {
         Commit(w, "RadiusRatio", "3");
         Commit(w, "InscribedCount", "6");
         Commit(w, "Level", "3");
     },
     [](FigureWindow& w) { Commit(w, "RadiusRatio", "2.5"); },
     {385, 385},
     "Recursive Figure",
     {{"RadiusRatio", "3"}, {"InscribedCount", "6"}, {"Level", "3"}}},
    {"Automaton",
     [](const Clock&) { return std::make_unique<AutomatonWindow>([] {}); },
     [](FigureWindow&) {},
     [](FigureWindow&) {},
     {533, 261},
     "Cellular Automata",
     {}},
};

struct Saved {
    QImage image;
    Texts texts; // every text chunk, in the file's order of keys
};

Saved Read(const QString& path)
{
    QImageReader reader(path);
    Saved saved;
    // The texts come from the header, which has to be read before the pixels.
    for (const QString& key : reader.textKeys())
        saved.texts.append({key, reader.text(key)});
    saved.image = reader.read().convertToFormat(QImage::Format_RGB32);
    return saved;
}

Texts Sorted(Texts texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The chunks a saved picture carries besides the drawn values.
Texts Identity(const QString& caption)
{
    return {{"Software", QStringLiteral("Morvanes " MORVANES_EXPECTED_VERSION)}, {"Title", caption}};
}

// Everything of a window that saving and copying must leave alone. Dialogs the window owns are
// windows of their own and do not count.
struct WindowState {
    QImage picture;
    std::optional<NamedValues> drawn;
    QStringList boxes;  // the text of every text box, timing boxes included
    QStringList labels; // the text and visibility of every label, the timing panel's included

    static WindowState Of(FigureWindow& window)
    {
        WindowState state{window.Surface().Image(), window.DrawnValues(), {}, {}};
        for (const QLineEdit* box : window.findChildren<QLineEdit*>())
            if (box->window() == &window)
                state.boxes << box->objectName() + '=' + box->text();
        for (const QLabel* label : window.findChildren<QLabel*>())
            if (label->window() == &window)
                state.labels << label->objectName() + (label->isVisible() ? "+" : "-") + label->text();
        return state;
    }
    bool operator==(const WindowState&) const = default;
};

char* toString(const WindowState& state)
{
    return qstrdup(qPrintable(QStringLiteral("boxes %1; labels %2; %3 drawn values")
                                  .arg(state.boxes.join(' '), state.labels.join(' '))
                                  .arg(state.drawn ? int(state.drawn->size()) : -1)));
}

// Runs `action` while the menu that `open` brings up is on the screen, then closes it; returns the
// menu's entries.
QStringList WithPopupMenu(const std::function<void()>& open, const std::function<void(QMenu&)>& action)
{
    QStringList entries;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen = true;
        for (const QAction* entry : menu->actions())
            entries << entry->text();
        action(*menu);
        menu->close();
    });
    open();
    QCoreApplication::processEvents(); // a menu shown with popup() rather than exec()
    if (!seen)
        entries << QStringLiteral("(no menu)");
    return entries;
}

} // namespace

class KeepPictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void savedFileIsThePictureWithTheValuesItWasDrawnFrom_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(Cases)); ++i)
            QTest::newRow(Cases[i].name) << i;
    }

    void savedFileIsThePictureWithTheValuesItWasDrawnFrom()
    {
        QFETCH(int, index);
        const Case& c = Cases[index];
        FixedClock clock({36000, 36001}, {0, 1});
        const std::unique_ptr<FigureWindow> window = c.make(clock);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Texts blank =
            Identity(c.caption) + Texts{{"Comment", "Blank: nothing drawn since the window opened or was cleared"}};

        // Not drawn yet: the blank area, ".png" added to the name.
        QVERIFY(window->SaveImageTo(dir.filePath("blank")));
        Saved saved = Read(dir.filePath("blank.png"));
        QCOMPARE(saved.image.size(), c.size);
        QCOMPARE(saved.image, window->Surface().Image());
        QCOMPARE(Sorted(saved.texts), Sorted(blank));

        // Drawn: the picture as drawn, with the values "start" read, not those committed since.
        c.before(*window);
        Click(*window, "start");
        c.after(*window);
        const WindowState before = WindowState::Of(*window);
        const QString path = dir.filePath(c.caption + ".png");
        QVERIFY(window->SaveImageTo(path));
        saved = Read(path);
        QCOMPARE(saved.image.size(), c.size);
        QCOMPARE(saved.image, window->Surface().Image());
        QCOMPARE(Sorted(saved.texts), Sorted(Identity(c.caption) + c.values));
        QCOMPARE(WindowState::Of(*window), before);

        // "clear" wipes the picture, and its values go with it.
        Click(*window, "clear");
        QVERIFY(window->SaveImageTo(dir.filePath("cleared.png")));
        saved = Read(dir.filePath("cleared.png"));
        QCOMPARE(saved.image, window->Surface().Image());
        QCOMPARE(Sorted(saved.texts), Sorted(blank));
    }

    // The paths fail for root as well: permissions alone would not.
    void failedWriteLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("relative"); // within a scratch folder holding "file" and "taken.png/"
        QTest::newRow("folder is a regular file") << "file/picture.png";
        QTest::newRow("folder does not exist") << "missing/picture.png";
        QTest::newRow("name taken by a folder") << "taken.png";
    }

    void failedWriteLeavesEverythingAsItWas()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            QFile file(dir.filePath("file"));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a folder") > 0);
        }
        QVERIFY(QDir(dir.path()).mkdir("taken.png"));
        const QStringList contents = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        FixedClock clock({36000, 36001});
        PlaneWindow window(
            PlaneKind::Mandelbrot, [] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Cases[0].before(window);
        Click(window, "start");
        Commit(window, "RealMax", "0.25"); // stored after the drawing; stays stored
        const PlaneRange range = window.Range();
        const WindowState before = WindowState::Of(window);

        const QString path = dir.filePath(relative);
        QVERIFY(!window.SaveImageTo(path));

        auto* box = window.findChild<QMessageBox*>("SaveImageFailed");
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QVERIFY2(box->text().contains(QDir::toNativeSeparators(path)), qPrintable(box->text()));
        QVERIFY(!box->informativeText().isEmpty()); // the reason
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), contents);
        QVERIFY(QDir(dir.filePath("taken.png")).isEmpty());
        QCOMPARE(QFileInfo(dir.filePath("file")).size(), qint64(12));
        QCOMPARE(WindowState::Of(window), before);
        QCOMPARE(window.Range().RealMax, range.RealMax);
        QCOMPARE(window.Range().ImagMax, range.ImagMax);
        box->close();
    }

    // Ctrl+S opens the dialog on the caption's name; the folder chosen is where the next dialog of
    // any window opens; a name without ".png" gets it.
    void saveDialogSuggestsTheCaptionAndRemembersTheFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FixedClock clock({0});
        PlaneWindow plane(
            PlaneKind::Mandelbrot, [] {}, clock);
        plane.show();
        QVERIFY(QTest::qWaitForWindowActive(&plane));
        Click(plane, "start");
        const WindowState before = WindowState::Of(plane);

        QTest::keyClick(&plane, Qt::Key_S, Qt::ControlModifier);
        auto* dialog = plane.findChild<QFileDialog*>("SaveImageDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("Mandelbrot Set.png"));
        dialog->setDirectory(dir.path());
        dialog->selectFile(dir.filePath("first"));
        static_cast<QDialog*>(dialog)->accept(); // as the dialog's Save button does
        QVERIFY(QFileInfo::exists(dir.filePath("first.png")));
        QCOMPARE(Read(dir.filePath("first.png")).image, plane.Surface().Image());
        QCOMPARE(WindowState::Of(plane), before);

        AutomatonWindow automaton([] {});
        automaton.show();
        QVERIFY(QTest::qWaitForWindowActive(&automaton));
        automaton.SaveImage();
        dialog = automaton.findChild<QFileDialog*>("SaveImageDialog");
        QVERIFY(dialog);
        QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("Cellular Automata.png"));
        QCOMPARE(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
        dialog->reject();
    }

    // Ctrl+C copies the picture, except in a text box with text selected, which copies its text.
    void copyKeysCopyThePictureUnlessATextBoxHasASelection()
    {
        FixedClock clock({36000, 36001});
        PlaneWindow window(
            PlaneKind::Julia, [] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Cases[1].before(window);
        Click(window, "start");
        const WindowState before = WindowState::Of(window);
        QClipboard* clipboard = QGuiApplication::clipboard();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->image().convertToFormat(QImage::Format_RGB32), window.Surface().Image());
        QCOMPARE(WindowState::Of(window), before);

        auto* field = ByRole<QLineEdit>(window, "AReal");
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("-0.8"));

        field->deselect();
        QTest::keyClick(field, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(clipboard->image().convertToFormat(QImage::Format_RGB32), window.Surface().Image());
        QCOMPARE(field->text(), QStringLiteral("-0.8"));
    }

    // The picture's menu opens on a right click, the Menu key and Shift+F10, and its entries work;
    // in a text box the keys open the box's own menu.
    void pictureMenuOpensFromTheMouseAndTheKeys_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("inTextBox");
        QTest::newRow("right click") << 0 << false;
        QTest::newRow("Menu key") << 1 << false;
        QTest::newRow("Shift+F10") << 2 << false;
        QTest::newRow("Menu key in a text box") << 1 << true;
        QTest::newRow("Shift+F10 in a text box") << 2 << true;
    }

    void pictureMenuOpensFromTheMouseAndTheKeys()
    {
        QFETCH(int, way);
        QFETCH(bool, inTextBox);
        const FixedClock clock({0});
        DragonWindow window([] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Commit(window, "Level", "6");
        Click(window, "start");
        if (inTextBox)
            ByRole(window, "Level")->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const WindowState before = WindowState::Of(window);

        const QStringList entries = WithPopupMenu(
            [&] {
                switch (way) {
                case 0: { // what the window system turns a right click into
                    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(100, 100),
                                            window.Surface().mapToGlobal(QPoint(100, 100)));
                    QApplication::sendEvent(&window.Surface(), &click);
                    break;
                }
                case 1:
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
                    break;
                default:
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
                    break;
                }
            },
            [&](QMenu& menu) {
                if (!inTextBox)
                    menu.actions().value(1)->trigger();
            });
        if (inTextBox) {
            QVERIFY2(entries.join(' ').contains(QStringLiteral("Select All")), qPrintable(entries.join(' ')));
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        } else {
            QCOMPARE(entries,
                     (QStringList{QStringLiteral("Save Image…"), QStringLiteral("Copy Image"),
                                  QStringLiteral("Open Image…")}));
            QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                     window.Surface().Image());
        }
        QCOMPARE(WindowState::Of(window), before);
    }
};

QTEST_MAIN(KeepPictureTest)
#include "KeepPictureTest.moc"
