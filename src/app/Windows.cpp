/*
 * Owns the menu and one window per figure, each created on first use and kept until Windows is
 * destroyed, and routes opened pictures to them. ShowWindow creates a figure's window through
 * Create, stores it in figures_ at the figure's slot and raises it on every call. OpenRecipe
 * matches a recipe's title against the caption table and hands the recipe to that figure's window.
 * The constructor installs OpenRecipe as every FigureWindow's recipe opener and the destructor
 * clears it, so no window calls back into a destroyed Windows.
 */
#include "app/Windows.h"

#include "windows/AutomatonWindow.h"
#include "windows/CircleWindow.h"
#include "windows/DragonWindow.h"
#include "windows/KochWindow.h"
#include "windows/PlaneWindow.h"

#include <QMessageBox>

#include <utility>

namespace morvanes {

namespace {

// Index into figures_: the enum's own value, so every Figure passed here must lie below
// FigureCount.
std::size_t Slot(Figure figure) { return static_cast<std::size_t>(figure); }

// Shows a window that may be hidden or minimised and brings it to the front unchanged.
void Raise(QWidget* window)
{
    // Clearing only the minimised bit keeps a maximised or full-screen state as it was.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// The figure of each window caption.
constexpr std::pair<const char*, Figure> Captions[] = {
    {"Mandelbrot Set", Figure::Mandelbrot},
    {"Koch Curve", Figure::Koch},
    {"Julia Set", Figure::NewtonBasins},
    {"Complex Numbers", Figure::Julia},
    {"Recursive Figure", Figure::RecursiveCircles},
    {"Cellular Automata", Figure::CellularAutomaton},
    {"Dragon Curve", Figure::Dragon},
};

} // namespace

Windows::Windows(std::function<void()> quit) : quit_(std::move(quit))
{
    FigureWindow::SetRecipeOpener(
        [this](const PictureRecipe& recipe, QWidget* asker) { return OpenRecipe(recipe, asker); });
}

Windows::~Windows() { FigureWindow::SetRecipeOpener({}); }

bool Windows::OpenRecipe(const PictureRecipe& recipe, QWidget* asker)
{
    // Captions are compared in table order with the recipe's title; the first equal one picks the
    // figure, and ShowWindow creates that window if needed before ShowRecipe fills in the values
    // and draws.
    for (const auto& [caption, figure] : Captions)
        if (recipe.title == QLatin1String(caption)) {
            ShowWindow(figure)->ShowRecipe(recipe);
            return true;
        }
    // The box is not modal: show() returns at once and OpenRecipe reports false, and
    // WA_DeleteOnClose frees the box when it is dismissed; `asker` may be null, leaving it without
    // a parent.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Open Image"),
                                QStringLiteral("No window draws “%1”.").arg(recipe.title), QMessageBox::Ok, asker);
    box->setObjectName(QStringLiteral("OpenImageFailed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    return false;
}

bool Windows::OpenPicture(const QString& path, QWidget* asker)
{
    // An unreadable file gives an empty optional, and the && keeps OpenRecipe from being reached.
    const std::optional<PictureRecipe> recipe = ReadPictureOrSay(path, asker);
    return recipe && OpenRecipe(*recipe, asker);
}

FigureWindow* Windows::Window(Figure figure) const { return figures_[Slot(figure)].get(); }

MenuWindow* Windows::ShowMenu()
{
    // The three callbacks capture `this`: a figure choice shows that window, the end choice runs
    // End, and an opened path is read with the menu as the parent of any message.
    if (!menu_)
        menu_ = std::make_unique<MenuWindow>([this](Figure figure) { ShowWindow(figure); }, [this] { End(); },
                                             [this](const QString& path) { OpenPicture(path, menu_.get()); });
    Raise(menu_.get());
    return menu_.get();
}

FigureWindow* Windows::ShowWindow(Figure figure)
{
    std::unique_ptr<FigureWindow>& slot = figures_[Slot(figure)];
    // Only the first call creates the window; later calls reuse it with whatever state it was left
    // in.
    if (!slot)
        slot = Create(figure);
    Raise(slot.get());
    return slot.get();
}

void Windows::End()
{
    // Windows are hidden, not destroyed: they stay owned here until Windows itself goes, and quit_
    // then ends the event loop.
    if (menu_)
        menu_->hide();
    for (const auto& window : figures_)
        if (window)
            window->hide();
    quit_();
}

std::unique_ptr<FigureWindow> Windows::Create(Figure figure)
{
    // Every figure window gets this callback for its menu button.
    auto showMenu = [this] { ShowMenu(); };
    switch (figure) {
    case Figure::Mandelbrot: {
        auto window = std::make_unique<PlaneWindow>(PlaneKind::Mandelbrot, showMenu, clock_);
        // "Julia Set of This Point": the Complex Numbers window draws the Julia set of that point.
        // The point goes with every digit that places it on its pixel.
        QObject::connect(window.get(), &PlaneWindow::juliaPointRequested, window.get(),
                         [this](const QString& re, const QString& im) {
                             // qobject_cast gives null if that slot's window is not a PlaneWindow,
                             // and then nothing is drawn; using window.get() as the context object
                             // drops this connection when the Mandelbrot window is destroyed.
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
    // Reached only for a Figure value outside the switch's cases; ShowWindow would then store and
    // raise a null window.
    return nullptr;
}

} // namespace morvanes
