/*
 * Runs the client side of the room protocol over up to two links: one to the home server and, when
 * the chosen room lives elsewhere, one to that room's server. Service delivers stored losses, then
 * takes events from both links; frames reach HandleOp, which updates the state and tells the
 * listeners. Remote calls may wait in a batch, which Send and SendToRoom flush before their own
 * frame. Listeners may call back into the client, so after a Notify the room or a link may be
 * gone.
 */
#include "platform/rooms/RoomClient.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"
#include "platform/rooms/Records.h"
#include "platform/rooms/WireCodec.h"

namespace rooms {

namespace {
// [[address, port], ...]; nothing when any entry is broken.
std::optional<std::vector<RoomNode>> ReadNodeList(const Value& value) {
  const Array* list = value.Get<Array>();
  if (!list || list->size() > 256) return std::nullopt;
  std::vector<RoomNode> nodes;
  for (const Value& v : *list) {
    const Array* entry = v.Get<Array>();
    if (!entry || entry->size() != 2) return std::nullopt;
    const std::string* address = ArgString(*entry, 0);
    std::optional<int64_t> port = ArgInt(*entry, 1);
    // The range is tested before the cast: 65537 cut to sixteen bits would pass as port 1.
    if (!address || address->empty() || !port || *port < 1 || *port > 65535) return std::nullopt;
    nodes.push_back({*address, uint16_t(*port)});
  }
  return nodes;
}
}  // namespace
namespace {
constexpr const char* kTag = "[Rooms] ";
}

RoomClient::RoomClient() = default;
// Tells both servers that the client is leaving, so that neither has to wait for a time-out. No
// listener is called. After a loss peer_ is 0 and there is nobody left to tell on the home link.
RoomClient::~RoomClient() {
  CloseRoomLink();
  if (host_ && peer_) {
    host_->DisconnectNow(peer_, uint32_t(DisconnectCause::DisconnectByClient));
    host_->Flush();
  }
}

void RoomClient::AddListener(RoomListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void RoomClient::RemoveListener(RoomListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  // Erasing during a delivery would shift the entries under Notify's index and make it skip a
  // listener.
  if (notifying_) {
    *it = nullptr;  // compacted once the delivery in progress is over
    listenersRemoved_ = true;
  } else {
    listeners_.erase(it);
  }
}

template <typename F>
void RoomClient::Notify(F&& call) {
  // Counts nested deliveries, since a listener may set off another Notify; only the outermost one
  // removes the blanked slots. The loop uses an index because a listener added meanwhile may
  // reallocate the vector. That listener is then reached in the same pass.
  ++notifying_;
  for (size_t i = 0; i < listeners_.size(); ++i) {
    RoomListener* l = listeners_[i];
    if (!l) continue;
    // The exception stops here so that the remaining listeners still hear the event and notifying_
    // comes back down.
    try {
      call(*l);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string(kTag) + "a listener failed: " + e.what());
    }
  }
  if (--notifying_ == 0 && listenersRemoved_) {
    std::erase(listeners_, nullptr);
    listenersRemoved_ = false;
  }
}

bool RoomClient::Connect(const ConnectionSettings& settings) {
  if (state_ != State::Disconnected) {
    engine::Log::Warning(std::string(kTag) + "Connect ignored: a connection is already open");
    return false;
  }
  std::string error;
  // The host of a lost link is kept until this assignment. The new host is built before the old
  // one is freed, so their addresses differ and the loop in Service notices the change.
  host_ = NetHost::Outgoing(&error);
  std::optional<PeerId> peer;
  if (host_) peer = host_->Connect(settings.address, settings.port, &error);
  if (!peer) {
    engine::Log::Warning(std::string(kTag) + "cannot connect: " + error);
    host_.reset();
    queuedLoss_.push_back({DisconnectCause::ExceptionOnConnect, false});
    return true;  // the failure is reported from Service like any other outcome
  }
  settings_ = settings;
  peer_ = *peer;
  host_->SetTimeouts(peer_, timeouts_);
  state_ = State::Connecting;
  return true;
}

void RoomClient::Disconnect() {
  if (state_ == State::Disconnected) return;
  host_->DisconnectNow(peer_, uint32_t(DisconnectCause::DisconnectByClient));
  host_->Flush();
  // Unlike Lost, this calls no listener itself: the outcome waits in queuedLoss_ for the next
  // Service.
  bool wasReady = Forget();
  queuedLoss_.push_back({DisconnectCause::DisconnectByClient, wasReady});
}

// Forget runs first, as an argument, so the listeners find a client already cleared and may call
// Connect from the notification.
void RoomClient::Lost(DisconnectCause cause) { Report(cause, Forget()); }

// Clears what belongs to one connection and returns whether Welcome had been accepted, which
// decides between OnDisconnected and OnConnectFailed. Settings, time-outs, the node list and the
// proposed method names stay. host_ stays too, because Service may be in its loop over it.
bool RoomClient::Forget() {
  CloseRoomLink();
  bool wasReady = state_ == State::Connected;
  state_ = State::Disconnected;
  peer_ = 0;
  lobby_.clear();
  roomList_.clear();
  room_.reset();
  localActor_ = 0;
  userId_.clear();
  paused_ = false;
  serverBatches_ = false;
  pendingCalls_.clear();
  pendingHost_ = nullptr;
  return wasReady;
}

void RoomClient::Report(DisconnectCause cause, bool wasReady) {
  if (wasReady)
    Notify([&](RoomListener& l) { l.OnDisconnected(cause); });
  else
    Notify([&](RoomListener& l) { l.OnConnectFailed(cause); });
}

void RoomClient::Service() {
  // The list is taken out of the member before it is walked, since a listener may call Connect or
  // Disconnect and add to it. Such a new entry waits for the next Service.
  for (auto [cause, wasReady] : std::exchange(queuedLoss_, {})) Report(cause, wasReady);
  if (!host_) return;
  if (paused_ && state_ != State::Disconnected &&
      std::chrono::steady_clock::now() - pausedAt_ >= keepAlive_) {
    engine::Log::Info(std::string(kTag) + "kept alive in the background long enough: closing");
    host_->DisconnectNow(peer_, uint32_t(DisconnectCause::BackgroundTimeout));
    host_->Flush();
    Lost(DisconnectCause::BackgroundTimeout);
    return;
  }
  // Hands over the batch before the socket is worked, so that this same pass can send it.
  FlushCalls();
  HostEvent event;
  // A listener may disconnect or reconnect; stop once the link we serviced is gone.
  NetHost* host = host_.get();
  while (host_.get() == host && host_->Service(event, 0)) Handle(event);
  // HandleRoomLink may destroy the link, so each round compares it with roomLink_ before touching
  // its host. The zero wait keeps Service from blocking.
  for (RoomLink* link = roomLink_.get(); link && link == roomLink_.get() && link->host->Service(event, 0);)
    HandleRoomLink(event);
  // What the listeners sent in answer goes now, not a tick later.
  FlushCalls();
  if (host_) host_->Flush();
  if (roomLink_) roomLink_->host->Flush();
}

void RoomClient::Handle(const HostEvent& event) {
  // Ids start at 1 and peer_ is 0 after Forget, so an event for a link already given up is
  // ignored.
  if (event.peer != peer_) return;
  switch (event.type) {
    case HostEvent::Type::Connected:
      // The transport is up, but the client does not count as connected until the server answers
      // Hello with Welcome.
      state_ = State::Authenticating;
      Send(Op::Hello, HelloArgs());
      return;
    case HostEvent::Type::Disconnected: {
      DisconnectCause cause = DisconnectCause(event.data);
      // A zero means that the other side gave no cause. If the handshake had not finished, the
      // server was never reached; otherwise it fell silent.
      if (event.data == 0)
        cause = state_ == State::Connecting ? DisconnectCause::ExceptionOnConnect
                                            : DisconnectCause::ClientTimeout;
      engine::Log::Info(std::string(kTag) + "disconnected: " + CauseName(cause));
      Lost(cause);
      return;
    }
    case HostEvent::Type::Received:
      // False stands for a frame that breaks the protocol. The link is not kept after that, and
      // server and listeners get the same cause.
      if (!HandleFrame(event.bytes.data(), event.bytes.size())) {
        host_->DisconnectNow(peer_, uint32_t(DisconnectCause::MalformedFrame));
        Lost(DisconnectCause::MalformedFrame);
      }
      return;
  }
}

// The room link has a handshake of its own: Hello, Welcome, then the lobby and the join that was
// stored. After that, its frames about the room go through the same HandleFrame as those of the
// home link. If the link ends before a room is joined, only the join fails and the home link
// stays; once in the room, it ends the whole connection.
void RoomClient::HandleRoomLink(const HostEvent& event) {
  RoomLink& link = *roomLink_;
  if (event.peer != link.peer) return;
  switch (event.type) {
    case HostEvent::Type::Connected: {
      Bytes frame;
      if (EncodeFrame(uint8_t(Op::Hello), HelloArgs(), frame))
        link.host->Send(link.peer, frame);
      return;
    }
    case HostEvent::Type::Disconnected: {
      DisconnectCause cause = event.data ? DisconnectCause(event.data) : DisconnectCause::ClientTimeout;
      engine::Log::Info(std::string(kTag) + "the room's server link ended: " + CauseName(cause));
      bool joining = !room_;
      roomLink_.reset();
      if (joining) {
        Notify([&](RoomListener& l) {
          l.OnJoinRoomFailed(errors::NodeUnreachable, std::string("the room's server: ") + CauseName(cause));
        });
        return;
      }
      // The room is gone with its link: to the game this is the connection lost.
      host_->DisconnectNow(peer_, uint32_t(DisconnectCause::DisconnectByClient));
      // The home server was told of an ordinary leave, while the listeners get the cause that
      // ended the room link.
      Lost(cause);
      return;
    }
    case HostEvent::Type::Received: {
      // The first byte of a frame is its operation, so a batch is recognised before decoding. Its
      // body is not an argument array and must not reach DecodeFrame.
      if (!event.bytes.empty() && Op(event.bytes[0]) == Op::CallsDelivered) {
        if (HandleFrame(event.bytes.data(), event.bytes.size())) return;
        engine::Log::Error(std::string(kTag) + "a broken frame from the room's server");
        CloseRoomLink();
        host_->DisconnectNow(peer_, uint32_t(DisconnectCause::DisconnectByClient));
        Lost(DisconnectCause::MalformedFrame);
        return;
      }
      auto frame = DecodeFrame(event.bytes.data(), event.bytes.size());
      bool ok = frame.has_value();
      if (ok && Op(frame->op) == Op::Welcome) {
        // Verified by the room's node: now the join that waited for it.
        ok = !link.ready;
        // The old value was tested just before this, so a second Welcome counts as a broken frame
        // and the join is not sent again with emptied arguments.
        link.ready = true;
        link.batches = ok && AcceptOffers(frame->args, *link.host, link.peer);
        // The room belongs to our lobby there too, so that node lists it in the lobby.
        Bytes lobby, join;
        if (ok && !lobby_.empty() && EncodeFrame(uint8_t(Op::JoinLobby), {lobby_}, lobby))
          link.host->Send(link.peer, lobby);
        if (ok && EncodeFrame(uint8_t(Op::JoinRoom), std::exchange(link.pendingJoin, {}), join))
          link.host->Send(link.peer, join);
      } else if (ok && (Op(frame->op) == Op::LobbyJoined || Op(frame->op) == Op::RoomList ||
                        Op(frame->op) == Op::NodesChanged)) {
        // The lobby as that node sees it: the game has its own lobby, list and nodes already.
      } else if (ok) {
        // The frame was decoded above only to look at its operation; HandleFrame decodes it again
        // from the bytes. It also runs listeners that may drop the link, so the members are read
        // afresh afterwards and `link` is not used.
        ok = HandleFrame(event.bytes.data(), event.bytes.size());
        // Out of the room: its link has done its work.
        if (ok && roomLink_ && !room_ && Op(frame->op) != Op::Refused) CloseRoomLink();
      }
      if (!ok) {
        engine::Log::Error(std::string(kTag) + "a broken frame from the room's server");
        CloseRoomLink();
        if (room_) {
          host_->DisconnectNow(peer_, uint32_t(DisconnectCause::DisconnectByClient));
          Lost(DisconnectCause::MalformedFrame);
        } else {
          Notify([](RoomListener& l) {
            l.OnJoinRoomFailed(errors::NodeUnreachable, "the room's server sent a broken frame");
          });
        }
      }
      return;
    }
  }
}

void RoomClient::CloseRoomLink() {
  if (!roomLink_) return;
  // pendingHost_ is a plain pointer to this link's host. FlushCalls clears it while the host still
  // exists. A batch meant for the home link is left alone.
  if (pendingHost_ == roomLink_->host.get()) FlushCalls();
  roomLink_->host->DisconnectNow(roomLink_->peer, uint32_t(DisconnectCause::DisconnectByClient));
  roomLink_->host->Flush();
  roomLink_.reset();
}

bool RoomClient::HandleFrame(const uint8_t* data, size_t size) {
  if (size > 0 && Op(data[0]) == Op::CallsDelivered) return HandleCallBatch(data, size);
  std::string error;
  auto frame = DecodeFrame(data, size, &error);
  if (frame && HandleOp(Op(frame->op), frame->args)) return true;
  engine::Log::Error(std::string(kTag) + "a broken frame from the server" +
                     (frame ? " (operation " + std::to_string(frame->op) + ")" : ": " + error));
  return false;
}

// Returns false for a frame that is malformed or comes at the wrong moment, and the caller then
// gives up the link or the join. A frame that is merely out of date gives true. Each case checks
// its arguments before it changes anything and notifies last, so a broken frame leaves the state
// as it was and listeners see the new state.
bool RoomClient::HandleOp(Op op, const Array& a) {
  switch (op) {
    case Op::Welcome: {
      const std::string* uid = ArgString(a, 0);
      // Welcome is valid only as the answer to Hello; a second one would reset a running
      // connection.
      if (!uid || state_ != State::Authenticating) return false;
      // The room servers that share the game, when there are several.
      if (a.size() > 1) {
        auto nodes = ReadNodeList(a[1]);
        if (!nodes) return false;
        // An empty list does not replace the nodes already known.
        if (!nodes->empty()) nodes_ = std::move(*nodes);
      }
      userId_ = *uid;
      // methods_ changes only here, so a table given to SetMethodNames later has no effect on
      // decoding until the next Welcome.
      methods_ = proposedMethods_;
      serverBatches_ = AcceptOffers(a, *host_, peer_);
      state_ = State::Connected;
      Notify([](RoomListener& l) { l.OnConnected(); });
      return true;
    }
    case Op::LobbyJoined: {
      const std::string* name = ArgString(a, 0);
      if (!name) return false;
      lobby_ = *name;
      Notify([&](RoomListener& l) { l.OnJoinedLobby(lobby_); });
      return true;
    }
    case Op::RoomList: {
      const Array* list = ArgArray(a, 0);
      if (!list) return false;
      std::vector<RoomInfo> rooms;
      for (const Value& v : *list) {
        auto info = ReadRoomInfoRecord(v);
        if (!info) return false;
        rooms.push_back(std::move(*info));
      }
      // The list is replaced whole, and only after each record has been read.
      roomList_ = std::move(rooms);
      Notify([](RoomListener& l) { l.OnRoomListUpdate(); });
      return true;
    }
    case Op::JoinedRoom: {
      const std::string* name = ArgString(a, 0);
      auto actor = ArgInt(a, 1), master = ArgInt(a, 2), max = ArgInt(a, 5);
      auto created = ArgBool(a, 3), open = ArgBool(a, 4);
      const Array* players = ArgArray(a, 6);
      const Array* objects = ArgArray(a, 7);
      if (!name || !actor || !master || !max || !created || !open || !players || !objects)
        return false;
      // Built aside and moved into room_ once the players and objects have all been read, so a
      // broken record cannot leave half a room.
      auto room = std::make_unique<Room>();
      room->name = *name;
      room->maxPlayers = int(*max);
      room->open = *open;
      room->masterActor = int32_t(*master);
      for (const Value& v : *players) {
        auto p = ReadPlayerRecord(v);
        if (!p) return false;
        // The record does not say who is local, so the player's actor is compared with the one
        // this frame gave us.
        p->isLocal = p->actor == *actor;
        room->players[p->actor] = std::move(*p);
      }
      for (const Value& v : *objects) {
        auto o = ReadObjectRecord(v);
        if (!o) return false;
        room->objects.push_back(std::move(*o));
      }
      room_ = std::move(room);
      localActor_ = int32_t(*actor);
      Notify([&](RoomListener& l) { l.OnJoinedRoom(*created); });
      // Objects made before we came are created here as if they had just been made.
      std::vector<NetworkObject> objectsNow = room_ ? room_->objects : std::vector<NetworkObject>{};
      // The loop runs over a copy, because OnInstantiated may end the room and free its list. The
      // null test above covers a room that ended during OnJoinedRoom; the copy is then empty.
      for (const NetworkObject& o : objectsNow)
        Notify([&](RoomListener& l) { l.OnInstantiated(o); });
      return true;
    }
    case Op::JoinFailed: {
      auto mode = ArgInt(a, 0), code = ArgInt(a, 1);
      const std::string* message = ArgString(a, 2);
      if (!mode || !code || !message) return false;
      int16_t c = int16_t(*code);
      // A failed JoinOrCreate is reported as a failed join; only a plain Create uses the create
      // callback.
      if (JoinMode(*mode) == JoinMode::Create)
        Notify([&](RoomListener& l) { l.OnCreateRoomFailed(c, *message); });
      else
        Notify([&](RoomListener& l) { l.OnJoinRoomFailed(c, *message); });
      return true;
    }
    case Op::LeftRoom:
      // If the room had a link of its own, HandleRoomLink closes it once this returns.
      room_.reset();
      localActor_ = 0;
      Notify([](RoomListener& l) { l.OnLeftRoom(); });
      return true;
    case Op::NodesChanged: {
      // The game's room servers changed while we are connected: rooms are placed by
      // the new list from the next join on; the room we are in stays where it is.
      auto nodes = a.size() == 1 ? ReadNodeList(a[0]) : std::nullopt;
      if (!nodes) return false;
      if (!nodes->empty()) nodes_ = std::move(*nodes);
      engine::Log::Info(std::string(kTag) + "the game's room servers are now " + std::to_string(nodes_.size()));
      return true;
    }
    case Op::Refused: {
      auto what = ArgInt(a, 0);
      const std::string* message = ArgString(a, 1);
      if (!what || !message) return false;
      engine::Log::Warning(std::string(kTag) + "refused: " + *message);
      Notify([&](RoomListener& l) { l.OnOperationRefused(Op(*what), *message); });
      return true;
    }
    default:
      break;
  }
  // Everything below is about the room we are in; news of one we have left is dropped.
  if (!room_) return true;
  switch (op) {
    case Op::PlayerEntered: {
      auto p = a.empty() ? std::nullopt : ReadPlayerRecord(a[0]);
      auto rejoined = ArgBool(a, 1);
      if (!p || !rejoined) return false;
      // Makes an entry for a newcomer and overwrites the existing one of a player who comes back.
      RoomPlayer& slot = room_->players[p->actor];
      slot = std::move(*p);
      // Listeners get a copy because one of them may end the room, which would free the slot while
      // others still read it.
      RoomPlayer copy = slot;
      Notify([&](RoomListener& l) { l.OnPlayerEntered(copy, *rejoined); });
      return true;
    }
    case Op::PlayerLeft: {
      auto actor = ArgInt(a, 0);
      auto inactive = ArgBool(a, 1);
      if (!actor || !inactive) return false;
      auto it = room_->players.find(int32_t(*actor));
      // News of a player we do not know is dropped without counting as a broken frame.
      if (it == room_->players.end()) return true;
      it->second.inactive = *inactive;
      RoomPlayer copy = it->second;
      // An inactive player stays in the list, marked as such; only a final leave removes the
      // entry. The copy above was made first because the erase destroys the original.
      if (!*inactive) room_->players.erase(it);
      Notify([&](RoomListener& l) { l.OnPlayerLeft(copy); });
      return true;
    }
    case Op::PropertiesChanged: {
      auto actor = ArgInt(a, 0);
      const Table* changed = ArgTable(a, 1);
      if (!actor || !changed) return false;
      auto it = room_->players.find(int32_t(*actor));
      if (it == room_->players.end()) return true;
      for (const TableEntry& e : changed->entries) {
        if (e.value.IsNull())
          it->second.properties.Erase(e.key);
        else
          it->second.properties.Set(e.key, e.value);
      }
      RoomPlayer copy = it->second;
      // `changed` is passed with its null values, so a listener can tell which keys were removed.
      Notify([&](RoomListener& l) { l.OnPlayerPropertiesChanged(copy, *changed); });
      return true;
    }
    case Op::MasterChanged: {
      auto actor = ArgInt(a, 0);
      if (!actor) return false;
      room_->masterActor = int32_t(*actor);
      const RoomPlayer* p = room_->Player(room_->masterActor);
      RoomPlayer copy;
      if (p) copy = *p;
      // The new master may be missing from our player list. Listeners then get a default record
      // that carries at least the actor number.
      copy.actor = room_->masterActor;
      Notify([&](RoomListener& l) { l.OnMasterClientSwitched(copy); });
      return true;
    }
    case Op::RoomOpenChanged: {
      auto open = ArgBool(a, 0);
      if (!open) return false;
      room_->open = *open;
      Notify([&](RoomListener& l) { l.OnRoomOpenChanged(*open); });
      return true;
    }
    case Op::CallDelivered: {
      auto sender = ArgPlayer(a, 0);
      auto view = ArgInt(a, 1);
      // The method may come as text or as a code. A code outside the table gives null, which makes
      // the frame a broken one.
      const std::string* method = a.size() > 2 ? methods_.Decode(a[2]) : nullptr;
      const Array* args = ArgArray(a, 3);
      if (!sender || !view || !method || !args) return false;
      // An unacceptable custom value costs only this call: returning true keeps the link open.
      if (!CheckTypesIn(*args)) {
        engine::Log::Error(std::string(kTag) + "dropped the call " + *method +
                           ": it carries a custom value this client does not accept");
        return true;
      }
      RemoteCall call{*sender, int32_t(*view), *method, *args};
      Notify([&](RoomListener& l) { l.OnRemoteCall(call); });
      return true;
    }
    case Op::Instantiated: {
      auto o = a.empty() ? std::nullopt : ReadObjectRecord(a[0]);
      if (!o) return false;
      room_->objects.push_back(*o);
      Notify([&](RoomListener& l) { l.OnInstantiated(*o); });
      return true;
    }
    case Op::Destroyed: {
      auto view = ArgInt(a, 0);
      if (!view) return false;
      // An id that is not in the list removes nothing, but the listeners are still told.
      std::erase_if(room_->objects, [&](const NetworkObject& o) { return o.viewId == *view; });
      int32_t id = int32_t(*view);
      Notify([&](RoomListener& l) { l.OnDestroyed(id); });
      return true;
    }
    default:
      return false;
  }
}

// Flushes the batch first, so that a remote call made earlier is not overtaken by this frame on
// the same link. True means that the frame was handed to the host, not that it arrived.
bool RoomClient::Send(Op op, const Array& args) {
  if (!host_ || !peer_) return false;
  FlushCalls();
  Bytes frame;
  std::string error;
  if (!EncodeFrame(uint8_t(op), args, frame, &error)) {
    engine::Log::Error(std::string(kTag) + "cannot send: " + error);
    return false;
  }
  host_->Send(peer_, frame);
  return true;
}

namespace {
bool NotReady(const char* what) {
  engine::Log::Warning(std::string(kTag) + what + " ignored: not connected");
  return false;
}
}  // namespace

bool RoomClient::JoinLobby(const std::string& name) {
  if (!IsConnected()) return NotReady("JoinLobby");
  return Send(Op::JoinLobby, {name});
}

bool RoomClient::Join(JoinMode mode, const std::string& name, const RoomOptions& options) {
  if (!IsConnected()) return NotReady("joining a room");
  pendingJoin_ = mode;
  Array join{int8_t(mode), name, int32_t(options.maxPlayers), options.visible,
             options.customProperties};
  RoomNode home{settings_.address, settings_.port};
  // The client works out the room's server itself from the room name and the node list. If that is
  // the address we are connected to, or no list is known, the home link carries the join. While we
  // are still in a room, the request goes to the home server as well.
  if (!nodes_.empty() && !room_) {
    const RoomNode& node = nodes_[PlaceRoom(name, nodes_)];
    if (!(node == home)) return JoinOnNode(node, std::move(join));
  }
  return Send(Op::JoinRoom, join);
}

// Uses the room link again when it already leads to this node, otherwise opens a new one. Until
// that server's Welcome the join waits in pendingJoin, and a second join made meanwhile replaces
// the first.
bool RoomClient::JoinOnNode(const RoomNode& node, Array join) {
  if (roomLink_ && !(roomLink_->node == node)) CloseRoomLink();
  if (!roomLink_) {
    auto link = std::make_unique<RoomLink>();
    std::string error;
    link->host = NetHost::Outgoing(&error);
    std::optional<PeerId> peer;
    if (link->host) peer = link->host->Connect(node.address, node.port, &error);
    if (!peer) {
      engine::Log::Warning(std::string(kTag) + "cannot reach the room's server: " + error);
      // No link came about, so the return value is the only report. Once a link exists, its
      // failures reach the listeners as OnJoinRoomFailed.
      return false;
    }
    link->peer = *peer;
    link->node = node;
    link->host->SetTimeouts(link->peer, timeouts_);
    roomLink_ = std::move(link);
  }
  if (roomLink_->ready) {
    Bytes frame;
    if (!EncodeFrame(uint8_t(Op::JoinRoom), join, frame)) return false;
    roomLink_->host->Send(roomLink_->peer, frame);
  } else {
    roomLink_->pendingJoin = std::move(join);
  }
  return true;
}

bool RoomClient::SendToRoom(Op op, const Array& args) {
  // Without a ready room link the room is taken to be on the home server, and Send carries the
  // frame there.
  if (!roomLink_ || !roomLink_->ready) return Send(op, args);
  FlushCalls();
  Bytes frame;
  std::string error;
  if (!EncodeFrame(uint8_t(op), args, frame, &error)) {
    engine::Log::Error(std::string(kTag) + "cannot send: " + error);
    return false;
  }
  roomLink_->host->Send(roomLink_->peer, frame);
  return true;
}

bool RoomClient::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
  return Join(JoinMode::JoinOrCreate, name, options);
}
bool RoomClient::CreateRoom(const std::string& name, const RoomOptions& options) {
  return Join(JoinMode::Create, name, options);
}
bool RoomClient::JoinRoom(const std::string& name) { return Join(JoinMode::Join, name, {}); }

