#pragma once
// FigureWindow: the frame every figure window shares. It places the window on the screen with its
// caption, the title label, the drawing area and the three buttons "start", "clear" and "menu", and
// wires them: "start" runs Start(), "clear" runs Clear(), "menu" brings the menu forward.
//
// A window class keeps its values in one parameter struct, adds its own controls (its fields through
// AddParamField, which the frame keeps in their chain order) and draws in Draw(). The frame owns the
// two handlers: Start() records the values the picture is drawn from and calls Draw(); Clear() wipes
// the picture, empties every field, calls the window's Wipe() for anything else it shows (its
// timing) and forgets the drawn values. A stored value survives "clear".
//
// The frame also keeps the picture: the drawing area's context menu (right click, or the Menu key
// or Shift+F10 anywhere in the window) offers "Save Image…", "Copy Image" and "Open Image…", also
// on Ctrl+S, Ctrl+C and Ctrl+O (the menu shows the keys); a saved PNG dropped on the window opens
// too. Text boxes keep the keys they have a use for: the Menu key and Shift+F10 open the menu of
// the text box that has the focus, and Ctrl+C (and the other copy keys) copy a text box's selected
// text; with nothing selected they copy the picture. Saving writes a PNG of the
// picture at its own size, with text chunks that name the program, the window and the stored values
// the picture was drawn from; the dialog also offers other sizes (and antialiasing for a plane
// picture), drawn again by ui/PictureRender on a thread of its own (SaveImageAt). Neither touches the picture, the stored values, the fields or the
// timing display.

#include "core/vector/VectorCanvas.h"
#include "ui/Controls.h"
#include "ui/DrawingSurface.h"
#include "ui/ParamField.h"
#include "ui/PictureFile.h"

#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPoint>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QThread;

namespace morvanes {

struct FrameButton {
    const char* name; // the object name: the windows number their buttons differently
    TwipsBox box;
};

// Everything that sets one window's frame apart, as its layout table gives it.
struct FrameLayout {
    const char* name; // the window's object name
    QString caption;  // the window caption
    TwipsBox client;  // the client area on the screen
    QString title;    // the title label, in the title face
    TwipsBox titleBox;
    bool titleUnderlined = false;
    TwipsBox pictureBox; // the drawing area's outer rectangle
    DrawingSurface::Border border = DrawingSurface::Border::None;
    std::optional<Colour> background; // none: the platform's default control background
    FrameButton start;
    FrameButton clear;
    FrameButton menu;
};

// One stored value by the name the window gives it, e.g. {"RealMin", -2.0}.
using NamedValues = std::vector<std::pair<const char*, double>>;
// The same values as texts, e.g. {"RealMin", "-0.743643887037158704752191506114774"}.
using NamedTexts = std::vector<std::pair<const char*, std::string>>;

class FigureWindow : public QWidget {
    Q_OBJECT

public:
    // Cancels an export under way and waits for its thread.
    ~FigureWindow() override;

    DrawingSurface& Surface() { return *picture_; }
    const DrawingSurface& Surface() const { return *picture_; }

    // The "start" handler: records the stored values as the picture's and draws the figure of them.
    // Also driven by the benchmark.
    void Start();
    // The "clear" handler: wipes the picture, empties the fields and hides what the window shows of
    // the last drawing; the stored values stay.
    void Clear();

    // Whether a drawing begun by "start" is still under way on worker threads; never on a window
    // that draws inside the click.
    virtual bool Drawing() const { return false; }

    // The stored values the picture was drawn from, as the last "start" read them; empty while the
    // picture is blank (before the first "start", and after "clear").
    const std::optional<NamedValues>& DrawnValues() const { return drawnValues_; }
    // The same values as the texts a saved picture carries (StoredTexts), recorded with them.
    // Worked out when first asked for: the shortest texts of exact bounds take a while, and most
    // drawings are never saved.
    const std::optional<NamedTexts>& DrawnTexts() const;

