#pragma once
// "Recursive Figure": circles inscribed in circles for a typed ratio of radii, number of
// inscribed circles and number of levels. No timing display.

#include "core/subdivision/RecursiveCircles.h"
#include "ui/BackgroundDrawing.h"
#include "ui/FigureWindow.h"

#include <QTimer>

#include <memory>

namespace morvanes {

class CircleWindow final : public FigureWindow {
    Q_OBJECT

public:
    explicit CircleWindow(std::function<void()> showMenu);
    ~CircleWindow() override;

    // The values last committed with Enter (0 before that); "clear" keeps them.
    double RadiusRatio() const { return params_.RadiusRatio; }
    double InscribedCount() const { return params_.InscribedCount; }
    double Level() const { return params_.Level; }
    // What the last "start" drew.
    const CircleResult& LastRun() const { return lastRun_; }
    // Saved as an SVG drawing too (see FigureWindow::VectorForm).
    bool HasVectorForm() const override { return true; }
    bool Drawing() const override { return drawing_ != nullptr; }

protected:
    void Draw() override;
    void DrawFigure(Canvas& canvas) const override;
    NamedValues StoredValues() const override;
    void Wipe() override;

private:
    // What a figure drawn on a worker leaves for the window.
    struct Outcome {
        RecursiveCircles circles;
        CircleResult run;
    };

    // Shows the picture so far, or the finished one.
    void ShowProgress();
    void FinishDrawing();
    // Abandons the drawing under way, if any; its worker ends on its own.
    void StopDrawing();
    // Sets the picture's tooltip, and the tip on screen if it is the picture's.
    void ShowTip(const QString& tip);

    RecursiveCircles circles_;
    CircleParams params_;
    CircleResult lastRun_;
    std::unique_ptr<BackgroundDrawing> drawing_;
    std::shared_ptr<Outcome> outcome_;
    // An abandoned drawing whose worker may still be planning: a new one waits for it, so that
    // pressing "start" again and again never has more than two figures drawing at once.
    std::unique_ptr<BackgroundDrawing> leaving_;
    QTimer progressTimer_;
};

} // namespace morvanes
