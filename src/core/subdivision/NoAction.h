#pragma once
// An action that takes any arguments and does nothing: passed as the leaf or drawing action of a
// figure's walk, it leaves the bare walk, as a benchmark times it.

namespace morvanes {

struct NoAction {
    template <typename... Args>
    constexpr void operator()(Args&&...) const
    { }
};

} // namespace morvanes
