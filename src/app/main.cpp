#include "app/Allocator.h"
#include "app/RenderCommand.h"
#include "app/Windows.h"
#include "ui/Fonts.h"
#include "ui/Program.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char* argv[])
{
    morvanes::SetUpAllocator();
    // The commands that need no display are answered before any application object exists.
    if (argc >= 2) {
        const std::string_view command = argv[1];
        if (command == "render")
            return morvanes::RunRenderCommand(std::vector<std::string>(argv + 2, argv + argc));
        if (command == "--help" || command == "-h") {
            std::fputs(morvanes::ProgramUsage().c_str(), stdout);
            return 0;
        }
        if (command == "--version") {
            std::fputs(morvanes::VersionLine().c_str(), stdout);
            return 0;
        }
    }
    // Without a display Qt would abort with a long message; say it in one line instead.
    const bool platformChosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
    if (!platformChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fputs("morvanes: no display found (DISPLAY is not set); start it inside a graphical session.\n", stderr);
        return 1;
    }
    QApplication::setApplicationName(QString::fromLatin1(morvanes::ProgramName));
    QApplication::setApplicationVersion(QString::fromLatin1(morvanes::ProgramVersion));
    QApplication::setOrganizationName(QString::fromLatin1(morvanes::ProgramName));
    QApplication::setOrganizationDomain(QStringLiteral("morvanes.org"));
    // Lets the desktop match the windows with the installed launcher and its icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(morvanes::ProgramId));
    QApplication app(argc, argv);
    QApplication::setWindowIcon(
        QIcon::fromTheme(QString::fromLatin1(morvanes::ProgramId), QIcon(QStringLiteral(":/icons/morvanes.png"))));
    morvanes::InstallFontStandIns();
    QApplication::setQuitOnLastWindowClosed(false);
    morvanes::Windows windows([] { QCoreApplication::exit(0); });
    // `morvanes FILE.png`: the picture's window with its values, drawn; the menu when the file
    // cannot be opened, beside the message that says why.
    if (argc >= 2 && !windows.OpenPicture(QString::fromLocal8Bit(argv[1]), nullptr))
        windows.ShowMenu();
    if (argc < 2)
        windows.ShowMenu();
    return QApplication::exec();
}
