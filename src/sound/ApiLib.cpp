#include "sound/ApiLib.h"
#include "sound/mdlH_Tape.h"

#include <QFileInfo>

namespace ApiLib {

int16_t FileExists(const QString& path) {
    // An empty path names no file (the lookup would otherwise match the
    // current folder).
    if (path.isEmpty()) {
        return 0;
    }
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isHidden() ? -1 : 0;
}

void ReleaseSpeech(mdlH_Tape::Tape& tape) {
    tape.releaseSpeechObject();
}

} // namespace ApiLib
