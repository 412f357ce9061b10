#pragma once
// `tabbymunch-server rooms`: the command line of the room service.
namespace roomserver {

int RunRoomsCommand(int argc, char** argv);

}  // namespace roomserver
