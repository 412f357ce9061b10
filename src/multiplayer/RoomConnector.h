#pragma once
// The network scene's one door to the room service: connects, joins the lobby and
// rooms by name, and turns the service's notifications into plain events. It reports
// its status line through StatusMessage, which the multiplayer screen subscribes to.
#include <cstdint>
#include <string>

#include "foundation/Multicast.h"
#include "platform/core/Component.h"
#include "platform/rooms/RoomClient.h"

class RoomConnector : public engine::Component {
 public:
  using OnPlayerDisconectedFromGame = Multicast<const rooms::RoomPlayer&>;
  using OnRoomConnectFailed = Multicast<int16_t>;

  static constexpr uint32_t kEnteringTimeoutMs = 8000;
  static constexpr uint32_t kRoomTimeoutMs = 10000;
  static constexpr uint32_t kQuickResends = 3;
  static constexpr uint32_t kMaxResends = 10;
  static constexpr int kKeepAliveInBackgroundSeconds = 30;

  std::string gameVersion = "1";

  Multicast<> Connected;
  Multicast<> JoinedLobby;
  Multicast<> JoinedRoom;
  Multicast<> ConnectFailed;
  Multicast<> JoinRoomFailed;
  Multicast<> CreateRoomFailed;
  OnPlayerDisconectedFromGame OnPlayerDisconected;
  OnRoomConnectFailed OnRoomConnectFailedEvent;
  Multicast<const std::string&> StatusMessage;

  RoomConnector();
  ~RoomConnector() override;

  // The room client this scene talks through and where it connects; the transport
  // settings are applied to the client here, before any connection is made. Unbound
  // when it wakes, it binds to the engine's room client and connects to the game's
  // room service with the signed-in player's token of the moment.
  void Bind(rooms::RoomClient& client, rooms::ConnectionSettings settings);
  rooms::RoomClient* client() const { return client_; }

  void Connect();
  void JoinLobby(const std::string& name);
  void JoinOrCreateRoom(const std::string& name);
  void CreateRoom(const std::string& name);
  void JoinMatch(const std::string& name);
  bool CanUserConnectToRoom(const std::string& name) const;
  // Leaves the current room, staying inactive in it.
  void OnLeftRoom();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  class Notifications;
  bool Ready(const char* operation);
  void EnterRoom();
  void Unbind();

  rooms::RoomClient* client_ = nullptr;
  rooms::ConnectionSettings settings_;
  bool engineClient_ = false;  // bound to the engine's room service
  std::unique_ptr<Notifications> notifications_;
};
