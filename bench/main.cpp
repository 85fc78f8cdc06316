// The benchmark program: every figure's "start" handler, or the surface operation it leans on,
// through the real widgets on the offscreen platform, each against the bare computation measured in
// the same run. One line per case: "<case> ratio=<R> case_ms=<…> bare_ms=<…> …".
//
//   build-release/bench/morvanes_bench [case-name-substring]

#include "Cases.h"

#include "app/Allocator.h"
#include "ui/Fonts.h"

#include <QApplication>

namespace {

// The offscreen platform warns at every raise() of a window, hundreds of times a run; nothing else
// is kept from the output.
QtMessageHandler g_defaultHandler = nullptr;

void QuietRaise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support raise()"))
        return;
    g_defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    morvanes::SetUpAllocator(); // as the program does
    g_defaultHandler = qInstallMessageHandler(QuietRaise);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    morvanes::InstallFontStandIns();
    const char* filter = argc > 1 ? argv[1] : "";
    morvanes::bench::RunSurfaceCases(filter);
    morvanes::bench::RunPlaneCases(filter);
    morvanes::bench::RunSubdivisionCases(filter);
    morvanes::bench::RunDeepCases(filter);
    morvanes::bench::RunWalkCases(filter);
#ifdef MORVANES_BENCH_RANDOM_STARTS
    morvanes::bench::RunMemoryCases(filter);
#endif
    return 0;
}
