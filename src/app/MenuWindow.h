#pragma once
// The menu: seven choices and "End", each a label with a coloured outline drawn above it,
// and a prompt that a timer blinks once a second. The menu is driven by the mouse alone: a click in
// a choice's label rectangle runs it; the outlines take no clicks.

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace morvanes {

// The seven figures, one window each; the comment names the window.
enum class Figure {
    Mandelbrot,        // "Mandelbrot Set"
    Koch,              // "Koch Curve"
    NewtonBasins,      // "Julia Set"
    Julia,             // "Complex Numbers"
    RecursiveCircles,  // "Recursive Figure"
    CellularAutomaton, // "Cellular Automata"
    Dragon,            // "Dragon Curve"
};
inline constexpr int FigureCount = 7;

// A label that reports a click: press and release of the left button inside its rectangle.
class ClickLabel final : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// An unfilled outline, 2 pixels wide, drawn over its rectangle; transparent to the mouse.
class OutlineShape final : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Oval, RoundedRectangle };
    OutlineShape(Kind kind, QColor colour, QWidget* parent);

    Kind ShapeKind() const { return kind_; }
    QColor Colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    QColor colour_;
};

class MenuWindow final : public QWidget {
    Q_OBJECT

public:
    // `show` opens a figure window; `end` ends the program; `open`, when given, opens a saved
    // picture dropped on the menu (a PNG file).
    MenuWindow(std::function<void(Figure)> show, std::function<void()> end,
               std::function<void(const QString&)> open = {});

    static constexpr int BlinkMilliseconds = 1000;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::function<void(Figure)> show_;
    std::function<void()> end_;
    std::function<void(const QString&)> open_;
    QLabel* prompt_ = nullptr;
    QTimer timer_; // blinks the prompt
};

} // namespace morvanes
