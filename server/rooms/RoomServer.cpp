/*
 * One loop thread owns the peers, rooms and lobbies, while worker threads only check tokens; the
 * two sides meet in a job queue and an answer list under verifyMutex_. A peer moves from Hello
 * through Verifying to Ready, and until it is Ready a frame other than Hello gets it dropped. Each
 * pass of the loop reads frames and dispatches them, takes finished token checks, runs the
 * periodic work and flushes what is queued. Open must succeed before the loop runs, and
 * JoinDirectory belongs between the two.
 */
#include "server/rooms/RoomServer.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/core/Log.h"
#include "platform/rooms/Records.h"
#include "platform/rooms/WireCodec.h"

namespace roomserver {

using rooms::Array;
using rooms::DisconnectCause;
using rooms::Op;
using rooms::PeerId;

namespace {
constexpr const char* kTag = "[RoomServer] ";
// How often ENet is serviced with no datagram waiting, for its resends, pings and time-outs.
constexpr auto kEnetTimerStep = std::chrono::milliseconds(5);
}

// No thread or socket exists until Open. A null verifier is accepted: each check then answers
// Unavailable.
RoomServer::RoomServer(RoomServerSettings settings, std::shared_ptr<TokenVerifier> verifier)
    : settings_(std::move(settings)), verifier_(std::move(verifier)) {}

RoomServer::~RoomServer() {
  // The loop ends first, so no new token jobs arrive while the workers are being stopped.
  Stop();
  {
    // Setting the flag under the mutex keeps a worker from missing the wake-up between testing its
    // condition and going to sleep.
    std::lock_guard lock(verifyMutex_);
    verifyStop_ = true;
  }
  verifyWake_.notify_all();
  // Jobs still queued are abandoned, but a worker inside Verify finishes that call before its join
  // returns.
  for (std::thread& t : verifyThreads_) t.join();
}

bool RoomServer::Open(std::string* error) {
  host_ = rooms::NetHost::Listen(settings_.address, settings_.port, settings_.maxPeers,
                                 settings_.maxFrameBytes, error);
  if (!host_) return false;
  port_ = host_->port();
  // A setting of 0 still gives one worker; with none, every peer would wait in Verifying until its
  // hello deadline dropped it.
  for (int i = 0; i < std::max(1, settings_.verifierThreads); ++i)
    verifyThreads_.emplace_back([this] { Verifier(); });
  return true;
}

void RoomServer::Run(const std::atomic<bool>& stop) {
  // For this long after a datagram the loop polls without sleeping, trading processor time for
  // quicker replies. Otherwise a pass waits up to 5 ms, which also bounds how late an idle loop
  // sees `stop`.
  const auto spin = std::chrono::microseconds(settings_.spinAfterTrafficUs);
  while (!stop.load(std::memory_order_relaxed))
    ServiceOnce(Clock::now() - lastTraffic_ < spin ? 0 : 5);
}

void RoomServer::JoinDirectory(DirectorySettings settings) {
  // port_ is 0 until Open has set it, so the order of the calls matters here.
  if (settings.self.port == 0) settings.self.port = port_;
  // The loop reads this pointer without a lock, so it has to be in place before the loop starts.
  directory_ = std::make_unique<NodeDirectory>(std::move(settings));
}

void RoomServer::StartInBackground() {
  // Cleared before the thread starts, so the server can run again after a Stop. Call Stop before
  // starting again: assigning over a joinable std::thread terminates the process.
  stop_ = false;
  loop_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "rooms-loop");  // so a profile tells it apart
    Run(stop_);
  });
}

// Ends only the background loop, since a caller's own Run watches the flag it was given. Repeated
// calls do nothing more, but the loop thread must not call this, as it would join itself.
void RoomServer::Stop() {
  stop_ = true;
  if (loop_.joinable()) loop_.join();
}

