// tbm_roomload: holds many two-player rooms on room servers in this process and
// measures how fast remote calls are relayed. Each server runs its network loop on a
// thread of its own; the players run on --threads other threads.
//   tbm_roomload --rooms 1000 --calls-per-second 20 --seconds 10 --threads 4
//   --calls-per-second is each player's rate; --calls-per-room R gives each player R/2
//   tbm_roomload --background 60   (one player sleeps 60 s and rejoins)
//   --batch K: each player makes K calls in one tick (the same rate), as a game does
//   when several things happen in one frame; --server-core C pins the server's loop to
//   core C (server k to core C+k) and the players to the process's other cores;
//   --servers N: N servers share the rooms, each room on the server its name places it
//   on; --sweep 1: players serviced in sweeps rather than when their socket has data;
//   --spin-us U: how long a server keeps reading without sleeping after a datagram
//   (50000 by default, as for a server on a core of its own).
// Prints one line per figure; exits 1 when the rooms could not be filled.
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BackgroundRejoin.h"
#include "LoadPlayers.h"
#include "platform/core/Log.h"
#include "server/rooms/RoomServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The load's own servers take any token as its user id: they never leave this process.
class LoadVerifier : public roomserver::TokenVerifier {
 public:
  roomserver::TokenCheck Verify(const std::string& token) override {
    return {roomserver::TokenCheck::Outcome::Valid, token, {}};
  }
};

constexpr int kRoomsPerServer = 2000;  // two players each: within ENet's 4095 peers a host

struct Options {
  int rooms = 1000;
  int threads = 4;
  int servers = 1;
  double background = 0;  // seconds; not 0: the sleeping-phone scenario instead
  int serverCore = -1;
  int spinUs = 50000;  // the servers have their cores to themselves
  roomload::LoadSettings load;
};

// The data bytes of one load call's arguments (a float and a 64-bit time), which are
// the game's, not the protocol's.
constexpr double kArgumentDataBytes = 4 + 8;

// Pins the calling thread to `core`, or to every core the process may use but
// `count` cores from `core` when `except` is set.
void Pin(int core, int count, bool except) {
  cpu_set_t allowed, set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  if (except) {
    set = allowed;
    for (int c = core; c < core + count && c < CPU_SETSIZE; ++c) CPU_CLR(c, &set);
    if (CPU_COUNT(&set) == 0) return;
  } else {
    CPU_SET(core, &set);
  }
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

bool ReadArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return false;
    double v = std::atof(argv[++i]);
    if (a == "--rooms") o.rooms = int(v);
    else if (a == "--calls-per-second") o.load.callsPerSecond = v;
    else if (a == "--calls-per-room") o.load.callsPerSecond = v / 2;
    else if (a == "--seconds") o.load.seconds = v;
    else if (a == "--threads") o.threads = int(v);
    else if (a == "--servers") o.servers = int(v);
    else if (a == "--background") o.background = v;
    else if (a == "--text-methods") o.load.textMethods = v != 0;
    else if (a == "--batch") o.load.batch = int(v);
    else if (a == "--server-core") o.serverCore = int(v);
    else if (a == "--sweep") o.load.sweep = v != 0;
    else if (a == "--spin-us") o.spinUs = int(v);
    else return false;
  }
  return o.servers >= 1 && o.servers <= 16 && o.rooms > 0 && o.rooms <= kRoomsPerServer * o.servers &&
         o.threads > 0 && o.load.seconds > 0 && o.load.callsPerSecond > 0 && o.background >= 0 &&
         o.load.batch >= 1 && o.load.batch <= 50 && o.serverCore >= -1 && o.spinUs >= 0 && o.spinUs <= 1000000 &&
         o.serverCore + o.servers <= CPU_SETSIZE;
}

