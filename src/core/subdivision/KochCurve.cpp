#include "core/subdivision/KochCurve.h"

namespace morvanes {

// The drawing through the abstract canvas, compiled once for every caller that holds a Canvas&.
template void KochCurve::Draw<Canvas>(Canvas& canvas, int level);

} // namespace morvanes
