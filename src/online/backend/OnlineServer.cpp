/*
 * Settles the backend address for this run: the one given to Use, kept with the current engine,
 * wins; without an engine, or when it is empty, the configured address is the answer.
 */
#include "online/backend/OnlineServer.h"

#include "platform/Engine.h"
#include "platform/device/Device.h"
#include "services/configuration/GameConfiguration.h"

namespace {
struct Embedded {
  std::string url;
};
Embedded& Slot() {
  return engine::Engine::Current().instances().Own<Embedded>([] { return std::make_unique<Embedded>(); });
}
}  // namespace

void OnlineServer::Use(const std::string& baseUrl) { Slot().url = baseUrl; }

std::string OnlineServer::BackendUrl() {
  if (engine::Engine::HasCurrent() && !Slot().url.empty()) return Slot().url;
  return GameConfiguration::Current().serverAddress;
}

bool OnlineServer::Reachable() { return engine::Device::isNetworkReachable() && !BackendUrl().empty(); }
