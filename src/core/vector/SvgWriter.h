#pragma once
// The SVG text of a vector picture: an SVG 1.1 document of the picture's size in pixels (its view
// box the same), the background as a rectangle over the whole picture, then every shape in drawing
// order, runs of one colour grouped: a square as a 1 × 1 <rect>, a polyline as a <polyline>, a
// circle as a <circle>, lines one pixel wide with square caps. Edges are crisp, as the raster's.
// The picture's texts (name, text) go into the document three ways: the Title text as its <title>,
// every text as a line "Name: text" of its <desc>, and as <value name="Name">text</value> in its
// <metadata>. Text is escaped for XML; characters XML cannot hold are left out.

#include "core/vector/VectorCanvas.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvanes {

// The texts a picture carries, e.g. {"Title", "Koch Curve"}, in order.
using SvgTexts = std::vector<std::pair<std::string, std::string>>;

// The text with &, <, >, " and ' written as references and control characters (other than tab and
// line feed) left out.
std::string EscapeXml(std::string_view text);

// Hands the document to `write` piece by piece, in pieces of some tens of kilobytes; stops and
// returns false as soon as write does.
bool WriteSvg(const VectorPicture& picture, const SvgTexts& texts, const std::function<bool(std::string_view)>& write);

// The whole document as one string.
std::string SvgDocument(const VectorPicture& picture, const SvgTexts& texts);

} // namespace morvanes