    // "Save Image…": asks for a file with a window-modal QFileDialog that suggests the caption as
    // the name, in the folder last saved to in this session, then calls SaveImageTo. A window with
    // a vector form offers "SVG drawing (*.svg)" beside "PNG image (*.png)"; the name takes the
    // chosen filter's extension when it has none.
    void SaveImage();
    // Writes the picture to `path` and remembers the folder for the next dialog: a path ending in
    // ".svg" as an SVG drawing of the figure (see VectorForm), any other as a PNG with its text
    // chunks, ".png" added when missing. On failure nothing is left at `path` and a window-modal
    // message box names the file and the reason; a figure too large for an SVG drawing offers to
    // save a PNG beside it instead. Returns whether it was written.
    bool SaveImageTo(QString path);
    // Saves the drawn picture at `size` (see ui/PictureRender.h: a plane picture is the grid of
    // `morvanes render --size`, antialiased with `antialias` samples a side when more than 1; a line
    // figure drawn again at that size), as the dialog does when another size or antialiasing is
    // chosen. The drawing runs on a thread of its own; a progress dialog (object name
    // "SaveImageProgress") with Cancel appears after half a second, and a cancelled export leaves no
    // file. ExportFinished tells when it is over. A blank picture, an export while another runs, or
    // a picture too large to keep is refused at once with a message. Returns whether it started.
    bool SaveImageAt(QString path, QSize size, int antialias = 1);
    // Whether an export started by SaveImageAt is still under way.
    bool Exporting() const { return export_ != nullptr; }
    // Whether the window's pictures have a vector form (the line figures and the automaton).
    virtual bool HasVectorForm() const { return false; }
    // The picture as shapes: the figure of the drawn values drawn again on a vector canvas of the
    // picture's size and background, as the window draws it (nothing but the background while the
    // picture is blank). Nothing for a window without a vector form, or when the figure has more
    // than VectorElementLimit elements.
    std::optional<VectorPicture> VectorForm() const;
    // "Copy Image": the picture, as SaveImageTo writes it, onto the clipboard.
    void CopyImage();

    // "Open Image…" (Ctrl+O): asks for a PNG with a window-modal QFileDialog in the folder last
    // saved to, then calls OpenImageFrom.
    void OpenImage();
    // Opens a picture this program saved, as a drop of the file on the window does too: reads its
    // recipe (ReadPicture) and hands it to the recipe opener, which shows the figure's window with
    // the picture's values and draws it. A file that cannot be read shows the reader's message in a
    // window-modal message box and changes nothing. Returns whether the picture was opened.
    bool OpenImageFrom(const QString& path);
    // Shows a recipe of this window's figure: every value put in the window as if typed (a field
    // gets the text as the file has it, and Enter commits it by the field's own reading), then
    // "start" draws it.
    void ShowRecipe(const PictureRecipe& recipe);
    // Who opens a recipe: the program's window registry, which picks the window by the recipe's
    // title. Without one (a window on its own), a window shows a recipe of its own figure and
    // refuses any other with a message.
    static void SetRecipeOpener(std::function<bool(const PictureRecipe&, QWidget* asker)> opener);

signals:
    // An export started by SaveImageAt is over: written, or not (failed or cancelled).
    void ExportFinished(bool written);

protected:
    // `showMenu` brings the menu window forward; the window stays open behind it.
    FigureWindow(const FrameLayout& layout, std::function<void()> showMenu);

    // Adds the window's own entries to the picture's context menu; `pixel` is where it was opened,
    // in the picture's client-area pixels. The frame's own entries come first.
    virtual void AddPictureActions(QMenu& menu, QPoint pixel);