void RoomServer::ServiceOnce(uint32_t waitMs) {
  // ENet walks every peer each time it is serviced or flushed, which at thousands of
  // peers costs more than a round's datagrams: the loop waits on the socket itself and
  // services ENet only when datagrams wait or its timers (resends, pings, time-outs) are due.
  Clock::time_point start = Clock::now();
  auto untilTimers = kEnetTimerStep - (start - lastEnetService_);
  // With ENet serviced 2 ms ago, 3 ms remain, so a waitMs of 5 becomes 3 and a waitMs of 0 stays
  // 0; serviced 7 ms ago, the wait is 0. Rounding up matters: 0.4 ms cut down to 0 would make the
  // loop spin until the timers were due.
  uint32_t wait = untilTimers <= Clock::duration::zero()
                      ? 0
                      : std::min<uint32_t>(
                            waitMs, uint32_t(std::chrono::ceil<std::chrono::milliseconds>(untilTimers).count()));
  bool readable = host_->WaitForData(wait);
  // The clock is read again because the wait itself may have used up the rest of the timer step.
  bool serviced = readable || Clock::now() - lastEnetService_ >= kEnetTimerStep;
  if (serviced) {
    lastEnetService_ = Clock::now();
    const uint64_t datagrams = host_->datagramsReceived();
    rooms::HostEvent event;
    bool got = host_->Service(event, 0);
    // One service reads many datagrams; drain their events, and read again only while
    // more wait (bounded, so the periodic work below still runs under a flood).
    for (int reads = 1;; ++reads) {
      for (; got; got = host_->Poll(event)) {
        switch (event.type) {
          case rooms::HostEvent::Type::Connected: OnConnect(event.peer); break;
          case rooms::HostEvent::Type::Disconnected: Gone(event.peer); break;
          case rooms::HostEvent::Type::Received: OnFrame(event.peer, event.bytes); break;
        }
      }
      // Calls queued by this read go out before the next one, so a long run of reads does not hold
      // them back.
      FlushAllCalls();
      if (reads >= 64 || !host_->WaitForData(0)) break;
      got = host_->Service(event, 0);
    }
    // A service made only for the timers must not count as traffic, or the loop would never stop
    // polling without sleep.
    if (host_->datagramsReceived() != datagrams) lastTraffic_ = lastEnetService_;
  }
  AcceptVerified();
  Clock::time_point now = Clock::now();
  if (now - lastSweep_ >= std::chrono::milliseconds(20)) {
    lastSweep_ = now;
    ExpireInactive(now);
    // Collected first because Drop ends in Gone, which erases from entering_ and would upset a
    // loop over it.
    std::vector<PeerId> late;
    // entering_ holds peers in Verifying as well as Hello, so a slow token check also runs against
    // the hello deadline.
    for (PeerId id : entering_) {
      auto it = peers_.find(id);
      if (it != peers_.end() && now >= it->second.helloDeadline) late.push_back(id);
    }
    for (PeerId id : late) Drop(id, DisconnectCause::DisconnectByServer, "did not say who it is in time");
  }
  ExchangeDirectory(now);
  SendRoomLists(now);
  // This comes before the HasQueued test so that calls still waiting are part of the flush, rather
  // than left for a later service.
  FlushAllCalls();
  if (host_->HasQueued()) host_->Flush();
  // Atomic copies for other threads, which must not touch the maps the loop is changing.
  peerCount_ = peers_.size();
  roomCount_ = rooms_.size();
}

void RoomServer::OnConnect(PeerId id) {
  Clock::time_point now = Clock::now();
  // The values are positional and must follow the order of Peer's fields; a field added in the
  // middle of the struct shifts them. The room creation setting is per minute, so it is divided
  // into a rate per second like the other two.
  Peer peer{id,
            Stage::Hello,
            now + std::chrono::milliseconds(settings_.helloTimeoutMs),
            {}, {}, false, {}, 0,
            RateLimit(settings_.messagesPerSecond, settings_.messageBurst, now),
            RateLimit(settings_.bytesPerSecond, settings_.byteBurst, now),
            RateLimit(settings_.roomCreationsPerMinute / 60, settings_.roomCreationBurst, now),
            {}, false, {}, {}};
  peers_.emplace(id, std::move(peer));
  entering_.insert(id);
  host_->SetTimeouts(id, settings_.enteringTimeouts);
}

