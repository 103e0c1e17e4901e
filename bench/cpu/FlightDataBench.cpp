// One simulation step of the whole flight-data record: 35 noise evaluations, no allocation.
#include <benchmark/benchmark.h>

#include "FlightData.h"

static void BM_FlightDataUpdate(benchmark::State& state) {
    FlightData data;
    float clock = 0;
    for (auto _ : state) {
        clock = static_cast<float>(static_cast<double>(clock) + 0.01);
        data.update(clock, 50);
        benchmark::DoNotOptimize(data.gpsTime.value);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FlightDataUpdate);
