/*
 * Resolves the application's folders and passes quit requests to the current engine. A folder set
 * in the engine's options wins; otherwise the data path comes from the environment and the assets
 * path from build-time constants. With no engine, Quit does nothing and Fail only logs.
 */
#include "platform/core/Application.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/storage/DataFolder.h"

namespace engine {

std::string Application::version() { return TBM_VERSION; }

std::string Application::DefaultDataPath() {
  namespace fs = std::filesystem;
  // An empty variable counts as unset. With only HOME=/home/me the result is
  // /home/me/.local/share/tabbymunch; with neither, a folder under the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "tabbymunch").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "tabbymunch").string();
  return (fs::current_path() / "tabbymunch-data").string();
}

std::string Application::DefaultAssetsPath() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error_code form keeps a failed lookup from throwing, so it falls through to the installed
  // folder.
  if (fs::is_directory(TBM_SOURCE_ASSETS, ec)) return TBM_SOURCE_ASSETS;
  return TBM_INSTALLED_ASSETS;
}

std::string Application::persistentDataPath() {
  if (Engine::HasCurrent() && !Engine::Current().options().dataDir.empty()) return Engine::Current().options().dataDir;
  return DefaultDataPath();
}

bool Application::dataFolderReadOnly() { return Engine::HasCurrent() && DataFolder::Current()->readOnly(); }

std::string Application::assetsPath() {
  if (Engine::HasCurrent() && !Engine::Current().options().assetsDir.empty())
    return Engine::Current().options().assetsDir;
  return DefaultAssetsPath();
}

void Application::Quit() {
  if (Engine::HasCurrent()) Engine::Current().RequestQuit();
}

void Application::Fail(const std::string& line) {
  Log::Error(line);
  if (Engine::HasCurrent()) Engine::Current().RequestQuitWithFailure(line);
}

bool Application::isPaused() { return Engine::HasCurrent() && Engine::Current().applicationPaused(); }

}  // namespace engine
