// A frame of a simple level in full play: the food turning, a weapon in flight,
// bits flying to the cat. Game logic and physics only (nothing is drawn).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "AllocationCounter.h"
#include "FrameMeasure.h"
#include "app/Registration.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "platform/Engine.h"
#include "platform/data/SceneManager.h"
#include "platform/render/RenderSystem.h"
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
  Log::SetConsoleLevel(LogLevel::Error);
  RegisterComponents();
  SceneManager::RegisterSceneFiles(Application::DefaultAssetsPath());
  auto dataDir = std::filesystem::temp_directory_path() / "tbm-bench-level";
  std::filesystem::remove_all(dataDir);
  EngineOptions options;
  options.seed = 3;
  options.dataDir = dataDir.string();
  Engine engine(options);
  SceneManager::LoadScene("Main");
  RenderSystem::Of(engine).SetHeadlessDrawing(false);
  engine.Frame();
  EnterLevel(2);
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
