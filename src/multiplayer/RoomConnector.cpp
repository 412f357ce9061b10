/*
 * Sits between the scene and a room client: requests go out through the client, and answers come
 * back through a private listener that raises the connector's events. Bind must come before any
 * request; Awake does it with the engine's client unless another was bound earlier. On entering a
 * room, types and transport limits are set before JoinedRoom is raised. Losing a connection and
 * failing to make one both end in ConnectFailed.
 */
#include "multiplayer/RoomConnector.h"

#include "multiplayer/SerializeUtils.h"
#include "platform/core/Log.h"
#include "platform/rooms/RoomService.h"

using engine::Log;

// The service's notifications, turned into the connector's events.
class RoomConnector::Notifications : public rooms::RoomListener {
 public:
  explicit Notifications(RoomConnector& owner) : owner_(owner) {}

  void OnConnected() override {
    Log::Debug("OnConnectedToMaster");
    owner_.Connected.Raise();
  }
  void OnJoinedLobby(const std::string&) override {
    Log::Debug("OnJoinedLobby");
    owner_.JoinedLobby.Raise();
  }
  void OnJoinedRoom(bool) override { owner_.EnterRoom(); }
  void OnDisconnected(rooms::DisconnectCause cause) override {
    Log::Debug(std::string("OnDisconnected: ") + rooms::CauseName(cause));
    owner_.ConnectFailed.Raise();
  }
  void OnConnectFailed(rooms::DisconnectCause cause) override {
    Log::Debug(std::string("OnConnectionFail: ") + rooms::CauseName(cause));
    owner_.ConnectFailed.Raise();
  }
  void OnCreateRoomFailed(int16_t, const std::string& message) override {
    Log::Debug("OnCreateRoomFailed: " + message);
    owner_.CreateRoomFailed.Raise();
  }
  void OnJoinRoomFailed(int16_t code, const std::string& message) override {
    Log::Debug("OnJoinRoomFailed: " + message);
    // The code first, so a listener can decide on a retry before the plain failure.
    owner_.OnRoomConnectFailedEvent.Raise(code);
    owner_.JoinRoomFailed.Raise();
  }
  void OnPlayerLeft(const rooms::RoomPlayer& player) override {
    Log::Debug("OnPlayerLeftRoom " + std::to_string(player.actor));
    try {
      owner_.OnPlayerDisconected.Raise(player);
    } catch (...) {
      // A handler's failure must not reach the service's notification loop.
    }
  }
  void OnLeftRoom() override {
    Log::Debug("OnLeftRoom");
    owner_.OnLeftRoom();
  }

 private:
  RoomConnector& owner_;
};

RoomConnector::RoomConnector() = default;
// The listener must be off the client before notifications_ is destroyed, or the client would keep
// a dangling pointer.
RoomConnector::~RoomConnector() { Unbind(); }

void RoomConnector::Awake() {
  // A client handed in through Bind before waking is kept.
  if (client_) return;
  rooms::RoomService& service = rooms::RoomService::Current();
  Bind(service.client(), service.Settings(gameVersion));
  // Set after Bind, which clears it.
  engineClient_ = true;
}

void RoomConnector::OnDestroy() { Unbind(); }

void RoomConnector::Unbind() {
  if (client_ && notifications_) client_->RemoveListener(notifications_.get());
  client_ = nullptr;
}

void RoomConnector::Bind(rooms::RoomClient& client, rooms::ConnectionSettings settings) {
  // Detaches from the previous client first, so its notifications no longer reach this connector.
  Unbind();
  client_ = &client;
  engineClient_ = false;
  settings_ = std::move(settings);
  // The listener holds only a reference to the connector, so one object serves every later
  // binding.
  if (!notifications_) notifications_ = std::make_unique<Notifications>(*this);
  client.AddListener(notifications_.get());
  // Kept alive 30 s in the background; our client has no offline mode and never
  // joins a lobby by itself.
  client.SetKeepAliveInBackground(std::chrono::seconds(kKeepAliveInBackgroundSeconds));
}

// Guards the requests: without a client it logs the operation's name and returns false, and the
// caller skips the call.
bool RoomConnector::Ready(const char* operation) {
  if (client_) return true;
  Log::Error(std::string("RoomConnector.") + operation + ": no room client is bound");
  return false;
}

void RoomConnector::Connect() {
  if (!Ready("Connect")) {
    // Raised here too, so a listener waiting for the outcome gets an answer even though no attempt
    // was made.
    ConnectFailed.Raise();
    return;
  }
  // The token of the moment: the player may have signed in since the scene woke.
  rooms::ConnectionSettings settings =
      engineClient_ ? rooms::RoomService::Current().Settings(gameVersion) : settings_;
  // Overrides the version in the settings, including those passed to Bind.
  settings.appVersion = gameVersion;
  client_->Connect(settings);
}

void RoomConnector::JoinLobby(const std::string& name) {
  if (Ready("JoinLobby")) client_->JoinLobby(name);
}

namespace {
rooms::RoomOptions TwoPlayerRoom() {
  rooms::RoomOptions options;
  options.maxPlayers = 2;
  options.visible = true;
  return options;
}
}  // namespace

void RoomConnector::JoinOrCreateRoom(const std::string& name) {
  Log::Debug("JoinOrCreateRoom " + name);
  // Goes out before the client check, so the status line changes even if no request follows.
  StatusMessage.Raise("Room greated, room name: " + name);
  if (!Ready("JoinOrCreateRoom")) return;
  client_->JoinOrCreateRoom(name, TwoPlayerRoom());
  // The 8000 ms limit covers the entering phase; EnterRoom replaces it with 10000 ms.
  client_->SetDisconnectTimeout(kEnteringTimeoutMs);
}

void RoomConnector::CreateRoom(const std::string& name) {
  if (Ready("CreateRoom")) client_->CreateRoom(name, TwoPlayerRoom());
}

void RoomConnector::JoinMatch(const std::string& name) {
  if (Ready("JoinMatch")) client_->JoinRoom(name);
}

// Refuses only a room that is listed and full: with a maximum of 2, one player gives true and two
// give false. No client or an unlisted name gives true, so the join itself decides.
bool RoomConnector::CanUserConnectToRoom(const std::string& name) const {
  if (!client_) return true;
  const auto& list = client_->roomList();
  Log::Error("Room list length: " + std::to_string(list.size()));
  for (const rooms::RoomInfo& room : list) {
    Log::Error("Room " + room.name + " max " + std::to_string(room.maxPlayers) + " count " +
               std::to_string(room.playerCount));
    if (room.name == name) return room.playerCount < room.maxPlayers;
  }
  return true;
}

void RoomConnector::OnLeftRoom() {
  // Serves both as a request to leave and as the reaction to the service's notice. The InRoom
  // check makes it do nothing once the room is gone.
  if (client_ && client_->InRoom()) client_->LeaveRoom(true);
}

// Called from the listener, which Bind attaches after setting client_. JoinedRoom comes last, so
// its handlers can already exchange the registered types under the room's limits.
void RoomConnector::EnterRoom() {
  SerializeUtils::RegisterRoomTypes(*client_);
  client_->SetDisconnectTimeout(kRoomTimeoutMs);
  client_->SetQuickResends(kQuickResends);
  client_->SetMaxResends(kMaxResends);
  Log::Debug("OnJoinedRoom");
  JoinedRoom.Raise();
}
