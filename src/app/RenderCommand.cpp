/*
 * Turns the arguments of the render command into a RenderRequest and runs it. ExpandFromPicture
 * goes first: it replaces --from SAVED.png with the saved figure's name, its NAME=VALUE pairs and
 * a --size, then the remaining arguments, so anything given on the command line comes later and
 * wins. ParseRenderArguments reads the options and the figure, seeds the figure's defaults,
 * applies the assignments in order and checks the output name. RunRenderCommand chains the two,
 * sets up Ctrl+C and progress reporting, and hands the request to RenderToFile; the usage and
 * version texts are built here too.
 */
#include "app/RenderCommand.h"

#include "core/text/ValueText.h"
#include "ui/PictureFile.h"
#include "ui/Program.h"

#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <string_view>

namespace morvanes {

namespace {

// Upper bound for a given Passes count, the same range quoted in the error and usage texts.
constexpr int MaxPasses = 100'000'000;

// The whole text as a plain decimal in [low, high] (digits only after an optional '+').
std::optional<long long> ParseWhole(std::string_view text, long long low, long long high)
{
    // Only a leading '+' may come before the digits: '-5', ' 5' and an empty text all fail the
    // first-character test.
    const std::string_view digits = WithoutLeadingPlus(text);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars fails on a number too large for long long, and a trailing character leaves end
    // short of the text, so '4x' fails while '+42' in [1, 100] gives 42.
    if (ec != std::errc{} || end != digits.data() + digits.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::string NamesOf(const FigureInfo& info)
{
    // Names of the figure's default values, separated by spaces, then Passes when the figure takes
    // a count; 'none' when there is nothing to list.
    std::string names;
    for (const auto& [name, value] : info.defaults) {
        if (!names.empty())
            names += ' ';
        names += name;
    }
    if (info.passes > 0)
        names += " Passes";
    return names.empty() ? "none" : names;
}

// Figure names joined by ', ', as quoted in the error messages.
std::string FigureNames()
{
    std::string names;
    for (const FigureInfo& info : Figures())
        names += (names.empty() ? "" : ", ") + std::string(info.name);
    return names;
}

// A side of "--size": digits only, nothing around them; -1 for anything else, and 1 past the largest
// side for a number too long to read.
long long ParseSide(std::string_view text)
{
    // Anything but bare digits, including '+5' and an empty side, is -1, which the caller reports
    // as malformed.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A digit string too long for long long is read as MaxRenderSide + 1, so it is reported as too
    // large rather than malformed; 0 passes through to the minimum check.
    return ec == std::errc{} && value <= MaxRenderSide ? value : MaxRenderSide + 1LL;
}

// Reads "--size WxH"; the reason when the text is no such size.
std::optional<std::pair<int, int>> ParseSize(std::string_view text, std::string* error)
{
    // The first x or X splits the text: '8x8x8' leaves '8x8' as the height, which is not all
    // digits, so the size is malformed.
    const std::size_t cross = text.find_first_of("xX");
    const long long width = cross == std::string_view::npos ? -1 : ParseSide(text.substr(0, cross));
    const long long height = cross == std::string_view::npos ? -1 : ParseSide(text.substr(cross + 1));
    const std::string quoted = "--size " + std::string(text);
    // Checked in this order: form, then at least 1, then the largest side; '0x5' gets the second
    // message and '810' the first.
    if (width < 0 || height < 0) {
        *error = quoted + ": expected WIDTHxHEIGHT in pixels, e.g. 810x810";
        return std::nullopt;
    }
    if (width < 1 || height < 1) {
        *error = quoted + ": width and height must be at least 1";
        return std::nullopt;
    }
    if (width > MaxRenderSide || height > MaxRenderSide) {
        *error = quoted + ": the picture would not fit in memory (at most " + std::to_string(MaxRenderSide) +
            " pixels a side)";
        return std::nullopt;
    }
    return std::pair{static_cast<int>(width), static_cast<int>(height)};
}

// Applies NAME=VALUE to the request of `info`; the reason when it cannot.
bool ApplyValue(const FigureInfo& info, std::string_view assignment, RenderRequest& request, std::string* error)
{
    // Callers pass only texts containing '=', so equals is always found; the name ends at the
    // first '=' and everything after it, further '=' included, is the value text.
    const std::size_t equals = assignment.find('=');
    const std::string name(assignment.substr(0, equals));
    const std::string_view text = assignment.substr(equals + 1);
    const std::string quoted = std::string(assignment);
    // Passes is handled here only for figures with a default count; for the others it falls
    // through to the value search and is reported as an unknown name.
    if (name == "Passes" && info.passes > 0) {
        if (text == "auto") {
            // auto marks the count as automatic and resets it to the figure's default count.
            request.automaticPasses = true;
            request.passes = info.passes;
            return true;
        }
        const auto passes = ParseWhole(text, 1, MaxPasses);
        if (!passes) {
            *error = quoted + ": Passes must be a whole number from 1 to 100000000, or auto";
            return false;
        }
        request.passes = static_cast<int>(*passes);
        // Cleared so that a later number overrides an earlier auto: 'Passes=auto Passes=50' ends
        // with 50 fixed passes.
        request.automaticPasses = false;
        return true;
    }
    // Only names already seeded from the figure's defaults are accepted; a repeated name
    // overwrites the earlier value.
    for (auto& [known, value] : request.values) {
        if (known != name)
            continue;
        std::string why;
        // Mandelbrot and Julia values are parsed with the deep flag set, and their text is also
        // kept.
        const bool deep = info.figure == RenderFigure::Mandelbrot || info.figure == RenderFigure::Julia;
        const std::optional<double> parsed = ParseValueText(text, &why, deep);
        if (!parsed) {
            *error = quoted + ": " + (text.empty() ? std::string("no value given") : "the value " + why);
            return false;
        }
        // The check covers every value of the Koch figure, whatever its name.
        if (info.figure == RenderFigure::Koch && *parsed != 4.0 && *parsed != 7.0 && *parsed != 10.0) {
            *error = quoted + ": the Koch curve is drawn at Level 4, 7 or 10";
            return false;
        }
        value = *parsed;
        if (deep) {
            // Any earlier text for the same name is removed first, so texts holds one entry per
            // name, the last one given, stored without its leading '+'.
            std::erase_if(request.texts, [&](const auto& given) { return given.first == name; });
            request.texts.emplace_back(name, std::string(WithoutLeadingPlus(text)));
        }
        return true;
    }
    *error = std::string(info.name) + " has no value named '" + name + "' (its values: " + NamesOf(info) + ")";
    return false;
}

} // namespace

RenderArguments ParseRenderArguments(const std::vector<std::string>& arguments)
{
    RenderArguments result;
    const FigureInfo* info = nullptr;
    std::vector<std::string> assignments;
    std::optional<std::pair<int, int>> size;
    bool outputGiven = false;
    int antialias = 1;
    // Records the reason and returns the result as it stands; every error path returns through it.
    const auto fail = [&](std::string reason) {
        result.error = std::move(reason);
        return result;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Help wins only if no earlier argument has already failed: '--bogus --help' reports the
        // unknown option.
        if (argument == "--help" || argument == "-h") {
            result.help = true;
            return result;
        }
        if (argument == "-o" || argument == "--size" || argument == "--antialias") {
            // The next argument is taken as the value whatever it looks like, so '-o --size'
            // writes to a file named --size; only a missing or empty next argument fails.
            if (i + 1 == arguments.size() || arguments[i + 1].empty())
                return fail(argument + " needs a value");
            const std::string& value = arguments[++i];
            if (argument == "--antialias") {
                const auto samples = ParseWhole(value, 1, MaxAntialias);
                if (!samples)
                    return fail("--antialias " + value +
                                ": expected 1, 2, 3 or 4 (samples a side of each pixel; 1 is off)");
                antialias = static_cast<int>(*samples);
                continue;
            }
            if (argument == "-o") {
                result.request.output = value;
                outputGiven = true;
                continue;
            }
            std::string error;
            size = ParseSize(value, &error);
            if (!size)
                return fail(error);
            continue;
        }
        // Only --size has an '=' form; '-o=x' and '--antialias=2' start with '-' and are rejected
        // as unknown options.
        if (argument.starts_with("--size=")) {
            std::string error;
            size = ParseSize(std::string_view(argument).substr(7), &error);
            if (!size)
                return fail(error);
            continue;
        }
        if (argument.starts_with("-"))
            return fail("unknown option '" + argument + "'");
        // Assignments are collected and applied after the loop, so they may come before or after
        // the figure name.
        if (argument.find('=') != std::string::npos) {
            assignments.push_back(argument);
            continue;
        }
        // Only one bare word names the figure; a second one is an error.
        if (info)
            return fail("unexpected argument '" + argument + "' (values are given as NAME=VALUE)");
        info = FindFigure(argument);
        if (!info)
            return fail("unknown figure '" + argument + "' (one of " + FigureNames() + ")");
    }
    if (!info)
        return fail("no figure given (one of " + FigureNames() + ")");

    RenderRequest& request = result.request;
    request.figure = info->figure;
    // Defaults are seeded before the assignments so that ApplyValue finds each name and later
    // assignments overwrite earlier ones.
    for (const auto& [name, value] : info->defaults)
        request.values.emplace_back(name, value);
    request.passes = info->passes;
    for (const std::string& assignment : assignments) {
        std::string error;
        if (!ApplyValue(*info, assignment, request, &error))
            return fail(error);
    }
    // A --size given more than once keeps the last; without one, the figure's own picture size is
    // used.
    request.width = size ? size->first : info->width;
    request.height = size ? size->second : info->height;
    // --antialias is checked for every figure but kept only for plane figures; the others always
    // use 1.
    request.antialias = IsPlaneFigure(info->figure) ? antialias : 1;
    // Checked after the values, so a bad value is reported before a missing -o.
    if (!outputGiven)
        return fail("no output file given (-o FILE.png)");
    if (IsPlaneFigure(info->figure) && OutputIsSvg(request.output))
        return fail("-o " + request.output + ": plane pictures are PNG only (the " + info->name +
                    " picture is a grid of computed points, with no lines to draw); write a .png file");
    return result;
}

std::optional<std::vector<std::string>> ExpandFromPicture(const std::vector<std::string>& arguments, std::string* error)
{
    std::optional<std::string> from;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string> path;
        if (argument == "--from") {
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                *error = "--from needs a file";
                return std::nullopt;
            }
            path = arguments[++i];
        } else if (argument.starts_with("--from=")) {
            path = argument.substr(7);
        } else if (argument == "-o" || argument == "--size" || argument == "--antialias") {
            rest.push_back(argument);
            if (i + 1 < arguments.size())
                rest.push_back(arguments[++i]);
            continue;
        } else {
            rest.push_back(argument);
            continue;
        }
        // A second --from, in either form, is refused.
        if (from) {
            *error = "--from given twice";
            return std::nullopt;
        }
        from = path;
    }
    if (!from)
        return arguments;
    // A bare word that names a figure conflicts with the picture's own figure; other bare words
    // are left for ParseRenderArguments, which rejects them as extra arguments.
    for (const std::string& argument : rest)
        if (!argument.starts_with("-") && argument.find('=') == std::string::npos && FindFigure(argument)) {
            *error = "unexpected argument '" + argument + "' (--from takes the figure from the picture)";
            return std::nullopt;
        }

