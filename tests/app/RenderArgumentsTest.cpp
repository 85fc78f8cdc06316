// The render command's reading of its command line: a table of accepted command lines with the
// request each gives, and a table of refused ones with the words their one-line reason must hold.

#include "app/RenderCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace morvanes {
namespace {

using Args = std::vector<std::string>;
using Values = std::vector<std::pair<std::string, double>>;

// One accepted command line with everything the parse must give for it: the figure, the named
// values in the window's order, the pass limit (0 in every line-figure row below), the picture
// size and the output path.
struct Accepted {
    Args args;
    RenderFigure figure;
    Values values;
    int passes;
    int width;
    int height;
    std::string output;
};

// The plane figures that draw deep views keep every digit of their values, and read numbers beyond
// the range of doubles as their nearest double; the others still refuse those.
TEST(RenderArguments, DeepFiguresKeepTheirTexts)
{
    // 36 leading characters and then 3000 ones, far more digits than a double holds, so the kept
    // text and the double read from it must differ.
    const std::string digits = "-0.743643887037158704752191506114774" + std::string(3000, '1');
    // RealMax and ImagMax are 1e-400, below the smallest double; a plane figure drawing deep views
    // must still accept them.
    const RenderArguments deep =
        ParseRenderArguments({"mandelbrot", "RealMin=" + digits, "RealMax=+1e-400", "ImagMax=1e-400", "-o", "d.png"});
    ASSERT_EQ(deep.error, "");
    // The text is kept whole, all 3036 characters, while Value gives only the nearest double,
    // -0.7436438870371587.
    EXPECT_EQ(deep.request.Text("RealMin"), digits);
    EXPECT_EQ(deep.request.Value("RealMin"), -0.7436438870371587);
    // The leading '+' is dropped from the kept text, and 1e-400 reads as the double 0.0 rather
    // than being refused.
    EXPECT_EQ(deep.request.Text("RealMax"), "1e-400");
    EXPECT_EQ(deep.request.Value("RealMax"), 0.0);
    // A value left out of the command line has no text, even though the request still holds its
    // default number.
    EXPECT_EQ(deep.request.Text("ImagMin"), ""); // not given
    // The same 1e-400 is refused for newton, and a julia AReal of nan is refused too.
    EXPECT_NE(ParseRenderArguments({"newton", "RealMax=1e-400", "-o", "n.png"}).error, "");
    EXPECT_NE(ParseRenderArguments({"julia", "AReal=nan", "-o", "j.png"}).error, "");
}

// Each row is parsed on its own, and every field of the request is compared with the row's
// expected values.
TEST(RenderArguments, AcceptedCommandLinesGiveTheirRequest)
{
    // The defaults come from the nothing-given rows: mandelbrot 100 passes, julia and newton 30,
    // and the line figures 0. The plane figures are 405×405, Koch, dragon and circles 385×385, and
    // the automaton 533×261.
    const std::vector<Accepted> table = {
        // Nothing given: the README's values and the window's picture size and pass limit.
        {{"mandelbrot", "-o", "m.png"},
         RenderFigure::Mandelbrot,
         {{"RealMin", -2}, {"RealMax", 1}, {"ImagMin", -1.5}, {"ImagMax", 1.5}},
         100,
         405,
         405,
         "m.png"},
        {{"julia", "-o", "j.png"},
         RenderFigure::Julia,
         {{"RealMin", -1.6}, {"RealMax", 1.6}, {"ImagMin", -1}, {"ImagMax", 1}, {"AReal", -0.8}, {"AImag", 0.156}},
         30,
         405,
         405,
         "j.png"},
        {{"newton", "-o", "n.png"},
         RenderFigure::Newton,
         {{"RealMin", -2}, {"RealMax", 2}, {"ImagMin", -2}, {"ImagMax", 2}},
         30,
         405,
         405,
         "n.png"},
        {{"koch", "-o", "k.png"}, RenderFigure::Koch, {{"Level", 4}}, 0, 385, 385, "k.png"},
        {{"dragon", "-o", "d.png"}, RenderFigure::Dragon, {{"Level", 12}}, 0, 385, 385, "d.png"},
        {{"circles", "-o", "c.png"},
         RenderFigure::Circles,
         {{"RadiusRatio", 3}, {"InscribedCount", 6}, {"Level", 3}},
         0,
         385,
         385,
         "c.png"},
        {{"automaton", "-o", "a.png"}, RenderFigure::Automaton, {}, 0, 533, 261, "a.png"},
        // Values in any order around the figure, a leading '+', exponents; the window's order stays.
        {{"AImag=-1e-3", "julia", "AReal=+0.25", "--size", "810x600", "-o", "j.png", "RealMax=2"},
         RenderFigure::Julia,
         {{"RealMin", -1.6}, {"RealMax", 2}, {"ImagMin", -1}, {"ImagMax", 1}, {"AReal", 0.25}, {"AImag", -0.001}},
         30,
         810,
         600,
         "j.png"},
        {{"-o", "x.png", "newton", "Passes=7", "--size=1X2"},
         RenderFigure::Newton,
         {{"RealMin", -2}, {"RealMax", 2}, {"ImagMin", -2}, {"ImagMax", 2}},
         7,
         1,
         2,
         "x.png"},
        // The last of a repeated value or option counts.
        {{"mandelbrot", "RealMin=1", "RealMin=-3", "Passes=1", "Passes=+100000000", "-o", "a", "-o", "b", "--size",
          "32768x1"},
         RenderFigure::Mandelbrot,
         {{"RealMin", -3}, {"RealMax", 1}, {"ImagMin", -1.5}, {"ImagMax", 1.5}},
         100000000,
         32768,
         1,
         "b"},
        // The Koch levels are the window's three options; the other line figures take any finite value.
        {{"koch", "Level=10", "-o", "k"}, RenderFigure::Koch, {{"Level", 10}}, 0, 385, 385, "k"},
        {{"koch", "Level=7.0", "-o", "k"}, RenderFigure::Koch, {{"Level", 7}}, 0, 385, 385, "k"},
        {{"dragon", "Level=-3.5", "-o", "d"}, RenderFigure::Dragon, {{"Level", -3.5}}, 0, 385, 385, "d"},
        {{"circles", "InscribedCount=1e300", "RadiusRatio=-0.5", "Level=1e9", "-o", "c"},
         RenderFigure::Circles,
         {{"RadiusRatio", -0.5}, {"InscribedCount", 1e300}, {"Level", 1e9}},
         0,
         385,
         385,
         "c"},
    };
    // ASSERT_EQ inside this loop returns from the whole test, so the first refused row hides the
    // result of every row after it.
    for (const Accepted& row : table) {
        // Every failure below is printed with this row's arguments, so a failing row can be found
        // in the table.
        SCOPED_TRACE(testing::PrintToString(row.args));
        const RenderArguments parsed = ParseRenderArguments(row.args);
        // An accepted line must leave the error empty before its request is worth checking.
        ASSERT_EQ(parsed.error, "");
        // No accepted row asks for help, so help must stay false.
        EXPECT_FALSE(parsed.help);
        EXPECT_EQ(parsed.request.figure, row.figure);
        // The values are compared as one ordered list. Giving AImag before julia must still yield
        // RealMin … AImag in the window's order, with the defaults filled in where nothing was
        // given.
        EXPECT_EQ(parsed.request.values, row.values);
        EXPECT_EQ(parsed.request.passes, row.passes);
        // The width and height come from --size, which is read in both "810x600" and "--size=1X2"
        // forms with either case of x; without it they are the figure's default.
        EXPECT_EQ(parsed.request.width, row.width);
        EXPECT_EQ(parsed.request.height, row.height);
        EXPECT_EQ(parsed.request.output, row.output);
    }
}

// Passes=auto asks for the automatic count, from the window's standard one; a count given after it
// takes its place, as any value given twice does.
TEST(RenderArguments, PassesAuto)
{
    // One Passes case: the arguments, whether the request is marked automatic, and the count it
    // must hold.
    struct Case {
        Args args;
        bool automatic;
        int passes;
    };
    // With auto, passes still holds the figure's standard count (100 for mandelbrot, 30 for
    // newton), and a later Passes=500 clears automatic again.
    const Case cases[] = {
        {{"mandelbrot", "Passes=auto", "-o", "m"}, true, 100},
        {{"newton", "Passes=500", "Passes=auto", "-o", "n"}, true, 30},
        {{"julia", "Passes=auto", "Passes=500", "-o", "j"}, false, 500},
        {{"julia", "-o", "j"}, false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const RenderArguments parsed = ParseRenderArguments(c.args);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.request.automaticPasses, c.automatic);
        EXPECT_EQ(parsed.request.passes, c.passes);
    }
}

// --help or -h gives help even after a figure, values or -o, and even with no figure at all.
TEST(RenderArguments, HelpWinsOverEverythingElse)
{
    for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"koch", "Level=5", "--help"}, Args{"-o", "x", "-h"}}) {
        const RenderArguments parsed = ParseRenderArguments(args);
        EXPECT_TRUE(parsed.help) << testing::PrintToString(args);
    }
    // Arguments that are refused before --help is reached stay refused.
    EXPECT_FALSE(ParseRenderArguments({"--bogus", "--help"}).help);
}

