// "Save Image…" at another size: the dialog's 2× saves the picture `morvanes render` draws at twice
// the window's size (the built program run in a process of its own), pixel for pixel; an export of
// more than half a second shows a progress dialog whose Cancel leaves no file; a picture too large
// to keep is refused before any work.

#include "support/FixedClock.h"
#include "support/WindowDriver.h"
#include "windows/DragonWindow.h"
#include "windows/PlaneWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace morvanes;
using morvanes::testing::Click;
using morvanes::testing::Commit;
using morvanes::testing::FixedClock;

namespace {

// The picture `morvanes render` writes for `arguments`.
QImage Rendered(const QStringList& arguments, const QString& path)
{
    QProcess process;
    process.start(QStringLiteral(MORVANES_BINARY), QStringList{"render"} + arguments + QStringList{"-o", path});
    // A render that times out or exits non-zero is only logged, and the function still loads
    // whatever file is at path, so the later pixel comparison fails instead of the test stopping
    // here.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning("morvanes render failed: %s", process.readAllStandardError().constData());
    // Both pictures are converted to RGB32 so that equality compares pixels rather than how each
    // PNG happened to be stored.
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// One figure to export: make builds its window on the test's clock, values sets the figure up
// through the window's fields, render repeats those settings as command arguments, and twice is
// the size the 2× choice must produce.
struct Case {
    const char* name;
    std::function<std::unique_ptr<FigureWindow>(const Clock&)> make;
    std::function<void(FigureWindow&)> values;
    QStringList render; // the same figure and values for `morvanes render`
    QSize twice;
};

// The first test runs every case in turn, so a new case's render list must match what its values
// sets or the pixel comparison fails.
const Case Cases[] = {
    {"julia with passes",
     [](const Clock& clock) {
         return std::make_unique<PlaneWindow>(
             PlaneKind::Julia, [] {}, clock);
     },
     [](FigureWindow& w) {
         Commit(w, "RealMin", "-0.9");
         Commit(w, "RealMax", "0.3");
         Commit(w, "ImagMin", "-0.2");
         Commit(w, "ImagMax", "0.7");
         Commit(w, "AReal", "-0.8");
         Commit(w, "AImag", "0.156");
         // Passes is set through the window's own method, and the cast holds because this case's
         // make builds a PlaneWindow.
         static_cast<PlaneWindow&>(w).SetPasses(70);
     },
     {"julia", "RealMin=-0.9", "RealMax=0.3", "ImagMin=-0.2", "ImagMax=0.7", "AReal=-0.8", "AImag=0.156", "Passes=70"},
     QSize(810, 810)},
    {"dragon",
     [](const Clock& clock) { return std::make_unique<DragonWindow>([] {}, clock); },
     [](FigureWindow& w) { Commit(w, "Level", "9"); },
     {"dragon", "Level=9"},
     QSize(770, 770)},
};

} // namespace

class SaveAtSizeTest : public QObject {
    Q_OBJECT

private slots:
    void twiceTheSizeIsTheRenderCommandsPicture()
    {
        // Each case gets its own directory, clock and window, so nothing carries over between
        // cases.
        for (const Case& c : Cases) {
            QTemporaryDir dir;
            FixedClock clock({0, 1});
            const std::unique_ptr<FigureWindow> window = c.make(clock);
            window->show();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            c.values(*window);
            Click(*window, "start");
            // Drawing has to end before the export starts, so the saved picture is never of a
            // partial draw.
            QTRY_VERIFY_WITH_TIMEOUT(!window->Drawing(), 30000);

            window->SaveImage();
            auto* dialog = window->findChild<QFileDialog*>("SaveImageDialog");
            QVERIFY(dialog);
            auto* sizes = dialog->findChild<QComboBox*>("ExportSize");
            QVERIFY(sizes);
            // Index 1 is the 2× entry, and the saved size is checked against twice below.
            sizes->setCurrentIndex(1); // 2×
            // The spy exists before accept, so a quick finish signal cannot be missed.
            QSignalSpy finished(window.get(), &FigureWindow::ExportFinished);
            dialog->setDirectory(dir.path());
            dialog->selectFile(dir.filePath("twice.png"));
            // Calling accept through the QDialog base starts the export without clicking the
            // dialog's Save button.
            static_cast<QDialog*>(dialog)->accept();
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
            // The signal's first argument is true for a completed export, while the cancel test
            // expects false.
            QCOMPARE(finished.front().front().toBool(), true);

            const QImage saved = QImage(dir.filePath("twice.png")).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(saved.size(), c.twice);
            const QString size = QStringLiteral("%1x%2").arg(c.twice.width()).arg(c.twice.height());
            // The --size argument is built as WIDTHxHEIGHT from twice, for example 810x810 for the
            // Julia case.
            const QImage expected = Rendered(c.render + QStringList{"--size", size}, dir.filePath("render.png"));
            // The case's name appears in the failure message.
            QVERIFY2(saved == expected, c.name);
        }
    }

    void cancelledExportLeavesNoFile()
    {
        QTemporaryDir dir;
        FixedClock clock({0, 1});
        PlaneWindow window(
            PlaneKind::Mandelbrot, [] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Click(window, "start");
        QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 30000);

        QSignalSpy finished(&window, &FigureWindow::ExportFinished);
        // Seconds of work: the progress dialog shows after half a second, and the window stays usable.
        QVERIFY(window.SaveImageAt(dir.filePath("large.png"), QSize(6000, 6000), 2));
        QVERIFY(window.Exporting());
        QProgressDialog* progress = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (progress = window.findChild<QProgressDialog*>("SaveImageProgress")) && progress->isVisible(), 5000);
        // The window stays enabled while the progress dialog is shown.
        QVERIFY(window.isEnabled());
        // The first QPushButton child of the progress dialog is taken as its Cancel button.
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(finished.front().front().toBool(), false);
        QVERIFY(!window.Exporting());
        // The Hidden filter also catches a dot-named partial file left behind by the cancelled
        // export.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // A cancel is not a failure, so no failure box may appear.
        QVERIFY(!window.findChild<QMessageBox*>("SaveImageFailed"));
    }

    void aPictureTooLargeToKeepIsRefusedAtOnce()
    {
        QTemporaryDir dir;
        FixedClock clock({0, 1});
        PlaneWindow window(
            PlaneKind::Newton, [] {}, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Click(window, "start");
        QTRY_VERIFY_WITH_TIMEOUT(!window.Drawing(), 30000);
        // At 32768 by 32768, SaveImageAt returns false at once and no export starts.
        QVERIFY(!window.SaveImageAt(dir.filePath("huge.png"), QSize(32768, 32768), 4));
        QVERIFY(!window.Exporting());
        auto* box = window.findChild<QMessageBox*>("SaveImageFailed");
        QVERIFY(box);
        // The refusal's text must mention a size in MB.
        QVERIFY2(box->informativeText().contains(QStringLiteral("MB")), qPrintable(box->informativeText()));
        // The refusal comes before any file is written.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

// QTEST_MAIN creates the QApplication the windows need and runs every private slot as a test.
QTEST_MAIN(SaveAtSizeTest)
#include "SaveAtSizeTest.moc"