    // Called by "start" before anything else: a window whose drawing runs on worker threads wakes
    // one here, while the values are recorded.
    virtual void AboutToDraw() { }
    // Draws the figure of the stored values ("start", after the values were recorded).
    virtual void Draw() = 0;
    // Draws the figure of the drawn values (DrawnValue) on `canvas` as Draw does on the surface, for
    // the vector form; called only when the window has one and a picture is drawn.
    virtual void DrawFigure(Canvas&) const { }
    // The drawn value named `name`; NaN when there is none.
    double DrawnValue(const char* name) const;
    // Puts one value of a recipe into the window as the user would; false when the window has no
    // value of that name. By default the field of that role gets the text and commits it.
    virtual bool ApplyRecipeValue(const QString& name, const QString& text);
    // Before a recipe's values: puts back the settings a recipe may leave out; nothing by default.
    virtual void PrepareForRecipe() { }
    // Hides what the window shows besides the picture and the fields ("clear"); nothing by default.
    virtual void Wipe() { }
    // The stored values a drawing starts from, by name; none by default.
    virtual NamedValues StoredValues() const { return {}; }
    // The stored values as the texts a saved picture carries: by default the shortest text that
    // reads back as each double; a window that keeps more digits than a double holds gives them.
    virtual NamedTexts StoredTexts() const;
    // StoredTexts() of the values as they are now, to be worked out later; by default at once.
    virtual std::function<NamedTexts()> StoredTextsLater() const;

    // A parameter field showing the value named `role`, placed by its layout row. The frame keeps the
    // fields in the order they are added: the Enter chain, and the order "clear" empties them in.
    // `store` keeps each committed value in the window's parameter struct.
    ParamField* AddParamField(const char* role, const char* name, TwipsBox box, const QFont& font,
                              std::function<void(double)> store);
    const std::vector<ParamField*>& Fields() const { return fields_; }
    // Sets the drawn value `name` (added at the end when missing), or with nothing removes it: for a
    // value the drawing itself settles (the plane windows' automatic pass count). Nothing while the
    // picture is blank.
    void SetDrawnValue(const char* name, std::optional<double> value);

    QPushButton* StartButton() const { return start_; }
    QPushButton* ClearButton() const { return clear_; }
    QPushButton* MenuButton() const { return menu_; }

    void showEvent(QShowEvent* event) override;
    // A PNG file dragged onto the window is taken; dropped, it is opened (OpenImageFrom).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The picture's context menu, opened at `position` in the picture's widget coordinates.
    void ShowPictureMenu(QPoint position);
    // The Menu key or Shift+F10: the picture's menu in its middle, or the focused text box's menu.
    void OpenMenuFromKeyboard();
    // A copy of the picture carrying its texts: Software (name and version), Title (the caption)
    // and the drawn values by name, as DrawnTexts gives them; a blank picture carries a Comment
    // instead of values.
    QImage PictureImage() const;
    // Those texts, in that order, as the picture file carries them.
    PictureTexts PictureTextChunks() const;
    // Writes the vector form to `path`; false with `reason`, or with `tooLarge` set.
    bool SaveVectorTo(const QString& path, QString* reason, bool* tooLarge);
    // The message that a figure is too large for an SVG drawing, offering a PNG at `pngPath` instead.
    void OfferPngInstead(const QString& svgPath, const QString& pngPath);
    // The window-modal message that the picture could not be saved to `path`, and why.
    void ShowSaveFailure(const QString& path, const QString& reason);

    std::function<void()> showMenu_;
    DrawingSurface* picture_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* menu_ = nullptr;
    std::vector<ParamField*> fields_;
    std::optional<NamedValues> drawnValues_;
    mutable std::optional<NamedTexts> drawnTexts_;
    mutable std::function<NamedTexts()> pendingTexts_; // drawnTexts_ still to work out, when set
    bool watchingTextBoxes_ = false;
    QThread* export_ = nullptr; // the export under way, if any, and its cancel flag
    std::shared_ptr<std::atomic<bool>> exportCancel_;
};

// The one local PNG file a drag carries; an empty text for anything else.
QString DraggedPicture(const QMimeData* data);

// Reads the recipe of the picture at `path` for opening it; on failure shows the reader's message
// in a message box (window-modal over `parent`, or on its own without one; object name
// "OpenImageFailed") and gives nothing.
std::optional<PictureRecipe> ReadPictureOrSay(const QString& path, QWidget* parent);

} // namespace morvanes
