#pragma once

#include "audio/record/MediaWriter.h"

#include <QString>
#include <cstdint>

/// The video writer lives in a module of its own (libfare417-video.so), the
/// one part of the program that links FFmpeg: its libraries pull in about a
/// hundred more, which every start would load and relocate although most
/// runs never record. The program opens the module on its first recording
/// and reaches the writer through this table of plain functions.
namespace record {

/// Bumped whenever the table changes, so that a stale module is refused.
inline constexpr int kVideoModuleVersion = 2;
/// The function of the module that hands out its table.
inline constexpr char kVideoModuleEntry[] = "fare417VideoModule";
inline constexpr char kVideoModuleFile[] = "libfare417-video.so";

struct VideoModuleTable {
    int version;
    void* (*create)();
    void (*destroy)(void* writer);
    bool (*open)(void* writer, const QString& path, const MediaFormat& format);
    bool (*writeVideo)(void* writer, const QImage& picture, const QRegion* changed);
    bool (*writeAudio)(void* writer, const float* interleaved, int frames);
    bool (*finish)(void* writer);
    bool (*isOpen)(const void* writer);
    int64_t (*videoFrames)(const void* writer);
    int64_t (*wholeFrames)(const void* writer);
    bool (*diskFull)(const void* writer);
    QString (*error)(const void* writer);
    const char* (*videoEncoderName)(Container container);
    const char* (*audioEncoderName)(Container container);
    Container (*containerFor)(const QString& path);
};

using VideoModuleEntry = const VideoModuleTable* (*)();

} // namespace record
