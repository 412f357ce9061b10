/*
 * Turns the arguments of the rooms command into RoomServerSettings, starts a RoomServer with them
 * and blocks until a signal asks it to stop. The options are parsed in full before a server is
 * built; the server is then opened, joined to the directory if a secret file was named, and run on
 * the calling thread. The signal handler and the run share one atomic flag. Failures go to stderr
 * with exit code 2; help and a normal stop give 0.
 */
#include "server/rooms/RoomsCommand.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "server/rooms/HttpTokenVerifier.h"
#include "server/rooms/RoomServer.h"

namespace roomserver {
namespace {

std::atomic<bool> g_stop{false};
// Does no more than store to the atomic, since printing, locking or allocating is not allowed in a
// signal handler. The shutdown itself happens on the thread that is inside Run.
void OnSignal(int) { g_stop = true; }

const char* kUsage =
    "usage: tabbymunch-server rooms --backend http://HOST:PORT [options]\n"
    "  --address A        address to listen on (127.0.0.1)\n"
    "  --port N           UDP port, 0 picks a free one (0)\n"
    "  --backend URL      the backend that checks players' tokens (required)\n"
    "  --app-version V    the game version this server serves (1)\n"
    "  --player-ttl-ms N  how long a player who left keeps its seat (120000)\n"
    "  --max-peers N      connections at most, up to 4095 (4000)\n"
    "  --spin-ms N        after a datagram, keep reading for N ms instead of sleeping: a\n"
    "                     quicker relay for a server with a core of its own (0)\n"
    "  --secret-file F    the room servers' shared secret (first line of F): report to the\n"
    "                     backend's directory of room servers and share the game's rooms\n"
    "  --public-address A where players reach this server, for the directory (--address)\n"
    "  --report-ms N      how often to report to the directory (1000)\n";

int Fail(const std::string& line) {
  std::fprintf(stderr, "tabbymunch-server rooms: %s\n", line.c_str());
  return 2;
}

// The digits test comes first because std::stoul alone would take "12ab" as 12 and wrap "-1" to a
// huge value. A number too long for unsigned long throws and ends as false. `out` is written even
// when it exceeds `max`, so use it only after true.
bool ReadNumber(const std::string& text, unsigned long max, unsigned long& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  try {
    out = std::stoul(text);
  } catch (const std::exception&) {
    return false;
  }
  return out <= max;
}

}  // namespace

// The loop starts at 0, so argv must begin with the first option, not with the program's name. A
// repeated option overrides the earlier one.
int RunRoomsCommand(int argc, char** argv) {
  RoomServerSettings settings;
  std::string backend;
  std::string secretFile, publicAddress;
  unsigned long reportMs = 1000;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Past --help each option takes a value, so this test can come before the name is looked at.
    // An unknown option in last place is therefore reported as lacking a value.
    if (i + 1 >= argc) return Fail("option " + arg + " needs a value (see --help)");
    std::string value = argv[++i];
    unsigned long n = 0;
    if (arg == "--secret-file") {
      secretFile = value;
    } else if (arg == "--public-address") {
      publicAddress = value;
    } else if (arg == "--report-ms") {
      if (!ReadNumber(value, 600000, reportMs) || reportMs < 10) return Fail("--report-ms takes 10 to 600000");
    } else if (arg == "--address") {
      settings.address = value;
    } else if (arg == "--port") {
      if (!ReadNumber(value, 65535, n)) return Fail("--port takes 0 to 65535, not " + value);
      settings.port = uint16_t(n);
    } else if (arg == "--backend") {
      backend = value;
    } else if (arg == "--app-version") {
      settings.appVersion = value;
    } else if (arg == "--spin-ms") {
      if (!ReadNumber(value, 1000, n)) return Fail("--spin-ms takes 0 to 1000");
      // Milliseconds to microseconds: 5 becomes 5000. The limit of 1000 keeps the product at
      // 1000000 or less, well within 32 bits.
      settings.spinAfterTrafficUs = uint32_t(n * 1000);
    } else if (arg == "--player-ttl-ms") {
      if (!ReadNumber(value, 86400000, n)) return Fail("--player-ttl-ms takes 0 to 86400000");
      settings.playerTtlMs = uint32_t(n);
    } else if (arg == "--max-peers") {
      if (!ReadNumber(value, 4095, n) || n == 0) return Fail("--max-peers takes 1 to 4095");
      settings.maxPeers = n;
    } else {
      return Fail("unknown option " + arg + " (see --help)");
    }
  }
  if (backend.empty()) return Fail("--backend http://HOST:PORT is required: it checks players' tokens");
  std::string host, port, error;
  if (!HttpTokenVerifier::ParseBaseUrl(backend, host, port, &error)) return Fail(error);

  RoomServer server(settings, std::make_shared<HttpTokenVerifier>(host, port));
  if (!server.Open(&error)) return Fail(error);
  if (!secretFile.empty()) {
    std::ifstream in(secretFile);
    std::string secret;
    // Only the first line counts: a file that starts with an empty line is refused even if text
    // follows.
    if (!in || !std::getline(in, secret) || secret.empty())
      return Fail("cannot read the shared secret from " + secretFile);
    DirectorySettings directory{host, port, secret,
                                {publicAddress.empty() ? settings.address : publicAddress, 0},
                                std::chrono::milliseconds(reportMs)};
    server.JoinDirectory(std::move(directory));
  }
  // Installed before the listening line is printed, so a parent process that waits for that line
  // and then sends SIGTERM gets an orderly stop.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // Asks the server for the port because settings.port may still be 0 when the system picked one.
  std::printf("rooms: listening on %s:%u\n", settings.address.c_str(), unsigned(server.port()));
  // Output to a pipe is buffered; without the flush a process reading it could wait for this line
  // until the server ends.
  std::fflush(stdout);
  server.Run(g_stop);
  std::printf("rooms: stopped\n");
  return 0;
}

}  // namespace roomserver
