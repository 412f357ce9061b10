// What the room server does for each operation of a verified player.
#include <cstdint>
#include <utility>

#include "platform/core/Log.h"
#include "platform/rooms/Records.h"
#include "platform/rooms/WireCodec.h"
#include "server/rooms/RoomServer.h"

namespace roomserver {

using rooms::Array;
using rooms::JoinMode;
using rooms::Op;
using rooms::PeerId;
using rooms::Table;
namespace errors = rooms::errors;

namespace {

// Keeps view ids (actor * 1000 + n) inside 32 bits in a room that is joined for ever.
constexpr int32_t kMaxActorNumber = 1000000;

// A table that cannot be encoded counts as the largest possible size, so a limit check refuses it
// along with those that are too big.
size_t EncodedSize(const Table& table) {
  rooms::Bytes bytes;
  if (!rooms::EncodeValue(table, bytes)) return SIZE_MAX;
  return bytes.size();
}

}  // namespace

// Like the other handlers that return bool, it gives false for arguments of the wrong shape and
// true once the request has been dealt with, even by a refusal.
bool RoomServer::OnJoinLobby(Peer& peer, const Array& args) {
  const std::string* name = rooms::ArgString(args, 0);
  if (!name || args.size() != 1) return false;
  if (name->empty() || name->size() > settings_.maxNameLength) {
    Refuse(peer, Op::JoinLobby, "a lobby needs a name of 1 to " +
                                    std::to_string(settings_.maxNameLength) + " characters");
    return true;
  }
  if (!peer.room.empty()) {
    Refuse(peer, Op::JoinLobby, "leave the room before joining a lobby");
    return true;
  }
  // A peer is listed in one lobby at a time, so the old entry goes before the new one is made.
  // Joining the same lobby again just puts it back.
  if (!peer.lobby.empty()) lobbyMembers_[peer.lobby].erase(peer.id);
  peer.lobby = *name;
  lobbyMembers_[peer.lobby].insert(peer.id);
  Send(peer.id, Op::LobbyJoined, {peer.lobby});
  MarkLobby(peer.lobby);
  return true;
}

// Whether the name is taken decides the path. With an existing room, Create fails and the other
// modes take a seat, ignoring the size, visibility and properties sent. With no such room, Join
// fails and the other modes make one from those arguments.
bool RoomServer::OnJoinRoom(Peer& peer, const Array& args) {
  auto modeValue = rooms::ArgInt(args, 0);
  const std::string* name = rooms::ArgString(args, 1);
  auto maxPlayers = rooms::ArgInt(args, 2);
  auto visible = rooms::ArgBool(args, 3);
  const Table* props = rooms::ArgTable(args, 4);
  if (!modeValue || !name || !maxPlayers || !visible || !props || args.size() != 5 ||
      *modeValue < 0 || *modeValue > 2)
    return false;
  JoinMode mode = JoinMode(*modeValue);
  if (!peer.room.empty())
    return JoinFailed(peer, mode, errors::InvalidOperation, "already in a room"), true;
  if (name->empty() || name->size() > settings_.maxNameLength)
    return JoinFailed(peer, mode, errors::InvalidOperation, "a room needs a name of 1 to " +
                      std::to_string(settings_.maxNameLength) + " characters"), true;

  // A node of a shared game places rooms by the directory's nodes: until it has them, a
  // room made here might belong to another node, and its players would never meet.
  if (directory_ && allNodes_.empty())
    return JoinFailed(peer, mode, errors::NodeUnreachable,
                      "this room server has not reached the game's directory yet"), true;
  auto it = rooms_.find(*name);
  if (it != rooms_.end()) {
    ServerRoom& room = *it->second;
    if (mode == JoinMode::Create)
      return JoinFailed(peer, mode, errors::GameIdAlreadyExists, "a room of that name exists"), true;
    // Looked up before the open and full tests, so a player whose seat was kept can return to a
    // closed or full room.
    if (Actor* seat = room.FindUser(peer.userId)) {
      if (!seat->inactive)
        return JoinFailed(peer, mode, errors::JoinFoundActiveJoiner,
                          "this user is already active in the room"), true;
      // Its seat was kept: it comes back as the same actor with its properties.
      seat->inactive = false;
      seat->peer = peer.id;
      Enter(peer, room, *seat, false, true);
      return true;
    }
    if (!room.open) return JoinFailed(peer, mode, errors::GameClosed, "the room is closed"), true;
    // Kept seats of inactive players count towards the limit: with a maximum of 4, three active
    // and one inactive player make the room full. The highest actor number given is 999999, so its
    // view ids stay below 1000000000 and fit in 32 bits.
    if (int(room.actors.size()) >= room.maxPlayers || room.nextActor >= kMaxActorNumber)
      return JoinFailed(peer, mode, errors::GameFull, "the room is full"), true;
    Actor& actor = room.actors[room.nextActor];
    actor.number = room.nextActor++;
    actor.userId = peer.userId;
    actor.peer = peer.id;
    Enter(peer, room, actor, false, false);
    return true;
  }

  if (mode == JoinMode::Join)
    return JoinFailed(peer, mode, errors::GameDoesNotExist, "no room of that name"), true;
  if (*maxPlayers < 1 || *maxPlayers > settings_.maxPlayersPerRoom)
    return JoinFailed(peer, mode, errors::InvalidOperation, "a room holds 1 to " +
                      std::to_string(settings_.maxPlayersPerRoom) + " players"), true;
  if (EncodedSize(*props) > settings_.maxPropertiesBytes)
    return JoinFailed(peer, mode, errors::InvalidOperation, "room properties too large"), true;
  // Taken after the checks above, so a request they refuse does not use up the peer's allowance
  // for creating rooms.
  if (!peer.creations.Take(1, std::chrono::steady_clock::now()))
    return JoinFailed(peer, mode, errors::InvalidOperation, "creating rooms too often"), true;
  if (rooms_.size() >= settings_.maxRooms)
    return JoinFailed(peer, mode, errors::InvalidOperation, "this server holds no more rooms"), true;
  auto room = std::make_unique<ServerRoom>();
  room->name = *name;
  room->lobby = peer.lobby;
  room->maxPlayers = int(*maxPlayers);
  room->visible = *visible;
  room->customProperties = *props;
  Actor& actor = room->actors[1];
  actor.number = 1;
  actor.userId = peer.userId;
  actor.peer = peer.id;
  room->nextActor = 2;
  room->masterActor = 1;
  // The room lives on the heap and only its pointer moves into the map, so references to it stay
  // valid as the map changes.
  ServerRoom& placed = *(rooms_[*name] = std::move(room));
  Enter(peer, placed, placed.actors[1], true, false);
  return true;
}

// The last step of creating, joining and returning alike. The seat must already be in the room,
// active and tied to the peer, because the player list and the master choice below read it from
// there.
void RoomServer::Enter(Peer& peer, ServerRoom& room, Actor& actor, bool created, bool rejoined) {
  peer.room = room.name;
  peer.actor = actor.number;
  // The peer stops being a lobby member while in a room, but peer.lobby keeps the name so that
  // OnLeaveRoom can put it back.
  if (!peer.lobby.empty()) lobbyMembers_[peer.lobby].erase(peer.id);
  host_->SetTimeouts(peer.id, settings_.roomTimeouts);
  // The master may have expired, may be inactive, or may be this very actor, as when a room is
  // created or its master returns. In each case the entering actor holds the role from here on.
  bool masterAway = room.actors.count(room.masterActor) == 0 ||
                    room.actors.at(room.masterActor).inactive ||
                    room.masterActor == actor.number;
  if (masterAway) room.masterActor = actor.number;

  Array players;
  for (const auto& [n, a] : room.actors) players.push_back(rooms::PlayerRecord(room.PlayerOf(a)));
  Array objects;
  for (const rooms::NetworkObject& o : room.objects) objects.push_back(rooms::ObjectRecord(o));
  // The newcomer gets the whole state at once, itself included in the player list, with the master
  // already settled. The others hear only of the arrival and, if it applies, the new master.
  Send(peer.id, Op::JoinedRoom,
       {room.name, actor.number, room.masterActor, created, room.open, int32_t(room.maxPlayers),
        std::move(players), std::move(objects)});
  std::vector<PeerId> others = room.ActivePeers(actor.number);
  SendTo(others, Op::PlayerEntered, {rooms::PlayerRecord(room.PlayerOf(actor)), rejoined});
  if (masterAway && !created) SendTo(others, Op::MasterChanged, {room.masterActor});
  MarkLobby(room.lobby);
}

bool RoomServer::OnLeaveRoom(Peer& peer, const Array& args) {
  auto inactive = rooms::ArgBool(args, 0);
  if (!inactive || args.size() != 1) return false;
  if (peer.room.empty()) return Refuse(peer, Op::LeaveRoom, "not in a room"), true;
  // The seat is given up before the reply goes out, and peer.room is empty by the time the peer is
  // listed in its lobby again.
  Leave(peer, *inactive);
  Send(peer.id, Op::LeftRoom, {});
  if (!peer.lobby.empty()) {
    lobbyMembers_[peer.lobby].insert(peer.id);
    MarkLobby(peer.lobby);
  }
  return true;
}

// Frees the peer first, then the seat, which is either kept for a while or removed. The order at
// the end matters: CleanUp may destroy the room, so nothing may use `room` after it.
void RoomServer::Leave(Peer& peer, bool becomeInactive) {
  // Taking the values out clears the peer's link to the room at once and leaves local copies that
  // outlive the room.
  std::string name = std::exchange(peer.room, {});
  int32_t number = std::exchange(peer.actor, 0);
  host_->SetTimeouts(peer.id, settings_.enteringTimeouts);
  auto it = rooms_.find(name);
  if (it == rooms_.end()) return;
  ServerRoom& room = *it->second;
  auto seat = room.actors.find(number);
  if (seat == room.actors.end()) return;
  // With a time of 0 or less no seat is kept, even if the player asked for it.
  if (becomeInactive && settings_.playerTtlMs > 0) {
    seat->second.inactive = true;
    seat->second.peer = 0;
    seat->second.inactiveUntil = Clock::now() + std::chrono::milliseconds(settings_.playerTtlMs);
    // The entry is not withdrawn when the player comes back. ExpireInactive recognises such stale
    // entries and skips them.
    seatDeadlines_.emplace(seat->second.inactiveUntil, std::make_pair(name, number));
    SendTo(room.ActivePeers(), Op::PlayerLeft, {number, true});
  } else {
    RemoveActor(room, number);
  }
  HandOverMaster(room);
  MarkLobby(room.lobby);
  CleanUp(name);
}

// Leaves the master role, the lobby listing and an empty room to the caller.
void RoomServer::RemoveActor(ServerRoom& room, int32_t number) {
  // Erased before the peers are collected, so the one leaving is not told of its own departure.
  room.actors.erase(number);
  std::vector<PeerId> peers = room.ActivePeers();
  SendTo(peers, Op::PlayerLeft, {number, false});
  // Its objects go with it.
  for (auto o = room.objects.begin(); o != room.objects.end();) {
    if (o->owner == number) {
      SendTo(peers, Op::Destroyed, {o->viewId});
      o = room.objects.erase(o);
    } else {
      ++o;
    }
  }
}

// Does nothing while the master is present and active. Otherwise the role passes to an active
// player and everyone active is told.
void RoomServer::HandOverMaster(ServerRoom& room) {
  auto current = room.actors.find(room.masterActor);
  if (current != room.actors.end() && !current->second.inactive) return;
  std::optional<int32_t> next = room.FirstActive();
  if (!next) return;  // the first to come back takes it
  room.masterActor = *next;
  SendTo(room.ActivePeers(), Op::MasterChanged, {*next});
}

// Looks the room up by name, so calling it for a room that is already gone is harmless.
void RoomServer::CleanUp(const std::string& roomName) {
  auto it = rooms_.find(roomName);
  if (it == rooms_.end()) return;
  ServerRoom& room = *it->second;
  if (room.HasActive()) return;
  // A closed room nobody is in can take no one new, so it goes at once; an open one
  // waits for its inactive players until their time runs out.
  if (!room.actors.empty() && room.open) return;
  MarkLobby(room.lobby);
  rooms_.erase(it);
}

void RoomServer::ExpireInactive(Clock::time_point now) {
  std::vector<std::string> touched;
  // Deadlines are ordered by time, so the loop can stop at the first one still ahead.
  while (!seatDeadlines_.empty() && seatDeadlines_.begin()->first <= now) {
    auto [name, number] = std::move(seatDeadlines_.begin()->second);
    seatDeadlines_.erase(seatDeadlines_.begin());
    // A seat taken back since, or gone with its room, has nothing to expire.
    auto room = rooms_.find(name);
    if (room == rooms_.end()) continue;
    auto seat = room->second->actors.find(number);
    // The time is compared as well because a seat can be left twice. With 60 seconds to return, a
    // player who leaves at 0, returns at 10 and leaves again at 30 has entries for 60 and 90. The
    // first finds an inactive seat that is good until 90 and skips it, and the second removes it.
    if (seat == room->second->actors.end() || !seat->second.inactive || now < seat->second.inactiveUntil)
      continue;
    // The master role needs no care here: an inactive master means nobody was active to take it,
    // and Enter gives it to the next to arrive.
    RemoveActor(*room->second, number);
    MarkLobby(room->second->lobby);
    touched.push_back(name);
  }
  // Rooms are cleaned up once all due seats are gone. A name listed twice does no harm, since
  // CleanUp ignores a room it cannot find.
  for (const std::string& name : touched) CleanUp(name);
}

bool RoomServer::OnSetProperties(Peer& peer, const Array& args) {
  auto target = rooms::ArgPlayer(args, 0);
  const Table* changes = rooms::ArgTable(args, 1);
  if (!target || !changes || args.size() != 2) return false;
  ServerRoom* room = RoomOf(peer);
  if (!room) return Refuse(peer, Op::SetProperties, "not in a room"), true;
  if (*target != peer.actor)
    return Refuse(peer, Op::SetProperties, "a player may set only its own properties"), true;
  if (const rooms::Value* id = changes->Find("id")) {
    const std::string* text = id->Get<std::string>();
    if (!text || *text != peer.userId)
      return Refuse(peer, Op::SetProperties,
                    "the property \"id\" must be the player's own user id"), true;
  }
  Actor& actor = room->actors.at(peer.actor);
  // The changes go into a copy, so a refusal for size leaves the player's properties as they were.
  // A null value deletes its key: {"hat": null} applied to {"hat": 2, "team": 1} leaves {"team":
  // 1}.
  Table merged = actor.properties;
  for (const rooms::TableEntry& e : changes->entries) {
    if (e.value.IsNull())
      merged.Erase(e.key);
    else
      merged.Set(e.key, e.value);
  }
  if (EncodedSize(merged) > settings_.maxPropertiesBytes)
    return Refuse(peer, Op::SetProperties, "the player's properties would be too large"), true;
  actor.properties = std::move(merged);
  // The changes are sent rather than the merged table, nulls included, so receivers learn which
  // keys were deleted. The sender gets them too.
  SendTo(room->ActivePeers(), Op::PropertiesChanged, {peer.actor, *changes});
  return true;
}

bool RoomServer::OnRemoteCall(Peer& peer, const Array& args) {
  auto view = rooms::ArgInt(args, 0);
  const std::string* method = args.size() > 1 ? peer.methods.Decode(args[1]) : nullptr;
  auto target = rooms::ArgInt(args, 2);
  const Array* callArgs = rooms::ArgArray(args, 3);
  if (!view || !method || !target || !callArgs || args.size() != 4 || *target < 0 || *target > 1 ||
      *view < INT32_MIN || *view > INT32_MAX || callArgs->size() > rooms::kMaxCallArguments)
    return false;
  // Encoded again so that Relay gets arguments as bytes, the same form a batch delivers. The
  // scratch buffer is overwritten by the next call, so nothing may keep a pointer into it.
  argScratch_.clear();
  for (const rooms::Value& v : *callArgs)
    if (!rooms::EncodeValue(v, argScratch_)) return false;
  Relay(peer, *view, *method, rooms::CallTarget(*target), uint32_t(callArgs->size()),
        argScratch_.data(), argScratch_.size());
  return true;
}

// Unpacks a frame of many calls and relays them in order. The frame is parsed whole and charged to
// the rate before the first call goes out, but an unknown method code found midway drops the peer
// after earlier calls were relayed.
void RoomServer::OnCallBatch(Peer& peer, const rooms::Bytes& bytes, Clock::time_point now) {
  std::string error;
  if (!rooms::ReadCallBatch(bytes.data(), bytes.size(), false, batch_, &error))
    return Drop(peer.id, rooms::DisconnectCause::MalformedFrame, error);
  // Each call counts against the message rate as a frame of its own would.
  if (batch_.size() > 1 && !peer.messages.Take(double(batch_.size() - 1), now))
    return Drop(peer.id, rooms::DisconnectCause::TooManyMessages, "over its message rate");
  std::string text;
  for (const rooms::PackedCall& call : batch_) {
    const std::string* method = &text;
    // A code of 0 or more stands for a name this peer gave earlier, and a negative one means the
    // name is spelled out in the call.
    if (call.code >= 0) method = peer.methods.Name(call.code);
    else text.assign(call.method);
    if (!method)
      return Drop(peer.id, rooms::DisconnectCause::MalformedFrame,
                  "a batched call with the method code " + std::to_string(call.code) +
                      " it never gave");
    Relay(peer, call.view, *method, call.target, call.argCount, call.args, call.argBytes);
  }
}

// Both ways of calling end here. It checks the room, the method name and the view, then passes the
// call to each active player in the form that player reads.
void RoomServer::Relay(Peer& peer, int64_t view, const std::string& method, rooms::CallTarget target,
                       uint32_t argCount, const uint8_t* args, size_t argBytes) {
  ServerRoom* room = RoomOf(peer);
  if (!room) return Refuse(peer, Op::RemoteCall, "not in a room");
  if (method.empty() || method.size() > settings_.maxNameLength)
    return Refuse(peer, Op::RemoteCall, "a method needs a name");
  // Ids from 1 up to kViewsPerActor - 1 lie below those of actor 1, the lowest actor, so no
  // player's object can have one. They pass without a lookup in the room's objects.
  bool sceneView = view > 0 && view < rooms::kViewsPerActor;
  if (!sceneView && !room->HasView(int32_t(view)))
    return Refuse(peer, Op::RemoteCall, "no object with view " + std::to_string(view));
  bool toAll = target == rooms::CallTarget::All;
  rooms::PackedCall out{peer.actor, int32_t(view), rooms::CallTarget::All, -1, method,
                        argCount, args, argBytes};
  std::optional<Array> classic;  // the arguments as values, for a receiver that reads no batches
  for (auto& [number, actor] : room->actors) {
    // The caller itself receives the call only when the target is All.
    if (actor.inactive || (!toAll && number == peer.actor)) continue;
    auto it = peers_.find(actor.peer);
    if (it == peers_.end()) continue;
    Peer& to = it->second;
    // Each receiver gets the method by its own code, when it gave one.
    if (to.takesBatches) {
      // `out` is shared by all receivers, and only the code differs between them.
      out.code = to.methods.CodeOf(method);
      QueueCall(to, out);
      continue;
    }
    // Decoded at most once, and only if some receiver does not take batches.
    if (!classic) classic = rooms::ReadArguments(out);
    if (!classic) return;  // cannot be: the arguments were read once already
    Send(to.id, Op::CallDelivered,
         {rooms::PlayerRef{peer.actor}, rooms::CompactInteger(view), to.methods.Encode(method), *classic});
  }
}

// Appends a call to the peer's waiting batch, first sending off what waits if the new call might
// not fit.
void RoomServer::QueueCall(Peer& to, const rooms::PackedCall& call) {
  // A batch stays within one datagram when it can; a larger call goes on its own.
  constexpr size_t kBatchBytes = 1200;
  // An estimate, with 16 bytes allowed for the other fields. With 1100 bytes waiting, a
  // 10-character method and 90 bytes of arguments count as 116, making 1216, so the waiting calls
  // are flushed first.
  size_t size = 16 + call.method.size() + call.argBytes;
  if (!to.pendingCalls.empty() && to.pendingCalls.size() + size > kBatchBytes) FlushCalls(to);
  // Read after the flush, which may have emptied the buffer. A new batch starts with its operation
  // byte and puts the peer on the list of those with calls waiting.
  bool first = to.pendingCalls.empty();
  if (first) {
    to.pendingCalls.push_back(uint8_t(Op::CallsDelivered));
    pendingPeers_.push_back(to.id);
  }
  rooms::PutCall(to.pendingCalls, true, call, first ? nullptr : &to.lastQueued);
  // Just these two are remembered for writing the next call. The argument pointer must not be
  // kept, as the caller reuses those bytes.
  to.lastQueued.view = call.view;
  to.lastQueued.sender = call.sender;
}

bool RoomServer::OnTakeCallBatches(Peer& peer, const Array& args) {
  if (!args.empty()) return false;
  // From now on Relay queues calls for this peer instead of sending each as its own message.
  peer.takesBatches = true;
  return true;
}

bool RoomServer::OnInstantiate(Peer& peer, const Array& args) {
  if (args.size() != 5) return false;
  // The same shape as the record that goes out, less the two numbers the server gives.
  Array record{int32_t(0), int32_t(0), args[0], args[1], args[2], args[3], args[4]};
  // Reading the request as a full record applies the reader's checks to it. The two zeros are
  // placeholders, replaced below once the limits are passed.
  auto object = rooms::ReadObjectRecord(record);
  if (!object) return false;
  ServerRoom* room = RoomOf(peer);
  if (!room) return Refuse(peer, Op::Instantiate, "not in a room"), true;
  Actor& actor = room->actors.at(peer.actor);
  if (object->templateName.empty() || object->templateName.size() > settings_.maxNameLength)
    return Refuse(peer, Op::Instantiate, "an object needs a template name"), true;
  if (actor.nextView >= rooms::kViewsPerActor || room->objects.size() >= settings_.maxObjectsPerRoom)
    return Refuse(peer, Op::Instantiate, "too many objects in the room"), true;
  // With 1000 views per actor, actor 3 with nextView at 1 gets view 3001. The limit above keeps
  // the second part below 1000, so ids of different actors cannot collide.
  object->viewId = peer.actor * rooms::kViewsPerActor + actor.nextView++;
  object->owner = peer.actor;
  room->objects.push_back(*object);
  // Goes to the creator as well, which learns the object's view id from it.
  SendTo(room->ActivePeers(), Op::Instantiated, {rooms::ObjectRecord(*object)});
  return true;
}

bool RoomServer::OnSetRoomOpen(Peer& peer, const Array& args) {
  auto open = rooms::ArgBool(args, 0);
  if (!open || args.size() != 1) return false;
  ServerRoom* room = RoomOf(peer);
  if (!room) return Refuse(peer, Op::SetRoomOpen, "not in a room"), true;
  // Setting the state it already has succeeds silently, without messages or a lobby update.
  if (room->open == *open) return true;
  room->open = *open;
  SendTo(room->ActivePeers(), Op::RoomOpenChanged, {*open});
  MarkLobby(room->lobby);
  return true;
}

}  // namespace roomserver
