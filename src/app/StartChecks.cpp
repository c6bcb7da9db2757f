#include "app/StartChecks.h"

#include "core/platform/Fonts.h"
#include "ui/common/MsgBox.h"

#include <cstdio>

namespace StartChecks {

void tell(const QString& note, const QString& title, bool showBox) {
    std::fprintf(stderr, "%s\n", note.toLocal8Bit().constData());
    std::fflush(stderr);
    // Told already on standard error, it is not one of the run's unanswered
    // boxes: a capture goes on.
    if (showBox && !platform::nobodyWaits()) {
        platform::MsgBox(note, platform::vbOKOnly + platform::vbExclamation, title);
    }
}

void run() {
    if (const QString note = fonts::missingJapaneseFontNote(); !note.isEmpty()) {
        // Readable without the missing face, unlike the application's title.
        tell(note, QStringLiteral("417"), true);
    }
}

} // namespace StartChecks
