#pragma once
// Form3, "Koch Curve": the Koch snowflake at level 4, 7 or 10, chosen with three option buttons,
// and the time the drawing took.

#include "subdivision/KochCurve.h"
#include "surface/DrawingSurface.h"
#include "widgets/Clock.h"
#include "widgets/TimingPanel.h"

#include <QWidget>

#include <functional>

namespace morvanes {

class KochWindow final : public QWidget {
    Q_OBJECT

public:
    // `clock` gives the start and finish readings of a drawing; it must outlive the window.
    KochWindow(std::function<void()> showMenu, const Clock& clock);

    DrawingSurface& Surface() { return *picture_; }
    // 0 until an option button is clicked, then 4, 7 or 10; "clear" keeps it.
    int Level() const { return level_; }

    // The "start" handler, also driven by the benchmark.
    void Start();
    // The "clear" handler.
    void ClearPicture();

private:
    std::function<void()> showMenu_;
    const Clock& clock_;
    KochCurve koch_;
    int level_ = 0;
    DrawingSurface* picture_ = nullptr;
    TimingPanel timing_;
};

} // namespace morvanes
