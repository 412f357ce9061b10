// A frame of a simple level with the game screen up: the food turning under the
// head-up screen (hearts, score, gold, caption, bar), logic and physics only
// (nothing is drawn). Once as it stands between throws, once with the screen
// redrawn every frame as each settled throw does.
#include <benchmark/benchmark.h>

#include "FrameMeasure.h"
#include "LevelPlay.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "platform/Engine.h"
#include "shell/player/Player.h"

using namespace engine;

namespace {

void Level(benchmark::State& state, bool redrawEveryFrame) {
  std::unique_ptr<Engine> running = bench::LevelEngine("tbm-bench-level-screens", 2);
  Engine& engine = *running;
  GameScreen* game = levelscreens::TheGameScreen();
  if (!game || !game->gameObject().activeInHierarchy()) {
    state.SkipWithError("the game screen is not up");
    return;
  }
  LevelEvents& events = LevelEvents::Of();
  TBM::Player& player = TBM::Player::Instance();
  for (int i = 0; i < 600; ++i) {  // warm up: the bar's glide, the texts drawn once
    if (redrawEveryFrame) events.updateUI.Raise();
    engine.Frame();
  }
  int score = player.score;
  bench::MeasureFrames(state, engine, [&](int64_t frame) {
    if (!redrawEveryFrame) return;
    // The same few figures come back, as in play: their texts are kept, not made again.
    player.score = score + int(frame % 4);
    events.updateUI.Raise();
  });
  player.score = score;
}

void BM_LevelFrameWithGameScreen(benchmark::State& state) { Level(state, false); }
void BM_LevelFrameWithGameScreenRedrawn(benchmark::State& state) { Level(state, true); }
BENCHMARK(BM_LevelFrameWithGameScreen)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_LevelFrameWithGameScreenRedrawn)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