    QString why;
    const std::optional<PictureRecipe> recipe = ReadPicture(QString::fromStdString(*from), &why);
    if (!recipe) {
        *error = why.toStdString();
        return std::nullopt;
    }
    const FigureInfo* info = nullptr;
    // The picture's title is matched against each figure's window title; the loop does not stop at
    // a match, so the last match is used.
    for (const FigureInfo& known : Figures())
        if (recipe->title == QLatin1String(known.title))
            info = &known;
    if (!info) {
        *error = *from + ": no figure of this program is titled " + recipe->title.toStdString();
        return std::nullopt;
    }
    // Example: a saved picture yields FIGURE, its values as NAME=VALUE and '--size 405x405', then
    // the rest, such as 'Passes=500 -o out.png', so Passes=500 is applied after the file's own
    // value.
    std::vector<std::string> expanded{info->name};
    for (const auto& [name, text] : recipe->values)
        expanded.push_back(name.toStdString() + "=" + text.toStdString());
    expanded.push_back("--size");
    expanded.push_back(std::to_string(recipe->width) + "x" + std::to_string(recipe->height));
    expanded.insert(expanded.end(), rest.begin(), rest.end());
    return expanded;
}

std::string ProgramUsage()
{
    return "Usage: morvanes                 open the menu of the seven figures (needs a display)\n"
           "       morvanes FILE.png        open a picture the program saved, in its figure's window\n"
           "       morvanes render ...      draw a figure to a PNG or SVG file (see morvanes render --help)\n"
           "       morvanes --help          show this text\n"
           "       morvanes --version       show the version\n";
}

std::string RenderUsage()
{
    return "Usage: morvanes render FIGURE [NAME=VALUE ...] [--size WxH] -o FILE.png|FILE.svg\n"
           "\n"
           "       morvanes render --from SAVED.png [NAME=VALUE ...] [--size WxH] [--antialias N] -o "
           "FILE.png|FILE.svg\n"
           "\n"
           "Draws a figure to a PNG file, without a display. koch, dragon, circles and automaton\n"
           "can also be written as an SVG drawing: give -o a name ending in .svg. --from draws a\n"
           "picture saved by the program again, from the figure, values and size it carries;\n"
           "values and --size given after it take the place of the file's.\n"
           "\n"
           "FIGURE and the values it takes (with the values used when one is not given):\n"
           "  mandelbrot  RealMin=-2 RealMax=1 ImagMin=-1.5 ImagMax=1.5 Passes=100\n"
           "  julia       RealMin=-1.6 RealMax=1.6 ImagMin=-1 ImagMax=1 AReal=-0.8 AImag=0.156 Passes=30\n"
           "  newton      RealMin=-2 RealMax=2 ImagMin=-2 ImagMax=2 Passes=30\n"
           "  koch        Level=4 (4, 7 or 10)\n"
           "  dragon      Level=12\n"
           "  circles     RadiusRatio=3 InscribedCount=6 Level=3\n"
           "  automaton   (no values)\n"
           "\n"
           "A value is a decimal number (1.5, -2, 1e-10); Passes is a whole number from 1 to 100000000,\n"
           "or auto: as many as the picture needs, chosen as the windows' Automatic does.\n"
           "--size defaults to the window's picture: 405x405 for the plane figures, 385x385 for\n"
           "koch, dragon and circles, 533x261 for automaton. At most 32768 pixels a side.\n"
           "--antialias N (plane figures; 2, 3 or 4) makes every pixel the average colour of N x N\n"
           "grid points; 1, the default, is off.\n"
           "\n"
           "Example: morvanes render mandelbrot RealMin=-0.75 RealMax=-0.74 ImagMin=0.1 ImagMax=0.11 \\\n"
           "             Passes=1000 --size 1000x1000 -o seahorse.png\n";
}

std::string VersionLine() { return std::string(ProgramName) + " " + ProgramVersion + "\n"; }

namespace {

// Set by Ctrl+C; the render polls it.
std::atomic<bool> g_interrupted{false};

// The handler does nothing but set the flag, which RenderToFile receives by address.
extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

} // namespace

int RunRenderCommand(const std::vector<std::string>& arguments)
{
    std::string fromError;
    const std::optional<std::vector<std::string>> expanded = ExpandFromPicture(arguments, &fromError);
    // Errors from --from are reported before any other argument is parsed; argument errors exit
    // with 2.
    if (!expanded) {
        std::fprintf(stderr, "morvanes render: %s\n", fromError.c_str());
        return 2;
    }
    const RenderArguments parsed = ParseRenderArguments(*expanded);
    if (parsed.help) {
        std::fputs(RenderUsage().c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "morvanes render: %s\n", parsed.error.c_str());
        return 2;
    }
    // Installed only once the arguments are accepted; from here on SIGINT sets g_interrupted
    // instead of ending the process at once.
    std::signal(SIGINT, OnInterrupt);

    // On a terminal, a progress line rewritten in place; elsewhere nothing.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    bool progressShown = false;
    const auto progress = [&](int done, int total) {
        // A total of 0 prints nothing and so avoids a division by zero; 100LL keeps done × 100 in
        // long long: 3 of 8 shows 37%.
        if (total > 0) {
            std::fprintf(stderr, "\rmorvanes render: %3d%%", static_cast<int>(100LL * done / total));
            std::fflush(stderr);
            progressShown = true;
        }
    };
    std::string reason;
    const int status = RenderToFile(parsed.request, &g_interrupted,
                                    terminal ? std::function<void(int, int)>(progress) : nullptr, &reason);
    // On success the finished line is kept by ending it with a newline; otherwise '\r\033[K' goes
    // back to its start and clears it before any message.
    if (progressShown)
        std::fputs(status == 0 ? "\n" : "\r\033[K", stderr);
    // Only status 2 comes with a reason to print here; any other status is returned as it is.
    if (status == 2)
        std::fprintf(stderr, "morvanes render: %s\n", reason.c_str());
    return status;
}

} // namespace morvanes
