#pragma once
// The fixed 16-colour palette of the classic text mode: 1..6 the dark colours, 9..14 their bright
// counterparts, 7 and 8 the light and the dark grey, 0 black and 15 bright white.

#include <cstdint>

namespace morvanes {

// A colour as the surface stores it: 0xFFRRGGBB, the layout of QImage::Format_RGB32.
using Colour = std::uint32_t;

constexpr Colour MakeColour(int r, int g, int b)
{
    return 0xFF000000u | (static_cast<Colour>(r & 0xFF) << 16) | (static_cast<Colour>(g & 0xFF) << 8) |
        static_cast<Colour>(b & 0xFF);
}

using PaletteIndex = int;

// The colour of palette entry `index`. An index outside 0..15 (which no figure produces) gives black
// rather than reading past the table.
Colour PaletteColour(PaletteIndex index);

} // namespace morvanes
