// Two game processes through one real `tabbymunch-server backend` process: each
// signs in to the games service, posts its run's values, stores an avatar and
// reads it back through the picture loop, and reads the boards, where the
// second game sees the first one's scores; and one game challenges the other
// through the tree while both run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fixtures/GameRuns.h"
#include "fixtures/RunProgram.h"
#include "fixtures/ServerProcess.h"

using testing_support::RunProgram;

namespace {

struct Folder : testing_support::ScratchFolder {
  Folder() : ScratchFolder("tbm-two-games-") {}
};

// `tabbymunch-server backend` with its data in `dir`, hashing passwords cheaply.
testing_support::BackendProcess StartServer(const Folder& dir) {
  const std::string config = (dir.path / "config.json").string();
  std::ofstream(config) << R"({"hashOpsLimit": 1, "hashMemLimit": 8192})";
  return testing_support::BackendProcess((dir.path / "server").string(), config);
}

// The lines of the boards screen the game logged, in order.
std::vector<std::string> BoardLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  const std::string mark = "Boards demo: ";
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find(mark);
    if (at != std::string::npos) lines.push_back(line.substr(at + mark.size()));
  }
  return lines;
}

size_t CountStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  return size_t(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.rfind(prefix, 0) == 0; }));
}

TEST(TwoGamesTest, TwoGamesPostPicturesAndReadEachOthersScoresThroughARealServer) {
  Folder dir;
  testing_support::BackendProcess server = StartServer(dir);
  ASSERT_FALSE(server.url().empty()) << "the server printed its address";

  std::vector<std::vector<std::string>> boards;
  for (const char* player : {"first", "second"}) {
    SCOPED_TRACE(player);
    auto run = RunProgram(TBM_GAME_BINARY, {"--headless", "--scene", "boards-demo", "--frames", "20000", "--verbose",
                                            "--seed", player[0] == 'f' ? "1" : "2", "--data-dir",
                                            (dir.path / player).string(), "--server", server.url()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("Backend running in the game"), std::string::npos) << run.output;
    for (const char* board : {"topScore", "topLevel", "bossFight"})
      EXPECT_NE(run.output.find(std::string("Leaderboard '") + board + "': posted"), std::string::npos) << run.output;
    // The picture it stored came back through the loop, not by its time-out.
    EXPECT_NE(run.output.find("LoadImage - stop"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("'s picture, 64x64"), std::string::npos) << run.output;
    boards.push_back(BoardLines(run.output));
  }
  // Each board holds the players so far, and each game its own rank.
  for (size_t game = 0; game < 2; ++game) {
    const auto& lines = boards[game];
    EXPECT_EQ(CountStarting(lines, "1.  "), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(CountStarting(lines, "2.  "), game == 0 ? 0u : 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(CountStarting(lines, "You: #"), 3u) << ::testing::PrintToString(lines);
  }
  EXPECT_EQ(server.Terminate(), 0);
}

using testing_support::TextAfter;

TEST(TwoGamesTest, OneGameChallengesTheOtherThroughTheTreeOfARealServer) {
  Folder dir;
  testing_support::BackendProcess server = StartServer(dir);
  ASSERT_FALSE(server.url().empty()) << "the server printed its address";
  const std::string uidFile = (dir.path / "friend-uid").string();
  auto run = [&](const char* side, const char* role) {
    return RunProgram(TBM_GAME_BINARY, {"--headless", "--scene", "challenge-demo", "--frames", "100000", "--data-dir",
                                        (dir.path / side).string(), "--server", server.url(), role, uidFile});
  };
  testing_support::ProgramResult challenged;
  std::thread other([&] { challenged = run("challenged", "--challenge-demo-wait"); });
  testing_support::ProgramResult challenger = run("challenger", "--challenge-demo-ask");
  other.join();
  ASSERT_EQ(challenged.exitCode, 0) << challenged.output;
  ASSERT_EQ(challenger.exitCode, 0) << challenger.output;

  const std::string a = TextAfter(challenger.output, "Challenge demo: signed in as ");
  const std::string b = TextAfter(challenged.output, "Challenge demo: signed in as ");
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  ASSERT_NE(a, b);
  // B heard A's id, accepted, and heard the battle start in A's room and A's push message.
  EXPECT_EQ(TextAfter(challenged.output, "Challenge demo: challenged by "), a) << challenged.output;
  EXPECT_EQ(TextAfter(challenged.output, "Challenge demo: accepted the challenge of "), a) << challenged.output;
  EXPECT_EQ(TextAfter(challenged.output, "Challenge demo: the battle starts in room "), a) << challenged.output;
  EXPECT_EQ(TextAfter(challenged.output, "Challenge demo: a message from "),
            a + R"(: {"Body":"Test body","Title":"test title"})") << challenged.output;
  // A challenged B, heard the acceptance and wrote the battle start.
  EXPECT_EQ(TextAfter(challenger.output, "Challenge demo: challenging "), b) << challenger.output;
  EXPECT_NE(challenger.output.find("Challenge demo: " + b + " accepted"), std::string::npos) << challenger.output;
  EXPECT_EQ(TextAfter(challenger.output, "Challenge demo: opened the battle in room "), a) << challenger.output;
  for (auto* side : {&challenged, &challenger}) EXPECT_NE(side->output.find("Challenge demo: done"), std::string::npos);
  EXPECT_EQ(server.Terminate(), 0);
}

TEST(TwoGamesTest, AChallengeDemoThatCannotFinishSaysWhyAndFails) {
  Folder dir;
  testing_support::BackendProcess server = StartServer(dir);
  ASSERT_FALSE(server.url().empty());
  const std::string nobody = (dir.path / "nobody-writes-this").string();
  auto run = RunProgram(TBM_GAME_BINARY, {"--headless", "--scene", "challenge-demo", "--frames", "300", "--data-dir",
                                          (dir.path / "alone").string(), "--server", server.url(),
                                          "--challenge-demo-ask", nobody});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("tabbymunch: challenge demo: the run ended "), std::string::npos) << run.output;

  auto noRole = RunProgram(TBM_GAME_BINARY, {"--headless", "--scene", "challenge-demo", "--frames", "30", "--data-dir",
                                             (dir.path / "alone").string(), "--server", server.url()});
  EXPECT_EQ(noRole.exitCode, 1) << noRole.output;
  EXPECT_NE(noRole.output.find("challenge demo: give --challenge-demo-wait FILE"), std::string::npos) << noRole.output;
  EXPECT_EQ(server.Terminate(), 0);
}

}  // namespace
