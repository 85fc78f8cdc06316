// The palette PNG writer, read back by libpng: an independent reader that checks every chunk's
// checksum and, through zlib, the compressed stream's.

#include "core/render/PalettePng.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvanes {
namespace {

// What libpng reports about one file. Decode fills it, and the tests compare it field by field
// with what went into the writer.
struct Decoded {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    std::vector<Colour> palette;
    std::vector<std::uint8_t> indices; // row-major, one byte a pixel
    std::vector<std::pair<std::string, std::string>> texts;
    png_uint_32 dotsPerMeterX = 0;
    png_uint_32 dotsPerMeterY = 0;
};

// Gathers every piece the writer hands to the sink into one string. The sink always answers true,
// so writing never stops early. A false result from the writer is recorded as a test failure, but
// the bytes gathered so far are still returned.
std::string Encode(const PalettePicture& picture, const PngTexts& texts = {}, int threads = 1)
{
    std::string file;
    EXPECT_TRUE(WritePalettePng(picture, texts, threads, [&](std::string_view bytes) {
        file += bytes;
        return true;
    }));
    return file;
}

// Reads a PNG from memory with libpng; its errors (a bad checksum, a short stream) and warnings
// become a std::runtime_error.
Decoded Decode(const std::string& file)
{
    // Checks the eight signature bytes here, before libpng, so a file shorter than a signature
    // throws instead of reading out of bounds.
    if (file.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(file.data()), 0, 8) != 0)
        throw std::runtime_error("not a PNG signature");
    // Shared state for the libpng callbacks: the read position, starting past the signature, and
    // the last error message. The destructor frees both libpng structs on every way out, including
    // the throw after a longjmp.
    struct Reading {
        const std::string& file;
        std::size_t at = 8;
        std::string problem;
        png_structp png = nullptr;
        png_infop info = nullptr;
        ~Reading() { png_destroy_read_struct(&png, &info, nullptr); }
    } reading{file, 8, {}, nullptr, nullptr};
    // Serves as both the error and the warning handler, so a warning also jumps back to the setjmp
    // below and ends the read.
    const auto fail = [](png_structp p, png_const_charp message) {
        static_cast<Reading*>(png_get_error_ptr(p))->problem = message;
        png_longjmp(p, 1);
    };
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, fail, fail);
    reading.info = png_create_info_struct(reading.png);
    png_structp png = reading.png;
    png_infop info = reading.info;
    Decoded d;
    // setjmp returns nonzero only when the error handler longjmps here. The stored message then
    // becomes the exception, and the destructor of Reading cleans up.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error(reading.problem);
    // Serves reads from the string. A read past its end goes through png_error, so a truncated
    // stream becomes a runtime_error like a bad checksum.
    png_set_read_fn(png, &reading, [](png_structp p, png_bytep to, size_t length) {
        auto& from = *static_cast<Reading*>(png_get_io_ptr(p));
        if (from.at + length > from.file.size())
            png_error(p, "read past the end");
        std::memcpy(to, from.file.data() + from.at, length);
        from.at += length;
    });
    // Matches the start position of 8 in Reading, since the signature was already checked above.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    d.width = static_cast<int>(png_get_image_width(png, info));
    d.height = static_cast<int>(png_get_image_height(png, info));
    d.bitDepth = png_get_bit_depth(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE)
        png_error(png, "not a palette picture");
    png_colorp colours = nullptr;
    int count = 0;
    // If there is no PLTE chunk, count stays 0 and the palette stays empty.
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i)
        d.palette.push_back(MakeColour(colours[i].red, colours[i].green, colours[i].blue));
    int unit = 0;
    // Without a pHYs chunk the two fields keep their 0, which KeepsTextsInOrder relies on.
    png_get_pHYs(png, info, &d.dotsPerMeterX, &d.dotsPerMeterY, &unit);
    png_set_packing(png); // four-bit indices one to a byte
    // Must follow png_set_packing so that libpng reads rows at one byte per pixel.
    png_read_update_info(png, info);
    // Sizes are multiplied as size_t because large test pictures such as 2600 × 2601 are
    // multiplied here.
    d.indices.resize(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height));
    for (int row = 0; row < d.height; ++row)
        png_read_row(png, d.indices.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(d.width),
                     nullptr);
    // Reads the chunks after the image data and checks their checksums, so texts written after
    // IDAT are also collected below.
    png_read_end(png, info);
    png_textp texts = nullptr;
    const int textCount = png_get_text(png, info, &texts, nullptr);
    // An uncompressed iTXt entry gives its length in itxt_length and the other kinds in
    // text_length. Building the string with that length keeps empty values and multi-byte UTF-8
    // text intact.
    for (int i = 0; i < textCount; ++i)
        d.texts.emplace_back(texts[i].key,
                             std::string(texts[i].text,
                                         texts[i].compression == PNG_ITXT_COMPRESSION_NONE ? texts[i].itxt_length
                                                                                           : texts[i].text_length));
    // Every byte must have been consumed, so anything after IEND fails the read.
    if (reading.at != file.size())
        throw std::runtime_error("bytes after the end");
    return d;
}

