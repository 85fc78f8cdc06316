#pragma once
// The program's eight windows. A window is created by the first ShowWindow on it and lives until
// the program ends; later calls show it again and bring it to the front exactly as it was. No window
// is modal and none has a parent, so any of them can come to the front.

#include "app/MenuWindow.h"
#include "core/text/Clock.h"
#include "ui/FigureWindow.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace morvanes {

class Windows {
public:
    // `quit` ends the event loop; the program passes QCoreApplication::exit(0).
    explicit Windows(std::function<void()> quit);
    ~Windows();
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    // Shows the menu window, creating it the first time.
    MenuWindow* ShowMenu();
    // Shows a figure's window, creating it the first time.
    FigureWindow* ShowWindow(Figure figure);
    // The window if it has been created, else nullptr.
    MenuWindow* Menu() const { return menu_.get(); }
    FigureWindow* Window(Figure figure) const;
    // Shows the window of the recipe's figure (by its caption) with the recipe's values and draws
    // it; false, with a message over `asker`, for a figure no window draws. Every figure window
    // opens pictures through this.
    bool OpenRecipe(const PictureRecipe& recipe, QWidget* asker);
    // `morvanes FILE.png`, "Open Image…" and a drop: reads the picture (see ReadPictureOrSay) and
    // opens its recipe; false when it could not.
    bool OpenPicture(const QString& path, QWidget* asker);
    // "End": every window closes and the program ends.
    void End();

private:
    std::unique_ptr<FigureWindow> Create(Figure figure);

    std::function<void()> quit_;
    SystemClock clock_; // read by the figure windows' timing panels; outlives them
    std::unique_ptr<MenuWindow> menu_;
    std::array<std::unique_ptr<FigureWindow>, FigureCount> figures_;
};

} // namespace morvanes
