#pragma once
// IndexImage: a picture of width × height pixels holding one palette index a pixel (a byte, 0 the
// background), row by row from the top-left pixel. The plane render writes it from its worker
// threads, each into its own pixel columns; PaletteColour turns an index into the colour shown.

#include "core/render/LargePages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvanes {

class IndexImage {
public:
    IndexImage() = default;
    // A picture of the background; a negative size counts as 0.
    IndexImage(int width, int height)
        : width_(std::max(width, 0)), height_(std::max(height, 0)),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), std::uint8_t{0})
    { }

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The index at a pixel; 0 outside the picture.
    std::uint8_t At(int column, int row) const
    {
        if (column < 0 || row < 0 || column >= width_ || row >= height_)
            return 0;
        return pixels_[Offset(column, row)];
    }
    // Sets a pixel, which must lie on the picture.
    void Set(int column, int row, std::uint8_t index) { pixels_[Offset(column, row)] = index; }
    // Every pixel back to the background.
    void Clear() { std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0}); }

    // Row-major pixels, Width() per row.
    const std::uint8_t* Data() const { return pixels_.data(); }
    std::uint8_t* Data() { return pixels_.data(); }

    friend bool operator==(const IndexImage&, const IndexImage&) = default;

private:
    std::size_t Offset(int column, int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t, LargePageAllocator<std::uint8_t>> pixels_;
};

} // namespace morvanes
