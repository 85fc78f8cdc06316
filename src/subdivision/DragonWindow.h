#pragma once
// Form8, "Dragon Curve": the dragon curve of a typed level, drawn as one path, and the time the
// drawing took.

#include "subdivision/DragonCurve.h"
#include "surface/DrawingSurface.h"
#include "widgets/Clock.h"
#include "widgets/ParamField.h"
#include "widgets/TimingPanel.h"

#include <QWidget>

#include <functional>

namespace morvanes {

class DragonWindow final : public QWidget {
    Q_OBJECT

public:
    // `clock` gives the start and finish readings of a drawing; it must outlive the window.
    DragonWindow(std::function<void()> showMenu, const Clock& clock);

    DrawingSurface& Surface() { return *picture_; }
    // The level last committed with Enter in Text1 (0 before that); "clear" keeps it.
    double Level() const { return level_; }

    // The "start" handler, also driven by the benchmark.
    void Start();
    // The "clear" handler.
    void ClearPicture();

private:
    std::function<void()> showMenu_;
    const Clock& clock_;
    DragonCurve dragon_;
    double level_ = 0;
    DrawingSurface* picture_ = nullptr;
    ParamField* levelField_ = nullptr;
    TimingPanel timing_;
};

} // namespace morvanes
