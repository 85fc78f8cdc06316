#pragma once
// The complex-plane window: a 405-pixel square picture, the four range fields (and on the
// "Complex Numbers" window two more for the constant A), "start", "clear" and "menu", and the full
// timing panel. One frame, three windows; they differ only in layout details and point rule:
//
//   "Mandelbrot Set"   PlaneKind::Mandelbrot   MandelbrotPointRule
//   "Julia Set"        PlaneKind::Newton       NewtonPointRule (the basins of z³ = 1)
//   "Complex Numbers"  PlaneKind::Julia        JuliaPointRule{AReal, AImag}
//
// "start" reads the clock, scans the committed rectangle onto the picture, reads the clock again
// and shows the three times. The scan runs on worker threads in bands of columns (see PlaneRender);
// the window shows finished bands as they come, often several at once. A drawing at the window's
// standard number of passes takes milliseconds and "start" waits for it, so it looks and times as one
// drawn inside the click; one with more passes is waited for only briefly and then goes on while the
// window takes input, until it ends or a new drawing, "clear" or a zoom cancels it (a cancelled
// drawing shows no times).
// Going to the menu or closing the window lets it finish. A range with equal bounds or a zero step on either axis (a fresh
// window, where every bound reads 0) clears the picture, draws nothing and shows its times as any
// other drawing does.
//
// The mouse explores the view the picture shows (that of the last drawing): a dragged rectangle
// becomes the view, the wheel zooms in or out by 2 around the pointer, and the picture's menu
// offers "Back" (also Alt+Left and the mouse's back button) and "Full View"; on the Mandelbrot
// window also "Julia Set of This Point". Each of them sets the window's values, shows them in the
// fields (the shortest text that reads back as the same double) and then runs "start" itself. On
// "Julia Set" zooming in stops, with a tooltip saying so, where double precision can no longer give
// every pixel a point of its own (IsResolvable); before anything is drawn the mouse does nothing.
//
// Deep views ("Mandelbrot Set" and "Complex Numbers"). Besides its doubles the window keeps the
// exact values (DeepView.h): every digit typed into a field (it holds at most FieldMaxLength
// characters) and every bound a zoom computes. A view the doubles show (DrawsInDoubles) is drawn as
// above, on the scan's grid; one they do not show is drawn with DeepPlane on its grid of one point
// per pixel, on the worker threads band by band like any drawing (never waited for within the click),
// and zooming goes on in exact arithmetic until DeepPlane's precision runs out (a 1-wide view about
// 1e-30000 deep), where a tooltip says so. Reversed deep bounds draw the picture mirrored, as the
// doubles do; equal ones draw nothing. A deep view's bounds are shown in the fields with all their
// digits (TrimBits below a pixel), "Back" restores them digit for digit, "Julia Set of This Point"
// hands the point's digits on, and a saved picture carries them. Bounds longer than a field holds
// (views past about 1e-1190) show their beginning; Enter on such a field unchanged keeps the whole
// value. Whether doubles draw a view depends on its bounds only: a constant A with more digits than
// a double is used whole in deep drawings and as its double in the others.
//
// "Back" walks the views drawn before the current one, whatever drew them ("start" with typed
// bounds, a zoom, "Full View", "Back" itself never adds one); drawing the same view again adds no
// step, and "clear" keeps the list. The Julia constant is no part of a view; the pass choice is, and
// "Back" restores it with the view.
//
// The picture's menu also has "Passes": the standard count (the default), "Automatic", 1,000,
// 10,000, 100,000 or "Other…" (any count from 1 to MaxPasses). Choosing one redraws the picture
// shown, if any, at that count. Automatic draws in stages (see core/render/AutomaticPasses.h), each
// shown as it comes, and ends on the picture at the count it chose; deep views too. Its probe reaches
// twice the count the window's last automatic drawing ended at, so that the count follows the wheel. The picture's tooltip names the
// count in use ("100 passes", "Automatic: 3,200 passes"), and a saved picture records it as Passes
// when it is not the standard count. A drawing at a fixed count that leaves 95 % or more of the
// picture black says, in a tooltip, that more passes may show more and where to choose them; a
// "start" that cannot draw (empty fields, equal or non-finite bounds) says why the same way.

