/*
 * Turns a VectorPicture into SVG text in one pass. WriteSvg appends the header, the texts and the
 * background rectangle to a buffer, then appends each shape. It opens a new <g> whenever a shape's
 * colour, or its choice between fill and stroke, differs from the shape before it. The buffer goes
 * to the caller's write function whenever it reaches 64 KiB, and once more at the end. SvgDocument
 * collects those pieces into one string. EscapeXml guards every caller text; AppendNumber and
 * AppendColour format coordinates and colours.
 */
#include "core/vector/SvgWriter.h"

#include <charconv>
#include <cmath>

namespace morvanes {

namespace {

// A coordinate with at most three decimals and no trailing zeros.
void AppendNumber(std::string& out, double value)
{
    // Rounding comes before formatting, so 2.5004 prints as 2.5. For -0.0004, rounding gives -0.0;
    // the == 0.0 test turns that into +0.0, which prints as "0" instead of "-0".
    const double rounded = std::round(value * 1000.0) / 1000.0;
    char digits[64];
    const auto [end, ec] =
        std::to_chars(digits, digits + sizeof digits, rounded == 0.0 ? 0.0 : rounded, std::chars_format::fixed, 3);
    // A coordinate whose fixed form does not fit the 64 characters fails to convert. Its text is
    // then empty, and "0" is written in its place.
    std::string_view text(digits, ec == std::errc{} ? static_cast<std::size_t>(end - digits) : 0);
    // Trailing zeros are trimmed after the point, then the point itself if nothing follows it:
    // "12.500" becomes "12.5" and "3.000" becomes "3".
    if (text.find('.') != std::string_view::npos) {
        while (text.back() == '0')
            text.remove_suffix(1);
        if (text.back() == '.')
            text.remove_suffix(1);
    }
    out += text.empty() ? std::string_view("0") : text;
}

void AppendColour(std::string& out, Colour colour)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += '#';
    // Writes the low 24 bits as six hex digits, most significant first, so 0x12ab0f gives
    // "#12ab0f". Any higher bits are ignored.
    for (int shift = 20; shift >= 0; shift -= 4)
        out += Hex[(colour >> shift) & 0xF];
}

// What a run of shapes shares: its colour, and whether it fills (squares) or strokes.
struct Run {
    Colour colour;
    bool fills;

    friend bool operator==(const Run&, const Run&) = default;
};

} // namespace

std::string EscapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // Control characters other than tab and line feed are dropped rather than escaped, and
            // carriage return is dropped too. Bytes of 0x80 and above pass through unchanged, so
            // UTF-8 text keeps its multibyte sequences.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n')
                out += c;
            break;
        }
    }
    return out;
}

bool WriteSvg(const VectorPicture& picture, const SvgTexts& texts, const std::function<bool(std::string_view)>& write)
{
    constexpr std::size_t Piece = 64 * 1024;
    std::string out;
    out.reserve(Piece + 4096);
    // flush(false) writes only once the buffer has reached Piece; flush(true) writes whatever is
    // left, even an empty buffer. The buffer is cleared whether or not the write succeeds.
    const auto flush = [&](bool always) {
        if (out.size() < Piece && !always)
            return true;
        const bool written = write(out);
        out.clear();
        return written;
    };

    const std::string width = std::to_string(picture.width);
    const std::string height = std::to_string(picture.height);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + width + "\" height=\"" + height +
        "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
    // Each text named "Title" adds its own <title>, so duplicate Title entries give several.
    for (const auto& [name, text] : texts)
        if (name == "Title")
            out += "<title>" + EscapeXml(text) + "</title>\n";
    out += "<desc>";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += EscapeXml(texts[i].first);
        out += ": ";
        out += EscapeXml(texts[i].second);
    }
    out += "</desc>\n<metadata>\n<values xmlns=\"https://morvanes.org/picture\">\n";
    for (const auto& [name, text] : texts)
        out += "<value name=\"" + EscapeXml(name) + "\">" + EscapeXml(text) + "</value>\n";
    out += "</values>\n</metadata>\n";
    out += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"";
    AppendColour(out, picture.background);
    out += "\"/>\n<g shape-rendering=\"crispEdges\" stroke-width=\"1\" stroke-linecap=\"square\">\n";

    bool inRun = false;
    Run run{0, false};
    for (const VectorShape& shape : picture.shapes) {
        const Run next{shape.colour, shape.kind == ShapeKind::Square};
        // A group opens at the first shape and whenever the Run changes. Circles and polylines of
        // one colour both count as non-filling, so they share one stroke group.
        if (!inRun || next != run) {
            if (inRun)
                out += "</g>\n";
            out += next.fills ? "<g fill=\"" : "<g fill=\"none\" stroke=\"";
            AppendColour(out, next.colour);
            out += "\">\n";
            run = next;
            inRun = true;
        }
        switch (shape.kind) {
        case ShapeKind::Square:
            out += "<rect x=\"";
            AppendNumber(out, shape.x);
            out += "\" y=\"";
            AppendNumber(out, shape.y);
            out += "\" width=\"1\" height=\"1\"/>\n";
            break;
        case ShapeKind::Circle:
            out += "<circle cx=\"";
            AppendNumber(out, shape.x);
            out += "\" cy=\"";
            AppendNumber(out, shape.y);
            out += "\" r=\"";
            AppendNumber(out, shape.radius);
            out += "\"/>\n";
            break;
        case ShapeKind::Polyline:
            out += "<polyline points=\"";
            // The buffer may be flushed between points, which keeps a polyline of millions of
            // points from growing it without bound. A piece can therefore end in the middle of the
            // points attribute; only the concatenation of the pieces is a document.
            for (std::size_t i = 0; i < shape.count; ++i) {
                const VectorPoint& point = picture.points[shape.first + i];
                if (i)
                    out += ' ';
                AppendNumber(out, point.x);
                out += ',';
                AppendNumber(out, point.y);
                if (!flush(false))
                    return false;
            }
            out += "\"/>\n";
            break;
        }
        if (!flush(false))
            return false;
    }
    if (inRun)
        out += "</g>\n";
    out += "</g>\n</svg>\n";
    return flush(true);
}

std::string SvgDocument(const VectorPicture& picture, const SvgTexts& texts)
{
    std::string document;
    // This write never fails, so WriteSvg's result is ignored here.
    WriteSvg(picture, texts, [&](std::string_view piece) {
        document += piece;
        return true;
    });
    return document;
}

} // namespace morvanes
