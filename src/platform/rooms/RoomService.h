#pragma once
// The running engine's room client: serviced once per frame before the components
// update, and a few times a second while the game is paused so the link stays alive
// in the background. Where the room service is (the address set at start-up) and the
// token a player presents are process-wide, so every engine of the run finds them.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/rooms/RoomClient.h"

namespace rooms {

struct RoomEndpoint {
  std::string address;
  uint16_t port = 0;  // 0: no room service is known
  bool Known() const { return port != 0 && !address.empty(); }
};

class RoomService : public engine::EngineSystem {
 public:
  static RoomService& Of(engine::Engine& engine);
  static RoomService& Current() { return Of(engine::Engine::Current()); }

  // Where the game's room service listens; set once at start-up.
  static void SetEndpoint(RoomEndpoint endpoint);
  static RoomEndpoint Endpoint();
  // Gives the backend token a connection presents; empty when nobody is signed in.
  static void SetTokenSource(std::function<std::string()> source);
  static std::string Token();

  RoomClient& client() { return client_; }
  // The settings a connection to the game's room service is made with.
  ConnectionSettings Settings(const std::string& appVersion) const;

  void BeforeUpdate() override { client_.Service(); }
  void WhilePaused() override { client_.Service(); }
  void OnApplicationPause(bool paused) override { client_.SetPaused(paused); }
  void OnQuit() override { client_.Disconnect(); }

 private:
  RoomClient client_;
};

}  // namespace rooms
