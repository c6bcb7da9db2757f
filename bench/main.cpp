#include "core/platform/Fonts.h"
#include "core/platform/Heap.h"
#include "ui/common/MsgBox.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// Benchmarks that need widgets run under the offscreen platform, so the
// figures do not depend on a display server, unless QT_QPA_PLATFORM names
// another (xcb, to see the strip's frames as an X server gets them).
int main(int argc, char** argv) {
    // The heap as the program sets it; FARE417_BENCH_DEFAULT_HEAP keeps
    // glibc's own, to measure what the setting changes.
    if (!qEnvironmentVariableIsSet("FARE417_BENCH_DEFAULT_HEAP")) {
        platform::giveFreedMemoryBack();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) {
        qputenv("SDL_AUDIODRIVER", "dummy");
    }
    QApplication app(argc, argv);
    fonts::installSubstitutions();
    // Nobody sits at a benchmark: what a box would say goes to standard error.
    platform::setNobodyWaits(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
