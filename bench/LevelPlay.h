#pragma once
// A simple level in full play for the frame benchmarks: the food turning, weapons
// thrown whenever one waits, bits flying to the cat; kept in play by immortality.
#include <filesystem>
#include <memory>
#include <string>

#include "app/Registration.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "platform/Engine.h"
#include "platform/data/SceneManager.h"
#include "platform/render/RenderSystem.h"

namespace bench {

// Throws whenever a weapon waits, whatever is in its way.
inline void ThrowIfReady() {
  Shooter* s = Shooter::Instance();
  if (!s || !s->weapon) return;
  Weapon* w = s->weapon->GetComponent<Weapon>();
  if (w && !w->isFired) s->Shoot();
}

// The Main scene loaded with a fresh data folder (`dataName` under the temporary
// folder) and `level` entered as the map enters it. `draw`: frames are drawn off-screen.
inline std::unique_ptr<engine::Engine> LevelEngine(const std::string& dataName, int level, bool draw = false) {
  using namespace engine;
  Log::SetConsoleLevel(LogLevel::Error);
  RegisterComponents();
  SceneManager::RegisterSceneFiles(Application::DefaultAssetsPath());
  auto dataDir = std::filesystem::temp_directory_path() / dataName;
  std::filesystem::remove_all(dataDir);
  EngineOptions options;
  options.seed = 3;
  options.dataDir = dataDir.string();
  auto engine = std::make_unique<Engine>(options);
  SceneManager::LoadScene("Main");
  RenderSystem::Of(*engine).SetHeadlessDrawing(draw);
  engine->Frame();
  EnterLevel(level);
  return engine;
}

// An engine with `level` entered and warmed up (pools, contact lists, outlines, textures).
inline std::unique_ptr<engine::Engine> StartLevel(int level, bool draw) {
  auto engine = LevelEngine("tbm-bench-level", level, draw);
  GamePlayManager::Instance()->immortality = true;  // in play for as long as the benchmark runs
  for (int i = 0; i < 600; ++i) {
    ThrowIfReady();
    engine->Frame();
  }
  return engine;
}

}  // namespace bench
