#pragma once
// The engine the level benchmarks play in: the Main scene loaded (nothing drawn)
// with a fresh data folder, and `level` entered as the map enters it.
#include <filesystem>
#include <memory>
#include <string>

#include "app/Registration.h"
#include "gameplay/level/LevelEntry.h"
#include "platform/Engine.h"
#include "platform/data/SceneManager.h"
#include "platform/render/RenderSystem.h"

namespace bench {

inline std::unique_ptr<engine::Engine> LevelEngine(const std::string& dataName, int level) {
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
  RenderSystem::Of(*engine).SetHeadlessDrawing(false);
  engine->Frame();
  EnterLevel(level);
  return engine;
}

}  // namespace bench
