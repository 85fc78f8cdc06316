/*
 * Maps a palette index to its colour through a constant sixteen-entry table, returning entry 0 for
 * any index outside the table.
 */
#include "core/raster/Palette.h"

#include <array>

namespace morvanes {

namespace {
constexpr std::array<Colour, 16> Palette = {
    MakeColour(0, 0, 0),       MakeColour(0, 0, 128),   MakeColour(0, 128, 0),   MakeColour(0, 128, 128),
    MakeColour(128, 0, 0),     MakeColour(128, 0, 128), MakeColour(128, 128, 0), MakeColour(192, 192, 192),
    MakeColour(128, 128, 128), MakeColour(0, 0, 255),   MakeColour(0, 255, 0),   MakeColour(0, 255, 255),
    MakeColour(255, 0, 0),     MakeColour(255, 0, 255), MakeColour(255, 255, 0), MakeColour(255, 255, 255),
};
} // namespace

Colour PaletteColour(PaletteIndex index)
{
    // Size is cast to int so a negative index compares as negative rather than wrapping to a huge
    // unsigned value.
    if (index < 0 || index >= static_cast<int>(Palette.size()))
        return Palette[0];
    return Palette[static_cast<std::size_t>(index)];
}

} // namespace morvanes