// --antialias: the samples a side for a plane figure (1, the default, is off); a line figure has none
// to average, and --from keeps it beside the picture's recipe.
TEST(RenderArguments, AntialiasIsKeptForPlaneFiguresOnly)
{
    // Each pair is a command line and its expected samples a side. "+4" is accepted and then
    // replaced by a later 2, and koch's 4 is dropped to 1 because a line figure has nothing to
    // average.
    const std::vector<std::pair<Args, int>> table = {
        {{"mandelbrot", "-o", "m.png"}, 1},
        {{"julia", "--antialias", "3", "-o", "j.png"}, 3},
        {{"newton", "--antialias", "+4", "--antialias", "2", "-o", "n.png"}, 2},
        {{"mandelbrot", "--antialias", "1", "-o", "m.png"}, 1},
        {{"koch", "--antialias", "4", "-o", "k.png"}, 1},
    };
    // Each line must parse without error and give exactly the listed sample count.
    for (const auto& [args, samples] : table) {
        const RenderArguments parsed = ParseRenderArguments(args);
        ASSERT_EQ(parsed.error, "") << testing::PrintToString(args);
        EXPECT_EQ(parsed.request.antialias, samples) << testing::PrintToString(args);
    }
    // Each of 0, 5, 2x2, -1 and an empty value is refused; every count the tables here accept lies
    // from 1 to 4.
    for (const char* bad : {"0", "5", "2x2", "-1", ""}) {
        const RenderArguments parsed = ParseRenderArguments({"mandelbrot", "--antialias", bad, "-o", "m.png"});
        EXPECT_NE(parsed.error, "") << bad;
    }
}

