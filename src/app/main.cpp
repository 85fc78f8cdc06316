#include "ui/Fonts.h"
#include "app/Windows.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // Without a display Qt would abort with a long message; say it in one line instead.
    const bool platformChosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
    if (!platformChosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fputs("morvanes: no display found (DISPLAY is not set); start it inside a graphical session.\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    morvanes::InstallFontStandIns();
    QApplication::setQuitOnLastWindowClosed(false);
    morvanes::Windows windows([] { QCoreApplication::exit(0); });
    windows.ShowMenu();
    return QApplication::exec();
}
