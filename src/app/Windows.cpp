#include "app/Windows.h"

#include "windows/AutomatonWindow.h"
#include "windows/CircleWindow.h"
#include "windows/DragonWindow.h"
#include "windows/KochWindow.h"
#include "windows/PlaneWindow.h"

namespace morvanes {

namespace {

std::size_t Slot(Figure figure) { return static_cast<std::size_t>(figure); }

// Shows a window that may be hidden or minimised and brings it to the front unchanged.
void Raise(QWidget* window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

Windows::Windows(std::function<void()> quit) : quit_(std::move(quit)) { }

Windows::~Windows() = default;

FigureWindow* Windows::Window(Figure figure) const { return figures_[Slot(figure)].get(); }

MenuWindow* Windows::ShowMenu()
{
    if (!menu_)
        menu_ = std::make_unique<MenuWindow>([this](Figure figure) { ShowWindow(figure); }, [this] { End(); });
    Raise(menu_.get());
    return menu_.get();
}

FigureWindow* Windows::ShowWindow(Figure figure)
{
    std::unique_ptr<FigureWindow>& slot = figures_[Slot(figure)];
    if (!slot)
        slot = Create(figure);
    Raise(slot.get());
    return slot.get();
}

void Windows::End()
{
    if (menu_)
        menu_->hide();
    for (const auto& window : figures_)
        if (window)
            window->hide();
    quit_();
}

std::unique_ptr<FigureWindow> Windows::Create(Figure figure)
{
    auto showMenu = [this] { ShowMenu(); };
    switch (figure) {
    case Figure::Mandelbrot: {
        auto window = std::make_unique<PlaneWindow>(PlaneKind::Mandelbrot, showMenu, clock_);
        // "Julia Set of This Point": the Complex Numbers window draws the Julia set of that point.
        // The point goes with every digit that places it on its pixel.
        QObject::connect(window.get(), &PlaneWindow::juliaPointRequested, window.get(),
                         [this](const QString& re, const QString& im) {
                             if (auto* julia = qobject_cast<PlaneWindow*>(ShowWindow(Figure::Julia)))
                                 julia->ShowJuliaSet(re, im);
                         });
        return window;
    }
    case Figure::Koch:
        return std::make_unique<KochWindow>(showMenu, clock_);
    case Figure::NewtonBasins:
        return std::make_unique<PlaneWindow>(PlaneKind::Newton, showMenu, clock_);
    case Figure::Julia:
        return std::make_unique<PlaneWindow>(PlaneKind::Julia, showMenu, clock_);
    case Figure::RecursiveCircles:
        return std::make_unique<CircleWindow>(showMenu);
    case Figure::CellularAutomaton:
        return std::make_unique<AutomatonWindow>(showMenu);
    case Figure::Dragon:
        return std::make_unique<DragonWindow>(showMenu, clock_);
    }
    return nullptr;
}

} // namespace morvanes
