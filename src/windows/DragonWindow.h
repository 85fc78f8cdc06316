#pragma once
// "Dragon Curve": the dragon curve of a typed level, drawn as one path, and the time the
// drawing took.

#include "core/subdivision/DragonCurve.h"
#include "core/text/Clock.h"
#include "ui/FigureWindow.h"
#include "ui/TimingPanel.h"

namespace morvanes {

class DragonWindow final : public FigureWindow {
    Q_OBJECT

public:
    // `clock` gives the start and finish readings of a drawing; it must outlive the window.
    DragonWindow(std::function<void()> showMenu, const Clock& clock);

    // The level last committed with Enter in its field (0 before that); "clear" keeps it.
    double Level() const { return params_.Level; }
    // Saved as an SVG drawing too (see FigureWindow::VectorForm).
    bool HasVectorForm() const override { return true; }

protected:
    void Draw() override;
    void DrawFigure(Canvas& canvas) const override;
    void Wipe() override;
    NamedValues StoredValues() const override;

private:
    const Clock& clock_;
    DragonCurve dragon_;
    DragonParams params_;
    TimingPanel timing_;
};

} // namespace morvanes