#include "core/plane/DeepView.h"
#include "core/plane/PlaneRange.h"
#include "core/plane/PlaneView.h"
#include "core/render/AutomaticPasses.h"
#include "core/render/PlaneRender.h"
#include "core/text/Clock.h"
#include "ui/FigureWindow.h"
#include "ui/TimingPanel.h"
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace morvanes {

class PictureZoom;

enum class PlaneKind {
    Mandelbrot, // "Mandelbrot Set"
    Newton,     // "Julia Set"
    Julia,      // "Complex Numbers"
};

class PlaneWindow final : public FigureWindow {
    Q_OBJECT

public:
    // `clock` is read at the beginning and end of every "start"; it must outlive the window.
    PlaneWindow(PlaneKind kind, std::function<void()> showMenu, const Clock& clock);
    // Cancels a drawing under way and waits for its workers' current piece of work.
    ~PlaneWindow() override;

    // The stored values (0 until their field is first committed with Enter).
    const PlaneParams& Params() const { return params_; }
    const PlaneRange& Range() const { return params_.Range; }
    double AReal() const { return params_.AReal; }
    double AImag() const { return params_.AImag; }
    // The exact values beside them: every digit typed or computed.
    const DeepRange& ExactRange() const { return exact_.Range; }
    const DeepNumber& ExactAReal() const { return exact_.AReal; }
    const DeepNumber& ExactAImag() const { return exact_.AImag; }
    // Whether the last drawing was drawn with DeepPlane.
    bool DrewDeep() const { return drewDeep_; }

    // The passes a point gets at most in the drawings from now on: 1 … MaxPasses, 0 for the window's
    // standard count (100 on "Mandelbrot Set", 30 on the others), the default, or AutomaticPassChoice.
    void SetPasses(int passes);
    // The window's standard count.
    int StandardPasses() const;
    // The count of the picture shown (of the current stage while an automatic drawing goes on); 0
    // before the first drawing.
    int DrawnPasses() const { return drawnPasses_; }

    // Whether a drawing is under way (begun by "start" and neither finished nor cancelled).
    bool Drawing() const override { return render_ != nullptr; }

    // "Complex Numbers": draws the Julia set of A = aReal + aImag·i at the full view, the values
    // shown in the fields as if typed.
    void ShowJuliaSet(double aReal, double aImag);
    // The same with every digit of the texts (read as a field reads them).
    void ShowJuliaSet(const QString& aReal, const QString& aImag);

signals:
    // "Mandelbrot Set": "Julia Set of This Point" was chosen on the picture at the point (re, im).
    void juliaSetRequested(double re, double im);
    // The same point with every digit that tells it from its neighbours' points.
    void juliaPointRequested(const QString& re, const QString& im);

protected:
    // Passes sets the pass count (SetPasses); the other values go to their fields. A recipe
    // without Passes was drawn with the standard count.
    bool ApplyRecipeValue(const QString& name, const QString& text) override;
    void PrepareForRecipe() override { SetPasses(0); }
    void AddPictureActions(QMenu& menu, QPoint pixel) override;
    void mousePressEvent(QMouseEvent* event) override;
    void AboutToDraw() override;
    void Draw() override;
    void Wipe() override;
    NamedValues StoredValues() const override;
    NamedTexts StoredTexts() const override;
    std::function<NamedTexts()> StoredTextsLater() const override;

private:
    // The exact values beside the doubles of params_.
    struct ExactParams {
        DeepRange Range;
        DeepNumber AReal;
        DeepNumber AImag;
    };

    // The texts a saved picture of these values carries.
    static NamedTexts TextsOf(PlaneKind kind, const PlaneParams& params, const ExactParams& exact);

    struct BandFeed;

    // The job of a drawing of the stored values: the scan's grid on the picture and the rule.
    PlaneJob Job() const;
    // The job of a deep drawing: DeepPlane counting the exact values, one point per pixel.
    PlaneJob DeepJob() const;
    DeepSetup DeepSetupOf() const;
    // Whether `view` is drawn with DeepPlane on this window.
    bool IsDeep(const ExactView& view) const;
    // The exact value a field (by its index in Fields()) stores.
    DeepNumber& ExactValue(std::size_t field);
    // The point pixel `pixel` of the picture of `view` shows, exactly.
    DeepPoint ExactPointAt(const ExactView& view, Pixel pixel) const;
    // Shows the deep view `range`, or says at `pixel` why not.
    void ShowDeepView(const DeepRange& range, Pixel pixel, bool zoomingIn);
    // Starts the render of `job` as the drawing under way, its reports handed to this thread.
    void StartRender(PlaneJob job);
    // The last band of a stage has been shown: the next automatic stage, or the end of the drawing.
    void StageDone();
    // Shows the bands the workers have reported since the last call; ends the drawing after the last.
    void ShowReportedBands();
    void FinishDrawing();
    // Cancels the drawing under way, if any: nothing more of it reaches the picture.
    void CancelDrawing();

    // The picture's view, if it shows one.
    std::optional<PlaneView> PictureView() const;
    void ZoomTo(Pixel corner, Pixel opposite);
    void ZoomAround(Pixel pixel, int steps);
    void Back();
    void FullView();
    // The "Passes" menu's choice: stores it and redraws the picture shown at it.
    void ChoosePasses(int passes);
    void ChooseOtherPasses();
    void AddPassesMenu(QMenu& menu);
    // The picture's tooltip: the count in use.
    void ShowPassesTip();
    // Why a "start" of the stored range draws nothing.
    QString NothingToDraw() const;
    // Makes `view` the stored view, shows its bounds in the fields, then draws as "start" does.
    void ShowView(const ExactView& view);
    // Says why the mouse changed nothing, in a tooltip at `pixel` of the picture.
    void Tell(const QString& text, Pixel pixel);

    PlaneKind kind_;
    const Clock& clock_;

    PlaneParams params_;
    ExactParams exact_;
    bool drewDeep_ = false;
    // The times of the last "start", in seconds of the day (elapsed: seconds).
    int startTime_ = 0;
    int finishTime_ = 0;
    int elapsedTime_ = 0;

    TimingPanel timing_;

    PictureZoom* zoom_ = nullptr;
    ExactViewHistory history_;

    // The drawing under way: the render, the flag that stops its evaluator and the reports its
    // workers hand to this thread.
    std::shared_ptr<BandFeed> feed_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::unique_ptr<PlaneRender> render_;
    // Shows the bands reported so far every flush interval while a drawing runs on.
    QTimer bandTimer_;
    // The stages of an automatic drawing under way.
    std::unique_ptr<AutomaticPasses> automatic_;
    // The count of the picture shown, and whether Automatic chose it.
    int drawnPasses_ = 0;
    bool drawnAutomatically_ = false;
    // The count the last automatic drawing ended at (or the highest stage a cancelled one reached):
    // the next automatic drawing probes up to twice it, so that the count follows a zoom. 0: none.
    int previousAutomaticPasses_ = 0;
    // Cancelled renders whose workers may still be in the middle of a piece of work: dropped once
    // they have ended, so that cancelling never waits for them.
    std::vector<std::unique_ptr<PlaneRender>> stopping_;
};

} // namespace morvanes
