#pragma once
// FigureWindow: the frame every figure window shares. It places the window on the screen with its
// caption, the title label Label1, the drawing area Picture1 and the three buttons "start", "clear"
// and "menu", and wires them: "start" runs Start(), "clear" runs Clear(), "menu" brings the menu
// forward. A window class adds its own controls and its two handlers, nothing else.

#include "ui/Controls.h"
#include "ui/DrawingSurface.h"

#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace morvanes {

struct FrameButton {
    const char* name; // Command1, Command2 or Command3: the windows number their buttons differently
    TwipsBox box;
};

// Everything that sets one window's frame apart, as its layout table gives it.
struct FrameLayout {
    const char* name;  // the window's object name, Form2 … Form8
    QString caption;   // the window caption
    TwipsBox client;   // the client area on the screen
    QString title;     // Label1, in the title face
    TwipsBox titleBox;
    bool titleUnderlined;
    TwipsBox pictureBox; // Picture1's outer rectangle
    DrawingSurface::Border border;
    std::optional<Colour> background; // none: the platform's default control background
    FrameButton start;
    FrameButton clear;
    FrameButton menu;
};

class FigureWindow : public QWidget {
    Q_OBJECT

public:
    DrawingSurface& Surface() { return *picture_; }
    const DrawingSurface& Surface() const { return *picture_; }

    // The "start" handler: draws the figure of the stored values. Also driven by the benchmark.
    virtual void Start() = 0;
    // The "clear" handler.
    virtual void Clear() = 0;

protected:
    // `showMenu` brings the menu window forward; the window stays open behind it.
    FigureWindow(const FrameLayout& layout, std::function<void()> showMenu);

    // Adds the window's own entries to the picture's context menu; `pixel` is where it was opened,
    // in the picture's client-area pixels. The frame's own entries come first.
    virtual void AddPictureActions(QMenu& menu, QPoint pixel);

    QPushButton* StartButton() const { return start_; }
    QPushButton* ClearButton() const { return clear_; }
    QPushButton* MenuButton() const { return menu_; }

private:
    // The picture's context menu, opened at `position` in the picture's widget coordinates.
    void ShowPictureMenu(QPoint position);
    void SaveImage();
    void CopyImage();

    std::function<void()> showMenu_;
    DrawingSurface* picture_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* menu_ = nullptr;
};

} // namespace morvanes
