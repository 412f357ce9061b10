// tabbymunch-server SERVICE [options]: runs one of the game's services.
#include <cstdio>
#include <cstring>
#include <string>

#include "server/rooms/RoomsCommand.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(argc < 2 ? stderr : stdout,
                 "usage: tabbymunch-server SERVICE [options]\n"
                 "services:\n  rooms   the realtime room service (tabbymunch-server rooms --help)\n");
    return argc < 2 ? 2 : 0;
  }
  std::string service = argv[1];
  if (service == "rooms") return roomserver::RunRoomsCommand(argc - 2, argv + 2);
  std::fprintf(stderr, "tabbymunch-server: unknown service \"%s\" (known: rooms)\n", argv[1]);
  return 2;
}
