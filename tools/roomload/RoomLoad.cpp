// tbm_roomload: holds many two-player rooms on one room server and measures how fast
// remote calls are relayed. The server runs in this process on one thread of its own
// (its network loop); the players run on --threads other threads.
//   tbm_roomload --rooms 1000 --calls-per-second 20 --seconds 10 --threads 4
//   tbm_roomload --background 60   (one player sleeps 60 s and rejoins)
//   --batch K: each player makes K calls in one tick (the same rate), as a game does
//   when several things happen in one frame; --server-core C pins the server's loop to
//   core C and the players to the process's other cores.
// Prints one line per figure; exits 1 when the rooms could not be filled.
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BackgroundRejoin.h"
#include "platform/core/Log.h"
#include "platform/rooms/RoomClient.h"
#include "server/rooms/RoomServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The load's own server takes any token as its user id: it never leaves this process.
class LoadVerifier : public roomserver::TokenVerifier {
 public:
  roomserver::TokenCheck Verify(const std::string& token) override {
    return {roomserver::TokenCheck::Outcome::Valid, token, {}};
  }
};

struct Options {
  int rooms = 1000;
  double callsPerSecond = 20;
  double seconds = 10;
  int threads = 4;
  bool textMethods = false;  // 1: method names as text, as before the connection's codes
  double background = 0;  // seconds; not 0: the sleeping-phone scenario instead
  int batch = 1;
  int serverCore = -1;
};

// The data bytes of one load call's arguments (a float and a 64-bit time), which are
// the game's, not the protocol's.
constexpr double kArgumentDataBytes = 4 + 8;

