#pragma once
// A grid of bits, one a pixel, row by row in 64-bit words: the circle figure's pictures, sets of
// centres and open pixels. Whole rows or whole grids are ORed in shifted, a word at a time.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace morvanes {

class BitGrid {
public:
    BitGrid(int width, int height)
        : width_(std::max(width, 0)), height_(std::max(height, 0)), words_((width_ + 63) / 64),
          lastWordMask_(width_ % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (width_ % 64)) - 1),
          bits_(static_cast<std::size_t>(height_) * static_cast<std::size_t>(words_), 0)
    { }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Words() const { return words_; } // a row's
    const std::vector<std::uint64_t>& Bits() const { return bits_; }

    std::uint64_t* Row(int row)
    {
        return bits_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(words_);
    }
    const std::uint64_t* Row(int row) const
    {
        return bits_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(words_);
    }
    void Set(int column, int row) { Row(row)[column / 64] |= std::uint64_t{1} << (column % 64); }
    bool Test(int column, int row) const { return (Row(row)[column / 64] >> (column % 64)) & 1; }
    // Sets the bit and tells whether it was clear.
    bool TestAndSet(int column, int row)
    {
        std::uint64_t& word = Row(row)[column / 64];
        const std::uint64_t mask = std::uint64_t{1} << (column % 64);
        const bool clear = (word & mask) == 0;
        word |= mask;
        return clear;
    }

    bool Empty() const
    {
        return std::all_of(bits_.begin(), bits_.end(), [](std::uint64_t w) { return w == 0; });
    }
    std::uint64_t Count() const
    {
        std::uint64_t count = 0;
        for (const std::uint64_t w : bits_)
            count += static_cast<std::uint64_t>(std::popcount(w));
        return count;
    }

    // this |= source (of the same size).
    void Or(const BitGrid& source)
    {
        for (std::size_t i = 0; i < bits_.size(); ++i)
            bits_[i] |= source.bits_[i];
    }

    // this |= source (of the same size) moved by (dx, dy) bits; what falls off the edges is dropped.
    void OrShifted(const BitGrid& source, int dx, int dy)
    {
        const int firstRow = std::max(0, -dy);
        const int lastRow = std::min(height_, height_ - dy); // exclusive
        for (int row = firstRow; row < lastRow; ++row)
            OrRowShifted(row + dy, source.Row(row), source.words_, dx);
    }

    // Row `row` |= the `sourceWords` words at `source` moved right by `offset` bits (left where
    // negative), clipped to the width.
    void OrRowShifted(int row, const std::uint64_t* source, int sourceWords, int offset)
    {
        std::uint64_t* to = Row(row);
        for (int i = 0; i < sourceWords; ++i) {
            const std::uint64_t value = source[i];
            if (value == 0)
                continue;
            const int base = offset + 64 * i;
            if (base >= width_ || base + 64 <= 0)
                continue;
            const int word = base >= 0 ? base / 64 : -((-base + 63) / 64);
            const int shift = base - 64 * word;
            if (word >= 0)
                to[word] |= value << shift;
            if (shift != 0 && word + 1 < words_)
                to[word + 1] |= value >> (64 - shift);
        }
        if (words_ > 0)
            to[words_ - 1] &= lastWordMask_;
    }

    // visit(column, row) for every set bit, row by row.
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (int row = 0; row < height_; ++row) {
            const std::uint64_t* line = Row(row);
            for (int w = 0; w < words_; ++w)
                for (std::uint64_t word = line[w]; word != 0; word &= word - 1)
                    visit(w * 64 + std::countr_zero(word), row);
        }
    }

private:
    int width_;
    int height_;
    int words_;
    std::uint64_t lastWordMask_; // the bits of a row's last word that stand for columns
    std::vector<std::uint64_t> bits_;
};

} // namespace morvanes
