/*
 * Carries the behaviour shared by the figure windows. It builds the title, the drawing surface and
 * the start, clear and menu buttons from a FrameLayout. Each start records the parameter values it
 * draws with and their shortest texts, which later feed the PNG text chunks, the larger exports
 * and the SVG form. Saving, copying and opening are reached through shortcuts, a context menu on
 * the picture, and drag and drop. Saves at the window's own size are written at once, while other
 * sizes or antialiasing are rendered on a worker thread tracked by export_ and exportCancel_.
 * Opening a PNG reads its recipe, which either goes to a process-wide opener or, when the title
 * matches, refills the fields and starts again.
 */
#include "ui/FigureWindow.h"

#include "core/text/ShortestText.h"
#include "ui/Fonts.h"
#include "ui/PictureFile.h"
#include "ui/PictureRender.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QSaveFile>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <memory>
#include <string_view>

#include <algorithm>
#include <string_view>

namespace morvanes {

namespace {

// The folder the save dialog opens in: the one the last picture of this session was saved to, at
// first the user's pictures folder.
QString& LastSaveFolder()
{
    // Initialised once, on the first call; when no pictures folder is known or it does not exist,
    // the home folder is used instead.
    static QString folder = [] {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
    }();
    return folder;
}

std::function<bool(const PictureRecipe&, QWidget*)>& RecipeOpener()
{
    // Process-wide and empty until SetRecipeOpener sets it; OpenImageFrom tests it before falling
    // back to the window's own title check.
    static std::function<bool(const PictureRecipe&, QWidget*)> opener;
    return opener;
}

void SayCannotOpen(const QString& message, QWidget* parent)
{
    // Deleted on close and opened window-modal when it has a parent, so the caller returns at once
    // instead of waiting for the box.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Open Image"), message, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("OpenImageFailed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        box->open();
    else
        box->show();
}

} // namespace

QString DraggedPicture(const QMimeData* data)
{
    // Accepts only a drag of exactly one local file; several files, a remote URL or no URL give an
    // empty path, which the callers take as "not a picture".
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return {};
    const QString path = data->urls().front().toLocalFile();
    // Only the ending is tested, in any case (for example "A.PNG" passes); the contents are read
    // later by ReadPicture, which reports its own error.
    return path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) ? path : QString();
}

std::optional<PictureRecipe> ReadPictureOrSay(const QString& path, QWidget* parent)
{
    QString error;
    // On failure ReadPicture leaves its message in error, and that message is shown; the empty
    // optional is still returned so the caller can stop.
    std::optional<PictureRecipe> recipe = ReadPicture(path, &error);
    if (!recipe)
        SayCannotOpen(error, parent);
    return recipe;
}

FigureWindow::FigureWindow(const FrameLayout& layout, std::function<void()> showMenu) : showMenu_(std::move(showMenu))
{
    SetUpWindow(this, layout.name, layout.caption, layout.client);
    AddLabel(this, "Label1", layout.title, layout.titleBox, TitleFont(27.75, layout.titleUnderlined), Qt::AlignCenter);
    // The layout's background is optional; without one the surface takes the window's default
    // control background.
    picture_ =
        AddPicture(this, layout.pictureBox, layout.border, layout.background.value_or(DefaultControlBackground(this)));

    const QFont buttonFont = JapaneseFont(14.25);
    start_ = AddButton(this, layout.start.name, QStringLiteral("start"), layout.start.box, buttonFont);
    clear_ = AddButton(this, layout.clear.name, QStringLiteral("clear"), layout.clear.box, buttonFont);
    menu_ = AddButton(this, layout.menu.name, QStringLiteral("menu"), layout.menu.box, buttonFont);
    // Code and tests find these buttons by the role property, because the object names come from
    // the layout and differ between windows.
    start_->setProperty(RoleProperty, QStringLiteral("start"));
    clear_->setProperty(RoleProperty, QStringLiteral("clear"));
    menu_->setProperty(RoleProperty, QStringLiteral("menu"));
    connect(start_, &QPushButton::clicked, this, &FigureWindow::Start);
    connect(clear_, &QPushButton::clicked, this, &FigureWindow::Clear);
    // The menu button only calls the callback given to the constructor; what showing the menu
    // means is up to the caller.
    connect(menu_, &QPushButton::clicked, this, [this] { showMenu_(); });

    // The surface reports its request with a position in its own coordinates, which
    // ShowPictureMenu maps to the screen.
    picture_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picture_, &QWidget::customContextMenuRequested, this, &FigureWindow::ShowPictureMenu);
    // These shortcuts belong to the window, so they work whichever child has the focus, except
    // where eventFilter lets a text box keep the copy keys.
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &FigureWindow::SaveImage);
    connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this, &FigureWindow::CopyImage);
    connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this, &FigureWindow::OpenImage);
    setAcceptDrops(true);
    // The Menu key and Shift+F10 both open a context menu from the keyboard: the focused text
    // box's own menu, or otherwise the picture's.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &FigureWindow::OpenMenuFromKeyboard);
}

