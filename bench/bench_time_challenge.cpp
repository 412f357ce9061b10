// A frame of a time challenge at its busiest: the last challenge of the catalogue
// (the most pieces, the fastest), pieces and bombs flying along their curves,
// weapons thrown whenever one waits, bits flying to the cat. Game logic and
// physics only (nothing is drawn).
#include <benchmark/benchmark.h>

#include "FrameMeasure.h"
#include "LevelPlay.h"
#include "gameplay/cat/CurvedPaths.h"
#include "gameplay/level/LevelEntry.h"

using namespace engine;

namespace {

void BM_TimeChallengeFrame(benchmark::State& state) {
  std::unique_ptr<Engine> engine = bench::LevelEngine("tbm-bench-time-challenge", 1);
  int last = ChallengeCount(ChallengeKind::time);
  if (last == 0) {
    state.SkipWithError("the time challenge catalogue could not be read");
    return;
  }
  TimeLevelData::SetLastChallangeItem(last - 1);
  EnterChallenge(ChallengeKind::time);
  // The game listens to its log (it watches for a first error): lines go through the listeners' path.
  int listener = Log::AddListener([](LogLevel, const std::string&) {});
  GamePlayManager& gpm = *GamePlayManager::Instance();
  gpm.immortality = true;  // misses and bombs take no lives
  // The challenge stays in play as long as the benchmark runs: the clock and the cut count go back.
  const float seconds = gpm._time;
  auto keepInPlay = [&] {
    gpm._time = seconds;
    gpm._foodCount = 0;
  };
  // A player's taps reach the launcher only through the tap panel (off while a bomb goes off).
  auto tap = [&] {
    if (gpm.shootPanel && gpm.shootPanel->activeInHierarchy()) bench::ThrowIfReady();
  };
  for (int i = 0; i < 900; ++i) {  // warm up: every kind of piece, bit and weapon made and gone once
    keepInPlay();
    tap();
    engine->Frame();
  }
  if (!gpm.IsTimeGame() || gpm.IsDecided()) {
    Log::RemoveListener(listener);
    state.SkipWithError("the time challenge is not in play");
    return;
  }
  size_t objectsBefore = engine->ObjectCount();
  int64_t flying = 0;
  bench::MeasureFrames(state, *engine, [&](int64_t) {
    keepInPlay();
    tap();
    for (auto& piece : gpm._curvedPiace) flying += piece && piece->gameObject().activeSelf() ? 1 : 0;
  });
  Log::RemoveListener(listener);
  state.counters["pieces_flying"] = double(flying) / double(state.iterations());
  state.counters["objects_before"] = double(objectsBefore);
  state.counters["objects_after"] = double(engine->ObjectCount());
}
BENCHMARK(BM_TimeChallengeFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
