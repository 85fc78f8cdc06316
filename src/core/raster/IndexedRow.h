#pragma once
// One row of palette indices laid onto a row of colours, with the vector instructions of the
// processor that runs the program (chosen at the first call, as the pass kernels are).

#include "core/raster/Palette.h"

#include <cstddef>
#include <cstdint>

namespace morvanes {

// For each of the `count` pixels: to[k] = colours[from[k]] where from[k] is not 0; a 0 leaves to[k]
// as it is. Returns how many pixels were written.
std::size_t PutIndexedRow(const std::uint8_t* from, Colour* to, std::size_t count, const Colour (&colours)[256]);

} // namespace morvanes
