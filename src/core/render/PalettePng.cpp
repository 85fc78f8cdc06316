#include "core/render/PalettePng.h"

#include "core/render/WorkerPool.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <exception>
#include <latch>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>

namespace morvanes {

namespace {

// Rows of pixels per part at the least: a part below a megabyte is not worth a thread.
constexpr std::size_t PartBytes = std::size_t{1} << 20;
// Filtered rows are handed to zlib in blocks of about this many bytes, and taken back in pieces of it.
constexpr std::size_t BlockBytes = std::size_t{1} << 16;
// The longest IDAT chunk written (a chunk may hold up to 2^31 - 1 bytes).
constexpr std::size_t IdatBytes = std::size_t{1} << 28;

void PutBigEndian(std::string& to, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        to.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t Crc(std::uint32_t crc, std::string_view bytes)
{
    // zlib's lengths are unsigned ints: long data goes in pieces.
    while (!bytes.empty()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), std::numeric_limits<unsigned>::max());
        crc = static_cast<std::uint32_t>(
            crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<unsigned>(piece)));
        bytes.remove_prefix(piece);
    }
    return crc;
}

// One chunk: its length, type, data and the checksum of type and data.
bool WriteChunk(const std::function<bool(std::string_view)>& write, std::string_view type,
                std::initializer_list<std::string_view> pieces)
{
    std::size_t length = 0;
    for (const std::string_view piece : pieces)
        length += piece.size();
    if (length > 0x7FFFFFFFu)
        throw std::invalid_argument("WritePalettePng: a chunk longer than 2^31 - 1 bytes");
    std::string head;
    PutBigEndian(head, static_cast<std::uint32_t>(length));
    head += type;
    std::uint32_t crc = Crc(static_cast<std::uint32_t>(crc32(0, nullptr, 0)), type);
    for (const std::string_view piece : pieces)
        crc = Crc(crc, piece);
    std::string tail;
    PutBigEndian(tail, crc);
    if (!write(head))
        return false;
    for (const std::string_view piece : pieces)
        if (!piece.empty() && !write(piece))
            return false;
    return write(tail);
}

bool PlainAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == '\n' || (u >= 0x20 && u < 0x7F);
    });
}

struct Part {
    int firstRow = 0;
    int endRow = 0;
    bool last = false;
    std::string data;    // raw deflate, ending on a byte boundary (the last part: the final block)
    uLong adler = 1;     // Adler-32 of the filtered rows
    std::size_t raw = 0; // their length
    bool outOfRange = false;
    std::exception_ptr failure;
};

// Deflates rows [firstRow, endRow) of the picture, each a filter byte 0 and the row's indices at
// `bits` bits a pixel, high bits first.
void Compress(const PalettePicture& picture, int bits, Part& part)
{
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK)
        throw std::bad_alloc();
    struct End {
        z_stream& stream;
        ~End() { deflateEnd(&stream); }
    } end{stream};
    const auto width = static_cast<std::size_t>(picture.width);
    const std::size_t rowBytes = 1 + (bits == 4 ? (width + 1) / 2 : width);
    const std::size_t rowsPerBlock = std::max<std::size_t>(1, BlockBytes / rowBytes);
    const std::size_t colours = picture.palette.size();
    std::string block;
    std::array<Bytef, BlockBytes> out{};
    std::uint8_t high = 0; // the OR of every index, for the depth of four bits
    bool outOfRange = false;
    for (int row = part.firstRow; row < part.endRow;) {
        const int blockEnd = static_cast<int>(
            std::min<std::size_t>(static_cast<std::size_t>(part.endRow), static_cast<std::size_t>(row) + rowsPerBlock));
        block.resize(static_cast<std::size_t>(blockEnd - row) * rowBytes);
        auto* to = reinterpret_cast<std::uint8_t*>(block.data());
        for (; row < blockEnd; ++row, to += rowBytes) {
            const std::uint8_t* from = picture.pixels + static_cast<std::size_t>(row) * picture.stride;
            to[0] = 0; // no filter
            if ((colours & (colours - 1)) != 0)
                outOfRange =
                    outOfRange || std::any_of(from, from + width, [&](std::uint8_t i) { return i >= colours; });
            if (bits == 4) {
                std::size_t x = 0;
                for (; x + 1 < width; x += 2) {
                    high |= from[x] | from[x + 1];
                    to[1 + x / 2] = static_cast<std::uint8_t>(from[x] << 4 | from[x + 1]);
                }
                if (x < width) {
                    high |= from[x];
                    to[1 + x / 2] = static_cast<std::uint8_t>(from[x] << 4);
                }
            } else {
                std::copy_n(from, width, to + 1);
                for (std::size_t x = 0; x < width; ++x)
                    high |= from[x];
            }
        }
        part.adler = adler32_z(part.adler, reinterpret_cast<const Bytef*>(block.data()), block.size());
        part.raw += block.size();
        const bool lastBlock = row == part.endRow;
        stream.next_in = reinterpret_cast<Bytef*>(block.data());
        stream.avail_in = static_cast<uInt>(block.size());
        const int flush = !lastBlock ? Z_NO_FLUSH : part.last ? Z_FINISH : Z_SYNC_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            if (deflate(&stream, flush) == Z_STREAM_ERROR)
                throw std::bad_alloc();
            part.data.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    // A palette of 2^k colours (all plane pictures have 16) is checked by the OR of the indices.
    if ((colours & (colours - 1)) == 0)
        outOfRange = outOfRange || (high & ~static_cast<unsigned>(colours - 1)) != 0;
    part.outOfRange = outOfRange;
}

} // namespace

