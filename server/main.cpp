// tabbymunch-server SUBCOMMAND [options]: one binary for the game's servers.
#include <cstdio>
#include <cstring>
#include <string>

#include "backend/BackendMain.h"

namespace {

int Usage(FILE* to) {
  std::fprintf(to,
               "usage: tabbymunch-server SUBCOMMAND [options]\n"
               "  backend   accounts, realtime tree, storage, messages, leaderboards (backend --help)\n");
  return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(stderr);
  std::string command = argv[1];
  if (command == "--help" || command == "-h") return Usage(stdout);
  if (command == "backend") return backend::BackendMain(argc - 1, argv + 1);
  std::fprintf(stderr, "tabbymunch-server: unknown subcommand \"%s\"\n", command.c_str());
  return Usage(stderr);
}
