// A frame of a simple level in full play: the food turning, a weapon in flight,
// bits flying to the cat. Game logic and physics only (nothing is drawn).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FrameMeasure.h"
#include "LevelPlay.h"

using namespace engine;

namespace {

void BM_LevelFrame(benchmark::State& state) {
  auto engine = bench::StartLevel(2, false);
  bench::MeasureFrames(state, *engine, [](int64_t) { bench::ThrowIfReady(); });
  state.counters["stage"] = GamePlayManager::Instance()->activeStage;
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
