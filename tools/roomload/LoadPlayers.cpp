#include "LoadPlayers.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace roomload {
namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

class Player : public rooms::RoomListener {
 public:
  std::string user, room;
  rooms::RoomClient client;
  std::vector<int64_t>* latencies = nullptr;
  int64_t sent = 0, received = 0;
  bool failed = false;
  std::string why;

  void OnConnectFailed(rooms::DisconnectCause c) override { Fail(rooms::CauseName(c)); }
  void OnDisconnected(rooms::DisconnectCause c) override { Fail(rooms::CauseName(c)); }
  void Fail(std::string reason) {
    if (!failed) why = std::move(reason);
    failed = true;
  }
  void OnConnected() override { client.JoinLobby("battleLobby"); }
  void OnJoinedLobby(const std::string&) override { client.JoinOrCreateRoom(room, {}); }
  void OnJoinRoomFailed(int16_t, const std::string& message) override { Fail(message); }
  void OnRemoteCall(const rooms::RemoteCall& call) override {
    if (call.args.size() != 2) return;
    if (const int64_t* at = call.args[1].Get<int64_t>()) {
      latencies->push_back(NowNs() - *at);
      ++received;
    }
  }
  void Call(float progress) {
    // "OnOpponetCatchProgress"(progress), with the send time for the measure.
    if (client.SendRemoteCall(1, "OnOpponetCatchProgress", rooms::CallTarget::Others,
                              {progress, int64_t(NowNs())}))
      ++sent;
  }
};

using Players = std::vector<std::unique_ptr<Player>>;

