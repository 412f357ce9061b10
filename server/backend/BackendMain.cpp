/*
 * Turns the command line into settings, prepares the process for many connections, then runs one
 * backend until a signal arrives. The order matters: signals are blocked and the descriptor limit
 * is raised before the backend starts its threads and opens its port. The main thread then only
 * waits, and shuts the server down itself when SIGINT or SIGTERM comes.
 */
#include "backend/BackendMain.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "backend/Backend.h"

namespace backend {

namespace {

// The stream decides the exit code: help that was asked for goes to stdout and gives 0, a wrong
// command line goes to stderr and gives 2.
int Usage(FILE* to) {
  std::fprintf(to,
               "usage: tabbymunch-server backend [--listen HOST:PORT] [--data DIR] [--rules FILE] [--config FILE]\n"
               "  --listen   address to serve on (default 127.0.0.1:8710; port 0 picks one)\n"
               "  --data     folder of the store (default ./backend-data)\n"
               "  --rules    access rules of the tree (default: the built-in rules)\n"
               "  --config   JSON settings: hash cost, token lifetimes, boards, Facebook test users,\n"
               "             serverSecret (the room servers' shared secret for their directory)\n"
               "Serves plain HTTP; put a TLS-terminating reverse proxy in front of it for the internet.\n");
  return to == stdout ? 0 : 2;
}

}  // namespace

int BackendMain(int argc, char** argv) {
  BackendSettings settings;
  // Defaults come first; the options below are applied in the order given, so a repeated option
  // overwrites its earlier value.
  settings.port = 8710;
  settings.dataDir = "backend-data";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument and moves i past it. With none left it returns false, and the option
    // falls through to the "unknown or incomplete" branch.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") return Usage(stdout);
    if (arg == "--listen" && value(v)) {
      // The last colon splits, so that "[::1]:8710" gives the host "[::1]" and the port 8710. The
      // brackets are then dropped, because HttpServer::Start wants a bare IP address.
      size_t colon = v.rfind(':');
      if (colon == std::string::npos) {
        std::fprintf(stderr, "tabbymunch-server backend: --listen wants HOST:PORT, got \"%s\"\n", v.c_str());
        return 2;
      }
      settings.listenAddress = v.substr(0, colon);
      if (settings.listenAddress.size() > 2 && settings.listenAddress.front() == '[')
        settings.listenAddress = settings.listenAddress.substr(1, settings.listenAddress.size() - 2);
      try {
        int port = std::stoi(v.substr(colon + 1));
        // Without this check the cast would wrap, and 65536 would become port 0. The throw shares
        // the catch with stoi's own errors.
        if (port < 0 || port > 65535) throw std::out_of_range("port");
        settings.port = uint16_t(port);
      } catch (...) {
        std::fprintf(stderr, "tabbymunch-server backend: bad port in \"%s\"\n", v.c_str());
        return 2;
      }
    } else if (arg == "--data" && value(v)) {
      settings.dataDir = v;
    } else if (arg == "--rules" && value(v)) {
      settings.rulesFile = v;
    } else if (arg == "--config" && value(v)) {
      std::string error = LoadSettingsFile(v, settings);
      if (!error.empty()) {
        std::fprintf(stderr, "tabbymunch-server backend: %s\n", error.c_str());
        return 1;
      }
    } else {
      std::fprintf(stderr, "tabbymunch-server backend: unknown or incomplete option \"%s\"\n", arg.c_str());
      return Usage(stderr);
    }
  }

  // Signals are taken by sigwait below, so every thread started later blocks them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // New threads inherit this mask, so it must be set before Backend exists. Otherwise a signal
  // could reach one of its threads and end the process without Stop.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the client has closed then returns an error instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  // Every open listener is a descriptor: take all the system allows.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    // Raises the soft limit to the hard one. If that fails, the server runs on with the old limit.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  try {
    // Errors from opening the rules or store and from binding the port both end in the catch
    // below, as one line and exit code 1.
    Backend server(settings);
    server.Start();
    std::printf("tabbymunch-server backend: serving %s\n", server.BaseUrl().c_str());
    // Piped output is buffered, and the thread is about to block; without the flush a parent
    // process would not see the address.
    std::fflush(stdout);
    int sig = 0;
    sigwait(&signals, &sig);
    server.Stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tabbymunch-server backend: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace backend