bool RoomClient::LeaveRoom(bool becomeInactive) {
  if (!InRoom()) return NotReady("LeaveRoom");
  return SendToRoom(Op::LeaveRoom, {becomeInactive});
}

bool RoomClient::SetRoomOpen(bool open) {
  if (!InRoom()) return NotReady("SetRoomOpen");
  return SendToRoom(Op::SetRoomOpen, {open});
}

bool RoomClient::SetPlayerProperties(int32_t actor, const Table& properties) {
  if (!InRoom()) return NotReady("SetPlayerProperties");
  if (!CheckTypesOut({properties})) return false;
  return SendToRoom(Op::SetProperties, {PlayerRef{actor}, properties});
}

bool RoomClient::SetLocalPlayerProperties(const Table& properties) {
  return SetPlayerProperties(localActor_, properties);
}

bool RoomClient::SendRemoteCall(int32_t viewId, const std::string& method, CallTarget target,
                                const Array& args) {
  if (!InRoom()) return NotReady("a remote call");
  if (!CheckTypesOut(args)) return false;
  // Batches are agreed for each link separately, so the answer must come from the link that will
  // carry this call.
  bool batches = roomLink_ && roomLink_->ready ? roomLink_->batches : serverBatches_;
  if (batches && QueueCall(viewId, method, target, args)) return true;
  // Reached when the link takes no batches or the call does not fit into one. SendToRoom flushes
  // the batch first, so the calls keep their order.
  return SendToRoom(Op::RemoteCall, {CompactInteger(viewId), methods_.Encode(method), int8_t(target), args});
}

