#pragma once
// A random user of the program, for the randomized window test and the memory benchmark. Round by
// round it picks a figure, opens its window from the menu when it is not open (or now and then
// anyway), types hostile or random texts into the window's fields and commits each with Enter
// (Koch: clicks an option button), presses "start", and now and then "clear" (and "start" again),
// "menu" or the window's close button. Every step goes through the widgets as keys and clicks
// (QTest events, a clipboard paste, an input method's commit), and all choices come from one
// seeded generator, so a seed replays a run step for step.
//
// The texts: empty, signs alone, 1e308 and 1e999, subnormals, "nan" and "inf", hex, decimal commas,
// full-width digits, U+2212, control characters, long random byte strings (rarely a whole
// megabyte), numbers of random magnitude in random notations; for the plane windows equal,
// reversed, 1e-15-wide and far-off bounds; for the circle figure ratios near 1 and negative ones,
// huge and fractional counts; levels near and beyond the tables' ends.

#include "app/MenuWindow.h"
#include "app/Windows.h"
#include "support/WindowDriver.h"
#include "ui/FigureWindow.h"
#include "ui/ParamField.h"
#include "windows/CircleWindow.h"
#include "windows/PlaneWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace morvanes::testing {

// What a drawing cost, read from the counters of the picture's raster.
struct StartCost {
    std::uint64_t operations = 0;
    std::uint64_t work = 0;
};

inline StartCost CostSince(const Raster& picture, StartCost before)
{
    return {picture.Operations() - before.operations, picture.Work() - before.work};
}

inline StartCost Counters(const Raster& picture) { return {picture.Operations(), picture.Work()}; }

// The window's parameter fields, in the order of their object names (the order the rounds of a
// seed have always typed them in).
inline std::vector<ParamField*> FieldsOf(const QWidget& window)
{
    QList<ParamField*> fields = window.findChildren<ParamField*>();
    std::sort(fields.begin(), fields.end(),
              [](ParamField* a, ParamField* b) { return a->objectName() < b->objectName(); });
    return {fields.begin(), fields.end()};
}

// The menu's choice that opens a figure's window.
inline const char* MenuChoice(Figure figure)
{
    switch (figure) {
    case Figure::CellularAutomaton:
        return "Label2";
    case Figure::Julia:
        return "Label3";
    case Figure::Dragon:
        return "Label4";
    case Figure::NewtonBasins:
        return "Label5";
    case Figure::Koch:
        return "Label6";
    case Figure::Mandelbrot:
        return "Label7";
    case Figure::RecursiveCircles:
        return "Label8";
    }
    return "";
}

// Types `text` into the box as a user does: click into it, select all, erase, enter the text and
// press Enter. Short texts go in key by key (characters beyond Latin-1 as key events that carry
// them, or as an input method's commit, as a Japanese input method sends full-width digits);
// long ones, and some short ones, are pasted from the clipboard. The box keeps at most its
// maxLength characters of a paste (FieldMaxLength for the program's fields), as it would for any user.
enum class Typing { Keys, InputMethod, Paste };

inline void EnterText(QLineEdit* box, const QString& text, Typing typing)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    switch (typing) {
    case Typing::Keys:
        for (const char32_t c : text.toUcs4()) {
            if (c >= 0x20 && c < 0x7F)
                QTest::keyClick(box, static_cast<char>(c));
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
        }
        break;
    case Typing::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(box, &commit);
        break;
    }
    case Typing::Paste:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    }
    QTest::keyClick(box, Qt::Key_Return);
}