// One refused command line and a piece of text its error must contain. It is matched as a
// substring, so a row may name only part of the message.
struct Refused {
    Args args;
    std::string reason; // words the reason holds
};

// Each refused line must give an error that contains the row's words, holds no line break, and
// never turns into help.
TEST(RenderArguments, RefusedCommandLinesNameTheirProblem)
{
    // Some rows give the full message, such as "Passes=0: Passes must be a whole number from 1 to
    // 100000000". Others give only the key words, so the wording around them may change without
    // breaking this table.
    const std::vector<Refused> table = {
        {{}, "no figure given"},
        {{"-o", "x.png"}, "no figure given"},
        {{"sierpinski", "-o", "x.png"}, "unknown figure 'sierpinski'"},
        {{"Mandelbrot", "-o", "x.png"}, "unknown figure 'Mandelbrot'"},
        {{"mandelbrot", "julia", "-o", "x.png"}, "unexpected argument 'julia'"},
        {{"mandelbrot", "--colour", "-o", "x.png"}, "unknown option '--colour'"},
        {{"mandelbrot", "-O", "x.png"}, "unknown option '-O'"},
        {{"mandelbrot"}, "no output file given"},
        {{"mandelbrot", "-o"}, "-o needs a value"},
        {{"mandelbrot", "-o", ""}, "-o needs a value"},
        {{"mandelbrot", "-o", "x", "--size"}, "--size needs a value"},
        // Names: each figure takes its own.
        {{"mandelbrot", "Level=4", "-o", "x"}, "mandelbrot has no value named 'Level'"},
        {{"mandelbrot", "AReal=1", "-o", "x"}, "no value named 'AReal'"},
        {{"mandelbrot", "realmin=1", "-o", "x"}, "no value named 'realmin'"},
        {{"koch", "Passes=10", "-o", "x"}, "koch has no value named 'Passes'"},
        {{"automaton", "Level=1", "-o", "x"}, "automaton has no value named 'Level'"},
        {{"dragon", "=4", "-o", "x"}, "no value named ''"},
        // Values: the whole text must be a finite number.
        {{"mandelbrot", "RealMin=abc", "-o", "x"}, "RealMin=abc: the value is not a number"},
        {{"dragon", "Level=4x", "-o", "x"}, "Level=4x: the value is not a number"},
        {{"mandelbrot", "RealMin= 1", "-o", "x"}, "not a number"},
        {{"mandelbrot", "RealMin=1 ", "-o", "x"}, "not a number"},
        {{"mandelbrot", "RealMin=++1", "-o", "x"}, "not a number"},
        {{"mandelbrot", "RealMin=+-1", "-o", "x"}, "not a number"},
        {{"mandelbrot", "RealMin=0x10", "-o", "x"}, "not a number"},
        {{"mandelbrot", "RealMin=1,5", "-o", "x"}, "not a number"},
        {{"mandelbrot", "RealMin=", "-o", "x"}, "RealMin=: no value given"},
        {{"mandelbrot", "RealMin=nan", "-o", "x"}, "not a finite number"},
        {{"julia", "AReal=-inf", "-o", "x"}, "not a finite number"},
        {{"circles", "Level=infinity", "-o", "x"}, "not a finite number"},
        {{"circles", "RadiusRatio=1e999", "-o", "x"}, "not a finite number"},
        {{"koch", "Level=5", "-o", "x"}, "Level 4, 7 or 10"},
        {{"koch", "Level=4.5", "-o", "x"}, "Level 4, 7 or 10"},
        {{"koch", "Level=0", "-o", "x"}, "Level 4, 7 or 10"},
        // Passes: a whole number from 1 to 100,000,000.
        {{"mandelbrot", "Passes=0", "-o", "x"}, "Passes=0: Passes must be a whole number from 1 to 100000000"},
        {{"mandelbrot", "Passes=100000001", "-o", "x"}, "whole number from 1 to 100000000"},
        {{"newton", "Passes=1e99", "-o", "x"}, "whole number"},
        {{"newton", "Passes=1e3", "-o", "x"}, "whole number"},
        {{"julia", "Passes=2.5", "-o", "x"}, "whole number"},
        {{"julia", "Passes=-5", "-o", "x"}, "whole number"},
        {{"julia", "Passes=99999999999999999999999", "-o", "x"}, "whole number"},
        {{"julia", "Passes=nan", "-o", "x"}, "Passes=nan: Passes must be a whole number from 1 to 100000000, or auto"},
        {{"julia", "Passes=-1", "-o", "x"}, "whole number"},
        {{"julia", "Passes=many", "-o", "x"}, "whole number"},
        {{"julia", "Passes=", "-o", "x"}, "whole number"},
        {{"julia", "Passes=Auto", "-o", "x"}, "or auto"},
        {{"julia", "Passes=auto1", "-o", "x"}, "or auto"},
        {{"koch", "Passes=auto", "-o", "x"}, "koch has no value named 'Passes'"},
        // Sizes.
        {{"mandelbrot", "--size", "0x10", "-o", "x"}, "--size 0x10: width and height must be at least 1"},
        {{"mandelbrot", "--size", "10x0", "-o", "x"}, "at least 1"},
        {{"mandelbrot", "--size", "100000x100000", "-o", "x"}, "would not fit in memory"},
        {{"mandelbrot", "--size", "32769x1", "-o", "x"}, "would not fit in memory"},
        {{"mandelbrot", "--size", "1x99999999999999999999999", "-o", "x"}, "would not fit in memory"},
        {{"mandelbrot", "--size", "10", "-o", "x"}, "--size 10: expected WIDTHxHEIGHT"},
        {{"mandelbrot", "--size", "10x", "-o", "x"}, "expected WIDTHxHEIGHT"},
        {{"mandelbrot", "--size", "x10", "-o", "x"}, "expected WIDTHxHEIGHT"},
        {{"mandelbrot", "--size", "-1x5", "-o", "x"}, "expected WIDTHxHEIGHT"},
        {{"mandelbrot", "--size", "+5x5", "-o", "x"}, "expected WIDTHxHEIGHT"},
        {{"mandelbrot", "--size", "5x5x5", "-o", "x"}, "expected WIDTHxHEIGHT"},
        {{"mandelbrot", "--size", "5.0x5", "-o", "x"}, "expected WIDTHxHEIGHT"},
        {{"mandelbrot", "--size=", "-o", "x"}, "expected WIDTHxHEIGHT"},
    };
    // Each row is parsed from fresh, with no state carried over from the row before it.
    for (const Refused& row : table) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const RenderArguments parsed = ParseRenderArguments(row.args);
        // A refused line never asks for help, not even when its error comes before any --help
        // could be reached.
        EXPECT_FALSE(parsed.help);
        // find returns npos when the words are missing; the full error is printed so the actual
        // wording can be compared with the row.
        EXPECT_NE(parsed.error.find(row.reason), std::string::npos) << "reason: " << parsed.error;
        // The reason must be a single line, with no '\n' anywhere in it; the command adds its own
        // line ending when it prints the message.
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "reason: " << parsed.error;
    }
}

} // namespace
} // namespace morvanes