// Appends the call to the pending batch and takes it back if it cannot stay. With 1000 bytes
// pending, a call of 300 makes 1300, over the limit of 1200: the buffer is cut back to 1000 and
// flushed, and the call is tried again on an empty buffer. That retry starts with mark at 0, so it
// cannot recurse further. False tells SendRemoteCall to use a single frame.
bool RoomClient::QueueCall(int32_t viewId, const std::string& method, CallTarget target,
                           const Array& args) {
  NetHost* host = host_.get();
  PeerId peer = peer_;
  if (roomLink_ && roomLink_->ready) {
    host = roomLink_->host.get();
    peer = roomLink_->peer;
  }
  // A batch goes to one link only, so calls waiting for another host are flushed before this one
  // is added.
  if (pendingHost_ && pendingHost_ != host) FlushCalls();
  PackedCall call{0, viewId, target, methods_.CodeOf(method), method, uint32_t(args.size()), nullptr, 0};
  // Kept within one datagram; a call that does not fit one goes as a frame of its own.
  constexpr size_t kBatchBytes = 1200;
  // Taken before the operation byte is written, so undoing the first call removes that byte too
  // and leaves the buffer truly empty.
  size_t mark = pendingCalls_.size();
  if (pendingCalls_.empty()) pendingCalls_.push_back(uint8_t(Op::CallBatch));
  // At the start of a batch lastQueued_ still describes a call of an earlier batch, so it must not
  // be passed on.
  bool ok = PutCallHead(pendingCalls_, false, call, mark == 0 ? nullptr : &lastQueued_);
  for (size_t i = 0; ok && i < args.size(); ++i) ok = EncodeValue(args[i], pendingCalls_);
  if (!ok || pendingCalls_.size() > kBatchBytes) {
    pendingCalls_.resize(mark);
    if (!ok || mark == 0) return false;
    // It fits a batch of its own.
    FlushCalls();
    return QueueCall(viewId, method, target, args);
  }
  pendingHost_ = host;
  pendingPeer_ = peer;
  // Updated only for a call that was kept, so that it matches the last one in the buffer.
  lastQueued_.view = viewId;
  return true;
}

