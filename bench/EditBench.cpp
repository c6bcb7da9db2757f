#include "core/edit/RouteDocument.h"
#include "core/text/Cp932.h"
#include "ui/display/DisplayWindow.h"
#include "ui/edit/EditorWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

// The editor on the largest route: 301 stops with names long enough to
// scroll, a twin code in each, fares in every cell that holds one, the step
// sound and distance columns, and an announcement line for every stop.

namespace {

RouteData::Route largestRoute() {
    RouteData::Route route;
    for (int r = 1; r <= RouteData::kFareRows; ++r) {
        RouteData::Stop stop;
        stop.nameBytes = cp932::encode(QStringLiteral("みどり台総合医療センター前%1").arg(r)) +
                         QByteArray("\xED\x4C", 2);
        stop.ticketNo = static_cast<int16_t>(r);
        stop.setStepSoundClass(static_cast<int16_t>(r == RouteData::kFareRows ? 3 : 1));
        stop.setDistance(static_cast<int16_t>(r * 6));
        for (int t = 1; t < r && t <= RouteData::kFareColumns; ++t) {
            stop.setFare(t, static_cast<int16_t>(170 + 10 * ((r - t) / 2)));
        }
        route.stops.push_back(stop);
        route.announcements.push_back(
            Announcements::TapeEntry{r == 1 ? QStringLiteral("ご乗車ありがとうございます。")
                                            : QStringLiteral("次は、停留所%1です。").arg(r),
                                     static_cast<int16_t>(r == 1 ? 0 : 1), 2});
    }
    return route;
}

/// A folder holding the largest route as route 301's two files.
struct LargestOnDisk {
    QTemporaryDir dir;
    RouteEdit::RouteFiles files;
    LargestOnDisk() {
        files = RouteEdit::RouteFiles{dir.path(), dir.path(), 301};
        RouteEdit::RouteDocument doc;
        doc.replaceRoute(largestRoute(), QString());
        doc.saveAs(files);
    }
};

RouteEdit::RouteDocument* loaded(RouteEdit::RouteDocument& doc) {
    doc.replaceRoute(largestRoute(), QString());
    doc.undoStack()->clear();
    return &doc;
}

} // namespace

// Opening the route: both files read, the stops and lines made.
static void BM_EditOpen301Stops(benchmark::State& state) {
    LargestOnDisk disk;
    RouteEdit::RouteDocument doc;
    for (auto _ : state) {
        if (!doc.open(disk.files).ok) {
            state.SkipWithError("the route did not open");
            break;
        }
    }
}
BENCHMARK(BM_EditOpen301Stops)->Unit(benchmark::kMillisecond);

// Saving it after a change: refusal check, both files made and written all
// or none, each flushed to the disk.
static void BM_EditSave301Stops(benchmark::State& state) {
    LargestOnDisk disk;
    RouteEdit::RouteDocument doc;
    doc.open(disk.files);
    int v = 0;
    for (auto _ : state) {
        doc.setFare(301, 1, static_cast<int16_t>(200 + (++v % 2) * 10));
        doc.setStopAnnouncement(301, QStringLiteral("次は、終点%1です。").arg(v % 2));
        if (!doc.save().ok) {
            state.SkipWithError("the route was not saved");
            break;
        }
    }
}
BENCHMARK(BM_EditSave301Stops)->Unit(benchmark::kMillisecond);

// A 301 × 30 block pasted from a spreadsheet over the whole grid; undone
// outside the figure.
static void BM_EditPaste301x30(benchmark::State& state) {
    RouteEdit::RouteDocument doc;
    loaded(doc);
    QString text;
    for (int r = 1; r <= RouteData::kFareRows; ++r) {
        for (int t = 1; t <= RouteData::kFareColumns; ++t) {
            text +=
                QString::number((r * 7 + t) % 480) + (t < 30 ? QStringLiteral("\t") : QString());
        }
        text += QStringLiteral("\r\n");
    }
    for (auto _ : state) {
        if (!doc.paste(QRect(1, 1, 1, 1), text).ok || !doc.isModified()) {
            state.SkipWithError("the block was not pasted");
            break;
        }
        state.PauseTiming();
        doc.undoStack()->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditPaste301x30)->Unit(benchmark::kMillisecond);

// A distance rule previewed and applied over the 301 stops; undone outside
// the figure.
static void BM_EditRuleOver301Stops(benchmark::State& state) {
    RouteEdit::RouteDocument doc;
    loaded(doc);
    const RouteEdit::DistanceFare rule{180, 30, 30, 10, RouteEdit::Rounding::Up};
    for (auto _ : state) {
        if (!doc.apply(doc.preview(rule)).ok || !doc.isModified()) {
            state.SkipWithError("the rule was not applied");
            break;
        }
        state.PauseTiming();
        doc.undoStack()->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditRuleOver301Stops)->Unit(benchmark::kMillisecond);

// Moving a stop of the 301 (fares, tickets and lines rearranged), then the
// findings of the route as it is then, as the editor shows them after each
// change.
static void BM_EditMoveStopAndCheck301(benchmark::State& state) {
    RouteEdit::RouteDocument doc;
    loaded(doc);
    for (auto _ : state) {
        doc.moveStopDown(150);
        benchmark::DoNotOptimize(doc.marks().findings().size());
    }
}
BENCHMARK(BM_EditMoveStopAndCheck301)->Unit(benchmark::kMillisecond);

// The live preview of one step: what the display shows at a row.
static void BM_EditStopView(benchmark::State& state) {
    RouteEdit::RouteDocument doc;
    loaded(doc);
    FareRun::ShowContext context;
    context.lateNight = true;
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.stopView(1 + (row++ % RouteData::kFareRows), context));
    }
}
BENCHMARK(BM_EditStopView)->Unit(benchmark::kMicrosecond);

// The editor's window on the largest route, at the size it opens with on a
// 1024 x 768 screen, with the display it previews on.
namespace {

struct EditorOnLargest {
    DisplayWindow display;
    std::unique_ptr<EditorWindow> window;
    EditorOnLargest() {
        EditorLinks links;
        links.display = &display;
        links.showContext = [] { return FareRun::ShowContext{}; };
        window = std::make_unique<EditorWindow>(std::move(links));
        loaded(window->document());
        window->resize(1000, 690);
        window->show();
        QCoreApplication::processEvents();
    }
    ~EditorOnLargest() { window->document().undoStack()->setClean(); }
};

} // namespace

// A full repaint of the fare grid as it shows: every visible cell drawn.
static void BM_EditorGridRepaint(benchmark::State& state) {
    EditorOnLargest editor;
    QWidget* grid = editor.window->gridView->viewport();
    QImage image(grid->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        grid->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_EditorGridRepaint)->Unit(benchmark::kMillisecond);

// A step of the live preview as the user makes it: the next stop selected,
// its fares and name put on the display, and the display painted.
static void BM_EditorPreviewStep(benchmark::State& state) {
    EditorOnLargest editor;
    QImage image(editor.display.size(), QImage::Format_ARGB32_Premultiplied);
    int row = 0;
    for (auto _ : state) {
        editor.window->selectStop(1 + (row++ % RouteData::kFareRows));
        editor.display.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_EditorPreviewStep)->Unit(benchmark::kMillisecond);
