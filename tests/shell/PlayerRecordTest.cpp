// The player record, the sound switches and the stored list of unlocked levels.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "fixtures/GameFixture.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/Player.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/UnlockedLevelsStore.h"

using engine::StoredSettings;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

// Checks that the player record, the sound switches and the unlocked levels agree with the
// key-value settings store beneath them. The tests work from both ends: some change an object and
// read the stored key, others plant a stored value and look at what the object makes of it. Since
// the store is shared state, a planted value has to be in place before the object that reads it is
// asked. One test ends a child process abruptly to separate what has reached the disk from what is
// only in memory.
class PlayerRecordTest : public GameTest {};

TEST_F(PlayerRecordTest, AFreshInstallStoresZerosAndGivesTwoLives) {
  TBM::Player& p = TBM::Player::Instance();
  for (const char* key : {"score", "gold", "level", "bossFight", "playerName"}) EXPECT_TRUE(StoredSettings::HasKey(key)) << key;
  EXPECT_EQ(StoredSettings::GetInt("gold"), 0);
  EXPECT_EQ(StoredSettings::GetString("playerName"), "");
  EXPECT_EQ(p.lifeCount, 2);
  // Starting from 5 keeps the next results apart: 3 after BUYHeard() differs from both 5 and the
  // fresh value 2, so the later reset to 2 is a visible change.
  p.lifeCount = 5;
  p.BUYHeard();
  EXPECT_EQ(p.lifeCount, 3);
  p.score = 9;
  p.GameOver();
  EXPECT_EQ(p.lifeCount, 2);
  EXPECT_EQ(p.score, 0);
}

TEST_F(PlayerRecordTest, SpendingGoldIsDurableAtOnceOtherGoldWaitsForTheLevelSave) {
  StoredSettings::SetInt("gold", 50);
  StoredSettings::Save();
  // The child is a separate process, so it can die without destructors or exit handlers running.
  // Only what it had already flushed to the file is left for the parent to find.
  pid_t child = fork();
  if (child == 0) {
    TBM::Player& p = TBM::Player::Instance();
    p.SpendGold(20);  // flushed
    p.gold += 100;    // a wheel prize: lives in the record only
    StoredSettings::SetInt("level", 3);
    // SIGKILL cannot be caught, so the child stops here and never runs the parent's half of the
    // test.
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // The old engine is destroyed before the new one is built on the same data directory. Assigning
  // over it directly would have both alive at once.
  engine_.reset();
  engine::EngineOptions o;
  o.headless = true;
  o.dataDir = dataDir_.string();
  engine_ = std::make_unique<engine::Engine>(o);
  // 50 - 20 = 30. A result of 50 would mean the spending was not flushed, and 130 that the prize
  // had been saved with it.
  EXPECT_EQ(TBM::Player::Instance().gold, 30);
}

TEST_F(PlayerRecordTest, SoundAndVibrationAreOnUntilSwitchedOff) {
  SettingsManager& s = SettingsManager::Instance();
  EXPECT_FALSE(s.isSoundTurnedOn);  // not started yet
  Frames(1);
  EXPECT_TRUE(s.isSoundTurnedOn);
  EXPECT_TRUE(s.isVibrationTurnedOn);
  int told = 0;
  s.onChange.push_back([&told] { ++told; });
  s.onChange.push_back(nullptr);  // empty entries are skipped
  s.TurnOffSound();
  EXPECT_EQ(StoredSettings::GetString("sound"), "off");
  EXPECT_EQ(told, 1);
  s.TurnOffVibration();
  EXPECT_EQ(StoredSettings::GetString("vibration"), "off");
}

TEST_F(PlayerRecordTest, UnlockedLevelsReadDuplicatesAndSurviveDamage) {
  // With nothing stored the list is not empty: level 1 is open from the start.
  EXPECT_EQ(UnlockedLevelsStore::Load().unlockedLevels, std::vector<int>{1});
  StoredSettings::SetString("UnlockedLevels", "{\"unlockedLevels\":[1,1,2]}");
  UnlockedLevels read = UnlockedLevelsStore::Load();
  EXPECT_TRUE(UnlockedLevelsStore::Contains(read, 1));
  EXPECT_TRUE(UnlockedLevelsStore::Contains(read, 2));
  EXPECT_FALSE(UnlockedLevelsStore::Contains(read, 3));

  struct Case {
    const char* stored;
    std::vector<int> read;
    bool keptAside;
  } cases[] = {
      {"{\"unlockedLevels\":[1,2,7]}", {1, 2, 7}, false},
      {"{\"unlockedLevels\":[1,2,7", {1, 2, 7}, true},               // cut short
      {"{\"unlockedLevels\":[1,2,7],\"stars\":{\"1\":3}}", {1, 2, 7}, true},  // a newer game's member
      {"{\"unlockedLevels\":[1,\"2\",3.5,4,9999999999]}", {1, 4}, true},
      {"not json at all", {1}, true},
      {"[5,6]", {5, 6}, true},  // a bare list
  };
  std::filesystem::path aside = dataDir_ / "UnlockedLevels.unread.txt";
  for (const Case& c : cases) {
    // A copy left by the previous damaged case would otherwise pass for one made by this case.
    std::filesystem::remove(aside);
    StoredSettings::SetString("UnlockedLevels", c.stored);
    LogCapture log;
    UnlockedLevels levels = UnlockedLevelsStore::Load();
    // Entries are judged one by one: from [1,"2",3.5,4,9999999999] the string, the fraction and
    // the number beyond the int range drop out, leaving 1 and 4.
    EXPECT_EQ(levels.unlockedLevels, c.read) << c.stored;
    EXPECT_EQ(log.Has("Stored UnlockedLevels is damaged"), c.keptAside) << c.stored;
    EXPECT_EQ(std::filesystem::exists(aside), c.keptAside) << c.stored;
    if (c.keptAside) {
      std::ifstream in(aside);
      std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_NE(all.find(c.stored), std::string::npos) << c.stored;
    }
    // What was read is what the next save writes: the list never shrinks from a bad read.
    levels.unlockedLevels.push_back(8);
    UnlockedLevelsStore::Save(levels);
    UnlockedLevels again = UnlockedLevelsStore::Load();
    EXPECT_EQ(again.unlockedLevels.size(), c.read.size() + 1) << c.stored;
  }
  // The last case was the bare list [5,6]. Saving it with 8 added writes the object form, so the
  // odd layout does not outlive one save.
  EXPECT_EQ(StoredSettings::GetString("UnlockedLevels"), "{\"unlockedLevels\":[5,6,8]}");
}

TEST_F(PlayerRecordTest, CountersAtTheTopOfTheIntRangeStayThere) {
  TBM::Player& p = TBM::Player::Instance();
  // At 2147483647 any further addition would overflow a signed int, which is undefined behaviour,
  // so the win has to leave both the record and the stored value at the limit.
  p.gold = std::numeric_limits<int>::max();
  p.WinNetwork();
  EXPECT_EQ(p.gold, std::numeric_limits<int>::max());
  EXPECT_EQ(StoredSettings::GetInt("gold"), std::numeric_limits<int>::max());
}

}  // namespace