void FigureWindow::Start()
{
    AboutToDraw();
    // The values are captured before Draw, so saves and exports describe the values the picture
    // was drawn with, even if the fields change afterwards.
    drawnValues_ = StoredValues();
    drawnTexts_.reset();
    // drawnTexts_ stays empty until DrawnTexts first calls pendingTexts_; the base
    // StoredTextsLater already formats the texts here and only hands them over then.
    pendingTexts_ = StoredTextsLater();
    Draw();
}

void FigureWindow::Clear()
{
    Wipe();
    picture_->Clear();
    // The fields are emptied and the recorded values and texts forgotten, so afterwards a save at
    // another size is refused and the PNG comment says the picture is blank.
    for (ParamField* field : fields_)
        field->clear();
    drawnValues_.reset();
    drawnTexts_.reset();
    pendingTexts_ = nullptr;
}

NamedTexts FigureWindow::StoredTexts() const
{
    // Each stored value becomes its shortest text, with the same name and in the same order.
    NamedTexts texts;
    for (const auto& [name, value] : StoredValues())
        texts.emplace_back(name, ShortestText(value));
    return texts;
}

std::function<NamedTexts()> FigureWindow::StoredTextsLater() const
{
    return [texts = StoredTexts()] { return texts; };
}

const std::optional<NamedTexts>& FigureWindow::DrawnTexts() const
{
    // Although the method is const it fills drawnTexts_ on first use, so both members must be
    // mutable; the pending function runs at most once per drawing and is then dropped.
    if (pendingTexts_) {
        drawnTexts_ = pendingTexts_();
        pendingTexts_ = nullptr;
    }
    return drawnTexts_;
}

namespace {

// Sets, replaces or (with nothing) removes the entry `name` of a list of named values or texts.
template <typename Entries, typename Value>
void SetNamed(Entries& entries, const char* name, const std::optional<Value>& value)
{
    // Names are compared as text through string_view, so a name with equal content at another
    // address still matches.
    const auto named = std::find_if(entries.begin(), entries.end(),
                                    [name](const auto& entry) { return std::string_view(entry.first) == name; });
    // There are three cases: no value removes the entry if it exists, an existing entry is
    // overwritten in place and keeps its position, and a new name is appended at the end.
    if (!value) {
        if (named != entries.end())
            entries.erase(named);
    } else if (named != entries.end()) {
        named->second = *value;
    } else {
        entries.emplace_back(name, *value);
    }
}

} // namespace

void FigureWindow::SetDrawnValue(const char* name, std::optional<double> value)
{
    // Values and texts change only while a drawing is recorded; before the first start or after
    // Clear both are empty and nothing is changed.
    if (drawnValues_)
        SetNamed(*drawnValues_, name, value);
    // DrawnTexts is called first so that any pending texts exist; otherwise a later first use
    // would overwrite this change with the texts captured at start.
    if (DrawnTexts())
        SetNamed(*drawnTexts_, name, value ? std::optional(ShortestText(*value)) : std::nullopt);
}

