/*
 * Opens the boards screen over a live in-process backend and compares its text lines with what was
 * posted, through the controller, through a standalone component and in five languages. The screen
 * belongs to the loaded scene and fills itself from the backend when it opens, so scores have to
 * be posted before that. The last test needs no scene and checks how a score given as text becomes
 * a number.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/TestSupport.h"
#include "online/LeaderBoardsSupport.h"
#include "online/leaderboards/LeaderboardAndroid.h"
#include "online/leaderboards/SerializedObjects.h"
#include "online/screens/LeaderboardScreen.h"
#include "services/localisation/LocalizationManager.h"

namespace {

using boards_test::BoardsTest;

// Matches a whole line exactly; part of a line is not enough.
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
  // Both posts must have landed before the screen opens, or it could read the boards without them.
  ASSERT_TRUE(Await([&] { return log.Has("posted 40") && log.Has("posted 7"); }));
  LeaderboardScreen* screen = LeaderboardScreen::Instance();
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->shown());

  controller.ShowLeaderBoard();
  ASSERT_TRUE(Await([&] { return screen->shown(); }));
  const engine::Board read = Read(controller._topScoreLeaderboardID);
  ASSERT_EQ(read.entries.size(), 1u);
  // The test does not choose the player's name, so it is taken from the board and built into the
  // expected rows.
  const std::string name = read.entries[0].playerName;
  EXPECT_FALSE(name.empty());
  const std::vector<std::string> lines = screen->ShownLines();
  // Each board gives a title, its rows and the player's own rank. Nothing was posted to the third
  // board, so it shows both of its empty texts.
  EXPECT_EQ(lines, (std::vector<std::string>{"Best score", "1.  " + name + " 40", "You: #1  ·  40",
                                             "Highest level", "1.  " + name + " 7", "You: #1  ·  7",
                                             "Bosses defeated", "No scores yet", "You: not on this board yet"}));

  screen->Hide();
  EXPECT_FALSE(screen->shown());
  EXPECT_FALSE(Has(lines, "The board could not be read"));
}

TEST_F(BoardsTest, TheStandaloneOpenerSignsInAndShowsTheBoards) {
  StartBackend();
  LoadMain();
  LeaderboardScreen* screen = LeaderboardScreen::Instance();
  ASSERT_NE(screen, nullptr);
  // Adding the component is all the test does; signing in and opening the screen follow from it as
  // frames are played.
  engine::GameObject::Create("Opener")->AddComponent<LeaderboardAndroid>();
  ASSERT_TRUE(Await([&] { return screen->shown(); }));
  EXPECT_TRUE(Controller().Authenticated());
  EXPECT_TRUE(Has(screen->ShownLines(), "You: not on this board yet"));
}

TEST_F(BoardsTest, TheBoardsScreenSpeaksEachLanguage) {
  StartBackend();
  LoadMain();
  LeaderboardScreen* screen = LeaderboardScreen::Instance();
  ASSERT_NE(screen, nullptr);
  const struct {
    const char* file;
    std::vector<std::string> titles;
    const char* empty;
  } languages[] = {
      {"eng", {"Best score", "Highest level", "Bosses defeated"}, "No scores yet"},
      {"rus", {"Лучший счёт", "Высший уровень", "Побеждено боссов"}, "Пока нет результатов"},
      {"ukr", {"Найкращий рахунок", "Найвищий рівень", "Переможено босів"}, "Ще немає результатів"},
      {"japanese", {"ベストスコア", "最高レベル", "たおしたボス"}, "まだスコアがありません"},
      {"chinese", {"最高分", "最高关卡", "击败的首领"}, "暂无成绩"},
  };
  for (const auto& language : languages) {
    SCOPED_TRACE(language.file);
    ASSERT_NE(LocalizationManager::Instance(), nullptr);
    LocalizationManager::Instance()->LoadLocalizedText(language.file);
    // The screen must be hidden first. Otherwise shown() would still be true from the previous
    // language and the wait below would end at once.
    screen->Hide();
    Controller().ShowLeaderBoard();
    ASSERT_TRUE(Await([&] { return screen->shown(); }));
    const std::vector<std::string> lines = screen->ShownLines();
    for (const std::string& title : language.titles) EXPECT_TRUE(Has(lines, title)) << title;
    // No score is posted in this test, so the empty text must appear in each language.
    EXPECT_TRUE(Has(lines, language.empty));
  }
}

TEST(LeaderboardObjectTest, ReadsTheScoreAsDecimalText) {
  using Assets::Scripts::SerializedObject::LeaderboardObject;
  const struct {
    const char* text;
    int32_t score;
  } cases[] = {{"40", 40}, {"-7", -7}, {"", 0}, {"12x", 0}, {"99999999999", 0}, {" 5", 0}};
  // The whole text must be a number that fits: "12x" and " 5" give 0 rather than 12 or 5, and
  // 99999999999 gives 0 because it is above the int32_t limit of 2147483647.
  for (const auto& c : cases) EXPECT_EQ(LeaderboardObject(3, "Tabby", c.text).Score, c.score) << c.text;
  EXPECT_EQ(LeaderboardObject(3, "Tabby", "1").Rank, 3);
}

}  // namespace
