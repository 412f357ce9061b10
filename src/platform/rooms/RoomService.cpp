/*
 * Keeps one process-wide room endpoint and token source behind a single mutex, and builds from
 * them the settings a client connects with. Both are read afresh for each Settings call, so a
 * later change shows only in settings built after it.
 */
#include "platform/rooms/RoomService.h"

#include <mutex>

namespace rooms {

namespace {
// Function-local statics are built on first use, so setters can run even during another file's
// static initialisation.
std::mutex& Guard() {
  static std::mutex m;
  return m;
}
RoomEndpoint& StoredEndpoint() {
  static RoomEndpoint endpoint;
  return endpoint;
}
std::function<std::string()>& StoredTokenSource() {
  static std::function<std::string()> source;
  return source;
}
}  // namespace

RoomService& RoomService::Of(engine::Engine& engine) {
  if (auto* s = engine.GetSystem<RoomService>()) return *s;
  return engine.AddSystem<RoomService>();
}

void RoomService::SetEndpoint(RoomEndpoint endpoint) {
  std::lock_guard lock(Guard());
  StoredEndpoint() = std::move(endpoint);
}

// Returns a copy, made before the lock is released.
RoomEndpoint RoomService::Endpoint() {
  std::lock_guard lock(Guard());
  return StoredEndpoint();
}

void RoomService::SetTokenSource(std::function<std::string()> source) {
  std::lock_guard lock(Guard());
  StoredTokenSource() = std::move(source);
}

std::string RoomService::Token() {
  // Copied under the lock but called after it: the mutex is not recursive, so a source that calls
  // back into these setters would otherwise deadlock.
  std::function<std::string()> source;
  {
    std::lock_guard lock(Guard());
    source = StoredTokenSource();
  }
  return source ? source() : std::string();
}

ConnectionSettings RoomService::Settings(const std::string& appVersion) const {
  RoomEndpoint endpoint = Endpoint();
  ConnectionSettings settings;
  settings.address = endpoint.address;
  settings.port = endpoint.port;
  settings.appVersion = appVersion;
  settings.token = Token();
  return settings;
}

}  // namespace rooms
