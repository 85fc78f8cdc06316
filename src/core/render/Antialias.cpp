/*
 * Averages each n × n block of palette-index sub-samples into one 3-byte RGB pixel, one output row
 * at a time, reusing one array of per-pixel channel sums.
 */
#include "core/render/Antialias.h"

#include "core/raster/Palette.h"

#include <array>
#include <vector>

namespace morvanes {

void AverageSampleBlocks(const IndexImage& samples, int n, std::uint8_t* out, std::size_t stride)
{
    // With n below 1 the block count would divide by zero, so nothing is written.
    if (n < 1)
        return;
    // Integer division drops trailing sample columns and rows that do not fill a whole block.
    const int width = samples.Width() / n;
    const int rows = samples.Height() / n;
    const unsigned count = static_cast<unsigned>(n * n);
    std::vector<std::array<unsigned, 3>> sums(static_cast<std::size_t>(width));
    for (int row = 0; row < rows; ++row) {
        sums.assign(sums.size(), {0, 0, 0});
        for (int dy = 0; dy < n; ++dy) {
            const std::uint8_t* line = samples.Data() + static_cast<std::size_t>(row * n + dy) * samples.Width();
            for (int x = 0; x < width * n; ++x) {
                const Colour colour = PaletteColour(line[x]);
                // x / n picks the output pixel: with n = 2, samples 4 and 5 add into pixel 2.
                std::array<unsigned, 3>& sum = sums[static_cast<std::size_t>(x / n)];
                sum[0] += (colour >> 16) & 0xFF;
                sum[1] += (colour >> 8) & 0xFF;
                sum[2] += colour & 0xFF;
            }
        }
        std::uint8_t* pixel = out + static_cast<std::size_t>(row) * stride;
        // Adding count / 2 rounds to nearest: with n = 2, a sum of 6 gives (6 + 2) / 4 = 2.
        for (const std::array<unsigned, 3>& sum : sums)
            for (const unsigned channel : sum)
                *pixel++ = static_cast<std::uint8_t>((channel + count / 2) / count);
    }
}

} // namespace morvanes