void RoomClient::FlushCalls() {
  if (pendingCalls_.empty()) return;
  // Only the links we hold take the batch: one closed meanwhile has taken it with it.
  bool live = (host_ && pendingHost_ == host_.get() && pendingPeer_ == peer_) ||
              (roomLink_ && pendingHost_ == roomLink_->host.get() && pendingPeer_ == roomLink_->peer);
  if (live) pendingHost_->Send(pendingPeer_, pendingCalls_);
  // Cleared even when the link is gone, so that old calls cannot turn up on a later connection.
  pendingCalls_.clear();
  pendingHost_ = nullptr;
}

// The feature bits are the third argument of Welcome. A server that leaves them out, or does not
// set the batch bit, gets single calls. The reply tells the server that this client can read
// CallsDelivered, and it goes over the link that made the offer.
bool RoomClient::AcceptOffers(const Array& welcome, NetHost& host, PeerId peer) {
  auto features = ArgInt(welcome, 2);
  if (!features || !(*features & kFeatureCallBatches)) return false;
  Bytes frame;
  if (!EncodeFrame(uint8_t(Op::TakeCallBatches), {}, frame)) return false;
  host.Send(peer, frame);
  return true;
}

bool RoomClient::HandleCallBatch(const uint8_t* data, size_t size) {
  std::string error;
  if (!ReadCallBatch(data, size, true, batch_, &error)) {
    engine::Log::Error(std::string(kTag) + "a broken batch of calls from the server: " + error);
    return false;
  }
  std::vector<PackedCall> calls = batch_;  // a listener's own calls may read a batch meanwhile
  for (const PackedCall& c : calls) {
    std::string text(c.method);
    // A code of 0 or more is looked up in the table; a negative one means that the name came as
    // text.
    const std::string* method = c.code >= 0 ? methods_.Name(c.code) : &text;
    auto args = ReadArguments(c);
    // Calls ahead of a broken one in the same batch have already been delivered by the time this
    // refuses the rest.
    if (!method || !args) return false;
    // News of a room we have left is dropped, as with single calls.
    if (!room_) return true;
    if (!CheckTypesIn(*args)) {
      engine::Log::Error(std::string(kTag) + "dropped the call " + *method +
                         ": it carries a custom value this client does not accept");
      // Only this call is skipped; the others in the batch are still delivered.
      continue;
    }
    RemoteCall call{c.sender, c.view, *method, std::move(*args)};
    Notify([&](RoomListener& l) { l.OnRemoteCall(call); });
  }
  return true;
}