bool WritePalettePng(const PalettePicture& picture, const PngTexts& texts, int threads,
                     const std::function<bool(std::string_view)>& write)
{
    if (picture.pixels == nullptr || picture.width < 1 || picture.height < 1 ||
        picture.stride < static_cast<std::size_t>(picture.width) || picture.palette.empty() ||
        picture.palette.size() > 256)
        throw std::invalid_argument("WritePalettePng: no picture, or a palette of no colour or more than 256");
    for (const auto& [key, text] : texts)
        if (key.empty() || key.size() > 79 || !PlainAscii(key) || key.find('\n') != std::string::npos ||
            key.front() == ' ' || key.back() == ' ')
            throw std::invalid_argument("WritePalettePng: a text key must be 1 to 79 printable characters");
    const int bits = picture.palette.size() <= 16 ? 4 : 8;
    const auto width = static_cast<std::size_t>(picture.width);
    const std::size_t rowBytes = 1 + (bits == 4 ? (width + 1) / 2 : width);

    // The rows in parts of a megabyte or more, one a thread.
    const std::size_t total = rowBytes * static_cast<std::size_t>(picture.height);
    const std::size_t wanted =
        std::clamp<std::size_t>(total / PartBytes, 1, static_cast<std::size_t>(std::max(threads, 1)));
    const auto count = static_cast<int>(std::min<std::size_t>(wanted, static_cast<std::size_t>(picture.height)));
    std::vector<Part> parts(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p) {
        Part& part = parts[static_cast<std::size_t>(p)];
        part.firstRow = static_cast<int>(static_cast<std::int64_t>(picture.height) * p / count);
        part.endRow = static_cast<int>(static_cast<std::int64_t>(picture.height) * (p + 1) / count);
        part.last = p == count - 1;
    }
    const auto run = [&](Part& part) {
        try {
            Compress(picture, bits, part);
        } catch (...) {
            part.failure = std::current_exception();
        }
    };
    // The first part on this thread, the others on the program's worker pool (or here, should no
    // thread start).
    std::latch done(static_cast<std::ptrdiff_t>(parts.size() - 1));
    for (std::size_t p = 1; p < parts.size(); ++p) {
        const auto task = [&, p] {
            run(parts[p]);
            done.count_down();
        };
        try {
            WorkerPool::Instance().Run(task);
        } catch (const std::system_error&) {
            task();
        }
    }
    run(parts.front());
    done.wait();
    uLong adler = parts.front().adler;
    for (const Part& part : parts) {
        if (part.failure)
            std::rethrow_exception(part.failure);
        if (part.outOfRange)
            throw std::invalid_argument("WritePalettePng: an index beyond the palette");
        if (&part != &parts.front())
            adler = adler32_combine(adler, part.adler, static_cast<z_off_t>(part.raw));
    }

    if (!write("\x89PNG\r\n\x1a\n"))
        return false;
    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(picture.width));
    PutBigEndian(header, static_cast<std::uint32_t>(picture.height));
    header += {static_cast<char>(bits), 3, 0, 0, 0}; // palette colours, deflate, no filter, no interlace
    if (!WriteChunk(write, "IHDR", {header}))
        return false;
    std::string palette;
    for (const Colour colour : picture.palette)
        palette += {static_cast<char>(colour >> 16 & 0xFF), static_cast<char>(colour >> 8 & 0xFF),
                    static_cast<char>(colour & 0xFF)};
    if (!WriteChunk(write, "PLTE", {palette}))
        return false;
    if (picture.dotsPerMeterX > 0 && picture.dotsPerMeterY > 0) {
        std::string physical;
        PutBigEndian(physical, static_cast<std::uint32_t>(picture.dotsPerMeterX));
        PutBigEndian(physical, static_cast<std::uint32_t>(picture.dotsPerMeterY));
        physical.push_back(1); // per metre
        if (!WriteChunk(write, "pHYs", {physical}))
            return false;
    }
    for (const auto& [key, text] : texts) {
        const std::string_view zero("\0", 1);
        const bool plain = PlainAscii(text);
        // iTXt: keyword, no compression, no language, no translated keyword, then UTF-8.
        const std::string_view itxt("\0\0\0\0\0", 5);
        if (!(plain ? WriteChunk(write, "tEXt", {key, zero, text}) : WriteChunk(write, "iTXt", {key, itxt, text})))
            return false;
    }
    // The stream's header (deflate, a 32 KB window, the fastest level), the parts, its checksum, in
    // chunks of at most IdatBytes.
    std::string checksum;
    PutBigEndian(checksum, static_cast<std::uint32_t>(adler));
    for (std::size_t p = 0; p < parts.size(); ++p) {
        std::string_view data = parts[p].data;
        bool first = p == 0;
        do {
            const std::string_view piece = data.substr(0, IdatBytes);
            data.remove_prefix(piece.size());
            const bool last = p + 1 == parts.size() && data.empty();
            if (!WriteChunk(write, "IDAT",
                            {first ? std::string_view("\x78\x01", 2) : std::string_view(), piece,
                             last ? std::string_view(checksum) : std::string_view()}))
                return false;
            first = false;
        } while (!data.empty());
    }
    return WriteChunk(write, "IEND", {});
}

} // namespace morvanes
