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
    double RadiusRatio() const { return params_.RadiusRatio; }
    double InscribedCount() const { return params_.InscribedCount; }
    double Level() const { return params_.Level; }
    // What the last "start" drew.
    const CircleResult& LastRun() const { return lastRun_; }
    // Saved as an SVG drawing too (see FigureWindow::VectorForm).
    bool HasVectorForm() const override { return true; }

protected:
    void Draw() override;
    void DrawFigure(Canvas& canvas) const override;
    NamedValues StoredValues() const override;

private:
    RecursiveCircles circles_;
    CircleParams params_;
    CircleResult lastRun_;
};

} // namespace morvanes