bool RoomClient::SetMethodNames(std::vector<std::string> names) {
  auto table = MethodTable::Make(std::move(names));
  if (!table) {
    engine::Log::Error(std::string(kTag) + "the method names are not a usable table");
    return false;
  }
  // Sets only the table that the next Hello will offer. A list that Make refuses leaves the
  // earlier proposal in place.
  proposedMethods_ = std::move(*table);
  return true;
}

// Serves the handshake of both links. The name table is added only when there are names, so
// without them the array has two elements.
Array RoomClient::HelloArgs() const {
  Array hello{settings_.appVersion, settings_.token};
  if (!proposedMethods_.empty()) hello.push_back(proposedMethods_.ToValue());
  return hello;
}

bool RoomClient::Instantiate(const std::string& templateName, const std::array<float, 3>& position,
                             const std::array<float, 4>& rotation, int32_t group,
                             const Array& data) {
  if (!InRoom()) return NotReady("Instantiate");
  if (!CheckTypesOut(data)) return false;
  Array pos{position[0], position[1], position[2]};
  Array rot{rotation[0], rotation[1], rotation[2], rotation[3]};
  return SendToRoom(Op::Instantiate, {templateName, pos, rot, group, data});
}

void RoomClient::RegisterType(uint8_t code, TypeCheck check) {
  for (auto& [c, f] : types_) {
    // A code that is registered again has its check replaced. CheckTypesIn stops at the first
    // match, so a second entry would never be used.
    if (c == code) {
      f = std::move(check);
      return;
    }
  }
  types_.emplace_back(code, std::move(check));
}

