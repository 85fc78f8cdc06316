#pragma once
// The three point rules of the plane windows. The scan hands each rule the two loop counters of one
// grid point; the rule iterates from there and returns the pass at which the point escaped or
// settled (n >= 1, plotted in a colour chosen by n) or 0 (left unplotted). No state carries over from
// one point to the next. The rules are small callables defined here so that ScanPlane, a template
// over the rule, inlines them into its loop.
//
// Arithmetic follows the order of operations of the iteration as written, in double precision; the
// escape and settle tests are strict. Overflow is settled as follows: an escape-time point whose
// squared modulus is not finite (or a coordinate that is not) escapes at the current pass; a Newton
// point whose fourth power leaves the double range, whose iterate becomes 0, or that produces any
// other non-finite value does not settle (0). No rule ever returns anything outside 0 … its limit.
//
// Each rule carries its pass limit (any int below INT_MAX; one below 1 counts nothing), by default
// the window's, so `MandelbrotPointRule{}` is the Mandelbrot window's rule. The vector kernels of
// PassKernels.h give exactly these rules' answers; these stay the reference for them.

#include <cmath>
#include <limits>
#include <type_traits>

namespace morvanes {

// Anything callable as rule(re, im) → pass count.
template <class Rule>
concept PointRule = std::is_invocable_r_v<int, Rule&, double, double>;

constexpr int MandelbrotPassLimit = 100;
constexpr int JuliaPassLimit = 30;
constexpr int NewtonPassLimit = 30;
// Bound on the squared modulus: a point escapes once |z|² > 4, that is |z| > 2.
constexpr double EscapeBound = 4.0;
// The weight of the current iterate in the Newton-type step (0.67, deliberately not 2/3).
constexpr double NewtonCoefficient = 0.67;
// 5 × 10⁻⁶, evaluated as the product of 5 and 10 to the power −6.
inline const double NewtonTolerance = 5.0 * std::pow(10.0, -6);

namespace detail {

// One escape-time iteration z ← z² + c from (x, y); returns the first pass 1 … limit whose iterate
// lies outside the disc of radius 2, or 0. The squares of the escape test are the squares the next
// pass needs, so they are computed once and carried over (the same products, so the same results).
// The negated test also lets a NaN modulus escape.
constexpr int EscapePass(double x, double y, double cRe, double cIm, int limit)
{
    double xx = x * x;
    double yy = y * y;
    for (int n = 1; n <= limit; ++n) {
        const double nextX = (xx - yy) + cRe;
        const double nextY = 2.0 * x * y + cIm;
        x = nextX;
        y = nextY;
        xx = x * x;
        yy = y * y;
        if (!(xx + yy <= EscapeBound))
            return n;
    }
    return 0;
}

} // namespace detail

// z ← z² + c from z = 0, c the grid point; at most Limit passes.
struct MandelbrotPointRule {
    int Limit = MandelbrotPassLimit;

    constexpr int operator()(double re, double im) const { return detail::EscapePass(0.0, 0.0, re, im, Limit); }
};

// z ← z² + A from z = the grid point, for the window's constant A; at most Limit passes.
struct JuliaPointRule {
    double AReal = 0.0;
    double AImag = 0.0;
    int Limit = JuliaPassLimit;

    constexpr int operator()(double re, double im) const { return detail::EscapePass(re, im, AReal, AImag, Limit); }
};

// z ← 0.67 z + 1 / (3 z²) from z = the grid point; returns the pass n (2 … Limit) at which
// two consecutive step lengths first differ by less than NewtonTolerance, or 0. Points within the
// tolerance of the origin on both axes are not iterated.
struct NewtonPointRule {
    int Limit = NewtonPassLimit;

    int operator()(double re, double im) const
    {
        if (std::fabs(re) < NewtonTolerance && std::fabs(im) < NewtonTolerance)
            return 0;
        constexpr double Largest = std::numeric_limits<double>::max();
        double x = re;
        double y = im;
        double previousStep = 0.0;
        for (int n = 1; n <= Limit; ++n) {
            const double xx = x * x;
            const double yy = y * y;
            const double threeFourth = ((xx + yy) * (xx + yy)) * 3.0;
            const double q = 1.0 / threeFourth;
            // Fourth power out of range, an iterate of 0 (q infinite) or a NaN: never settles.
            if (!(threeFourth <= Largest) || !(q <= Largest))
                return 0;
            const double nextX = NewtonCoefficient * x + (xx - yy) * q;
            const double nextY = NewtonCoefficient * y - ((2.0 * x) * y) * q;
            if (n >= 2) {
                const double dx = nextX - x;
                const double dy = nextY - y;
                const double step = std::sqrt(dx * dx + dy * dy);
                if (!(step <= Largest))
                    return 0;
                if (std::fabs(step - previousStep) < NewtonTolerance)
                    return n;
                previousStep = step;
            }
            x = nextX;
            y = nextY;
        }
        return 0;
    }
};

} // namespace morvanes
