/*
 * Decides where the online parts find their backend: the address passed in, else the configured
 * one, else a Backend started in this process whose URL is given to OnlineServer. Each earlier
 * choice returns at once, so `backend_` is set only for a backend that runs here, and the
 * destructor stops only that one.
 */
#include "app/EmbeddedBackend.h"

#include <stdexcept>

#include "online/backend/OnlineServer.h"
#include "platform/Engine.h"
#include "server/backend/Backend.h"
#include "services/configuration/GameConfiguration.h"

EmbeddedBackend::EmbeddedBackend(const std::string& shared) {
  if (!shared.empty()) {
    OnlineServer::Use(shared);
    return;
  }
  const GameConfiguration& config = GameConfiguration::Current();
  if (!config.serverAddress.empty()) return;
  // Another game holds the data folder (or it is read-only): the online parts answer offline.
  if (engine::Application::dataFolderReadOnly()) {
    engine::Log::Warning("The data folder cannot be written: the built-in backend is not started, playing offline");
    return;
  }
  backend::BackendSettings settings;
  settings.dataDir = engine::Application::persistentDataPath();
  settings.boards = {config.topScoreLeaderboardID, config.topLevelLeaderboardID, config.bossFightLeaderboardID};
  settings.workerThreads = 4;
  try {
    backend_ = std::make_unique<backend::Backend>(settings);
    backend_->Start();
    OnlineServer::Use(backend_->BaseUrl());
    engine::Log::Info("Backend running in the game at " + backend_->BaseUrl());
  } catch (const std::exception& e) {
    // Start may have thrown after the object was built; without the reset, running() would say
    // true and the destructor would call Stop on it.
    backend_.reset();
    engine::Log::Warning(std::string("The built-in backend could not start, playing offline: ") + e.what());
  }
}

EmbeddedBackend::~EmbeddedBackend() {
  if (backend_) backend_->Stop();
}
