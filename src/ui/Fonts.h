#pragma once
// The program asks for its fonts by their own names: "ＭＳ Ｐゴシック" for every caption and text,
// "Century" for the window titles. InstallFontStandIns() maps those names to installed faces that
// can show the Japanese captions; sizes are given in points at 96 dpi and set in pixels, so a
// caption has the same size whatever dpi the screen reports.

#include <QFont>
#include <QString>
#include <QStringList>

namespace morvanes {

inline const QString JapaneseFamily = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString TitleFamily = QStringLiteral("Century");

// Registers the stand-ins with QFont::insertSubstitutions. Called once at start-up (and by tests).
void InstallFontStandIns();

// The stand-in faces that are not installed; empty when every name resolves to a real face.
QStringList MissingFontStandIns();

// Bold "ＭＳ Ｐゴシック" at the given point size.
QFont JapaneseFont(double points, bool underline = false);
// `font`, narrowed (by its stretch) just enough that `text` fits `width` pixels; as it is when it
// fits already.
QFont NarrowedToFit(QFont font, const QString& text, int width);
// Bold "Century" at the given point size.
QFont TitleFont(double points, bool underline = false);

// Called with each text a field stores. Qt keeps every glyph a font engine has measured or drawn
// for as long as the engine lives, and it keeps its engines as long as the program runs: the
// fields' face covers 11,462 characters, drawn at three sizes and at four sub-pixel offsets each, so
// fields fed random characters would fill that cache towards 50 MB. Once the texts stored since
// the last release hold GlyphBudget characters beyond ASCII, this releases Qt's font cache and
// with it the engines (QFont::cleanup(), which Qt itself calls as the application ends; Qt makes a
// new cache on demand). Every font is resolved again on its next use, to the same face; an engine
// still in use by a text laid out before goes when that text is laid out again.
void ReleaseGlyphsAfterManyCharacters(const QString& storedText);
inline constexpr long GlyphBudget = 20000;

} // namespace morvanes