// Gives distinct colours for any size up to 256, for example i = 2 gives (2, 253, 74).
std::vector<Colour> Palette(int size)
{
    std::vector<Colour> palette;
    for (int i = 0; i < size; ++i)
        palette.push_back(MakeColour(i, 255 - i, (i * 37) & 0xFF));
    return palette;
}

// Mostly runs of one index, as in a plane picture, with scattered single pixels.
std::vector<std::uint8_t> Indices(std::size_t count, int colours, unsigned seed)
{
    // A fixed seed makes every case draw the same pixels on every run.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> indices(count);
    std::uint8_t run = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // About one pixel in 23 starts a new run index, and about one in 7 is a lone random index.
        // Every value stays below colours.
        if (random() % 23 == 0)
            run = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours));
        indices[i] = random() % 7 == 0 ? static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours)) : run;
    }
    return indices;
}

TEST(PalettePng, ReadsBackAsWritten)
{
    struct Case {
        int width, height, colours, threads, bitDepth;
        std::size_t padding; // bytes after each row's pixels
    };
    // Odd and even widths at four bits a pixel; 256 and 5 colours at eight; pictures of a megabyte
    // and more in several parts, each part its own piece of the stream.
    const Case cases[] = {
        {1, 1, 16, 1, 4, 0},       {3, 2, 16, 1, 4, 3},       {17, 5, 2, 4, 4, 0},
        {405, 405, 16, 2, 4, 0},   {40, 30, 256, 1, 8, 1},    {9, 9, 17, 1, 8, 0},
        {2049, 2048, 16, 2, 4, 0}, {2600, 2601, 16, 4, 4, 5}, {1500, 1500, 200, 3, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << " x " << c.height << ", " << c.colours << " colours, " << c.threads << " threads");
        // Padding bytes are filled with indices too, so padding leaking into the file would show
        // as a mismatch.
        const std::size_t stride = static_cast<std::size_t>(c.width) + c.padding;
        const std::vector<std::uint8_t> pixels = Indices(stride * static_cast<std::size_t>(c.height), c.colours, 7);
        const std::vector<Colour> palette = Palette(c.colours);
        // The brace order is pixels, width, height, stride, palette, then the two resolutions,
        // which the decoded pHYs values must match.
        const std::string file = Encode({pixels.data(), c.width, c.height, stride, palette, 3937, 3780}, {}, c.threads);
        const Decoded d = Decode(file);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        // Per the cases, up to 16 colours (even 2) give four bits a pixel and 17 or more give
        // eight.
        EXPECT_EQ(d.bitDepth, c.bitDepth);
        EXPECT_EQ(d.palette, palette);
        EXPECT_EQ(d.dotsPerMeterX, 3937u);
        EXPECT_EQ(d.dotsPerMeterY, 3780u);
        std::vector<std::uint8_t> expected;
        // Rebuilds the rows without their padding, which is what the file should hold.
        for (int row = 0; row < c.height; ++row)
            expected.insert(
                expected.end(), pixels.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(row)),
                pixels.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(row)) + c.width);
        EXPECT_EQ(d.indices, expected);
    }
}

