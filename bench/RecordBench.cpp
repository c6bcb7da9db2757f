#include "RunTime.h"
#include "app/DisplayMenu.h"
#include "app/Windows.h"
#include "app/record/DisplayRecorder.h"
#include "audio/output/Mixer.h"
#include "audio/record/MediaWriter.h"
#include "support/DecodedVideo.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/StopNameStrip.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <ctime>

// Recording the display. Aims: at 1x and 3x, at most a quarter of one core
// beyond the run itself, no picture dropped over 60 s of scrolling, sound and
// picture within one picture (16.7 ms) of each other over 10 minutes.

namespace {

const char* const kLongName = "市立総合病院前・中央図書館北口バス停留所";

/// The seconds a timed run lasts: FARE417_RECORD_SECONDS (60 for the aim on
/// dropped pictures, 600 for the drift), else 10.
int runSeconds() {
    const int s = qEnvironmentVariableIntValue("FARE417_RECORD_SECONDS");
    return s > 0 ? s : 10;
}

/// The display at a scale with a long name scrolling without rest.
struct ScrollingDisplay {
    Windows windows;
    explicit ScrollingDisplay(int scale) {
        windows.start();
        windows.display.setDisplayScale(scale);
        windows.display.show();
        StopNameStrip& strip = *windows.display.stopNameStrip;
        strip.setScrollStartWait(0);
        QString name = QString::fromUtf8(kLongName);
        strip.showName(name);
        QCoreApplication::processEvents();
    }
    QImage picture() { return windows.menu.capture(); }
};

/// The peak signal-to-noise ratio of a decoded picture against its source
/// over red, green and blue (dB): 40 and above is hard to tell apart.
double psnr(const QImage& decoded, const QImage& source) {
    if (decoded.size() != source.size()) {
        return 0;
    }
    const QImage a = decoded.convertToFormat(QImage::Format_RGB32);
    const QImage b = source.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = qRed(p[x]) - qRed(q[x]);
            const int dg = qGreen(p[x]) - qGreen(q[x]);
            const int db = qBlue(p[x]) - qBlue(q[x]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = sum / (3.0 * a.width() * a.height());
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

} // namespace

// The encoder's cost for one picture of the scrolling display (scaled to
// yuv, encoded, written), on its thread, by scale and container.
static void BM_RecordEncodePicture(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const bool webm = state.range(1) != 0;
    ScrollingDisplay display(scale);
    std::vector<QImage> pictures;
    for (int i = 0; i < 30; ++i) {
        benchrun::runEventLoop(17);
        pictures.push_back(display.picture());
    }
    QTemporaryDir dir;
    record::MediaWriter writer;
    const QString path = dir.filePath(webm ? QStringLiteral("b.webm") : QStringLiteral("b.mp4"));
    if (!writer.open(path, record::MediaFormat{pictures[0].size(), 60, 48000})) {
        state.SkipWithError(qPrintable(writer.error()));
        return;
    }
    const std::vector<float> sound(800 * 2, 0.0f);
    size_t i = 0;
    for (auto _ : state) {
        writer.writeVideo(pictures[i++ % pictures.size()]);
        writer.writeAudio(sound.data(), 800);
    }
    writer.finish();
    // What the speed costs in quality and size: the pictures read back
    // against their sources, and the bytes a second of the file.
    const int kept = static_cast<int>(std::min(i, pictures.size()));
    const DecodedVideo v = decodeVideo(path, kept);
    double worst = 99;
    double mean = 0;
    for (int n = 0; n < kept && n < static_cast<int>(v.kept.size()); ++n) {
        const double q = psnr(v.kept[static_cast<size_t>(n)], pictures[static_cast<size_t>(n)]);
        worst = std::min(worst, q);
        mean += q / kept;
    }
    state.counters["psnr_db"] = mean;
    state.counters["psnr_worst_db"] = worst;
    state.counters["kbytes_per_s"] =
        static_cast<double>(QFileInfo(path).size()) / 1024.0 / (static_cast<double>(i) / 60.0);
    state.SetLabel(webm ? "webm vp9+opus" : "mp4 h264+aac");
}
BENCHMARK(BM_RecordEncodePicture)->ArgsProduct({{1, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// The program's run, scrolling, in real time on the sound device, first as
// it is and then recording the same time: the cores the recording adds, the
// encoder's cost per picture, the pictures late and dropped, and the drift of
// the sound taken from the picture at the end.
static void BM_RecordScrollingRun(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const bool webm = state.range(1) != 0;
    const int ms = runSeconds() * 1000;
    for (auto _ : state) {
        ScrollingDisplay display(scale);
        sound::Mixer::instance().setOutput(nullptr); // the device
        if (sound::Mixer::instance().sampleRate() <= 0) {
            state.SkipWithError("no audio output");
            return;
        }
        double cpu0 = benchrun::processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        benchrun::runEventLoop(ms);
        const double plain = (benchrun::processCpuSeconds() - cpu0) / (wall.nsecsElapsed() * 1e-9);

        QTemporaryDir dir;
        DisplayRecorder& recorder = *display.windows.menu.recorder;
        cpu0 = benchrun::processCpuSeconds();
        wall.restart();
        if (!recorder.start(dir.filePath(webm ? QStringLiteral("r.webm") : QStringLiteral("r.mp4")),
                            DisplayRecorder::Telling::Terminal)) {
            state.SkipWithError("the recording did not start");
            return;
        }
        benchrun::runEventLoop(ms);
        recorder.stop();
        const double recording =
            (benchrun::processCpuSeconds() - cpu0) / (wall.nsecsElapsed() * 1e-9);
        const record::RecordingReport& r = recorder.lastReport();
        state.counters["cores_run"] = plain;
        state.counters["cores_added"] = recording - plain;
        state.counters["encode_ms_per_frame"] = r.encodeMsPerFrame;
        state.counters["frames"] = static_cast<double>(r.frames);
        state.counters["late"] = static_cast<double>(r.lateFrames);
        state.counters["dropped"] = static_cast<double>(r.droppedFrames);
        state.counters["drift_ms"] = r.driftMs;
    }
    state.SetLabel(webm ? "webm vp9+opus" : "mp4 h264+aac");
}
BENCHMARK(BM_RecordScrollingRun)
    ->ArgsProduct({{1, 3}, {0}})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