bool RoomClient::IsRegistered(uint8_t code) const {
  return std::any_of(types_.begin(), types_.end(), [&](const auto& t) { return t.first == code; });
}

namespace {
// Calls `f` on every custom value inside `v`; false as soon as one returns false.
template <typename F>
bool EachCustom(const Value& v, F& f) {
  // A custom value is a leaf: its bytes are not searched further. Arrays and tables are walked
  // recursively, a table through its values only.
  if (const CustomValue* c = v.Get<CustomValue>()) return f(*c);
  if (const Array* a = v.Get<Array>()) {
    for (const Value& item : *a)
      if (!EachCustom(item, f)) return false;
  }
  if (const Table* t = v.Get<Table>()) {
    for (const TableEntry& e : t->entries)
      if (!EachCustom(e.value, f)) return false;
  }
  return true;
}
}  // namespace

// Outgoing values need only a registered code; the check function given to RegisterType is applied
// to incoming ones alone.
bool RoomClient::CheckTypesOut(const Array& args) const {
  auto known = [&](const CustomValue& c) {
    if (IsRegistered(c.code)) return true;
    engine::Log::Error(std::string(kTag) + "custom type " + std::to_string(c.code) +
                       " is not registered: not sent");
    return false;
  };
  for (const Value& v : args)
    if (!EachCustom(v, known)) return false;
  return true;
}

