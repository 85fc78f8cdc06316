#include "ui/FigureWindow.h"

#include "ui/Fonts.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>

namespace morvanes {

FigureWindow::FigureWindow(const FrameLayout& layout, std::function<void()> showMenu) : showMenu_(std::move(showMenu))
{
    SetUpWindow(this, layout.name, layout.caption, layout.client);
    AddLabel(this, "Label1", layout.title, layout.titleBox, TitleFont(27.75, layout.titleUnderlined), Qt::AlignCenter);
    picture_ = AddPicture(this, layout.pictureBox, layout.border, layout.background.value_or(DefaultControlBackground(this)));

    const QFont buttonFont = JapaneseFont(14.25);
    start_ = AddButton(this, layout.start.name, QStringLiteral("start"), layout.start.box, buttonFont);
    clear_ = AddButton(this, layout.clear.name, QStringLiteral("clear"), layout.clear.box, buttonFont);
    menu_ = AddButton(this, layout.menu.name, QStringLiteral("menu"), layout.menu.box, buttonFont);
    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(clear_, &QPushButton::clicked, this, [this] { Clear(); });
    connect(menu_, &QPushButton::clicked, this, [this] { showMenu_(); });

    picture_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picture_, &QWidget::customContextMenuRequested, this, &FigureWindow::ShowPictureMenu);
}

void FigureWindow::AddPictureActions(QMenu&, QPoint) {}

void FigureWindow::ShowPictureMenu(QPoint position)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Save Image…"), this, &FigureWindow::SaveImage);
    menu.addAction(QStringLiteral("Copy Image"), this, &FigureWindow::CopyImage);
    AddPictureActions(menu, position - picture_->contentsRect().topLeft());
    menu.exec(picture_->mapToGlobal(position));
}

void FigureWindow::SaveImage()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Image"), windowTitle() + QStringLiteral(".png"),
                                                      QStringLiteral("PNG images (*.png)"));
    if (!path.isEmpty())
        picture_->Image().save(path, "PNG");
}

void FigureWindow::CopyImage() { QGuiApplication::clipboard()->setImage(picture_->Image()); }

} // namespace morvanes
