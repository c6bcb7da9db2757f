#include "core/announce/AnnouncementList.h"
#include "core/route/FareCheck.h"
#include "core/route/FareCsv.h"
#include "core/route/FareFile.h"
#include "core/text/Cp932.h"

#include <benchmark/benchmark.h>

// The strip cuts every stop name into CP932 pieces on each showName.
static void BM_MidBPiecesOfTwentyCharacterName(benchmark::State& state) {
    const QString name = QString::fromUtf8("市立総合病院前・中央図書館北口バス停留所");
    for (auto _ : state) {
        const int32_t n = LenB_ASCII(name);
        for (int32_t k = 1; k <= n / 2; ++k) {
            benchmark::DoNotOptimize(MidB_ASCII(name, 2 * k - 1, 2));
        }
    }
}
BENCHMARK(BM_MidBPiecesOfTwentyCharacterName);

// hy3tool check on the largest table: 301 rows of 150 columns, names long
// enough to be noted, twins included.
static void BM_CheckFareFile301Rows(benchmark::State& state) {
    std::vector<RouteData::FareRow> rows(static_cast<std::size_t>(RouteData::kFareRows));
    std::vector<QByteArray> names;
    for (int r = 1; r <= RouteData::kFareRows; ++r) {
        RouteData::FareRow& row = rows[static_cast<std::size_t>(r - 1)];
        row.TicketNo = static_cast<int16_t>(r);
        for (int i = 1; i <= RouteData::kDataColumns; ++i) {
            row.Values[i] = static_cast<int16_t>((r * 7 + i) % 480);
        }
        names.push_back(cp932::encode(QStringLiteral("みどり台総合医療センター前%1").arg(r)) +
                        QByteArray("\xED\x4C", 2));
    }
    QByteArray bytes;
    QString error;
    FareFile::write(rows, names, &bytes, &error);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FareCheck::check(FareFile::parse(bytes)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_CheckFareFile301Rows)->Unit(benchmark::kMillisecond);

// fromcsv of the same table written by tocsv.
static void BM_ReadFareCsv301Rows(benchmark::State& state) {
    std::vector<RouteData::FareRow> rows(static_cast<std::size_t>(RouteData::kFareRows));
    for (int r = 1; r <= RouteData::kFareRows; ++r) {
        RouteData::FareRow& row = rows[static_cast<std::size_t>(r - 1)];
        row.StopName = QStringLiteral("停留所%1").arg(r);
        row.TicketNo = static_cast<int16_t>(r);
        for (int i = 1; i <= RouteData::kDataColumns; ++i) {
            row.Values[i] = static_cast<int16_t>((r * 7 + i) % 480);
        }
    }
    const QByteArray csv = FareCsv::toCsv(rows);
    for (auto _ : state) {
        FareCsv::Table table;
        QString error;
        benchmark::DoNotOptimize(FareCsv::fromCsv(csv, &table, &error));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * csv.size());
}
BENCHMARK(BM_ReadFareCsv301Rows)->Unit(benchmark::kMillisecond);

// The route set reads the announcement list of the route: one of the
// largest that is read whole, 64 KiB of quoted CP932 announcements.
static void BM_ReadTapeList64KiB(benchmark::State& state) {
    const QByteArray line =
        cp932::encode(QStringLiteral("\"次は、本町一丁目です。お降りの方は、ボタンを押して"
                                     "お知らせください。\",1,2\r\n"));
    QByteArray bytes;
    while (bytes.size() + line.size() <= Announcements::kMaxTapeBytes) {
        bytes += line;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Announcements::ReadTapeText(bytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ReadTapeList64KiB)->Unit(benchmark::kMillisecond);

// The same bound for a list that is far too large: only its first 64 KiB
// are looked at.
static void BM_ReadTapeList100MiB(benchmark::State& state) {
    const QByteArray bytes = QByteArray("a,0,1\r\n").repeated(15 * 1024 * 1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Announcements::ReadTapeText(bytes));
    }
}
BENCHMARK(BM_ReadTapeList100MiB)->Unit(benchmark::kMillisecond);
