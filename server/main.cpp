// tabbymunch-server SERVICE [options]: runs one of the game's services.
#include <cstdio>
#include <cstring>
#include <string>

#include "backend/BackendMain.h"
#include "server/rooms/RoomsCommand.h"

namespace {

// The stream decides the exit code: help that was asked for goes to stdout and gives 0, while a
// missing service goes to stderr and gives 2.
int Usage(FILE* to) {
  std::fprintf(to,
               "usage: tabbymunch-server SERVICE [options]\n"
               "services:\n"
               "  backend   accounts, realtime tree, storage, messages, leaderboards (backend --help)\n"
               "  rooms     the realtime room service (rooms --help)\n");
  return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(stderr);
  std::string service = argv[1];
  if (service == "--help" || service == "-h") return Usage(stdout);
  // Here the service name stays in front as argv[0], whereas the rooms command below gets only the
  // options that follow its name.
  if (service == "backend") return backend::BackendMain(argc - 1, argv + 1);
  if (service == "rooms") return roomserver::RunRoomsCommand(argc - 2, argv + 2);
  std::fprintf(stderr, "tabbymunch-server: unknown service \"%s\" (known: backend, rooms)\n", service.c_str());
  return 2;
}
