#pragma once
// The realtime room service: lobbies, rooms by name, player properties, remote calls,
// networked objects and a master client per room, over the room transport. It runs
// its network loop on one thread (its own after StartInBackground, or the caller's in
// Run) and checks tokens with the verifier on worker threads.
// Every frame is stamped with the sender the server knows; a broken, oversized or
// too frequent frame drops that peer and nothing else.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/rooms/CallBatch.h"
#include "platform/rooms/MethodTable.h"
#include "platform/rooms/NetHost.h"
#include "platform/rooms/Protocol.h"
#include "server/rooms/NodeDirectory.h"
#include "server/rooms/RateLimit.h"
#include "server/rooms/RoomServerSettings.h"
#include "server/rooms/ServerRoom.h"
#include "server/rooms/TokenVerifier.h"

namespace roomserver {

class RoomServer {
 public:
  RoomServer(RoomServerSettings settings, std::shared_ptr<TokenVerifier> verifier);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Binds the socket; false and `error` when it cannot.
  bool Open(std::string* error);
  uint16_t port() const { return port_; }
  // Serves until `stop` is set (checked every few milliseconds).
  void Run(const std::atomic<bool>& stop);
  void StartInBackground();
  // After Open, before serving: reports to the game's directory of room servers and
  // takes the nodes and their lobby rooms from it. `settings.self.port` 0 is this port.
  void JoinDirectory(DirectorySettings settings);
  void Stop();

  size_t peerCount() const { return peerCount_; }
  size_t roomCount() const { return roomCount_; }

 private:
  using Clock = std::chrono::steady_clock;
  enum class Stage { Hello, Verifying, Ready };
  struct Peer {
    rooms::PeerId id = 0;
    Stage stage = Stage::Hello;
    Clock::time_point helloDeadline;
    std::string userId;
    std::string lobby;
    bool inLobbyList = false;
    std::string room;  // empty when in no room
    int32_t actor = 0;
    RateLimit messages;
    RateLimit bytes;
    RateLimit creations;
    rooms::MethodTable methods;  // the codes this connection gave at connect
    bool takesBatches = false;   // it reads CallsDelivered
    rooms::Bytes pendingCalls;   // calls to it not sent yet, one CallsDelivered frame
    rooms::PackedCall lastQueued;  // its view and sender, for the next call's head
  };
  struct Verified {
    rooms::PeerId peer;
    TokenCheck check;
  };

  void ServiceOnce(uint32_t waitMs);
  void OnConnect(rooms::PeerId id);
  void OnFrame(rooms::PeerId id, const rooms::Bytes& bytes);
  void OnCallBatch(Peer& peer, const rooms::Bytes& bytes, Clock::time_point now);
  // False when the frame's arguments are not what the operation takes.
  bool Dispatch(Peer& peer, rooms::Op op, const rooms::Array& args);
  void Drop(rooms::PeerId id, rooms::DisconnectCause cause, const std::string& why);
  void Gone(rooms::PeerId id);

  bool OnHello(Peer& peer, const rooms::Array& args);
  bool OnJoinLobby(Peer& peer, const rooms::Array& args);
  bool OnJoinRoom(Peer& peer, const rooms::Array& args);
  bool OnLeaveRoom(Peer& peer, const rooms::Array& args);
  bool OnSetProperties(Peer& peer, const rooms::Array& args);
  bool OnRemoteCall(Peer& peer, const rooms::Array& args);
  bool OnInstantiate(Peer& peer, const rooms::Array& args);
  bool OnSetRoomOpen(Peer& peer, const rooms::Array& args);
  bool OnTakeCallBatches(Peer& peer, const rooms::Array& args);
  // Hands one call to every receiver in the sender's room; `args` are its `argCount`
  // arguments as they travel.
  void Relay(Peer& peer, int64_t view, const std::string& method, rooms::CallTarget target,
             uint32_t argCount, const uint8_t* args, size_t argBytes);
  void QueueCall(Peer& to, const rooms::PackedCall& call);
  // Sends what calls wait for `peer`; a frame of any other kind to it goes after them.
  void FlushCalls(Peer& peer);
  void FlushCalls(rooms::PeerId peer);
  void FlushAllCalls();

  void Enter(Peer& peer, ServerRoom& room, Actor& actor, bool created, bool rejoined);
  // The player leaves its room: stays inactive for the players' time to live, or goes.
  void Leave(Peer& peer, bool becomeInactive);
  void RemoveActor(ServerRoom& room, int32_t number);
  void HandOverMaster(ServerRoom& room);
  // Removes the room when nobody can come back to it.
  void CleanUp(const std::string& roomName);
  void ExpireInactive(Clock::time_point now);
  void SendRoomLists(Clock::time_point now);
  void ExchangeDirectory(Clock::time_point now);
  rooms::Array NodeList() const;
  void AcceptVerified();
  void Verifier();

  void Send(rooms::PeerId peer, rooms::Op op, const rooms::Array& args);
  void SendTo(const std::vector<rooms::PeerId>& peers, rooms::Op op, const rooms::Array& args);
  void Refuse(Peer& peer, rooms::Op op, const std::string& message);
  void JoinFailed(Peer& peer, rooms::JoinMode mode, int16_t code, const std::string& message);
  void MarkLobby(const std::string& lobby) { dirtyLobbies_.insert(lobby); }
  ServerRoom* RoomOf(const Peer& peer);

  RoomServerSettings settings_;
  std::shared_ptr<TokenVerifier> verifier_;
  std::unique_ptr<rooms::NetHost> host_;
  uint16_t port_ = 0;
  std::unordered_map<rooms::PeerId, Peer> peers_;
  std::unordered_map<std::string, std::unique_ptr<ServerRoom>> rooms_;
  std::map<std::string, std::set<rooms::PeerId>> lobbyMembers_;
  std::set<std::string> dirtyLobbies_;
  Clock::time_point lastRoomLists_;
  Clock::time_point lastSweep_;
  Clock::time_point lastTraffic_;  // when the loop last read a datagram
  Clock::time_point lastEnetService_;
  std::unique_ptr<NodeDirectory> directory_;
  uint64_t directoryVersion_ = 0;
  std::vector<DirectoryNode> otherNodes_;  // the directory's nodes but this one
  std::vector<rooms::RoomNode> allNodes_;
  std::vector<rooms::PeerId> pendingPeers_;  // peers with calls queued
  // What the periodic sweep looks at, so that it costs nothing per room or peer: the
  // peers not verified yet, and when each inactive seat runs out.
  std::set<rooms::PeerId> entering_;
  std::multimap<Clock::time_point, std::pair<std::string, int32_t>> seatDeadlines_;
  std::vector<rooms::PackedCall> batch_;     // the calls of the batch being read
  rooms::Bytes argScratch_;
  Clock::time_point lastPublish_;
  std::atomic<size_t> peerCount_{0};
  std::atomic<size_t> roomCount_{0};

  // Token checks: jobs out to the workers, answers back to the loop.
  std::mutex verifyMutex_;
  std::condition_variable verifyWake_;
  std::deque<std::pair<rooms::PeerId, std::string>> verifyJobs_;
  std::vector<Verified> verified_;
  bool verifyStop_ = false;
  std::vector<std::thread> verifyThreads_;

  std::atomic<bool> stop_{false};
  std::thread loop_;
};

}  // namespace roomserver
