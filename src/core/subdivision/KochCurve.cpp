#include "core/subdivision/KochCurve.h"

namespace morvanes {

// The drawing through the abstract canvas, compiled once for every caller that holds a Canvas&.
template FigureResult KochCurve::Draw<Canvas>(Canvas& canvas, const KochParams& params);

} // namespace morvanes
