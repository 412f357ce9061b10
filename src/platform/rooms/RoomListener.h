#pragma once
// What a room client reports, each from inside RoomClient::Service on the caller's
// thread. Override what you need; the rest do nothing.
#include <cstdint>
#include <string>

#include "platform/rooms/Protocol.h"
#include "platform/rooms/RoomTypes.h"

namespace rooms {

class RoomListener {
 public:
  virtual ~RoomListener() = default;
  virtual void OnConnected() {}
  // The link could not be made or was refused before it was ready (wrong version,
  // bad token, server full or unreachable).
  virtual void OnConnectFailed(DisconnectCause /*cause*/) {}
  // A ready link ended.
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}
  virtual void OnJoinedLobby(const std::string& /*lobby*/) {}
  virtual void OnRoomListUpdate() {}
  virtual void OnJoinedRoom(bool /*created*/) {}
  virtual void OnJoinRoomFailed(int16_t /*code*/, const std::string& /*message*/) {}
  virtual void OnCreateRoomFailed(int16_t /*code*/, const std::string& /*message*/) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEntered(const RoomPlayer& /*player*/, bool /*rejoined*/) {}
  // The player as it was; `player.inactive` tells whether it may come back.
  virtual void OnPlayerLeft(const RoomPlayer& /*player*/) {}
  virtual void OnPlayerPropertiesChanged(const RoomPlayer& /*player*/, const Table& /*changed*/) {}
  virtual void OnMasterClientSwitched(const RoomPlayer& /*master*/) {}
  virtual void OnRoomOpenChanged(bool /*open*/) {}
  virtual void OnRemoteCall(const RemoteCall& /*call*/) {}
  virtual void OnInstantiated(const NetworkObject& /*object*/) {}
  virtual void OnDestroyed(int32_t /*viewId*/) {}
  // The server would not carry out an operation of ours.
  virtual void OnOperationRefused(Op /*op*/, const std::string& /*message*/) {}
};

}  // namespace rooms
