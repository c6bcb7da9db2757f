// hy3tool: converts the simulator's fare files (.hy3) to CSV and back and its
// announcement lists (<route>tp.csv) between code page 932 and UTF-8, and
// checks fare files, lists and ticket plug-ins (.4SP) for what the simulator
// would refuse or not show as meant, and imports a route of a GTFS-JP feed
// (zip or folder) into a fare file, its announcement list and the readings of
// its stop names. Run it without arguments for its usage.
//
// Exit codes: 0 done (check: no errors), 1 the input is faulty (check:
// errors found), 2 wrong arguments or a file that cannot be read or written.
// Nothing is written when a command fails.

#include "cli/Hy3Tool.h"
#include "core/platform/MessageTranslations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Japanese where the user's messages are (LANGUAGE, LC_ALL, LC_MESSAGES
    // or LANG), English otherwise.
    platform::installMessageTranslations(app, QLocale(QLocale::system().uiLanguages().value(0)));
    QFile in;
    QFile out;
    QFile err;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly) ||
        !err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return Hy3Tool::kExitUsage;
    }
    // A file-size limit on standard output is a failed write, not the end.
    std::signal(SIGXFSZ, SIG_IGN);
    const int code = Hy3Tool::run(QCoreApplication::arguments().mid(1), {&in, &out, &err});
    // What a command printed last may fail only now, on a full disk; a
    // command that failed on standard output has said so already.
    const bool told = code == Hy3Tool::kExitUsage && out.error() != QFileDevice::NoError;
    if (!out.flush()) {
        if (!told) {
            std::fprintf(stderr, "%s%s\n",
                         qPrintable(QCoreApplication::translate("Hy3Tool", "standard output: ")),
                         qPrintable(out.errorString()));
        }
        return Hy3Tool::kExitUsage;
    }
    return code;
}
