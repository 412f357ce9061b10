#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/TestSupport.h"
#include "online/LeaderBoardsSupport.h"
#include "online/screens/LeaderboardScreen.h"

namespace {

using boards_test::BoardsTest;

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(BoardsTest, TheBoardsScreenShowsTheRowsAndOwnRankItRead) {
  StartBackend();
  LoadMain();
  testing_support::LogCapture log;
  LeaderBoardController& controller = Controller();
  controller.SendScore(40);
  controller.SendTopLevel(7);
  ASSERT_TRUE(Await([&] { return log.Has("posted 40") && log.Has("posted 7"); }));
  LeaderboardScreen* screen = LeaderboardScreen::Instance();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->shown());

  controller.ShowLeaderBoard();
  ASSERT_TRUE(Await([&] { return screen->shown(); }));
  const engine::Board read = Read(controller._topScoreLeaderboardID);
  ASSERT_EQ(read.entries.size(), 1u);
  const std::string name = read.entries[0].playerName;
  EXPECT_FALSE(name.empty());
  const std::vector<std::string> lines = screen->ShownLines();
  EXPECT_EQ(lines, (std::vector<std::string>{"Best score", "1.  " + name + " 40", "You: #1  ·  40",
                                             "Highest level", "1.  " + name + " 7", "You: #1  ·  7",
                                             "Bosses defeated", "No scores yet", "You: not on this board yet"}));

  screen->Hide();
  EXPECT_FALSE(screen->shown());
  EXPECT_FALSE(Has(lines, "The board could not be read"));
}

}  // namespace