// A text as a failure message shows it: control and non-ASCII characters escaped, long texts cut.
inline QString Shown(const QString& text)
{
    QString shown;
    const QList<uint> points = text.toUcs4();
    for (qsizetype i = 0; i < points.size() && i < 60; ++i) {
        const uint c = points[i];
        if (c >= 0x20 && c < 0x7F && c != '\\')
            shown += QChar(static_cast<char16_t>(c));
        else
            shown += QStringLiteral("\\u{%1}").arg(c, 0, 16);
    }
    if (points.size() > 60)
        shown += QStringLiteral("… (%1 characters)").arg(points.size());
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// What a field stores: the windows' fields fall into these kinds.
enum class FieldRole { Bound, Constant, Ratio, Count, Level };

// The field's role property names the value it shows.
inline QString RoleName(const QWidget& control) { return control.property("role").toString(); }

inline FieldRole RoleOf(const QWidget& field)
{
    const QString role = RoleName(field);
    if (role == QLatin1String("AReal") || role == QLatin1String("AImag"))
        return FieldRole::Constant;
    if (role == QLatin1String("RadiusRatio"))
        return FieldRole::Ratio;
    if (role == QLatin1String("InscribedCount"))
        return FieldRole::Count;
    if (role == QLatin1String("Level"))
        return FieldRole::Level;
    return FieldRole::Bound;
}

// Hostile and random texts for the fields, from one generator.
class HostileTexts {
public:
    explicit HostileTexts(std::mt19937_64& random) : random_(random) { }

    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    template <class T>
    const T& OneOf(const std::vector<T>& choices)
    {
        return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random_)];
    }

    // A number of any magnitude a double has, most of them between 1e-20 and 1e20.
    double RandomMagnitude()
    {
        const int exponent = Chance(0.7) ? Between(-20, 20) : Between(-330, 330);
        const double value = Uniform(1, 10) * std::pow(10.0, exponent);
        return Chance(0.5) ? -value : value;
    }

    // A double printed in one of the notations people and programs write.
    std::string Print(double value)
    {
        char buffer[1100];
        std::to_chars_result printed{};
        const double magnitude = std::fabs(value);
        switch (Between(0, 4)) {
        case 0:
            if (magnitude < 1e22 && (magnitude == 0 || magnitude > 1e-22)) {
                printed = std::to_chars(buffer, std::end(buffer), value, std::chars_format::fixed);
                break;
            }
            [[fallthrough]];
        case 1:
            printed = std::to_chars(buffer, std::end(buffer), value, std::chars_format::scientific);
            break;
        case 2:
            printed = std::to_chars(buffer, std::end(buffer), value, std::chars_format::general, Between(1, 17));
            break;
        default:
            printed = std::to_chars(buffer, std::end(buffer), value);
            break;
        }
        return std::string(buffer, printed.ptr);
    }

    // A printed number dressed the way a text box may receive it: full-width forms, the minus sign
    // U+2212, a decimal comma, leading blanks, something after it.
    QString Dress(const std::string& number)
    {
        QString text = QString::fromStdString(number);
        if (Chance(0.12)) {
            QString wide;
            for (const QChar c : text) {
                if (c.isDigit())
                    wide += QChar(static_cast<char16_t>(0xFF10 + c.digitValue()));
                else if (c == QLatin1Char('.'))
                    wide += QChar(0xFF0E);
                else if (c == QLatin1Char('-'))
                    wide += QChar(0xFF0D);
                else if (c == QLatin1Char('+'))
                    wide += QChar(0xFF0B);
                else if (c == QLatin1Char('e'))
                    wide += QChar(0xFF45);
                else
                    wide += c;
            }
            text = wide;
        }
        if (Chance(0.1))
            text.replace(QLatin1Char('-'), QChar(0x2212));
        if (Chance(0.05))
            text.replace(QLatin1Char('.'), QLatin1Char(','));
        if (Chance(0.08))
            text.prepend(OneOf<QString>(
                {QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\u3000"), QStringLiteral("  ")}));
        if (Chance(0.12))
            text += OneOf<QString>({QStringLiteral("x"), QStringLiteral("e"), QStringLiteral("e+"), QStringLiteral(","),
                                    QStringLiteral("."), QStringLiteral(" 5"), QStringLiteral("\u5B9F"),
                                    QStringLiteral("\U0001F600"), QStringLiteral("\x01"), QStringLiteral("\x7F"),
                                    QStringLiteral("\uFFFD")});
        return text;
    }

    QString Number(double value) { return Dress(Print(value)); }

    // Random characters: bytes read as UTF-8 (most of them invalid), or code points from every plane.
    QString RandomCharacters(qsizetype length)
    {
        if (Chance(0.5)) {
            std::string bytes(static_cast<std::size_t>(length), '\0');
            for (char& byte : bytes)
                byte = static_cast<char>(Between(0, 255));
            return QString::fromUtf8(bytes);
        }
        std::u32string points;
        points.reserve(static_cast<std::size_t>(length));
        while (static_cast<qsizetype>(points.size()) < length) {
            const char32_t c = static_cast<char32_t>(Chance(0.6) ? Between(0, 0xFFFF) : Between(0x10000, 0x10FFFF));
            if (c < 0xD800 || c > 0xDFFF)
                points.push_back(c);
        }
        return QString::fromStdU32String(points);
    }

    // A text for one field of the given kind.
    QString ForField(FieldRole role)
    {
        switch (Between(0, 17)) {
        case 0:
            return {};
        case 1:
            return OneOf<QString>({QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("\u2212"),
                                   QStringLiteral("\uFF0D"), QStringLiteral("+-"), QStringLiteral("-+1"),
                                   QStringLiteral("."), QStringLiteral("-."), QStringLiteral("e5"),
                                   QStringLiteral("-e5"), QStringLiteral("\u2212."), QStringLiteral(" - ")});
        case 2:
            return OneOf<QString>({QStringLiteral("1e308"), QStringLiteral("-1e308"),
                                   QStringLiteral("1.7976931348623157e308"), QStringLiteral("-1.7976931348623157e308"),
                                   QStringLiteral("1.8e308"), QStringLiteral("9e307")});
        case 3:
            return OneOf<QString>({QStringLiteral("1e999"), QStringLiteral("-1e999"), QStringLiteral("1e99999999999"),
                                   QStringLiteral("-9e9999"), QStringLiteral("1") + QString(400, QLatin1Char('0'))});
        case 4:
            return OneOf<QString>({QStringLiteral("4.9e-324"), QStringLiteral("5e-324"), QStringLiteral("-5e-324"),
                                   QStringLiteral("2.2250738585072014e-308"), QStringLiteral("2.225e-308"),
                                   QStringLiteral("1e-320"), QStringLiteral("-1e-310"), QStringLiteral("1e-400")});
        case 5:
            return OneOf<QString>({QStringLiteral("nan"), QStringLiteral("NaN"), QStringLiteral("-nan"),
                                   QStringLiteral("inf"), QStringLiteral("-inf"), QStringLiteral("Infinity"),
                                   QStringLiteral("-Infinity"), QStringLiteral("nan(0x7ff)")});
        case 6: {
            if (Chance(0.5))
                return OneOf<QString>({QStringLiteral("0x10"), QStringLiteral("0x1p3"), QStringLiteral("0X7FF"),
                                       QStringLiteral("-0x1.8p1"), QStringLiteral("0xffffffffffffffff"),
                                       QStringLiteral("0x")});
            char buffer[64];
            const auto printed = std::to_chars(buffer, std::end(buffer), RandomMagnitude(), std::chars_format::hex);
            return QStringLiteral("0x") + QString::fromLatin1(buffer, printed.ptr - buffer);
        }
        case 7:
            return QString::fromStdString(Print(RandomMagnitude())).replace(QLatin1Char('.'), QLatin1Char(','));
        case 8: {
            QString wide;
            for (const QChar c : QString::fromStdString(Print(Sensible(role))))
                wide += c.isDigit() ? QChar(static_cast<char16_t>(0xFF10 + c.digitValue())) : c;
            return wide;
        }
        case 9:
            return QChar(0x2212) + QString::fromStdString(Print(std::fabs(Sensible(role))));
        case 10: {
            // Control characters, alone or inside a number.
            QString text = Chance(0.5) ? QString() : QString::fromStdString(Print(Sensible(role)));
            for (int i = Between(1, 4); i > 0; --i)
                text.insert(Between(0, static_cast<int>(text.size())),
                            QChar(static_cast<char16_t>(Chance(0.8) ? Between(0, 31) : 127)));
            return text;
        }
        case 11: {
            // Long random strings: mostly hundreds of characters, rarely tens of thousands or a megabyte.
            const double size = Uniform(0, 1);
            const qsizetype length = size < 0.9 ? Between(20, 2000)
                : size < 0.995                  ? Between(2000, 70000)
                                                : qsizetype{1} << 20;
            QString text = RandomCharacters(length);
            if (Chance(0.3))
                text.prepend(QString::fromStdString(Print(Sensible(role))));
            return text;
        }
        case 12:
        case 13:
            return Number(RandomMagnitude());
        default:
            return Number(Sensible(role));
        }
    }

    // A value that makes sense for the field, or lies on one of its edges.
    double Sensible(FieldRole role)
    {
        switch (role) {
        case FieldRole::Bound:
            return Uniform(-3, 3);
        case FieldRole::Constant:
            return Uniform(-2, 2);
        case FieldRole::Ratio:
            switch (Between(0, 5)) {
            case 0:
                return 1 + (Chance(0.5) ? 1 : -1) * std::pow(10.0, -Between(1, 17)); // near 1
            case 1:
                return Chance(0.5) ? 1.0 : -1.0;
            case 2:
                return -Uniform(0, 5); // negative
            case 3:
                return Uniform(0, 1); // growing circles
            case 4:
                return std::pow(10.0, Between(-300, 300));
            default:
                return Uniform(1, 6);
            }
        case FieldRole::Count:
            switch (Between(0, 4)) {
            case 0:
                return std::pow(10.0, Between(3, 300)); // huge
            case 1:
                return Chance(0.5) ? 2147483648.0 : 4294967296.0;
            case 2:
                return Uniform(-3, 3); // fractional, negative
            default:
                return Between(0, 40);
            }
        case FieldRole::Level:
            switch (Between(0, 3)) {
            case 0:
                return Between(95, 130);
            case 1:
                return Uniform(-5, 30);
            case 2:
                return std::pow(10.0, Between(2, 300));
            default:
                return Between(0, 30);
            }
        }
        return 0;
    }

    // Texts for the four bounds of a plane window, RealMin … ImagMax, made to one plan.
    std::array<QString, 4> ForRange()
    {
        const double re = Uniform(-2, 1);
        const double im = Uniform(-1.5, 1.5);
        const double width = std::pow(10.0, Uniform(-13, 1));
        std::array<double, 4> bounds{re - width, re + width, im - width, im + width};
        switch (Between(0, 7)) {
        case 0: // equal bounds on one axis or both
            if (Chance(0.7))
                bounds[1] = bounds[0];
            if (Chance(0.7))
                bounds[3] = bounds[2];
            break;
        case 1: // reversed
            std::swap(bounds[0], bounds[1]);
            if (Chance(0.5))
                std::swap(bounds[2], bounds[3]);
            break;
        case 2: { // 1e-15 wide, around any magnitude
            const double centre = Chance(0.5) ? re : RandomMagnitude();
            const double tiny = Chance(0.5) ? 1e-15 : 1e-15 * std::fabs(centre);
            bounds = {centre, centre + tiny, im, im + (Chance(0.5) ? tiny : 1e-15)};
            break;
        }
        case 3: { // a unit-wide view far from the origin, where the step no longer moves the counter
            const double offset = std::pow(10.0, Between(14, 20));
            bounds = {offset, offset + 1, -offset, -offset + 1};
            break;
        }
        case 4: // the ends of the double range
            for (double& bound : bounds)
                bound = (Chance(0.5) ? -1 : 1) * OneOf<double>({1e308, 1.7976931348623157e308, 1e154, 1e77, 8.9e76});
            break;
        case 5:
            for (double& bound : bounds)
                bound = RandomMagnitude();
            break;
        default:
            break; // an ordinary view, from the whole figure down to a few units in the last place
        }
        std::array<QString, 4> texts;
        for (std::size_t i = 0; i < 4; ++i)
            texts[i] = Number(bounds[i]);
        return texts;
    }

private:
    std::mt19937_64& random_;
};

class RandomUser {
public:
    // Called after every press of "start" with what that drawing cost.
    using StartCheck = std::function<void(FigureWindow&, StartCost)>;

    // The menu must be open, as it is while the program runs.
    RandomUser(Windows& windows, std::uint64_t seed) : windows_(windows), random_(seed), texts_(random_) { }

    // One round on a random figure's window; returns the figure.
    Figure Round(const StartCheck& afterStart)
    {
        steps_.clear();
        const auto figure = static_cast<Figure>(texts_.Between(0, FigureCount - 1));
        FigureWindow& window = Open(figure, texts_.Chance(0.1));
        steps_ << QStringLiteral("in %1").arg(window.windowTitle());

        TypeValues(figure, window);
        // Now and then a plane drawing with passes enough to run for minutes, so that what follows
        // ("clear", another start, the wheel, "menu", closing the window) meets it under way.
        auto* plane = qobject_cast<PlaneWindow*>(&window);
        const bool endless = plane && texts_.Chance(0.1);
        if (endless) {
            // Automatic climbs, stage by stage, as far as the view needs (for some views to a million).
            if (texts_.Chance(0.3)) {
                plane->SetPasses(AutomaticPassChoice);
                steps_ << QStringLiteral("chose Automatic passes");
            } else {
                plane->SetPasses(texts_.Between(100'000, 2'000'000));
                steps_ << QStringLiteral("chose %1 passes").arg(plane->Params().Passes);
            }
        }
        Start(window, afterStart);
        if (endless && texts_.Chance(0.3)) {
            QTest::qWait(texts_.Between(0, 30)); // a few bands may arrive
            const QPoint middle = window.Surface().contentsRect().center();
            QWheelEvent wheel(middle, window.Surface().mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&window.Surface(), &wheel);
            steps_ << QStringLiteral("turned the wheel during the drawing");
        }
        if (texts_.Chance(0.15)) {
            Press(window, "clear");
            if (texts_.Chance(0.4))
                Start(window, afterStart);
        }
        if (texts_.Chance(0.05)) {
            // Typed but not committed: the next start draws what was stored before.
            const std::vector<ParamField*> fields = FieldsOf(window);
            if (!fields.empty()) {
                ParamField* field =
                    fields[static_cast<std::size_t>(texts_.Between(0, static_cast<int>(fields.size()) - 1))];
                QTest::mouseClick(field, Qt::LeftButton);
                QTest::keyClicks(field, QStringLiteral("7"));
                steps_ << QStringLiteral("typed 7 into %1 without Enter").arg(RoleName(*field));
            }
        }
        if (texts_.Chance(0.1))
            Press(window, "menu");
        if (texts_.Chance(0.05)) {
            window.close();
            steps_ << QStringLiteral("closed the window");
        }
        if (endless)
            plane->SetPasses(0); // a drawing still under way goes on until the window's next start
        return figure;
    }

    // The figure's window, chosen on the menu when it is not open (or when `anyway`).
    FigureWindow& Open(Figure figure, bool anyway = false)
    {
        FigureWindow* window = windows_.Window(figure);
        if (!window || !window->isVisible() || anyway) {
            QTest::mouseClick(windows_.Menu()->findChild<QWidget*>(QString::fromLatin1(MenuChoice(figure))),
                              Qt::LeftButton);
            QCoreApplication::processEvents(); // the window comes up on the screen before the user goes on
            window = windows_.Window(figure);
            steps_ << QStringLiteral("chose %1 on the menu").arg(window->windowTitle());
        }
        return *window;
    }

    // Adds a step of the caller's to the round's.
    void Note(const QString& step) { steps_ << step; }
    // The current round's steps so far, for a failure message.
    const QStringList& Steps() const { return steps_; }
    // What the drawing under way has cost so far (or the last one, once it has ended).
    StartCost CostSoFar() const { return drawing_ ? CostSince(drawing_->Surface().Picture(), before_) : StartCost{}; }
    FigureWindow* Drawing() const { return drawing_; }

    // Presses "start" on the window, with the cost passed on to `afterStart`.
    void Start(FigureWindow& window, const StartCheck& afterStart)
    {
        drawing_ = &window;
        before_ = Counters(window.Surface().Picture());
        Press(window, "start");
        // A circle figure that outlasts the click goes on growing on a worker: the user waits for
        // it, and its whole cost is held to the bound as before.
        if (qobject_cast<CircleWindow*>(&window))
            while (window.Drawing())
                QTest::qWait(1);
        const StartCost cost = CostSoFar();
        drawing_ = nullptr;
        afterStart(window, cost);
    }

    // Clicks the button with that role ("start", "clear", "menu").
    void Press(FigureWindow& window, const char* role)
    {
        steps_ << QString::fromLatin1(role);
        Click(window, role);
        QCoreApplication::processEvents(); // what returning to the event loop would do
    }

    // Types `text` into the field and commits it, by keys, an input method or a paste.
    void Type(ParamField* field, const QString& text)
    {
        const Typing typing = text.size() > 80 || texts_.Chance(0.1) ? Typing::Paste
            : texts_.Chance(0.2)                                     ? Typing::InputMethod
                                                                     : Typing::Keys;
        steps_ << QStringLiteral("%1 %2 %3")
                      .arg(RoleName(*field),
                           typing == Typing::Paste ? QStringLiteral("pasted") : QStringLiteral("typed"), Shown(text));
        EnterText(field, text, typing);
    }

private:
    void TypeValues(Figure figure, FigureWindow& window)
    {
        if (figure == Figure::Koch) {
            if (texts_.Chance(0.75)) {
                constexpr std::array<const char*, 3> Options{"Level4", "Level7", "Level10"};
                const char* option = Options[static_cast<std::size_t>(texts_.Between(1, 3) - 1)];
                QTest::mouseClick(ByRole<QRadioButton>(window, option), Qt::LeftButton);
                steps_ << QStringLiteral("clicked %1").arg(QLatin1String(option));
            }
            return;
        }
        const std::vector<ParamField*> fields = FieldsOf(window);
        std::vector<QString> texts;
        for (ParamField* field : fields)
            texts.push_back(texts_.ForField(RoleOf(*field)));
        if (fields.size() >= 4 && texts_.Chance(0.35)) {
            const std::array<QString, 4> range = texts_.ForRange();
            std::copy(range.begin(), range.end(), texts.begin());
        }
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (texts_.Chance(0.85))
                Type(fields[i], texts[i]);
    }

    Windows& windows_;
    std::mt19937_64 random_;
    HostileTexts texts_;
    QStringList steps_;
    FigureWindow* drawing_ = nullptr;
    StartCost before_;
};

} // namespace morvanes::testing
