/*
 * Builds the program's two named faces as bold pixel-sized fonts, maps installed faces onto those
 * names and reports which are missing. It also narrows a font to fit a width and releases Qt's
 * font cache after enough non-ASCII stored text.
 */
#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>

#include <cmath>

namespace morvanes {

namespace {

// IPAPGothic is proportional like the face it stands for and covers the Japanese captions. C059 and
// TeX Gyre Schola are both cuts of the same schoolbook serif that the title face is drawn after.
const QStringList JapaneseStandIns{QStringLiteral("IPAPGothic")};
const QStringList TitleStandIns{QStringLiteral("C059"), QStringLiteral("TeX Gyre Schola")};

QFont MakeFont(const QString& family, double points, bool underline)
{
    QFont font(family);
    // Points at 96 dpi to pixels: 9 points gives 9 × 96 / 72 = 12 pixels, and 10 points gives
    // 13.33, rounded to 13.
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    font.setBold(true);
    font.setUnderline(underline);
    return font;
}

} // namespace

void InstallFontStandIns()
{
    QFont::insertSubstitutions(JapaneseFamily, JapaneseStandIns);
    QFont::insertSubstitutions(TitleFamily, TitleStandIns);
}

QStringList MissingFontStandIns()
{
    const QStringList installed = QFontDatabase::families();
    QStringList missing;
    if (!installed.contains(JapaneseStandIns.front()))
        missing << JapaneseStandIns.front();
    bool anyTitle = false;
    for (const QString& family : TitleStandIns)
        anyTitle = anyTitle || installed.contains(family);
    if (!anyTitle)
        missing << TitleStandIns.join(QStringLiteral(" or "));
    return missing;
}

QFont JapaneseFont(double points, bool underline) { return MakeFont(JapaneseFamily, points, underline); }

QFont TitleFont(double points, bool underline) { return MakeFont(TitleFamily, points, underline); }

void ReleaseGlyphsAfterManyCharacters(const QString& storedText)
{
    // One count shared by every field and kept across calls; ASCII characters add nothing, so
    // ASCII-only texts never trigger a release.
    static long sinceRelease = 0;
    for (const QChar c : storedText)
        sinceRelease += c.unicode() >= 0x80 ? 1 : 0;
    if (sinceRelease < GlyphBudget)
        return;
    sinceRelease = 0;
    QFont::cleanup();
}

QFont NarrowedToFit(QFont font, const QString& text, int width)
{
    if (QFontMetrics(font).horizontalAdvance(text) <= width)
        return font;
    // The stretch steps down one percent at a time from 99 and stops at the first that fits; if
    // none down to 51 fits, the font comes back at 51.
    for (int stretch = 99; stretch > 50; --stretch) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

} // namespace morvanes
