/*
 * Chooses the room service for this run and publishes its address through RoomService. A shared
 * address is only parsed and passed on; otherwise a RoomServer is opened on loopback, started in
 * the background and kept until the destructor. Its token checks run on the server's worker
 * threads and read the in-process backend's URL, which SetBackendUrl may set later, so that string
 * is shared under a mutex.
 */
#include "app/EmbeddedRooms.h"

#include <mutex>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/rooms/RoomService.h"
#include "server/rooms/HttpTokenVerifier.h"
#include "server/rooms/RoomServer.h"
#include "services/configuration/GameConfiguration.h"

using engine::Log;

namespace {

// Hold this lock for each use of InProcessBackendUrl. Both are function-local statics, built on
// first use, so they do not depend on the order in which other globals are set up.
std::mutex& UrlGuard() {
  static std::mutex m;
  return m;
}
std::string& InProcessBackendUrl() {
  static std::string url;
  return url;
}

// Asks the backend whose address is known at the moment of the check: the in-process
// one may start after the room service.
class BackendTokenVerifier : public roomserver::TokenVerifier {
 public:
  explicit BackendTokenVerifier(std::string configuredUrl) : configured_(std::move(configuredUrl)) {}

  // `configured_` is never changed after construction and needs no lock. The shared URL is copied
  // inside the inner block, so the mutex is free again before the request, which may block;
  // SetBackendUrl never waits for a check.
  roomserver::TokenCheck Verify(const std::string& token) override {
    std::string url = configured_;
    if (url.empty()) {
      std::lock_guard lock(UrlGuard());
      url = InProcessBackendUrl();
    }
    roomserver::TokenCheck none;
    // Unavailable rather than Invalid: on these paths nobody has judged the token.
    none.outcome = roomserver::TokenCheck::Outcome::Unavailable;
    if (url.empty()) {
      none.detail = "no backend is running to check tokens";
      return none;
    }
    std::string host, port, error;
    if (!roomserver::HttpTokenVerifier::ParseBaseUrl(url, host, port, &error)) {
      none.detail = error;
      return none;
    }
    return roomserver::HttpTokenVerifier(host, port).Verify(token);
  }

 private:
  std::string configured_;
};

}  // namespace

// Splits at the last colon, so "localhost:7000" gives "localhost" and 7000, while ":7000" and
// "localhost:" fail. `endpoint` is written only on success.
bool EmbeddedRooms::ParseAddress(const std::string& text, rooms::RoomEndpoint& endpoint) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  std::string portText = text.substr(colon + 1);
  // Five digits at most keeps std::stoul from overflowing and throwing; 99999 gets past this line
  // and is refused by the range test.
  if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long port = std::stoul(portText);
  if (port == 0 || port > 65535) return false;
  std::string host = text.substr(0, colon);
  if (host.find_first_of("/@ \t\r\n") != std::string::npos) return false;  // not a web address
  endpoint.address = host;
  endpoint.port = uint16_t(port);
  return true;
}

void EmbeddedRooms::SetBackendUrl(const std::string& baseUrl) {
  std::lock_guard lock(UrlGuard());
  InProcessBackendUrl() = baseUrl;
}

// A malformed shared address is logged and ends the matter; it does not fall back to the
// in-process server.
EmbeddedRooms::EmbeddedRooms(const GameConfiguration& configuration, const std::string& roomServer) {
  const std::string& shared = roomServer.empty() ? configuration.roomServerAddress : roomServer;
  if (!shared.empty()) {
    rooms::RoomEndpoint endpoint;
    if (ParseAddress(shared, endpoint)) {
      rooms::RoomService::SetEndpoint(endpoint);
    } else {
      Log::Error(engine::Format("roomServerAddress \"{0}\" is not HOST:PORT: online matches are off", shared));
    }
    return;
  }
  if (engine::Application::dataFolderReadOnly()) {
    Log::Info("Room service not started: another game has the data folder");
    return;
  }
  roomserver::RoomServerSettings settings;
  settings.address = "127.0.0.1";
  settings.port = 0;
  auto server = std::make_unique<roomserver::RoomServer>(
      settings, std::make_shared<BackendTokenVerifier>(configuration.serverAddress));
  std::string error;
  // The port is picked while opening, so port() is read only after this succeeds. On failure the
  // local pointer destroys the server and no endpoint is published.
  if (!server->Open(&error)) {
    Log::Error("Room service not started: " + error);
    return;
  }
  server->StartInBackground();
  rooms::RoomService::SetEndpoint({"127.0.0.1", server->port()});
  Log::Info(engine::Format("Room service running in-process on 127.0.0.1:{0}", server->port()));
  server_ = std::move(server);
}

// Clears the endpoint only if this object started the server; a shared endpoint is left as it was
// set.
EmbeddedRooms::~EmbeddedRooms() {
  if (!server_) return;
  server_->Stop();
  rooms::RoomService::SetEndpoint({});
}
