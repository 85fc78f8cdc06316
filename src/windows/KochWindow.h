#pragma once
// "Koch Curve": the Koch snowflake at level 4, 7 or 10, chosen with three option buttons,
// and the time the drawing took.

#include "core/subdivision/KochCurve.h"
#include "core/text/Clock.h"
#include "ui/FigureWindow.h"
#include "ui/TimingPanel.h"

namespace morvanes {

class KochWindow final : public FigureWindow {
    Q_OBJECT

public:
    // `clock` gives the start and finish readings of a drawing; it must outlive the window.
    KochWindow(std::function<void()> showMenu, const Clock& clock);

    // 0 until an option button is clicked, then 4, 7 or 10; "clear" keeps it.
    int Level() const { return params_.Level; }
    // Saved as an SVG drawing too (see FigureWindow::VectorForm).
    bool HasVectorForm() const override { return true; }

protected:
    void Draw() override;
    void DrawFigure(Canvas& canvas) const override;
    // Level clicks the option button of that level.
    bool ApplyRecipeValue(const QString& name, const QString& text) override;
    void Wipe() override;
    NamedValues StoredValues() const override;

private:
    const Clock& clock_;
    KochCurve koch_;
    KochParams params_{.Level = 0};
    TimingPanel timing_;
};

} // namespace morvanes