ParamField* FigureWindow::AddParamField(const char* role, const char* name, TwipsBox box, const QFont& font,
                                        std::function<void(double)> store)
{
    // NoFontMerging keeps the field from drawing characters its font lacks in substitute fonts.
    QFont own = font;
    own.setStyleStrategy(QFont::NoFontMerging);
    auto* field = Place(new ParamField(this), name, box, own);
    field->setProperty(RoleProperty, QString::fromLatin1(role));
    // Each commit of the field calls store with its number; the window is the context, so the
    // connection ends with the window.
    connect(field, &ParamField::committed, this, std::move(store));
    // Fields are linked in the order they are added: each existing last field is given the new one
    // through SetNextField.
    if (!fields_.empty())
        fields_.back()->SetNextField(field);
    fields_.push_back(field);
    return field;
}

void FigureWindow::OpenMenuFromKeyboard()
{
    // A text box with the focus opens its own menu, as it does for the Menu key on X11, where the
    // window system turns that key into a context menu request for the focus before any shortcut.
    if (auto* box = qobject_cast<QLineEdit*>(focusWidget())) {
        // The menu appears at the text cursor: the centre of its rectangle in the box's
        // coordinates, with the same point mapped to the screen for the event.
        const QPoint at = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, box->mapToGlobal(at));
        QCoreApplication::sendEvent(box, &request);
        return;
    }
    // With no text box focused, the picture's menu opens at the centre of its client area, as if
    // it had been right-clicked there.
    ShowPictureMenu(picture_->contentsRect().center());
}

// Adds nothing here; ShowPictureMenu passes the point relative to the picture's client area.
void FigureWindow::AddPictureActions(QMenu&, QPoint) { }

void FigureWindow::ShowPictureMenu(QPoint position)
{
    QMenu menu(this);
    // The window's shortcuts run these; the menu shows their keys.
    const auto add = [&](const QString& text, void (FigureWindow::*run)(), QKeySequence::StandardKey keys) {
        QAction* action = menu.addAction(text, this, run);
        action->setShortcut(keys);
        action->setShortcutVisibleInContextMenu(true);
    };
    add(QStringLiteral("Save Image…"), &FigureWindow::SaveImage, QKeySequence::Save);
    add(QStringLiteral("Copy Image"), &FigureWindow::CopyImage, QKeySequence::Copy);
    add(QStringLiteral("Open Image…"), &FigureWindow::OpenImage, QKeySequence::Open);
    // The position is made relative to the client area so that it matches raster pixels; with a
    // 2-pixel sunken border, a click at (10, 10) is passed as (8, 8).
    AddPictureActions(menu, position - picture_->contentsRect().topLeft());
    // exec blocks until the menu closes; the menu lives on the stack and is destroyed after it.
    menu.exec(picture_->mapToGlobal(position));
}

