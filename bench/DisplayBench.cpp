#include "app/Windows.h"
#include "core/plugin/TicketPlugin.h"
#include "ui/display/DisplayWindow.h"
#include "ui/display/FareCell.h"
#include "ui/display/Model417.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <benchmark/benchmark.h>

// Every row display writes all thirty fare cells. Two rows of different fares
// alternate, so each write really repaints its cell's kept bitmap.
static void BM_Repaint30FareCells(benchmark::State& state) {
    DisplayWindow form;
    form.blankAllCells();
    int row = 0;
    for (auto _ : state) {
        for (int n = 1; n <= 30; ++n) {
            form.fareCell[static_cast<size_t>(n)]->setValue(row == 0 ? 160 + 10 * n : 990 - n);
        }
        row ^= 1;
    }
}
BENCHMARK(BM_Repaint30FareCells)->Unit(benchmark::kMicrosecond);

// The same write when the fares do not change (a step to a row of equal
// fares): nothing is redrawn.
static void BM_Rewrite30UnchangedFareCells(benchmark::State& state) {
    DisplayWindow form;
    for (int n = 1; n <= 30; ++n) {
        form.fareCell[static_cast<size_t>(n)]->setValue(200);
    }
    for (auto _ : state) {
        for (int n = 1; n <= 30; ++n) {
            form.fareCell[static_cast<size_t>(n)]->setValue(200);
        }
    }
}
BENCHMARK(BM_Rewrite30UnchangedFareCells)->Unit(benchmark::kMicrosecond);

// Painting the whole display window (panel picture, thirty cells from their
// bitmaps, labels and strip), as after it is uncovered, at 1x, 2x and 3x.
static void BM_PaintDisplayWindow(benchmark::State& state) {
    Windows windows;
    windows.start();
    DisplayWindow& form = windows.display;
    form.setDisplayScale(static_cast<int>(state.range(0)));
    QImage target(form.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        form.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintDisplayWindow)->DenseRange(1, 3)->Unit(benchmark::kMicrosecond);

// A start of the program 417, from the process's launch to the first paint
// of its display window: the program ends right after that paint when
// FARE417_QUIT_AFTER_FIRST_PAINT is set. "1" is the whole start sequence
// (options, display, control panel, settings file), "display" the display
// window alone with the model's routines, the floor the whole start is
// measured against. Runs on the offscreen platform, so no display server is
// needed.
static void startToFirstPaint(benchmark::State& state, const char* mode) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/417");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FARE417_QUIT_AFTER_FIRST_PAINT"), QLatin1String(mode));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        process.start(program, {});
        bool painted = false;
        while (process.waitForReadyRead(10000)) {
            if (process.readAllStandardOutput().contains("first paint")) {
                painted = true;
                break;
            }
        }
        const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
        process.waitForFinished(10000);
        if (!painted) {
            state.SkipWithError("417 did not report its first paint");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

static void BM_ProcessStartToFirstPaint(benchmark::State& state) {
    startToFirstPaint(state, "1");
}
BENCHMARK(BM_ProcessStartToFirstPaint)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

static void BM_ProcessStartToFirstPaintDisplayOnly(benchmark::State& state) {
    startToFirstPaint(state, "display");
}
BENCHMARK(BM_ProcessStartToFirstPaintDisplayOnly)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// A plug-in as costly as 64 KiB can make it, drawn at every stop: 200 items
// on the largest ticket, texts of 42 × {stop} and bar codes of the same,
// with a stop name of 1000 digits. The bounds keep it well under a frame.
static void BM_DrawWorstTicketPlugin(benchmark::State& state) {
    QByteArray bytes = "[417 Ticket Plugin]\nVersion=1\n[Info]\nWidth=1024\nHeight=1024\n[Draw]\n";
    const QByteArray many = QByteArray("{stop}").repeated(42);
    for (int i = 0; i < 200; ++i) {
        bytes += i % 2 == 0 ? "BarCode=0," + QByteArray::number(i * 4) + ",4096,4," + many + "\n"
                            : "Text=0," + QByteArray::number(i * 4) + ",20,left,gothic,1024," +
                                  many + "\n";
    }
    const auto plugin = TicketPlugin::parse(bytes);
    if (!plugin) {
        state.SkipWithError("the plug-in does not parse");
        return;
    }
    QImage image(1024, 1024, QImage::Format_RGB32);
    TicketPlugin::Ticket ticket;
    ticket.stopName = QString(1000, QLatin1Char('8'));
    for (auto _ : state) {
        image.fill(Qt::white);
        TicketPlugin::draw(*plugin, image, ticket);
    }
}
BENCHMARK(BM_DrawWorstTicketPlugin)->Unit(benchmark::kMillisecond);