// Pins the calling thread to `core`, or to every core the process may use but `core`
// when `except` is set.
void Pin(int core, bool except) {
  cpu_set_t allowed, set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  if (except) {
    set = allowed;
    CPU_CLR(core, &set);
    if (CPU_COUNT(&set) == 0) return;
  } else {
    CPU_SET(core, &set);
  }
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// One player: joins its room, then calls the other player at a steady rate.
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

bool ReadArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return false;
    double v = std::atof(argv[++i]);
    if (a == "--rooms") o.rooms = int(v);
    else if (a == "--calls-per-second") o.callsPerSecond = v;
    else if (a == "--seconds") o.seconds = v;
    else if (a == "--threads") o.threads = int(v);
    else if (a == "--background") o.background = v;
    else if (a == "--text-methods") o.textMethods = v != 0;
    else if (a == "--batch") o.batch = int(v);
    else if (a == "--server-core") o.serverCore = int(v);
    else return false;
  }
  return o.rooms > 0 && o.rooms <= 2000 && o.threads > 0 && o.seconds > 0 && o.callsPerSecond > 0 &&
         o.background >= 0 && o.batch >= 1 && o.batch <= 50 && o.serverCore >= -1 &&
         o.serverCore < CPU_SETSIZE;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ReadArgs(argc, argv, o)) {
    std::fprintf(stderr, "usage: tbm_roomload [--rooms 1..2000] [--calls-per-second R] "
                         "[--seconds S] [--threads T] [--text-methods 1] [--batch K] "
                         "[--server-core C] | --background S\n");
    return 2;
  }
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  roomserver::RoomServerSettings settings;
  settings.maxPeers = 4095;
  settings.roomListIntervalMs = 1000;
  roomserver::RoomServer server(settings, std::make_shared<LoadVerifier>());
  std::string error;
  if (!server.Open(&error)) {
    std::fprintf(stderr, "tbm_roomload: %s\n", error.c_str());
    return 1;
  }
  std::atomic<bool> stopServer{false};
  std::thread serverLoop([&] {
    pthread_setname_np(pthread_self(), "rooms-loop");
    if (o.serverCore >= 0) Pin(o.serverCore, false);
    server.Run(stopServer);
  });
  struct Join {
    std::atomic<bool>& stop;
    std::thread& loop;
    ~Join() {
      stop = true;
      loop.join();
    }
  } joinServer{stopServer, serverLoop};
  if (o.background > 0) return BackgroundRejoin(server.port(), o.background);

  std::atomic<int> ready{0};
  std::atomic<bool> go{false}, failed{false};  // failed: a player could not get into its room
  std::mutex merge;
  std::vector<int64_t> allLatencies;
  int64_t totalSent = 0, totalReceived = 0, dropped = 0;
  uint64_t wireBytes = 0, wireBytesIn = 0;
  auto work = [&](int thread) {
    if (o.serverCore >= 0) Pin(o.serverCore, true);
    std::vector<std::unique_ptr<Player>> players;
    std::vector<int64_t> latencies;
    latencies.reserve(size_t(o.rooms * o.callsPerSecond * o.seconds * 2 / o.threads + 1024));
    for (int r = thread; r < o.rooms; r += o.threads) {
      for (int side = 0; side < 2; ++side) {
        auto p = std::make_unique<Player>();
        p->user = "load-" + std::to_string(r) + "-" + std::to_string(side);
        p->room = "load room " + std::to_string(r);
        p->latencies = &latencies;
        p->client.AddListener(p.get());
        if (!o.textMethods) p->client.SetMethodNames({"OnOpponetCatchProgress"});
        players.push_back(std::move(p));
      }
    }
    // Connect a few at a time so the server's entering queue stays short.
    for (size_t i = 0; i < players.size(); ++i) {
      Player& p = *players[i];
      p.client.Connect({"127.0.0.1", server.port(), "1", p.user});
      if (i % 20 == 19)
        for (size_t k = 0; k <= i; ++k) players[k]->client.Service();
    }
    auto deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
      bool all = true;
      for (auto& p : players) {
        p->client.Service();
        if (p->failed && !failed.exchange(true))
          std::fprintf(stderr, "tbm_roomload: %s: %s\n", p->user.c_str(), p->why.c_str());
        all = all && p->client.InRoom() && p->client.room()->ActiveCount() == 2;
      }
      if (all || failed) break;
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
        failed = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ++ready;
    while (!go && !failed) {
      for (auto& p : players) p->client.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    uint64_t bytesBefore = 0, bytesInBefore = 0;
    for (auto& p : players) {
      bytesBefore += p->client.bytesSent();
      bytesInBefore += p->client.bytesReceived();
    }
    auto start = Clock::now();
    auto end = start + std::chrono::duration<double>(o.seconds);
    std::vector<double> nextCall(players.size());
    double every = o.batch / o.callsPerSecond;  // K calls at once, every K/rate seconds
    for (size_t i = 0; i < players.size(); ++i) nextCall[i] = double(i % 50) / 50 * every;
    while (Clock::now() < end && !failed) {
      double t = std::chrono::duration<double>(Clock::now() - start).count();
      for (size_t i = 0; i < players.size(); ++i) {
        if (t >= nextCall[i]) {
          for (int k = 0; k < o.batch; ++k) players[i]->Call(float(t / o.seconds));
          nextCall[i] += every;
        }
        players[i]->client.Service();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Let the last calls land.
    auto drain = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < drain)
      for (auto& p : players) p->client.Service();
    std::lock_guard lock(merge);
    allLatencies.insert(allLatencies.end(), latencies.begin(), latencies.end());
    for (auto& p : players) {
      totalSent += p->sent;
      totalReceived += p->received;
      dropped += p->failed ? 1 : 0;
      wireBytes += p->client.bytesSent();
      wireBytesIn += p->client.bytesReceived();
    }
    wireBytes -= bytesBefore;
    wireBytesIn -= bytesInBefore;
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < o.threads; ++t) threads.emplace_back(work, t);
  while (ready < o.threads && !failed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The server loop's own processor time over the calls, whatever else the machine runs.
  clockid_t serverClock;
  bool clockOk = pthread_getcpuclockid(serverLoop.native_handle(), &serverClock) == 0;
  auto cpuSeconds = [&] {
    timespec t{};
    if (clockOk) clock_gettime(serverClock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
  };
  double cpuBefore = cpuSeconds();
  auto wallBefore = Clock::now();
  go = true;
  for (auto& t : threads) t.join();
  double cpuUsed = cpuSeconds() - cpuBefore;
  double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  if (failed || allLatencies.empty()) {
    std::fprintf(stderr, "tbm_roomload: the rooms could not be filled (%zu peers)\n", server.peerCount());
    return 1;
  }
  std::sort(allLatencies.begin(), allLatencies.end());
  auto pct = [&](double q) { return double(allLatencies[size_t(q * (allLatencies.size() - 1))]) / 1e6; };
  std::printf("rooms %d, players %d, %.0f calls/s each, %.0f s\n", o.rooms, o.rooms * 2,
              o.callsPerSecond, o.seconds);
  std::printf("calls sent %lld, delivered %lld, players dropped %lld\n", (long long)totalSent,
              (long long)totalReceived, (long long)dropped);
  std::printf("relay latency ms: p50 %.3f  p99 %.3f  max %.3f\n", pct(0.5), pct(0.99), pct(1.0));
  double perSent = double(wireBytes) / double(std::max<int64_t>(totalSent, 1));
  double perReceived = double(wireBytesIn) / double(std::max<int64_t>(totalReceived, 1));
  std::printf("server loop: %.0f%% of a core, %.2f us per call relayed\n", 100 * cpuUsed / wall,
              1e6 * cpuUsed / double(std::max<int64_t>(totalReceived, 1)));
  std::printf("calls per tick %d; client bytes on the wire per call (with acks and pings): "
              "sent %.1f, received %.1f\n", o.batch, perSent, perReceived);
  std::printf("protocol bytes per call (less the %g bytes of argument data): sent %.1f, received %.1f\n",
              kArgumentDataBytes, perSent - kArgumentDataBytes, perReceived - kArgumentDataBytes);
  return 0;
}