// The peer is erased by the time this returns, so any Peer reference a caller holds is dead and it
// must return or move on at once. The client gets only the cause code; `why` goes to the log.
void RoomServer::Drop(PeerId id, DisconnectCause cause, const std::string& why) {
  engine::Log::Warning(std::string(kTag) + "dropping peer " + std::to_string(id) + " (" +
                       rooms::CauseName(cause) + "): " + why);
  host_->DisconnectNow(id, uint32_t(cause));
  Gone(id);
}

void RoomServer::Gone(PeerId id) {
  auto it = peers_.find(id);
  // Unknown ids are ignored, so a disconnect event for a peer that Drop already removed does no
  // harm.
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  // A lost link keeps the seat, as leaving for the background does.
  if (!peer.room.empty()) Leave(peer, true);
  if (!peer.lobby.empty()) lobbyMembers_[peer.lobby].erase(id);
  entering_.erase(id);
  peers_.erase(it);
}

void RoomServer::OnFrame(PeerId id, const rooms::Bytes& bytes) {
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  Clock::time_point now = Clock::now();
  // Size and rate are tested before any decoding, so an oversized or too frequent frame costs
  // little work.
  if (bytes.size() > settings_.maxFrameBytes)
    return Drop(id, DisconnectCause::TooLargeFrame, std::to_string(bytes.size()) + " bytes");
  // A frame that fails the message budget is not charged to the byte budget, as the test stops at
  // the first failure.
  if (!peer.messages.Take(1, now) || !peer.bytes.Take(double(bytes.size()), now))
    return Drop(id, DisconnectCause::TooManyMessages, "over its message rate");
  // Batches are recognised by their first byte and bypass DecodeFrame and Dispatch, so they need
  // their own stage check.
  if (!bytes.empty() && bytes[0] == uint8_t(Op::CallBatch)) {
    if (peer.stage != Stage::Ready)
      return Drop(id, DisconnectCause::InvalidAuthentication, "spoke before it was verified");
    return OnCallBatch(peer, bytes, now);
  }
  std::string error;
  auto frame = rooms::DecodeFrame(bytes.data(), bytes.size(), &error);
  if (!frame) return Drop(id, DisconnectCause::MalformedFrame, error);
  Op op = Op(frame->op);
  // Hello passes at every stage here; OnHello itself turns down a second one.
  if (peer.stage != Stage::Ready && op != Op::Hello)
    return Drop(id, DisconnectCause::InvalidAuthentication, "spoke before it was verified");
  if (!Dispatch(peer, op, frame->args))
    Drop(id, DisconnectCause::MalformedFrame,
         "operation " + std::to_string(frame->op) + " with arguments it does not take");
}

// True means the frame was well formed, not that the request was granted. A handler may already
// have dropped the peer and still return true, so `peer` must not be used afterwards; false makes
// OnFrame drop it as malformed.
bool RoomServer::Dispatch(Peer& peer, Op op, const Array& args) {
  switch (op) {
    case Op::Hello: return OnHello(peer, args);
    case Op::JoinLobby: return OnJoinLobby(peer, args);
    case Op::JoinRoom: return OnJoinRoom(peer, args);
    case Op::LeaveRoom: return OnLeaveRoom(peer, args);
    case Op::SetProperties: return OnSetProperties(peer, args);
    case Op::RemoteCall: return OnRemoteCall(peer, args);
    case Op::Instantiate: return OnInstantiate(peer, args);
    case Op::SetRoomOpen: return OnSetRoomOpen(peer, args);
    case Op::TakeCallBatches: return OnTakeCallBatches(peer, args);
    default: return false;
  }
}

