// A frame of a simple level in full play: the food turning, a weapon in flight,
// bits flying to the cat. Game logic and physics only (nothing is drawn).
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "FrameMeasure.h"
#include "LevelEngine.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "platform/Engine.h"
#include "shell/player/Player.h"

using namespace engine;

namespace {

// Throws whenever a weapon waits, whatever is in its way.
void ThrowIfReady() {
  Shooter* s = Shooter::Instance();
  if (!s || !s->weapon) return;
  Weapon* w = s->weapon->GetComponent<Weapon>();
  if (w && !w->isFired) s->Shoot();
}

void BM_LevelFrame(benchmark::State& state) {
  std::unique_ptr<Engine> running = bench::LevelEngine("tbm-bench-level", 2);
  Engine& engine = *running;
  GamePlayManager* gpm = GamePlayManager::Instance();
  gpm->immortality = true;  // keep the level in play for as long as the benchmark runs
  for (int i = 0; i < 600; ++i) {  // warm up: pools, contact lists, cached outlines
    ThrowIfReady();
    engine.Frame();
  }
  bench::MeasureFrames(state, engine, [](int64_t) { ThrowIfReady(); });
  state.counters["stage"] = gpm->activeStage;
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
