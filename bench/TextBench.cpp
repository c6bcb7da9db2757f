#include "companion/Cp932.h"

#include <benchmark/benchmark.h>

// The strip cuts every stop name into CP932 pieces on each SetChimei.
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