void FigureWindow::showEvent(QShowEvent* event)
{
    // By the first showing the window classes have added their text boxes.
    if (!watchingTextBoxes_) {
        // This runs once, at the first show; a text box added after that is not filtered.
        watchingTextBoxes_ = true;
        for (QLineEdit* box : findChildren<QLineEdit*>())
            box->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

bool FigureWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A text box claims the copy keys before any shortcut sees them, even with nothing selected.
    // Left unclaimed then, they reach the window's Copy shortcut and copy the picture.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && !box->hasSelectedText() && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            // Returning true keeps the box from claiming the override itself; the event stays
            // ignored, so the key goes on to the window's shortcuts.
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

PictureTexts FigureWindow::PictureTextChunks() const
{
    // Software and Title come first in every picture; the drawn texts follow, or a single Comment
    // when nothing has been drawn.
    PictureTexts texts{{QStringLiteral("Software"), PictureSoftwareText()}, {QStringLiteral("Title"), windowTitle()}};
    if (!DrawnTexts()) {
        texts.emplace_back(QStringLiteral("Comment"),
                           QStringLiteral("Blank: nothing drawn since the window opened or was cleared"));
        return texts;
    }
    // drawnTexts_ was filled by the DrawnTexts call above, so it can be read directly here.
    for (const auto& [name, text] : *drawnTexts_)
        texts.emplace_back(QString::fromLatin1(name), QString::fromStdString(text));
    return texts;
}

QImage FigureWindow::PictureImage() const
{
    QImage image = picture_->Image();
    // Used for the clipboard, so a copied image carries the same texts that WritePicture is given
    // for a file.
    for (const auto& [name, text] : PictureTextChunks())
        image.setText(name, text);
    return image;
}

FigureWindow::~FigureWindow()
{
    // Destroying a QThread that is still running is not allowed, so the export is told to stop
    // through the shared flag and waited for before it is deleted.
    if (export_) {
        exportCancel_->store(true);
        export_->wait();
        delete export_;
    }
}

void FigureWindow::SaveImage()
{
    const QString png = QStringLiteral("PNG image (*.png)");
    const QString svg = QStringLiteral("SVG drawing (*.svg)");
    auto* dialog = new QFileDialog(this, QStringLiteral("Save Image"), LastSaveFolder(),
                                   HasVectorForm() ? png + QStringLiteral(";;") + svg : png);
    dialog->setObjectName(QStringLiteral("SaveImageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own dialog, which takes the size and antialiasing widgets below.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setDefaultSuffix(QStringLiteral("png"));
    // The suggested name is the window's title plus ".png", so a window titled "Title" suggests
    // "Title.png".
    dialog->selectFile(windowTitle() + QStringLiteral(".png"));
    // A name typed without an extension takes the chosen filter's.
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, svg](const QString& filter) {
        dialog->setDefaultSuffix(filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
    });

    // The size and antialiasing, below the file type: the window's picture unless another is chosen.
    const QSize own = picture_->Image().size();
    auto* sizes = new QComboBox(dialog);
    sizes->setObjectName(QStringLiteral("ExportSize"));
    // The item data is the multiple: 1 for the window's own size, 2, 4 or 8 for the multiples, and
    // 0 for a size typed into the spin boxes; a 400 × 300 picture offers 800 × 600 at 2×.
    sizes->addItem(QStringLiteral("Window's picture (%1 × %2)").arg(own.width()).arg(own.height()), 1);
    for (const int times : {2, 4, 8})
        sizes->addItem(QStringLiteral("%1× (%2 × %3)").arg(times).arg(own.width() * times).arg(own.height() * times),
                       times);
    sizes->addItem(QStringLiteral("Other size:"), 0);
    auto* width = new QSpinBox(dialog);
    auto* height = new QSpinBox(dialog);
    width->setObjectName(QStringLiteral("ExportWidth"));
    height->setObjectName(QStringLiteral("ExportHeight"));
    for (QSpinBox* side : {width, height}) {
        // Both sides range from 1 to MaxRenderSide and stay disabled until "Other size:" is
        // chosen.
        side->setRange(1, MaxRenderSide);
        side->setEnabled(false);
    }
    width->setValue(own.width());
    height->setValue(own.height());
    connect(sizes, &QComboBox::currentIndexChanged, dialog, [sizes, width, height, own] {
        // Choosing a multiple also writes its size into the boxes, so the accept handler only ever
        // reads the boxes.
        const int times = sizes->currentData().toInt();
        width->setEnabled(times == 0);
        height->setEnabled(times == 0);
        if (times > 0) {
            width->setValue(own.width() * times);
            height->setValue(own.height() * times);
        }
    });
    auto* antialias = new QComboBox(dialog);
    antialias->setObjectName(QStringLiteral("ExportAntialias"));
    // The data is samples per side: 1 means no antialiasing, and n means n × n samples a pixel.
    antialias->addItem(QStringLiteral("Off"), 1);
    for (const int n : {2, 3, 4})
        antialias->addItem(QStringLiteral("%1 × %1 samples a pixel").arg(n), n);
    // The extra rows are added only when Qt's dialog uses a grid layout; otherwise the widgets
    // stay unplaced, the size stays the window's own and antialiasing stays off.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        auto* sizeRow = new QHBoxLayout;
        sizeRow->addWidget(sizes);
        sizeRow->addWidget(width);
        sizeRow->addWidget(new QLabel(QStringLiteral("×"), dialog));
        sizeRow->addWidget(height);
        // The new rows go below all existing ones, and each spans every column after its label.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(QStringLiteral("Size:"), dialog), row, 0);
        grid->addLayout(sizeRow, row, 1, 1, grid->columnCount() - 1);
        // For vector windows antialiasing is hidden, so it keeps its first item, Off.
        if (HasVectorForm()) {
            antialias->hide();
        } else {
            grid->addWidget(new QLabel(QStringLiteral("Antialiasing:"), dialog), row + 1, 0);
            grid->addWidget(antialias, row + 1, 1);
        }
    }
    connect(dialog, &QFileDialog::fileSelected, this, [this, width, height, antialias, own](const QString& path) {
        const QSize size(width->value(), height->value());
        const int samples = antialias->currentData().toInt();
        // Only the window's own size without antialiasing is saved from the screen picture;
        // anything else is drawn again at the chosen size.
        if (size == own && samples <= 1)
            SaveImageTo(path);
        else
            SaveImageAt(path, size, samples);
    });
    dialog->open();
}

bool FigureWindow::SaveImageAt(QString path, QSize size, int antialias)
{
    // A path that IsSvgPath rejects and that lacks ".png" gets ".png" appended, so "fern" becomes
    // "fern.png".
    const bool svg = IsSvgPath(path);
    if (!svg && !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    std::optional<RenderRequest> request;
    // A render needs the values and texts recorded at start; before any drawing, or after Clear,
    // there is nothing to draw again.
    if (drawnValues_ && DrawnTexts())
        request = RequestForPicture(windowTitle(), *drawnValues_, *drawnTexts_, size.width(), size.height(), antialias);
    // Only one export runs at a time in each window.
    if (!request || export_) {
        ShowSaveFailure(path,
                        !request ? QStringLiteral("Only a drawn picture can be saved at another size.")
                                 : QStringLiteral("Another picture is being saved; wait until it is done."));
        return false;
    }
    request->output = path.toStdString();
    // The memory check applies only to PNG renders; for the message, its first character is
    // replaced by "A" and a full stop is added.
    const std::string memory = svg ? std::string() : PictureMemoryProblem(*request);
    if (!memory.empty()) {
        ShowSaveFailure(path, QString::fromStdString(memory).replace(0, 1, QStringLiteral("A")) + QLatin1Char('.'));
        return false;
    }

    // The drawing and the writing run on a thread of their own; the window stays usable, and a
    // progress dialog with Cancel appears when the export takes more than half a second.
    struct Export {
        // The cancel flag has its own shared pointer so that exportCancel_ can hold it next to the
        // thread, for the destructor.
        std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
        std::atomic<int> done{0};
        std::atomic<int> total{0};
        // status and reason are written only by the worker and read after finished, which comes
        // after the thread's work has ended.
        int status = 0;
        std::string reason;
    };
    const auto state = std::make_shared<Export>();
    auto* progress = new QProgressDialog(QStringLiteral("Saving “%1”…").arg(QFileInfo(path).fileName()),
                                         QStringLiteral("Cancel"), 0, 1000, this);
    progress->setObjectName(QStringLiteral("SaveImageProgress"));
    progress->setWindowModality(Qt::NonModal);
    // The dialog stays hidden unless the export takes more than 500 ms; auto close and reset are
    // off, so only the finished handler removes it.
    progress->setMinimumDuration(500);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    // Cancel only sets the shared flag that RenderToFile is given; the thread still runs until
    // that call returns.
    connect(progress, &QProgressDialog::canceled, progress, [state] { state->cancel->store(true); });
    auto* ticker = new QTimer(progress);
    connect(ticker, &QTimer::timeout, progress, [progress, state] {
        const int total = state->total.load();
        if (total > 0)
            progress->setValue(static_cast<int>(999LL * state->done.load() / total));
    });
    ticker->start(100);
    // The request is copied into the thread's function, so the local optional may go out of scope.
    QThread* worker = QThread::create([state, request = *request] {
        state->status = RenderToFile(
            request, state->cancel.get(),
            [state](int done, int total) {
                state->done.store(done);
                state->total.store(total);
            },
            &state->reason);
    });
    // While export_ is set, a second save is refused and the destructor waits.
    export_ = worker;
    exportCancel_ = state->cancel;
    // finished is emitted from the worker thread, so this handler runs queued in the window's
    // thread; it clears the running state before reporting, so a receiver of ExportFinished may
    // start another export.
    connect(worker, &QThread::finished, this, [this, worker, progress, state, path] {
        export_ = nullptr;
        exportCancel_.reset();
        worker->deleteLater();
        progress->deleteLater();
        // Status 0 is success and remembers the folder, status 2 shows the reason, and any other
        // status ends without a message.
        if (state->status == 0)
            LastSaveFolder() = QFileInfo(path).absolutePath();
        else if (state->status == 2)
            ShowSaveFailure(path, QString::fromStdString(state->reason));
        // Emitted at every ending, true only on success.
        emit ExportFinished(state->status == 0);
    });
    worker->start();
    return true;
}

void FigureWindow::ShowSaveFailure(const QString& path, const QString& reason)
{
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Save Image"),
                        QStringLiteral("The picture could not be saved to “%1”.").arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("SaveImageFailed"));
    // The reason goes in the informative text, below the main sentence that names the path.
    box->setInformativeText(reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

double FigureWindow::DrawnValue(const char* name) const
{
    // A name is found by comparing text; NaN marks a value that is not recorded, or no recording
    // at all.
    if (drawnValues_)
        for (const auto& [known, value] : *drawnValues_)
            if (std::string_view(known) == name)
                return value;
    return std::nan("");
}

std::optional<VectorPicture> FigureWindow::VectorForm() const
{
    if (!HasVectorForm())
        return std::nullopt;
    const Raster& picture = picture_->Picture();
    // The canvas matches the raster's pixel size and background.
    VectorCanvas canvas(picture.Width(), picture.Height(), picture.Background());
    // Without recorded values the canvas keeps only its background; a failed DrawVector gives no
    // form, which SaveVectorTo reports as too large.
    if (drawnValues_ && !DrawVector(canvas, [this](VectorCanvas& on) { DrawFigure(on); }))
        return std::nullopt;
    return canvas.TakePicture();
}

bool FigureWindow::SaveVectorTo(const QString& path, QString* reason, bool* tooLarge)
{
    *tooLarge = false;
    if (!HasVectorForm()) {
        *reason = QStringLiteral("This picture is PNG only: save it as a .png file.");
        return false;
    }
    // The file is opened first, so that a path that cannot be written is named before the work.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = file.errorString();
        return false;
    }
    // QSaveFile discards its temporary file when it is destroyed without commit, so an early
    // return leaves any existing target untouched.
    const std::optional<VectorPicture> vector = VectorForm();
    if (!vector) {
        *tooLarge = true;
        return false;
    }
    return WriteVectorPicture(file, *vector, PictureTextChunks(), reason);
}

void FigureWindow::OfferPngInstead(const QString& svgPath, const QString& pngPath)
{
    auto* box = new QMessageBox(
        QMessageBox::Question, QStringLiteral("Save Image"),
        QStringLiteral("The drawing has more than %L1 shapes, too many for an SVG drawing; “%2” was not saved.")
            .arg(static_cast<qulonglong>(VectorElementLimit))
            .arg(QDir::toNativeSeparators(svgPath)),
        QMessageBox::Save | QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("SvgTooLarge"));
    box->setInformativeText(
        QStringLiteral("Save it as a PNG image, “%1”, instead?").arg(QDir::toNativeSeparators(pngPath)));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Accepting runs SaveImageTo with the PNG path, and that call reports its own failure.
    connect(box, &QMessageBox::accepted, this, [this, pngPath] { SaveImageTo(pngPath); });
    box->open();
}

bool FigureWindow::SaveImageTo(QString path)
{
    const bool svg = IsSvgPath(path);
    if (!svg && !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    // A failed write leaves nothing behind and an old file untouched (see PictureFile.h).
    QString reason;
    bool tooLarge = false;
    // SVG asks the window for its vector form; PNG writes the screen picture at its own size,
    // together with the text chunks.
    const bool written = svg ? SaveVectorTo(path, &reason, &tooLarge)
                             : WritePicture(path, picture_->Image(), PictureTextChunks(), &reason);
    if (written) {
        LastSaveFolder() = QFileInfo(path).absolutePath();
        return true;
    }
    if (tooLarge) {
        // tooLarge is set only by SaveVectorTo; the path's last four characters are replaced by
        // ".png", so "fern.svg" becomes "fern.png".
        OfferPngInstead(path, path.left(path.size() - 4) + QStringLiteral(".png"));
        return false;
    }

    ShowSaveFailure(path, reason);
    return false;
}

void FigureWindow::CopyImage() { QGuiApplication::clipboard()->setImage(PictureImage()); }

void FigureWindow::OpenImage()
{
    auto* dialog =
        new QFileDialog(this, QStringLiteral("Open Image"), LastSaveFolder(), QStringLiteral("PNG image (*.png)"));
    dialog->setObjectName(QStringLiteral("OpenImageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Only a single existing file can be chosen.
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { OpenImageFrom(path); });
    dialog->open();
}

bool FigureWindow::OpenImageFrom(const QString& path)
{
    const std::optional<PictureRecipe> recipe = ReadPictureOrSay(path, this);
    if (!recipe)
        return false;
    // When a process-wide opener is set, every recipe goes to it and its answer is returned; the
    // title check below is skipped.
    if (RecipeOpener())
        return RecipeOpener()(*recipe, this);
    // Without an opener, a picture made by another window is refused by comparing the recipe's
    // title with this window's.
    if (recipe->title != windowTitle()) {
        SayCannotOpen(QStringLiteral("“%1” is a picture of the %2 window, which is not open here.")
                          .arg(QDir::toNativeSeparators(path), recipe->title),
                      this);
        return false;
    }
    ShowRecipe(*recipe);
    return true;
}

void FigureWindow::SetRecipeOpener(std::function<bool(const PictureRecipe&, QWidget*)> opener)
{
    RecipeOpener() = std::move(opener);
}

bool FigureWindow::ApplyRecipeValue(const QString& name, const QString& text)
{
    for (ParamField* field : fields_)
        if (field->property(RoleProperty).toString() == name) {
            // The value is typed into the field with that role and committed as if it had been
            // entered, so the field's store function runs; the cursor moves to the start so a long
            // text shows its beginning.
            field->setText(text);
            field->setCursorPosition(0);
            field->Commit();
            return true;
        }
    return false;
}

void FigureWindow::ShowRecipe(const PictureRecipe& recipe)
{
    // PrepareForRecipe runs before the fields are filled, and Start then draws with the new
    // values; a name no field has is skipped.
    PrepareForRecipe();
    for (const auto& [name, text] : recipe.values)
        ApplyRecipeValue(name, text);
    Start();
}

void FigureWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Only a single local PNG is accepted, so any other drag shows as refused.
    if (!DraggedPicture(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void FigureWindow::dropEvent(QDropEvent* event)
{
    const QString path = DraggedPicture(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop has finished: a message box must not run inside the drag's own loop.
    QTimer::singleShot(0, this, [this, path] { OpenImageFrom(path); });
}

} // namespace morvanes
