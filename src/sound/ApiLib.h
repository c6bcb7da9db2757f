#pragma once

#include <QString>
#include <cstdint>

namespace mdlH_Tape {
class Tape;
}

/// Small routines of the announcement feature that other windows share.
namespace ApiLib {

/// -1 when path names an existing normal file (not a folder, not hidden),
/// else 0.
int16_t FileExists(const QString& path);

/// Drops the speech object of the announcements at exit.
void ReleaseSpeech(mdlH_Tape::Tape& tape);

} // namespace ApiLib