bool RoomServer::OnHello(Peer& peer, const Array& args) {
  const std::string* version = rooms::ArgString(args, 0);
  const std::string* token = rooms::ArgString(args, 1);
  if (!version || !token || args.size() < 2 || args.size() > 3 || peer.stage != Stage::Hello) return false;
  // The third argument is optional: with only version and token, the peer's method table stays
  // empty.
  if (args.size() == 3) {
    auto methods = rooms::MethodTable::Read(args[2], settings_.maxNameLength);
    if (!methods) return false;
    peer.methods = std::move(*methods);
  }
  // Compared before the token, so a client of another version learns of the mismatch without
  // costing a token check.
  if (*version != settings_.appVersion) {
    Drop(peer.id, DisconnectCause::VersionMismatch,
         "app version \"" + *version + "\", this server serves \"" + settings_.appVersion + "\"");
    return true;
  }
  if (token->empty()) {
    Drop(peer.id, DisconnectCause::InvalidAuthentication, "no token");
    return true;
  }
  // Leaving Hello makes a second Hello fail the stage test above, so a connection queues at most
  // one token job.
  peer.stage = Stage::Verifying;
  {
    std::lock_guard lock(verifyMutex_);
    // The job carries an id and a copy of the token, because the peer may be gone and the frame's
    // arguments freed before a worker gets to it.
    verifyJobs_.emplace_back(peer.id, *token);
  }
  verifyWake_.notify_one();
  return true;
}

// Each worker takes one job at a time and checks it with the mutex released, so a slow check holds
// up neither the loop nor the other workers.
void RoomServer::Verifier() {
  for (;;) {
    std::pair<PeerId, std::string> job;
    {
      std::unique_lock lock(verifyMutex_);
      verifyWake_.wait(lock, [&] { return verifyStop_ || !verifyJobs_.empty(); });
      if (verifyStop_) return;
      job = std::move(verifyJobs_.front());
      verifyJobs_.pop_front();
    }
    TokenCheck check;
    // An exception that escapes a thread ends the process, so a std::exception becomes an
    // Unavailable answer instead.
    try {
      check = verifier_ ? verifier_->Verify(job.second)
                        : TokenCheck{TokenCheck::Outcome::Unavailable, {}, "no verifier"};
    } catch (const std::exception& e) {
      check = TokenCheck{TokenCheck::Outcome::Unavailable, {}, e.what()};
    }
    std::lock_guard lock(verifyMutex_);
    // Nothing wakes the loop for this; it finds the answer on its next pass, a few milliseconds
    // later when idle.
    verified_.push_back({job.first, std::move(check)});
  }
}

void RoomServer::AcceptVerified() {
  std::vector<Verified> done;
  {
    std::lock_guard lock(verifyMutex_);
    // Swapping keeps the lock short, so workers can add answers while these are handled.
    done.swap(verified_);
  }
  for (Verified& v : done) {
    auto it = peers_.find(v.peer);
    // The peer may have left or run out of time during the check; its answer is then discarded.
    if (it == peers_.end() || it->second.stage != Stage::Verifying) continue;
    Peer& peer = it->second;
    switch (v.check.outcome) {
      case TokenCheck::Outcome::Valid:
        // The limit is twice the name length: with maxNameLength 64, an id of 128 bytes passes and
        // one of 129 is refused.
        if (v.check.userId.empty() || v.check.userId.size() > settings_.maxNameLength * 2) {
          Drop(peer.id, DisconnectCause::InvalidAuthentication, "the backend gave no usable user id");
          break;
        }
        peer.stage = Stage::Ready;
        // From here the hello deadline no longer applies to this peer.
        entering_.erase(peer.id);
        peer.userId = v.check.userId;
        // The nodes that share the game, so the client places rooms as every node does
        // (none yet: NodesChanged brings them), and what this server offers.
        Send(peer.id, Op::Welcome,
             {peer.userId, rooms::Value(NodeList()), int8_t(rooms::kFeatureCallBatches)});
        break;
      case TokenCheck::Outcome::Invalid:
        Drop(peer.id, DisconnectCause::InvalidAuthentication, "token refused: " + v.check.detail);
        break;
      // Kept apart from Invalid so the client can tell a refused token from a check that could not
      // be made.
      case TokenCheck::Outcome::Unavailable:
        Drop(peer.id, DisconnectCause::AuthenticationUnavailable,
             "tokens cannot be checked: " + v.check.detail);
        break;
    }
  }
}

