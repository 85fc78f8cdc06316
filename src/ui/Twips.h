#pragma once
// Window geometry is written in twips, 1440 to the inch, as the layouts give it; at 96 dpi a pixel
// is 15 twips. Every conversion goes through these helpers.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace morvanes {

constexpr int TwipsPerPixel = 15;

constexpr int Px(int twips) { return twips / TwipsPerPixel; }

// A control's rectangle as a layout table gives it: left, top, width and height in twips.
struct TwipsBox {
    int left, top, width, height;
};

inline QPoint TwipsPoint(int left, int top) { return {Px(left), Px(top)}; }
inline QSize TwipsSize(int width, int height) { return {Px(width), Px(height)}; }
inline QRect TwipsRect(TwipsBox box) { return {TwipsPoint(box.left, box.top), TwipsSize(box.width, box.height)}; }

} // namespace morvanes
