// libFuzzer's entry points for the one case compiled into this target.
#include "FuzzCase.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#ifdef FARE417_FUZZ_WIDGETS
#include <QApplication>
using FuzzApplication = QApplication;
#else
#include <QGuiApplication>
using FuzzApplication = QGuiApplication;
#endif

namespace {
const fuzz::Case* g_case = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // No screen, no sound card, no user files; and Qt's own warnings stay
    // out of the log, so that what shows there is the fuzzer's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    qputenv("QT_LOGGING_RULES", "*=false");
    static auto app = std::make_unique<FuzzApplication>(*argc, *argv);
    if (fuzz::cases().size() != 1) {
        std::fprintf(stderr, "a fuzz target holds exactly one case\n");
        std::abort();
    }
    g_case = &fuzz::cases().front();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_case->body(data, size);
    return 0;
}
