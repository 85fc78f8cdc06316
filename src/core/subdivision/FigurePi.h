#pragma once

namespace morvanes {

// π as the Koch and circle figures write it, to five decimals. It is deliberately not the true π:
// the pictures are defined with it (the circle figure's child at angle 3.14159 lies 0.00027 units
// off the axis, the snowflake's vertices sit where 3.14159 puts them), so a "more exact" value
// would change what they draw.
inline constexpr double FigurePi = 3.14159;

} // namespace morvanes