namespace {
// A frame that cannot be encoded is logged and not sent; the connection stays up.
bool EncodeOrLog(Op op, const Array& args, rooms::Bytes& frame) {
  std::string error;
  if (rooms::EncodeFrame(uint8_t(op), args, frame, &error)) return true;
  engine::Log::Error(std::string(kTag) + "cannot encode operation " + std::to_string(int(op)) +
                     ": " + error);
  return false;
}
}  // namespace

void RoomServer::Send(PeerId peer, Op op, const Array& args) {
  FlushCalls(peer);
  rooms::Bytes frame;
  if (EncodeOrLog(op, args, frame)) host_->Send(peer, frame);
}

// The frame is encoded once and the same bytes go to every receiver.
void RoomServer::SendTo(const std::vector<PeerId>& peers, Op op, const Array& args) {
  for (PeerId peer : peers) FlushCalls(peer);
  rooms::Bytes frame;
  if (!peers.empty() && EncodeOrLog(op, args, frame)) host_->SendToMany(peers, frame);
}

void RoomServer::FlushCalls(Peer& peer) {
  if (peer.pendingCalls.empty()) return;
  host_->Send(peer.id, peer.pendingCalls);
  peer.pendingCalls.clear();  // keeps its capacity for the next batch
}

void RoomServer::FlushCalls(PeerId id) {
  auto it = peers_.find(id);
  if (it != peers_.end()) FlushCalls(it->second);
}

// pendingPeers_ may name peers that have gone or were flushed earlier by Send; the lookup and the
// empty test make both do nothing.
void RoomServer::FlushAllCalls() {
  for (PeerId id : pendingPeers_) FlushCalls(id);
  pendingPeers_.clear();
}

// Unlike Drop, this keeps the connection: the client is told which operation was refused and why.
void RoomServer::Refuse(Peer& peer, Op op, const std::string& message) {
  engine::Log::Warning(std::string(kTag) + "refused " + std::to_string(int(op)) + " from user " +
                       peer.userId + ": " + message);
  Send(peer.id, Op::Refused, {int32_t(op), message});
}

void RoomServer::JoinFailed(Peer& peer, rooms::JoinMode mode, int16_t code,
                            const std::string& message) {
  Send(peer.id, Op::JoinFailed, {int8_t(mode), code, message});
}

// Null when the peer is in no room or its room no longer exists. The room belongs to rooms_, so
// the pointer lasts only as long as its entry there.
ServerRoom* RoomServer::RoomOf(const Peer& peer) {
  if (peer.room.empty()) return nullptr;
  auto it = rooms_.find(peer.room);
  return it == rooms_.end() ? nullptr : it->second.get();
}

