#pragma once
// The game's side of the room service. Every operation returns at once (false when it
// cannot be sent); what comes back is reported to the listeners from Service(), which
// the owner calls once per frame on the main thread, and a few times a second while
// the game is paused so the link stays alive in the background.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rooms/CallBatch.h"
#include "platform/rooms/MethodTable.h"
#include "platform/rooms/NetHost.h"
#include "platform/rooms/Protocol.h"
#include "platform/rooms/RoomListener.h"
#include "platform/rooms/RoomPlacement.h"
#include "platform/rooms/RoomTypes.h"

namespace rooms {

struct ConnectionSettings {
  std::string address = "127.0.0.1";
  uint16_t port = 0;
  std::string appVersion;
  std::string token;  // the backend's token; the server learns the user id from it
};

class RoomClient {
 public:
  enum class State { Disconnected, Connecting, Authenticating, Connected };
  // Checks a registered custom type's bytes; false drops the call that carried them.
  using TypeCheck = std::function<bool(const Bytes&)>;

  RoomClient();
  ~RoomClient();
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  void AddListener(RoomListener* listener);
  void RemoveListener(RoomListener* listener);

  bool Connect(const ConnectionSettings& settings);
  void Disconnect();
  void Service();

  // Transport settings; they apply to the open link at once and to later ones.
  void SetDisconnectTimeout(uint32_t ms);
  void SetQuickResends(uint32_t count);
  void SetMaxResends(uint32_t count);
  const PeerTimeouts& timeouts() const { return timeouts_; }
  void SetKeepAliveInBackground(std::chrono::milliseconds keepAlive) { keepAlive_ = keepAlive; }
  std::chrono::milliseconds keepAliveInBackground() const { return keepAlive_; }
  // While paused the link is kept for the keep-alive time, then closed.
  void SetPaused(bool paused);

  bool JoinLobby(const std::string& name);
  bool JoinOrCreateRoom(const std::string& name, const RoomOptions& options);
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  bool JoinRoom(const std::string& name);
  // Leaves the room; with `becomeInactive` the seat is kept for a while and a later
  // join of the same room by the same user takes it back as the same actor.
  bool LeaveRoom(bool becomeInactive = true);
  bool SetRoomOpen(bool open);
  // The server accepts only the local player's own properties; a null value removes a key.
  bool SetPlayerProperties(int32_t actor, const Table& properties);
  bool SetLocalPlayerProperties(const Table& properties);
  bool SendRemoteCall(int32_t viewId, const std::string& method, CallTarget target,
                      const Array& args);
  bool Instantiate(const std::string& templateName, const std::array<float, 3>& position,
                   const std::array<float, 4>& rotation, int32_t group, const Array& data = {});

  // The room servers that share the game, the connected one among them. A room lives on
  // the node its name places it on (PlaceRoom); one on another node is reached over a
  // second link of its own, with no second OnConnected or OnJoinedLobby. Empty (the
  // default): every room is on the connected server. A server that knows the game's
  // directory of nodes sends it at connect, replacing these.
  void SetRoomNodes(std::vector<RoomNode> nodes) { nodes_ = std::move(nodes); }
  const std::vector<RoomNode>& roomNodes() const { return nodes_; }

  // The remote call methods this game calls and answers to, in a fixed order; from the
  // next connection on, each travels as a one-byte code. False when the list is not a
  // usable table (more than 128, empty, too long or repeated names).
  bool SetMethodNames(std::vector<std::string> names);

  // Custom wire types: values of an unregistered code are neither sent nor accepted.
  void RegisterType(uint8_t code, TypeCheck check);
  bool IsRegistered(uint8_t code) const;

  State state() const { return state_; }
  bool IsConnected() const { return state_ == State::Connected; }
  bool InLobby() const { return IsConnected() && !lobby_.empty(); }
  const std::string& lobby() const { return lobby_; }
  bool InRoom() const { return IsConnected() && room_ != nullptr; }
  const Room* room() const { return room_.get(); }
  int32_t localActor() const { return localActor_; }
  bool IsMasterClient() const { return InRoom() && room_->masterActor == localActor_; }
  const std::string& userId() const { return userId_; }
  const std::vector<RoomInfo>& roomList() const { return roomList_; }
  uint64_t bytesSent() const;
  uint64_t bytesReceived() const;
  // The sockets of its links: a program that runs many clients waits on these and
  // services a client when one has data.
  std::vector<int> descriptors() const;

 private:
  // A link to the node of a room that is not on the connected server.
  struct RoomLink {
    std::unique_ptr<NetHost> host;
    PeerId peer = 0;
    RoomNode node;
    bool ready = false;      // verified by that node
    bool batches = false;    // that node takes CallBatch frames
    Array pendingJoin;       // the join to send once it is
  };

  Array HelloArgs() const;
  bool Send(Op op, const Array& args);
  // Operations on the room go where the room is.
  bool SendToRoom(Op op, const Array& args);
  // Remote calls of one service tick travel as one batch frame, when the room's server
  // takes them; any other operation sends the waiting calls first, so order holds.
  bool QueueCall(int32_t viewId, const std::string& method, CallTarget target, const Array& args);
  void FlushCalls();
  bool HandleCallBatch(const uint8_t* data, size_t size);
  // A Welcome's offers: whether that server takes batches (and is told we read them).
  bool AcceptOffers(const Array& welcome, NetHost& host, PeerId peer);
  bool JoinOnNode(const RoomNode& node, Array join);
  void HandleRoomLink(const HostEvent& event);
  void CloseRoomLink();
  void ApplyTimeouts();
  bool Join(JoinMode mode, const std::string& name, const RoomOptions& options);
  bool CheckTypesOut(const Array& args) const;
  bool CheckTypesIn(const Value& value) const;
  void Handle(const HostEvent& event);
  // False when the frame is broken (the caller drops the link it came on).
  bool HandleFrame(const uint8_t* data, size_t size);
  bool HandleOp(Op op, const Array& args);
  void Lost(DisconnectCause cause);
  bool Forget();  // back to disconnected; true when the link had been ready
  void Report(DisconnectCause cause, bool wasReady);
  template <typename F>
  void Notify(F&& call);

  std::unique_ptr<NetHost> host_;
  PeerId peer_ = 0;
  State state_ = State::Disconnected;
  ConnectionSettings settings_;
  PeerTimeouts timeouts_;
  std::chrono::milliseconds keepAlive_{30000};
  bool paused_ = false;
  std::chrono::steady_clock::time_point pausedAt_;
  std::string userId_;
  std::string lobby_;
  std::vector<RoomInfo> roomList_;
  std::unique_ptr<Room> room_;
  int32_t localActor_ = 0;
  JoinMode pendingJoin_ = JoinMode::Join;
  std::vector<RoomNode> nodes_;
  MethodTable proposedMethods_;  // given at connect
  MethodTable methods_;          // in use: the connection was accepted with them
  bool serverBatches_ = false;   // the connected server takes CallBatch frames
  Bytes pendingCalls_;           // a CallBatch frame under way, for the room's server
  NetHost* pendingHost_ = nullptr;
  PeerId pendingPeer_ = 0;
  PackedCall lastQueued_;  // its view, for the next call's head
  std::vector<PackedCall> batch_;
  std::unique_ptr<RoomLink> roomLink_;
  std::vector<std::pair<uint8_t, TypeCheck>> types_;
  std::vector<RoomListener*> listeners_;
  int notifying_ = 0;
  bool listenersRemoved_ = false;
  // Ends of our own making, reported at the next Service like every other notification.
  std::vector<std::pair<DisconnectCause, bool>> queuedLoss_;
};

}  // namespace rooms
