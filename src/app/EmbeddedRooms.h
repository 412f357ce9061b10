#pragma once
// Points the game at its room service. A configured one ("roomServerAddress") is used
// as it is; with none, the room service runs in-process on loopback for this run and
// checks players' tokens with the configured backend, or with the in-process one
// once its address is known. Not started when another game has the data folder.
#include <memory>
#include <string>

#include "platform/rooms/RoomService.h"

struct GameConfiguration;

namespace roomserver {
class RoomServer;
}

class EmbeddedRooms {
 public:
  // `roomServer` ("host:port", from the command line) is used before the configured one.
  explicit EmbeddedRooms(const GameConfiguration& configuration, const std::string& roomServer = {});
  ~EmbeddedRooms();
  EmbeddedRooms(const EmbeddedRooms&) = delete;
  EmbeddedRooms& operator=(const EmbeddedRooms&) = delete;

  // The in-process backend's "http://HOST:PORT", for the token checks of the
  // in-process room service when no backend is configured.
  static void SetBackendUrl(const std::string& baseUrl);

  // "HOST:PORT" with a port of 1 to 65535.
  static bool ParseAddress(const std::string& text, rooms::RoomEndpoint& endpoint);

  bool running() const { return server_ != nullptr; }

 private:
  std::unique_ptr<roomserver::RoomServer> server_;
};
