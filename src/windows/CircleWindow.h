#pragma once
// "Recursive Figure": circles inscribed in circles for a typed ratio of radii, number of
// inscribed circles and number of levels. No timing display.

#include "core/subdivision/RecursiveCircles.h"
#include "ui/FigureWindow.h"

namespace morvanes {

class CircleWindow final : public FigureWindow {
    Q_OBJECT

public:
    explicit CircleWindow(std::function<void()> showMenu);

    // The values last committed with Enter (0 before that); "clear" keeps them.
    double RadiusRatio() const { return radiusRatio_; }
    double InscribedCount() const { return inscribedCount_; }
    double Level() const { return level_; }
    // What the last "start" drew.
    CircleRun LastRun() const { return lastRun_; }

protected:
    void Draw() override;
    NamedValues StoredValues() const override;

private:
    RecursiveCircles circles_;
    double radiusRatio_ = 0;
    double inscribedCount_ = 0;
    double level_ = 0;
    CircleRun lastRun_;
};

} // namespace morvanes
