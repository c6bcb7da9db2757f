// The entry of the video module: the writer of MediaWriter.cpp behind the
// table of VideoModule.h. Built into libfare417-video.so alone, never into
// the program (which has the loader's MediaWriter instead).

#include "audio/record/VideoModule.h"

namespace record {
namespace {

MediaWriter* writer(void* w) {
    return static_cast<MediaWriter*>(w);
}
const MediaWriter* writer(const void* w) {
    return static_cast<const MediaWriter*>(w);
}

const VideoModuleTable kTable = {
    kVideoModuleVersion,
    [] { return static_cast<void*>(new MediaWriter); },
    [](void* w) { delete writer(w); },
    [](void* w, const QString& path, const MediaFormat& format) {
        return writer(w)->open(path, format);
    },
    [](void* w, const QImage& picture, const QRegion* changed) {
        return writer(w)->writeVideo(picture, changed);
    },
    [](void* w, const float* interleaved, int frames) {
        return writer(w)->writeAudio(interleaved, frames);
    },
    [](void* w) { return writer(w)->finish(); },
    [](const void* w) { return writer(w)->isOpen(); },
    [](const void* w) { return writer(w)->videoFrames(); },
    [](const void* w) { return writer(w)->wholeFrames(); },
    [](const void* w) { return writer(w)->diskFull(); },
    [](const void* w) { return writer(w)->error(); },
    &MediaWriter::videoEncoderName,
    &MediaWriter::audioEncoderName,
    &containerFor,
};

} // namespace
} // namespace record

extern "C" __attribute__((visibility("default"))) const record::VideoModuleTable*
fare417VideoModule() {
    return &record::kTable;
}