bool RoomClient::CheckTypesIn(const Value& value) const {
  auto accepted = [&](const CustomValue& c) {
    // An unregistered code is refused. A code registered with an empty check accepts whatever
    // bytes arrive.
    for (const auto& [code, check] : types_)
      if (code == c.code) return !check || check(c.bytes);
    return false;
  };
  if (const Array* a = value.Get<Array>()) {
    for (const Value& v : *a)
      if (!EachCustom(v, accepted)) return false;
    return true;
  }
  return EachCustom(value, accepted);
}

void RoomClient::SetDisconnectTimeout(uint32_t ms) {
  timeouts_.disconnectMs = ms;
  ApplyTimeouts();
}
void RoomClient::SetQuickResends(uint32_t count) {
  timeouts_.quickResends = count;
  ApplyTimeouts();
}
void RoomClient::SetMaxResends(uint32_t count) {
  timeouts_.maxResends = count;
  ApplyTimeouts();
}
// Applies a changed setting at once to the links that are open. Later links read timeouts_ when
// they are made.
void RoomClient::ApplyTimeouts() {
  if (host_ && peer_) host_->SetTimeouts(peer_, timeouts_);
  if (roomLink_) roomLink_->host->SetTimeouts(roomLink_->peer, timeouts_);
}

void RoomClient::SetPaused(bool paused) {
  // Only the change from running to paused starts the clock, so calling this repeatedly with true
  // does not extend the keep-alive. The steady clock is not affected when the system time is set.
  if (paused && !paused_) pausedAt_ = std::chrono::steady_clock::now();
  paused_ = paused;
}

// The set changes when a link opens or closes, so a caller that waits on these must ask again
// after such a change.
std::vector<int> RoomClient::descriptors() const {
  std::vector<int> out;
  if (host_) out.push_back(host_->descriptor());
  if (roomLink_) out.push_back(roomLink_->host->descriptor());
  return out;
}

// Counts only the hosts held now. Closing the room link takes its share away, so the sum can go
// down.
uint64_t RoomClient::bytesSent() const {
  return (host_ ? host_->bytesSent() : 0) + (roomLink_ ? roomLink_->host->bytesSent() : 0);
}
uint64_t RoomClient::bytesReceived() const {
  return (host_ ? host_->bytesReceived() : 0) + (roomLink_ ? roomLink_->host->bytesReceived() : 0);
}

}  // namespace rooms
