// The benchmark program: every figure's "start" handler, or the surface operation it leans on,
// through the real widgets on the offscreen platform, each against the bare computation measured in
// the same run. One line per case: "<case> ratio=<R> case_ms=<…> bare_ms=<…> …".
//
//   build-release/bench/morvanes_bench [case-name-substring]

#include "Cases.h"

#include "ui/Fonts.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    morvanes::InstallFontStandIns();
    const char* filter = argc > 1 ? argv[1] : "";
    morvanes::bench::RunSurfaceCases(filter);
    morvanes::bench::RunPlaneCases(filter);
    morvanes::bench::RunSubdivisionCases(filter);
    morvanes::bench::RunDeepCases(filter);
#ifdef MORVANES_BENCH_RANDOM_STARTS
    morvanes::bench::RunMemoryCases(filter);
#endif
    return 0;
}
