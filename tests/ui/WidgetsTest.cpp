#include "support/WindowDriver.h"
#include "ui/Fonts.h"
#include "ui/ParamField.h"
#include "ui/TimingPanel.h"

#include <QClipboard>
#include <QLabel>
#include <QLocale>
#include <QRawFont>
#include <QTest>

#include <charconv>
#include <clocale>
#include <iterator>
#include <limits>

using namespace morvanes;
using morvanes::testing::ByRole;

namespace {

// A field whose committed values are stored in `value`, as a window stores them in its parameters.
ParamField* FieldStoringIn(double& value, QWidget* parent)
{
    auto* field = new ParamField(parent);
    QObject::connect(field, &ParamField::committed, parent, [&value](double committed) { value = committed; });
    return field;
}

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontStandIns(); }

    void enterCommitsAndMovesTheFocusAlongTheChain()
    {
        QWidget window;
        double first = 0, second = 0, last = 0;
        auto* a = FieldStoringIn(first, &window);
        auto* b = FieldStoringIn(second, &window);
        auto* c = FieldStoringIn(last, &window);
        a->SetNextField(b);
        b->SetNextField(c);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        a->setFocus();

        QTest::keyClicks(a, "-2");
        QCOMPARE(first, 0.0); // typing alone stores nothing
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(first, -2.0);
        QCOMPARE(QApplication::focusWidget(), b);
        QCOMPARE(a->text(), QStringLiteral("-2")); // Enter inserts nothing

        QTest::keyClicks(b, "abc");
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier); // keypad Enter, on a text that is no number
        QCOMPARE(second, 0.0);
        QCOMPARE(QApplication::focusWidget(), c);

        QTest::keyClicks(c, "1.5");
        QTest::keyClick(c, Qt::Key_Tab); // other keys are the text box's
        QCOMPARE(last, 0.0);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Return);
        QCOMPARE(last, 1.5);
        QCOMPARE(QApplication::focusWidget(), c); // the last field keeps the focus

        // Emptying the text (as "clear" does) keeps the stored value.
        c->clear();
        QCOMPARE(last, 1.5);
        QTest::keyClick(c, Qt::Key_Return); // Enter in an empty field stores 0
        QCOMPARE(last, 0.0);
    }

    // After Enter the undo history starts from the committed text (a field would otherwise keep
    // every text entered in it for the whole session); the text, cursor and selection stay put.
    void enterStartsTheUndoHistoryAfresh()
    {
        QWidget window;
        double value = 0;
        auto* field = FieldStoringIn(value, &window);
        QTest::keyClicks(field, "12.5");
        field->setCursorPosition(2);
        QVERIFY(field->isUndoAvailable());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(value, 12.5);
        QVERIFY(!field->isUndoAvailable());
        QCOMPARE(field->text(), QStringLiteral("12.5"));
        QCOMPARE(field->cursorPosition(), 2);

        QTest::keyClicks(field, "x");
        field->setSelection(4, -3); // "2.x" selected backwards: the cursor at its start
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(value, 12.0);
        QVERIFY(!field->isUndoAvailable());
        QCOMPARE(field->text(), QStringLiteral("12x.5"));
        QCOMPARE(field->selectedText(), QStringLiteral("2x."));
        QCOMPARE(field->cursorPosition(), 1);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier); // nothing to undo
        QCOMPARE(field->text(), QStringLiteral("12x.5"));
    }

    // A value the window sets itself is shown from its beginning, as the text that reads back as
    // the same double, and nothing is committed.
    void showsAValueWithoutCommittingIt()
    {
        QWidget window;
        double value = 7.0;
        auto* field = FieldStoringIn(value, &window);
        QTest::keyClicks(field, "12");
        field->Show(-0.1234567890123456789);
        QCOMPARE(field->text(), QStringLiteral("-0.12345678901234568"));
        QCOMPARE(field->cursorPosition(), 0);
        QVERIFY(!field->isUndoAvailable());
        QCOMPARE(value, 7.0);
        field->Show(1e300);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(value, 1e300);
    }

    // A field the focus leaves shows the beginning of its number, except for its own context menu;
    // a long text is the field's tooltip, whole.
    void showsTheBeginningWithoutTheFocus()
    {
        QWidget window;
        double first = 0, second = 0;
        auto* a = FieldStoringIn(first, &window);
        auto* b = FieldStoringIn(second, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QString digits = QStringLiteral("-0.743643887037158704752191506114774");
        a->setFocus();
        QTest::keyClicks(a, digits);
        QCOMPARE(a->cursorPosition(), digits.size());
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(a->toolTip(), digits);
        QTest::keyClick(a, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), b);
        QCOMPARE(a->cursorPosition(), 0);

        b->setFocus();
        QTest::keyClicks(b, "0.5");
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(b->toolTip(), QString()); // short: no tooltip
        b->selectAll();
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(b, &popup);
        QCOMPARE(b->selectedText(), QStringLiteral("0.5"));

        a->ShowText(digits + digits);
        QCOMPARE(a->cursorPosition(), 0);
        QCOMPARE(a->toolTip(), digits + digits);
    }

    // A field holds any double written out in full; a longer paste keeps its beginning.
    void holdsTheLongestNumberAndCutsLongerPastes()
    {
        QWidget window;
        double value = 0;
        auto* field = FieldStoringIn(value, &window);
        char digits[1100];
        const double tiniest = std::numeric_limits<double>::denorm_min(); // 2^-1074: 1,074 decimals
        const auto printed = std::to_chars(digits, std::end(digits), -tiniest, std::chars_format::fixed, 1074);
        const QString full =
            QString(FieldMaxLength - 1077, QLatin1Char(' ')) + QString::fromLatin1(digits, printed.ptr - digits);
        QCOMPARE(full.size(), FieldMaxLength);

        for (const QString& pasted : {full, full + QStringLiteral("999"), full + QString(100000, QChar(0x5B9F))}) {
            field->selectAll();
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(field->text(), full);
            value = 0;
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(value, -tiniest);
        }
    }

    // Once the fields have stored GlyphBudget characters beyond ASCII, Qt's font engines are
    // released and made afresh: the field's font then comes from a new engine, and nothing on the
    // screen changes.
    void manyUnusualCharactersReleaseTheFontEnginesAndNothingChangesOnScreen()
    {
        QWidget window;
        window.resize(300, 80);
        double value = 0;
        auto* field = FieldStoringIn(value, &window);
        QFont font = JapaneseFont(12);
        font.setStyleStrategy(QFont::NoFontMerging);
        field->setFont(font);
        field->setGeometry(10, 10, 200, 25);
        field->setFocusPolicy(Qt::NoFocus); // no blinking cursor in the pictures compared
        auto* label = new QLabel(QStringLiteral("描画時間 Start"), &window);
        label->setFont(JapaneseFont(11.25));
        label->setGeometry(10, 45, 200, 25);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QString kanji(1000, QChar(0x5B9F));
        const auto store = [&](const QString& text) {
            field->setText(text);
            QTest::keyClick(field, Qt::Key_Return);
        };
        // Whatever earlier tests stored: go on until a release, which starts the count afresh.
        const QRawFont first = QRawFont::fromFont(field->font());
        for (long i = 0; i <= GlyphBudget / kanji.size() && QRawFont::fromFont(field->font()) == first; ++i)
            store(kanji);
        QVERIFY(QRawFont::fromFont(field->font()) != first);

        const QString shown = QStringLiteral("－１．５ 実"); // five characters beyond ASCII
        store(shown);
        QCOMPARE(value, -1.5);
        const QImage before = window.grab().toImage();
        const QRawFont engine = QRawFont::fromFont(field->font());
        long stored = 5;
        for (; stored + kanji.size() < GlyphBudget - 1; stored += kanji.size())
            store(kanji);
        store(kanji.left(GlyphBudget - 1 - stored)); // one short of the budget: nothing released
        QCOMPARE(QRawFont::fromFont(field->font()), engine);
        store(shown);
        QVERIFY(QRawFont::fromFont(field->font()) != engine);
        QCOMPARE(value, -1.5);
        QCOMPARE(window.grab().toImage(), before);
    }

    void readsAPeriodAsTheDecimalPointInAnyLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        QWidget window;
        double value = 0;
        auto* field = FieldStoringIn(value, &window);
        for (const auto& [text, expected] :
             {std::pair{QStringLiteral("1.5"), 1.5}, std::pair{QStringLiteral("2,5"), 2.0},
              std::pair{QStringLiteral("\u3000－１．５"), -1.5}}) {
            field->setText(text);
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(value, expected);
        }
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(before);
        if (!german)
            QWARN("de_DE.UTF-8 is not installed; only Qt's default locale was German");
    }

    void fullPanelShowsStartFinishAndElapsed()
    {
        QWidget window;
        TimingPanel panel = TimingPanel::Full(&window, 3600);
        window.show();
        const QStringList names{"Label6", "Label7", "Label8", "Label9", "Text6", "Text7"};
        for (const QString& name : names)
            QVERIFY2(window.findChild<QWidget*>(name)->isHidden(), qPrintable(name));

        panel.ShowTimes(9 * 3600 + 59 * 60 + 59, 10 * 3600 + 1, 2);
        for (const QString& name : names)
            QVERIFY2(window.findChild<QWidget*>(name)->isVisible(), qPrintable(name));
        QCOMPARE(panel.StartBox()->text(), QStringLiteral("09:59:59"));
        QCOMPARE(panel.FinishBox()->text(), QStringLiteral("10:00:01"));
        QCOMPARE(ByRole<QLabel>(window, "ElapsedTime")->text(), QStringLiteral("0:00:02"));
        QCOMPARE(window.findChild<QLabel*>("Label7")->text(), QStringLiteral("Start"));
        QCOMPARE(window.findChild<QLabel*>("Label8")->text(), QStringLiteral("Finish"));
        QCOMPARE(window.findChild<QLabel*>("Label6")->text(), QStringLiteral("描画時間"));
        QCOMPARE(window.findChild<QLabel*>("Label9")->geometry(), QRect(432, 304, 113, 25));

        panel.HideTimes();
        for (const QString& name : names)
            QVERIFY2(window.findChild<QWidget*>(name)->isHidden(), qPrintable(name));
        QCOMPARE(panel.StartBox()->text(), QStringLiteral("09:59:59")); // texts stay, hidden
    }

    void elapsedOnlyPanel()
    {
        QWidget window;
        TimingPanel panel = TimingPanel::ElapsedOnly(&window, 6480, 3360);
        window.show();
        auto* caption = window.findChild<QLabel*>("Label3");
        auto* elapsed = window.findChild<QLabel*>("Label2");
        QVERIFY(caption->isHidden() && elapsed->isHidden());
        QCOMPARE(elapsed->geometry(), QRect(432, 248, 105, 25));
        panel.ShowElapsed(3725);
        QVERIFY(caption->isVisible() && elapsed->isVisible());
        QCOMPARE(elapsed->text(), QStringLiteral("1:02:05"));
        panel.HideTimes();
        QVERIFY(caption->isHidden() && elapsed->isHidden());
        QCOMPARE(elapsed->text(), QString());
    }
};

QTEST_MAIN(WidgetsTest)
#include "WidgetsTest.moc"
