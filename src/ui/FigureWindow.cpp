#include "ui/FigureWindow.h"

#include "core/text/ShortestText.h"
#include "ui/Fonts.h"
#include "ui/PictureFile.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QShortcut>
#include <QStandardPaths>

#include <algorithm>
#include <string_view>

namespace morvanes {

namespace {

// The folder the save dialog opens in: the one the last picture of this session was saved to, at
// first the user's pictures folder.
QString& LastSaveFolder()
{
    static QString folder = [] {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
    }();
    return folder;
}

} // namespace

FigureWindow::FigureWindow(const FrameLayout& layout, std::function<void()> showMenu) : showMenu_(std::move(showMenu))
{
    SetUpWindow(this, layout.name, layout.caption, layout.client);
    AddLabel(this, "Label1", layout.title, layout.titleBox, TitleFont(27.75, layout.titleUnderlined), Qt::AlignCenter);
    picture_ =
        AddPicture(this, layout.pictureBox, layout.border, layout.background.value_or(DefaultControlBackground(this)));

    const QFont buttonFont = JapaneseFont(14.25);
    start_ = AddButton(this, layout.start.name, QStringLiteral("start"), layout.start.box, buttonFont);
    clear_ = AddButton(this, layout.clear.name, QStringLiteral("clear"), layout.clear.box, buttonFont);
    menu_ = AddButton(this, layout.menu.name, QStringLiteral("menu"), layout.menu.box, buttonFont);
    start_->setProperty(RoleProperty, QStringLiteral("start"));
    clear_->setProperty(RoleProperty, QStringLiteral("clear"));
    menu_->setProperty(RoleProperty, QStringLiteral("menu"));
    connect(start_, &QPushButton::clicked, this, &FigureWindow::Start);
    connect(clear_, &QPushButton::clicked, this, &FigureWindow::Clear);
    connect(menu_, &QPushButton::clicked, this, [this] { showMenu_(); });

    picture_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picture_, &QWidget::customContextMenuRequested, this, &FigureWindow::ShowPictureMenu);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &FigureWindow::SaveImage);
    connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this, &FigureWindow::CopyImage);
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &FigureWindow::OpenMenuFromKeyboard);
}

void FigureWindow::Start()
{
    drawnValues_ = StoredValues();
    Draw();
}

void FigureWindow::Clear()
{
    Wipe();
    picture_->Clear();
    for (ParamField* field : fields_)
        field->clear();
    drawnValues_.reset();
}

void FigureWindow::SetDrawnValue(const char* name, std::optional<double> value)
{
    if (!drawnValues_)
        return;
    NamedValues& values = *drawnValues_;
    const auto named = std::find_if(values.begin(), values.end(),
                                    [name](const auto& entry) { return std::string_view(entry.first) == name; });
    if (!value) {
        if (named != values.end())
            values.erase(named);
    } else if (named != values.end()) {
        named->second = *value;
    } else {
        values.emplace_back(name, *value);
    }
}

ParamField* FigureWindow::AddParamField(const char* role, const char* name, TwipsBox box, const QFont& font,
                                        std::function<void(double)> store)
{
    QFont own = font;
    own.setStyleStrategy(QFont::NoFontMerging);
    auto* field = Place(new ParamField(this), name, box, own);
    field->setProperty(RoleProperty, QString::fromLatin1(role));
    connect(field, &ParamField::committed, this, std::move(store));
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
        const QPoint at = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, box->mapToGlobal(at));
        QCoreApplication::sendEvent(box, &request);
        return;
    }
    ShowPictureMenu(picture_->contentsRect().center());
}

void FigureWindow::AddPictureActions(QMenu&, QPoint) { }

void FigureWindow::ShowPictureMenu(QPoint position)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Save Image…"), this, &FigureWindow::SaveImage);
    menu.addAction(QStringLiteral("Copy Image"), this, &FigureWindow::CopyImage);
    AddPictureActions(menu, position - picture_->contentsRect().topLeft());
    menu.exec(picture_->mapToGlobal(position));
}

void FigureWindow::showEvent(QShowEvent* event)
{
    // By the first showing the window classes have added their text boxes.
    if (!watchingTextBoxes_) {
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
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

PictureTexts FigureWindow::PictureTextChunks() const
{
    PictureTexts texts{{QStringLiteral("Software"), PictureSoftwareText()}, {QStringLiteral("Title"), windowTitle()}};
    if (!drawnValues_) {
        texts.emplace_back(QStringLiteral("Comment"),
                           QStringLiteral("Blank: nothing drawn since the window opened or was cleared"));
        return texts;
    }
    for (const auto& [name, value] : *drawnValues_)
        texts.emplace_back(QString::fromLatin1(name), QString::fromStdString(ShortestText(value)));
    return texts;
}

QImage FigureWindow::PictureImage() const
{
    QImage image = picture_->Image();
    for (const auto& [name, text] : PictureTextChunks())
        image.setText(name, text);
    return image;
}

void FigureWindow::SaveImage()
{
    auto* dialog =
        new QFileDialog(this, QStringLiteral("Save Image"), LastSaveFolder(), QStringLiteral("PNG images (*.png)"));
    dialog->setObjectName(QStringLiteral("SaveImageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->selectFile(windowTitle() + QStringLiteral(".png"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { SaveImageTo(path); });
    dialog->open();
}

bool FigureWindow::SaveImageTo(QString path)
{
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    // A failed write leaves nothing behind and an old file untouched (see PictureFile.h).
    QString reason;
    if (WritePicture(path, picture_->Image(), PictureTextChunks(), &reason)) {
        LastSaveFolder() = QFileInfo(path).absolutePath();
        return true;
    }

    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Save Image"),
                        QStringLiteral("The picture could not be saved to “%1”.").arg(QDir::toNativeSeparators(path)),
                        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("SaveImageFailed"));
    box->setInformativeText(reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return false;
}

void FigureWindow::CopyImage() { QGuiApplication::clipboard()->setImage(PictureImage()); }

} // namespace morvanes
