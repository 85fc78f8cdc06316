#pragma once
// A picture of palette indices as the bytes of a PNG file, compressed on several threads.
//
// The pixels go into the file as indices into the palette: four bits a pixel when every index is
// below 16 (as in every plane picture), eight bits otherwise, each row unfiltered. The compressed
// data is one zlib stream cut into as many parts as there are threads: each part of the rows is
// deflated on a thread of its own (zlib's fastest level), all but the last ending with a flush to a
// byte boundary, so the parts follow each other as one stream; their checksums combine into the
// stream's. A 4000 × 4000 plane picture is written in about a quarter of the time a single stream
// of one byte a pixel takes.
//
// The texts become tEXt chunks (iTXt where a text is not plain ASCII), in the order given; keys are
// 1 … 79 printable ASCII characters.

#include "core/raster/Palette.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvanes {

struct PalettePicture {
    const std::uint8_t* pixels = nullptr; // row-major, `stride` bytes from one row to the next
    int width = 0;                        // >= 1
    int height = 0;                       // >= 1
    std::size_t stride = 0;
    std::span<const Colour> palette; // 1 … 256 colours (alpha ignored); every index must be below its size
    int dotsPerMeterX = 0;           // the pHYs chunk's, left out when either is 0
    int dotsPerMeterY = 0;
};

using PngTexts = std::vector<std::pair<std::string, std::string>>; // key, UTF-8 text

// Hands the file's bytes to `write` in order, a few calls in all; compresses on up to `threads`
// threads (at least one part of a megabyte of pixels each). Returns false at once, leaving the file
// incomplete, when `write` does. Throws std::invalid_argument for a picture outside the limits above
// or a key that is not one, and std::bad_alloc when memory runs out.
bool WritePalettePng(const PalettePicture& picture, const PngTexts& texts, int threads,
                     const std::function<bool(std::string_view)>& write);

} // namespace morvanes
