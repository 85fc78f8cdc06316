#pragma once
// Form6, "Recursive Figure": circles inscribed in circles for a typed ratio of radii, number of
// inscribed circles and number of levels. No timing display.

#include "subdivision/RecursiveCircles.h"
#include "surface/DrawingSurface.h"
#include "widgets/ParamField.h"

#include <QWidget>

#include <functional>

namespace morvanes {

class CircleWindow final : public QWidget {
    Q_OBJECT

public:
    explicit CircleWindow(std::function<void()> showMenu);

    DrawingSurface& Surface() { return *picture_; }
    // The values last committed with Enter (0 before that); "clear" keeps them.
    double RadiusRatio() const { return radiusRatio_; }
    double InscribedCount() const { return inscribedCount_; }
    double Level() const { return level_; }
    // What the last "start" drew: how many circles, and whether the circle budget cut it short.
    CircleRun LastRun() const { return lastRun_; }

    // The "start" handler, also driven by the benchmark.
    void Start();
    // The "clear" handler.
    void ClearPicture();

private:
    std::function<void()> showMenu_;
    RecursiveCircles circles_;
    double radiusRatio_ = 0;
    double inscribedCount_ = 0;
    double level_ = 0;
    CircleRun lastRun_;
    DrawingSurface* picture_ = nullptr;
    ParamField* fields_[3] = {};
};

} // namespace morvanes
