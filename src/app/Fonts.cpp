#include "app/Fonts.h"

#include <QFontDatabase>

#include <cmath>

namespace morvanes {

namespace {

// IPAPGothic is proportional like the face it stands for and covers the Japanese captions. C059 and
// TeX Gyre Schola are both cuts of the same schoolbook serif that the title face is drawn after.
const QStringList kJapaneseStandIns{QStringLiteral("IPAPGothic")};
const QStringList kTitleStandIns{QStringLiteral("C059"), QStringLiteral("TeX Gyre Schola")};

QFont MakeFont(const QString& family, double points, bool underline)
{
    QFont font(family);
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    font.setBold(true);
    font.setUnderline(underline);
    return font;
}

} // namespace

void InstallFontStandIns()
{
    QFont::insertSubstitutions(kJapaneseFamily, kJapaneseStandIns);
    QFont::insertSubstitutions(kTitleFamily, kTitleStandIns);
}

QStringList MissingFontStandIns()
{
    const QStringList installed = QFontDatabase::families();
    QStringList missing;
    if (!installed.contains(kJapaneseStandIns.front()))
        missing << kJapaneseStandIns.front();
    bool anyTitle = false;
    for (const QString& family : kTitleStandIns)
        anyTitle = anyTitle || installed.contains(family);
    if (!anyTitle)
        missing << kTitleStandIns.join(QStringLiteral(" or "));
    return missing;
}

QFont JapaneseFont(double points, bool underline) { return MakeFont(kJapaneseFamily, points, underline); }

QFont TitleFont(double points, bool underline) { return MakeFont(kTitleFamily, points, underline); }

} // namespace morvanes