// Connects a few at a time so the servers' entering queues stay short; false when a
// player could not get into its room within a minute.
bool Enter(Players& players, const std::vector<LoadRoom>& rooms,
           const std::vector<rooms::RoomNode>& nodes, LoadStart& start) {
  for (size_t i = 0; i < players.size(); ++i) {
    Player& p = *players[i];
    const rooms::RoomNode& node = rooms[i / 2].node;
    // Each player connects straight to its room's server, as the placement sends it.
    if (nodes.size() > 1) p.client.SetRoomNodes(nodes);
    p.client.Connect({node.address, node.port, "1", p.user});
    if (i % 20 == 19)
      for (size_t k = 0; k <= i; ++k) players[k]->client.Service();
  }
  auto deadline = Clock::now() + std::chrono::seconds(60);
  for (;;) {
    bool all = true;
    for (auto& p : players) {
      p->client.Service();
      if (p->failed && !start.failed.exchange(true))
        std::fprintf(stderr, "tbm_roomload: %s: %s\n", p->user.c_str(), p->why.c_str());
      all = all && p->client.InRoom() && p->client.room()->ActiveCount() == 2;
    }
    if (all) return true;
    if (start.failed) return false;
    if (Clock::now() > deadline) {
      int connected = 0, inRoom = 0, full = 0;
      for (auto& p : players) {
        connected += p->client.IsConnected();
        inRoom += p->client.InRoom();
        full += p->client.InRoom() && p->client.room()->ActiveCount() == 2;
      }
      std::fprintf(stderr,
                   "tbm_roomload: after a minute %d of %zu players are connected, %d in a room, "
                   "%d with their opponent\n",
                   connected, players.size(), inRoom, full);
      start.failed = true;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// When each player calls: evenly spread phases, every `every` seconds from its phase.
struct Schedule {
  std::vector<size_t> order;  // players by phase
  std::vector<double> phase;
  double every;
  size_t next = 0;
  int64_t lap = 0;

  Schedule(size_t players, double every) : order(players), phase(players), every(every) {
    for (size_t i = 0; i < players; ++i) {
      order[i] = i;
      phase[i] = double(i % 50) / 50 * every;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return phase[a] < phase[b]; });
  }
  double Due() const { return phase[order[next]] + double(lap) * every; }
  size_t Take() {
    size_t who = order[next];
    if (++next == order.size()) next = 0, ++lap;
    return who;
  }
};

// The old way: every player serviced in turn, a short sleep between sweeps.
void CallInSweeps(Players& players, const LoadSettings& s, Clock::time_point start,
                  Clock::time_point end, LoadStart& flags) {
  std::vector<double> nextCall(players.size());
  double every = s.batch / s.callsPerSecond;
  for (size_t i = 0; i < players.size(); ++i) nextCall[i] = double(i % 50) / 50 * every;
  while (Clock::now() < end && !flags.failed) {
    double t = std::chrono::duration<double>(Clock::now() - start).count();
    for (size_t i = 0; i < players.size(); ++i) {
      if (t >= nextCall[i]) {
        for (int k = 0; k < s.batch; ++k) players[i]->Call(float(t / s.seconds));
        nextCall[i] += every;
      }
      players[i]->client.Service();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// A player is serviced when it calls and as soon as its socket has data, so what is
// measured is the trip through the kernel and the server, not this thread's rounds.
// The thread spins on its players' sockets and takes its core whole.
bool CallWhenReady(Players& players, const LoadSettings& s, Clock::time_point start,
                   Clock::time_point end, LoadStart& flags, double& busySeconds) {
  int poller = epoll_create1(EPOLL_CLOEXEC);
  if (poller < 0) return false;
  for (size_t i = 0; i < players.size(); ++i) {
    for (int fd : players[i]->client.descriptors()) {
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.u64 = i;
      if (epoll_ctl(poller, EPOLL_CTL_ADD, fd, &e) != 0) {
        close(poller);
        return false;
      }
    }
  }
  Schedule schedule(players.size(), s.batch / s.callsPerSecond);
  epoll_event ready[256];
  for (;;) {
    Clock::time_point now = Clock::now();
    if (now >= end || flags.failed) break;
    double t = std::chrono::duration<double>(now - start).count();
    while (schedule.Due() <= t) {
      Player& p = *players[schedule.Take()];
      for (int k = 0; k < s.batch; ++k) p.Call(float(t / s.seconds));
      p.client.Service();  // sends the calls now
    }
    Clock::duration busy = Clock::now() - now;
    // Never sleeps in the wait: on loopback a sender pays for waking a sleeping
    // receiver, which would bill the server for this tool's sleep.
    int n = epoll_wait(poller, ready, 256, 0);
    if (n > 0) {
      Clock::time_point woke = Clock::now();
      for (int i = 0; i < n; ++i) players[ready[i].data.u64]->client.Service();
      busy += Clock::now() - woke;
    }
    // A busy thread of players delays what it measures: the figures say how busy.
    busySeconds += std::chrono::duration<double>(busy).count();
  }
  close(poller);
  return true;
}

}  // namespace

LoadResult RunPlayers(const std::vector<LoadRoom>& rooms, const std::vector<rooms::RoomNode>& nodes,
                      const LoadSettings& settings, LoadStart& start) {
  LoadResult result;
  result.latencies.reserve(size_t(double(rooms.size()) * settings.callsPerSecond * settings.seconds * 2 + 1024));
  Players players;
  for (const LoadRoom& room : rooms) {
    for (int side = 0; side < 2; ++side) {
      auto p = std::make_unique<Player>();
      p->user = room.name + " player " + std::to_string(side);
      p->room = room.name;
      p->latencies = &result.latencies;
      p->client.AddListener(p.get());
      if (!settings.textMethods) p->client.SetMethodNames({"OnOpponetCatchProgress"});
      players.push_back(std::move(p));
    }
  }
  Enter(players, rooms, nodes, start);
  ++start.ready;
  while (!start.go && !start.failed) {
    for (auto& p : players) p->client.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  uint64_t sentBefore = 0, receivedBefore = 0;
  for (auto& p : players) {
    sentBefore += p->client.bytesSent();
    receivedBefore += p->client.bytesReceived();
  }
  Clock::time_point begin = Clock::now();
  Clock::time_point end = begin + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(settings.seconds));
  if (settings.sweep) {
    CallInSweeps(players, settings, begin, end, start);
  } else if (!CallWhenReady(players, settings, begin, end, start, result.busySeconds) &&
             !start.failed.exchange(true)) {
    std::fprintf(stderr, "tbm_roomload: cannot wait on the players' sockets\n");
  }
  // Let the last calls land.
  auto drain = Clock::now() + std::chrono::milliseconds(300);
  while (Clock::now() < drain)
    for (auto& p : players) p->client.Service();
  for (auto& p : players) {
    result.sent += p->sent;
    result.received += p->received;
    result.dropped += p->failed ? 1 : 0;
    result.wireSent += p->client.bytesSent();
    result.wireReceived += p->client.bytesReceived();
  }
  result.wireSent -= sentBefore;
  result.wireReceived -= receivedBefore;
  return result;
}

}  // namespace roomload