// A server loop's processor time, whatever else the machine runs.
struct LoopClock {
  clockid_t id{};
  bool ok = false;
  double Seconds() const {
    timespec t{};
    if (ok) clock_gettime(id, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ReadArgs(argc, argv, o)) {
    std::fprintf(stderr, "usage: tbm_roomload [--rooms 1..2000 per server] [--servers N] "
                         "[--calls-per-second R | --calls-per-room R] [--seconds S] [--threads T] [--text-methods 1] "
                         "[--batch K] [--server-core C] [--sweep 1] [--spin-us U] | --background S\n");
    return 2;
  }
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  roomserver::RoomServerSettings settings;
  settings.maxPeers = 4095;
  settings.roomListIntervalMs = 1000;
  settings.spinAfterTrafficUs = uint32_t(o.spinUs);
  std::vector<std::unique_ptr<roomserver::RoomServer>> servers;
  std::vector<rooms::RoomNode> nodes;
  for (int k = 0; k < o.servers; ++k) {
    auto server = std::make_unique<roomserver::RoomServer>(settings, std::make_shared<LoadVerifier>());
    std::string error;
    if (!server->Open(&error)) {
      std::fprintf(stderr, "tbm_roomload: %s\n", error.c_str());
      return 1;
    }
    nodes.push_back({settings.address, server->port()});
    servers.push_back(std::move(server));
  }
  std::atomic<bool> stopServers{false};
  std::vector<std::thread> loops;
  struct Join {
    std::atomic<bool>& stop;
    std::vector<std::thread>& loops;
    ~Join() {
      stop = true;
      for (std::thread& t : loops) t.join();
    }
  } joinServers{stopServers, loops};
  for (int k = 0; k < o.servers; ++k) {
    loops.emplace_back([&, k] {
      pthread_setname_np(pthread_self(), "rooms-loop");
      if (o.serverCore >= 0) Pin(o.serverCore + k, 1, false);
      servers[size_t(k)]->Run(stopServers);
    });
  }
  if (o.background > 0) return BackgroundRejoin(servers[0]->port(), o.background);

  // Each room on the server its name places it on; a name that falls on a full server
  // is skipped, as a host takes at most its share of peers.
  std::vector<std::vector<roomload::LoadRoom>> perThread(size_t(o.threads));
  std::vector<int> perServer(nodes.size());
  for (int r = 0, n = 0; r < o.rooms; ++n) {
    std::string name = "load room " + std::to_string(n);
    size_t at = rooms::PlaceRoom(name, nodes);
    if (perServer[at] >= kRoomsPerServer) continue;
    ++perServer[at];
    perThread[size_t(r % o.threads)].push_back({name, nodes[at]});
    ++r;
  }

  roomload::LoadStart start;
  std::vector<roomload::LoadResult> results(size_t(o.threads));
  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t) {
    threads.emplace_back([&, t] {
      if (o.serverCore >= 0) Pin(o.serverCore, o.servers, true);
      results[size_t(t)] = roomload::RunPlayers(perThread[size_t(t)], nodes, o.load, start);
    });
  }
  while (start.ready < o.threads && !start.failed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::vector<LoopClock> clocks(loops.size());
  std::vector<double> cpuBefore;
  for (size_t k = 0; k < loops.size(); ++k) {
    clocks[k].ok = pthread_getcpuclockid(loops[k].native_handle(), &clocks[k].id) == 0;
    cpuBefore.push_back(clocks[k].Seconds());
  }
  auto wallBefore = Clock::now();
  start.go = true;
  for (auto& t : threads) t.join();
  double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();

  roomload::LoadResult all;
  for (roomload::LoadResult& r : results) {
    all.latencies.insert(all.latencies.end(), r.latencies.begin(), r.latencies.end());
    all.sent += r.sent;
    all.received += r.received;
    all.dropped += r.dropped;
    all.wireSent += r.wireSent;
    all.wireReceived += r.wireReceived;
    all.busySeconds += r.busySeconds;
  }
  if (start.failed || all.latencies.empty()) {
    size_t peers = 0;
    for (auto& s : servers) peers += s->peerCount();
    std::fprintf(stderr, "tbm_roomload: the rooms could not be filled (%zu peers)\n", peers);
    return 1;
  }
  std::sort(all.latencies.begin(), all.latencies.end());
  auto pct = [&](double q) { return double(all.latencies[size_t(q * double(all.latencies.size() - 1))]) / 1e6; };
  std::printf("rooms %d on %d server%s, players %d, %g calls/s each (%g a room), %.0f s, players %s\n",
              o.rooms, o.servers, o.servers == 1 ? "" : "s", o.rooms * 2, o.load.callsPerSecond,
              2 * o.load.callsPerSecond, o.load.seconds,
              o.load.sweep ? "serviced in sweeps" : "serviced when data arrives");
  std::printf("calls sent %lld, delivered %lld, players dropped %lld\n", (long long)all.sent,
              (long long)all.received, (long long)all.dropped);
  std::printf("relay latency ms: p50 %.3f  p99 %.3f  max %.3f\n", pct(0.5), pct(0.99), pct(1.0));
  for (size_t k = 0; k < loops.size(); ++k) {
    double used = clocks[k].Seconds() - cpuBefore[k];
    // Each server relays about its share of the calls.
    double share = double(all.received) * perServer[k] / o.rooms;
    std::printf("server %zu loop (%d rooms): %.0f%% of a core, %.2f us per call relayed%s\n", k + 1,
                perServer[k], 100 * used / wall, 1e6 * used / std::max(share, 1.0),
                o.spinUs > 0 ? " (spinning between datagrams counted: --spin-us 0 leaves it out)" : "");
  }
  if (!o.load.sweep)
    std::printf("players' threads busy %.0f%% of the time (the rest spinning on their sockets)\n",
                100 * all.busySeconds / (wall * o.threads));
  double perSent = double(all.wireSent) / double(std::max<int64_t>(all.sent, 1));
  double perReceived = double(all.wireReceived) / double(std::max<int64_t>(all.received, 1));
  std::printf("calls per tick %d; client bytes on the wire per call (with acks and pings): "
              "sent %.1f, received %.1f\n", o.load.batch, perSent, perReceived);
  std::printf("protocol bytes per call (less the %g bytes of argument data): sent %.1f, received %.1f\n",
              kArgumentDataBytes, perSent - kArgumentDataBytes, perReceived - kArgumentDataBytes);
  return 0;
}