TEST(PalettePng, KeepsTextsInOrder)
{
    const std::vector<std::uint8_t> pixels(6, 1);
    const std::vector<Colour> palette = Palette(16);
    const PngTexts texts = {{"RealMin", "-0.743643887037158704752191506114774"},
                            {"Title", "Mandelbrot Set"},
                            {"Comment", "Ångström × 2 — 図"},
                            {"Empty", ""}};
    const Decoded d = Decode(Encode({pixels.data(), 3, 2, 3, palette}, texts));
    // Order is kept exactly, including an empty value and non-ASCII UTF-8 text.
    const std::vector<std::pair<std::string, std::string>> expected(texts.begin(), texts.end());
    EXPECT_EQ(d.texts, expected);
    EXPECT_EQ(d.dotsPerMeterX, 0u); // no pHYs chunk without a resolution
}

TEST(PalettePng, RefusesWhatAFileCannotHold)
{
    const std::vector<Colour> sixteen = Palette(16);
    const std::vector<Colour> five = Palette(5);
    std::vector<std::uint8_t> pixels(12, 3);
    // Writes on two threads to a sink that discards everything, so only the checks on the input
    // can fail.
    const auto write = [](const PalettePicture& picture, const PngTexts& texts) {
        return WritePalettePng(picture, texts, 2, [](std::string_view) { return true; });
    };
    EXPECT_THROW(write({pixels.data(), 0, 2, 4, sixteen}, {}), std::invalid_argument);
    EXPECT_THROW(write({pixels.data(), 4, 3, 3, sixteen}, {}), std::invalid_argument); // stride below the width
    EXPECT_THROW(write({pixels.data(), 4, 3, 4, {}}, {}), std::invalid_argument);
    // An empty key is refused, and so is an 80-character key, while a 79-character key is accepted
    // below.
    EXPECT_THROW(write({pixels.data(), 4, 3, 4, sixteen}, {{"", "x"}}), std::invalid_argument);
    EXPECT_THROW(write({pixels.data(), 4, 3, 4, sixteen}, {{std::string(80, 'k'), "x"}}), std::invalid_argument);
    // A key with letters outside ASCII is refused.
    EXPECT_THROW(write({pixels.data(), 4, 3, 4, sixteen}, {{"Grüße", "x"}}), std::invalid_argument);
    EXPECT_NO_THROW(write({pixels.data(), 4, 3, 4, five}, {{std::string(79, 'k'), "x"}}));
    // An index beyond the palette, of 16 colours and of 5.
    pixels[11] = 16;
    EXPECT_THROW(write({pixels.data(), 4, 3, 4, sixteen}, {}), std::invalid_argument);
    pixels[11] = 5;
    EXPECT_THROW(write({pixels.data(), 4, 3, 4, five}, {}), std::invalid_argument);
    EXPECT_NO_THROW(write({pixels.data(), 4, 3, 4, sixteen}, {}));
}

TEST(PalettePng, StopsWhenTheWriteFails)
{
    const std::vector<std::uint8_t> pixels(12, 3);
    const std::vector<Colour> palette = Palette(16);
    // The sink accepts failAt calls and refuses the next. Expecting exactly failAt + 1 calls
    // checks that the writer stops at the first refusal and then reports false.
    for (int failAt = 0; failAt < 12; ++failAt) {
        int calls = 0;
        const bool written = WritePalettePng({pixels.data(), 4, 3, 4, palette}, {{"Title", "x"}}, 1,
                                             [&](std::string_view) { return calls++ < failAt; });
        EXPECT_EQ(calls, failAt + 1) << "a call after the failed one";
        EXPECT_FALSE(written);
    }
}

} // namespace
} // namespace morvanes
