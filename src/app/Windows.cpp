#include "app/Windows.h"

#include "automaton/AutomatonWindow.h"
#include "plane/PlaneWindow.h"
#include "subdivision/CircleWindow.h"
#include "subdivision/DragonWindow.h"
#include "subdivision/KochWindow.h"

namespace morvanes {

namespace {
std::size_t Slot(Form form) { return static_cast<std::size_t>(form); }
} // namespace

Windows::Windows(std::function<void()> quit) : quit_(std::move(quit)) {}

Windows::~Windows() = default;

QWidget* Windows::Window(Form form) const { return windows_[Slot(form)].get(); }

QWidget* Windows::ShowWindow(Form form)
{
    std::unique_ptr<QWidget>& slot = windows_[Slot(form)];
    if (!slot)
        slot = Create(form);
    if (!slot)
        return nullptr;
    QWidget* window = slot.get();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void Windows::End()
{
    for (const auto& window : windows_)
        if (window)
            window->hide();
    quit_();
}

std::unique_ptr<QWidget> Windows::Create(Form form)
{
    const auto showMenu = [this] { ShowWindow(Form::Form1); };
    switch (form) {
    case Form::Form1:
        return std::make_unique<MenuWindow>([this](Form f) { ShowWindow(f); }, [this] { End(); });
    case Form::Form2:
        return std::make_unique<PlaneWindow>(PlaneKind::Mandelbrot, showMenu, clock_);
    case Form::Form4:
        return std::make_unique<PlaneWindow>(PlaneKind::Newton, showMenu, clock_);
    case Form::Form5:
        return std::make_unique<PlaneWindow>(PlaneKind::Julia, showMenu, clock_);
    case Form::Form3:
        return std::make_unique<KochWindow>(showMenu, clock_);
    case Form::Form6:
        return std::make_unique<CircleWindow>(showMenu);
    case Form::Form7:
        return std::make_unique<AutomatonWindow>(showMenu);
    case Form::Form8:
        return std::make_unique<DragonWindow>(showMenu, clock_);
    }
    return nullptr;
}

} // namespace morvanes