void RoomServer::SendRoomLists(Clock::time_point now) {
  // Changes pile up in dirtyLobbies_ until the interval has passed, so many changes to a lobby
  // cost one list.
  if (dirtyLobbies_.empty() ||
      now - lastRoomLists_ < std::chrono::milliseconds(settings_.roomListIntervalMs))
    return;
  lastRoomLists_ = now;
  std::map<std::string, Array> lists;
  for (const std::string& lobby : dirtyLobbies_) {
    auto members = lobbyMembers_.find(lobby);
    // Indexing creates an empty list on purpose: a lobby whose last room has gone still gets a
    // message, which tells its members that there are none.
    if (members != lobbyMembers_.end() && !members->second.empty()) lists[lobby];
  }
  dirtyLobbies_.clear();
  if (lists.empty()) return;  // nobody to tell: no walk over the rooms
  for (const auto& [name, room] : rooms_) {
    auto it = lists.find(room->lobby);
    // A lobby lists a bounded number of rooms: every member gets the whole list on each
    // change, so its size multiplies with the lobby's crowd.
    if (it != lists.end() && room->visible && it->second.size() < settings_.maxListedRooms)
      it->second.push_back(rooms::RoomInfoRecord(room->Info()));
  }
  // The lobby's rooms on the other nodes, as they last reported them.
  for (const DirectoryNode& node : otherNodes_) {
    for (auto& [lobby, list] : lists) {
      auto remote = node.lobbies.find(lobby);
      if (remote == node.lobbies.end()) continue;
      for (const rooms::RoomInfo& info : remote->second) {
        // This node's rooms were added first and the others share what is left: with a limit of
        // 100 and 70 rooms here, the other nodes together add at most 30.
        if (list.size() >= settings_.maxListedRooms) break;
        list.push_back(rooms::RoomInfoRecord(info));
      }
    }
  }
  for (auto& [lobby, list] : lists) {
    auto members = lobbyMembers_.find(lobby);
    if (members == lobbyMembers_.end()) continue;
    SendTo(std::vector<PeerId>(members->second.begin(), members->second.end()), Op::RoomList,
           {rooms::Value(std::move(list))});
  }
}

// Publishes this node's visible rooms every 200 ms, changed or not, and takes in the other nodes
// only when the directory's version has moved. Without a directory the node lists stay empty.
void RoomServer::ExchangeDirectory(Clock::time_point now) {
  if (!directory_) return;
  if (now - lastPublish_ >= std::chrono::milliseconds(200)) {
    lastPublish_ = now;
    LobbyRooms lobbies;
    for (const auto& [name, room] : rooms_) {
      if (!room->visible) continue;
      auto& list = lobbies[room->lobby];
      if (list.size() < settings_.maxListedRooms) list.push_back(room->Info());
    }
    directory_->Publish(std::move(lobbies));
  }
  // Read before Nodes(), so a change that lands between the two shows up as a new version on the
  // next pass instead of being missed.
  uint64_t version = directory_->version();
  if (version == directoryVersion_) return;
  directoryVersion_ = version;
  // The old list is kept for the comparison below, so a change in the nodes' rooms alone does not
  // send NodesChanged to every player.
  std::vector<rooms::RoomNode> before = std::exchange(allNodes_, {});
  otherNodes_.clear();
  for (DirectoryNode& node : directory_->Nodes()) {
    // This copy has to come before the next line, which may move the whole entry away.
    allNodes_.push_back(node.node);
    if (!(node.node == directory_->self())) otherNodes_.push_back(std::move(node));
  }
  // Players already here place rooms by the new nodes from now on, as newcomers do.
  if (allNodes_ != before && !allNodes_.empty()) {
    std::vector<PeerId> ready;
    for (const auto& [id, p] : peers_)
      if (p.stage == Stage::Ready) ready.push_back(id);
    engine::Log::Info(std::string(kTag) + "the game's room servers are now " +
                      std::to_string(allNodes_.size()) + "; telling " + std::to_string(ready.size()) +
                      " players");
    SendTo(ready, Op::NodesChanged, {rooms::Value(NodeList())});
  }
  // Every lobby's list may have changed with the other nodes' rooms.
  for (const auto& [lobby, members] : lobbyMembers_)
    if (!members.empty()) MarkLobby(lobby);
}

// Builds one [address, port] pair per node, this one included, in the directory's order; Welcome
// and NodesChanged carry the same form.
rooms::Array RoomServer::NodeList() const {
  rooms::Array list;
  for (const rooms::RoomNode& node : allNodes_)
    list.push_back(rooms::Value(rooms::Array{rooms::Value(node.address), rooms::Value(int32_t(node.port))}));
  return list;
}

}  // namespace roomserver
