// Two game processes meet in a room through one real `tabbymunch-server rooms`
// process, which checks each player's backend token with a real
// `tabbymunch-server backend` process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "fixtures/GameRuns.h"
#include "fixtures/RunProgram.h"
#include "fixtures/ServerProcess.h"

using testing_support::RunProgram;

namespace {

struct Folder : testing_support::ScratchFolder {
  Folder() : ScratchFolder("tbm-room-games-") {}
};

using testing_support::TextAfter;

// Starts the two servers a demo run needs. The backend is declared first because members are built
// in that order and the room server needs its URL.
struct Servers {
  testing_support::BackendProcess backend;
  testing_support::ServerProcess rooms;
  std::string roomsAddress;

  explicit Servers(const Folder& dir)
      : backend((dir.path / "server").string(), Config(dir)),
        rooms({"--port", "0", "--backend", backend.url()}) {
    // Port 0 lets the system choose a free port, so the real address is taken from the server's
    // first line. If that line begins differently, roomsAddress stays empty and the tests stop at
    // their ASSERT.
    const std::string line = rooms.ReadLine();
    const std::string mark = "rooms: listening on ";
    if (line.rfind(mark, 0) == 0) roomsAddress = line.substr(mark.size());
  }
  static std::string Config(const Folder& dir) {
    const std::string config = (dir.path / "config.json").string();
    // Low limits keep hashing cheap. The temporary stream closes at the end of the statement, so
    // the file is complete before the backend reads it.
    std::ofstream(config) << R"({"hashOpsLimit": 1, "hashMemLimit": 8192})";
    return config;
  }
};

// The side names a data folder of its own, so the two games do not compete for one. The large
// default frame count is an upper limit; the demo is expected to finish well before it.
testing_support::ProgramResult RunDemo(const Folder& dir, const Servers& servers, const std::string& side,
                                       const std::string& room, const char* frames = "100000") {
  return RunProgram(TBM_GAME_BINARY, {"--headless", "--scene", "room-demo", "--frames", frames, "--data-dir",
                                      (dir.path / side).string(), "--server", servers.backend.url(),
                                      "--room-server", servers.roomsAddress, "--room-demo", room});
}

TEST(TwoGamesInARoomTest, TwoGamesExchangePropertiesCallsAndRoundTypesThroughARealRoomServer) {
  Folder dir;
  Servers servers(dir);
  ASSERT_FALSE(servers.backend.url().empty());
  ASSERT_FALSE(servers.roomsAddress.empty());
  testing_support::ProgramResult first;
  // RunProgram blocks until the game exits, so one game needs a thread while the other runs here.
  // first may be read only after the join.
  std::thread other([&] { first = RunDemo(dir, servers, "first", "friend room"); });
  testing_support::ProgramResult second = RunDemo(dir, servers, "second", "friend room");
  other.join();
  ASSERT_EQ(first.exitCode, 0) << first.output;
  ASSERT_EQ(second.exitCode, 0) << second.output;

  const std::string a = TextAfter(first.output, "Room demo: signed in as ");
  const std::string b = TextAfter(second.output, "Room demo: signed in as ");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  ASSERT_NE(a, b);
  // Actors 1 and 2, whichever came first; each saw the other's own user id as "id".
  const std::string actorA = TextAfter(first.output, "Room demo: in the room friend room as actor ");
  const std::string actorB = TextAfter(second.output, "Room demo: in the room friend room as actor ");
  // Joined together, "12" or "21" means that one game is actor 1 and the other actor 2, in either
  // order.
  EXPECT_TRUE(actorA + actorB == "12" || actorA + actorB == "21") << actorA << " " << actorB;
  // Checked crosswise: if the first game is actor 2, it must report the second game's user id
  // followed by "(actor 1)".
  EXPECT_EQ(TextAfter(first.output, "Room demo: the other player is "), b + " (actor " + actorB + ")");
  EXPECT_EQ(TextAfter(second.output, "Room demo: the other player is "), a + " (actor " + actorA + ")");
  for (auto* side : {&first, &second}) {
    EXPECT_NE(side->output.find("Room demo: the other player's progress call, choices and round result came in order"),
              std::string::npos) << side->output;
    EXPECT_NE(side->output.find("Room demo: done"), std::string::npos) << side->output;
  }
  // The room server goes first because it depends on the backend; both must exit with 0 when told
  // to stop.
  EXPECT_EQ(servers.rooms.Terminate(), 0);
  EXPECT_EQ(servers.backend.Terminate(), 0);
}

TEST(TwoGamesInARoomTest, ARoomDemoThatCannotFinishSaysWhyAndFails) {
  Folder dir;
  Servers servers(dir);
  ASSERT_FALSE(servers.roomsAddress.empty());
  // Nobody else joins, so the 300 frames run out while the demo waits, and that must count as a
  // failure with its reason.
  auto alone = RunDemo(dir, servers, "alone", "empty room", "300");
  EXPECT_EQ(alone.exitCode, 1) << alone.output;
  EXPECT_NE(alone.output.find("tabbymunch: room demo: the run ended waiting for the other player"), std::string::npos)
      << alone.output;

  // The scene is chosen without a room name, and the message must name the option to add.
  auto noRoom = RunProgram(TBM_GAME_BINARY, {"--headless", "--scene", "room-demo", "--frames", "30", "--data-dir",
                                             (dir.path / "no-room").string(), "--server", servers.backend.url()});
  EXPECT_EQ(noRoom.exitCode, 1) << noRoom.output;
  EXPECT_NE(noRoom.output.find("tabbymunch: room demo: give --room-demo ROOM"), std::string::npos) << noRoom.output;
}

}  // namespace
