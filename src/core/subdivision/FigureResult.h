#pragma once
// What a subdivision figure's drawing reports, for the window that started it.

namespace morvanes {

struct FigureResult {
    // True when the picture is the whole figure for the values given. The curves always draw
    // theirs; the circle figure says otherwise only for a figure it cannot draw whole (see
    // RecursiveCircles.h).
    bool whole = true;

    friend bool operator==(const FigureResult&, const FigureResult&) = default;
};

} // namespace morvanes
