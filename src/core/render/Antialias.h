#pragma once
// Antialiasing a plane picture: every pixel the average of the palette colours of an n × n block of
// sub-samples, each channel rounded to the nearest ((sum + n²/2) / n²).

#include "core/render/IndexImage.h"

#include <cstddef>
#include <cstdint>

namespace morvanes {

// `samples` holds (width · n) × (rows · n) palette indices; writes its rows × width averaged pixels
// to `out`, 3 bytes (red, green, blue) a pixel, one row every `stride` bytes.
void AverageSampleBlocks(const IndexImage& samples, int n, std::uint8_t* out, std::size_t stride);

} // namespace morvanes
