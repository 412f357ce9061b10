/*
 * Checks what settings written through SettingsStore, or through the static StoredSettings calls
 * under an Engine, leave in the file. The recurring pattern is an inner block whose store or
 * engine writes and is then destroyed, followed by a new one that opens the same file and reads
 * what reached the disk. A child process killed by a signal stands in for a crash, and the
 * parameterised test ruins the file between two openings. The folder from FolderTest is fresh for
 * each test, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "StorageTestSupport.h"
#include "fixtures/TestSupport.h"

using namespace engine;
using namespace storage_test;

namespace {

// SIGKILL cannot be caught, so nothing still held in the process gets flushed. Should kill fail,
// _exit(0) keeps the noreturn promise, and its code 0 then fails InKilledChild.
[[noreturn]] void KillNow() {
  kill(getpid(), SIGKILL);
  _exit(0);
}

class StoredSettingsTest : public FolderTest {
 protected:
  std::vector<std::string> MovedAside() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      if (name.find(".damaged-") != std::string::npos) out.push_back(name);
    }
    // Directory order is unspecified. Sorting puts a name ahead of longer names that begin with
    // it, so a moved database comes before its own "-shm" and "-wal" files.
    std::sort(out.begin(), out.end());
    return out;
  }
  // Runs `body` in a child process; the body ends it with KillNow(), so no
  // destructor or exit handler runs after it. One that forgot exits 0 and fails here.
  template <typename F>
  void InKilledChild(F body) {
    // InChild reports death by signal as a negative number, hence -SIGKILL. A failed ASSERT
    // returns from this helper alone, and the calling test goes on.
    ASSERT_EQ(InChild([&] {
                body();
                return 0;
              }),
              -SIGKILL);
  }
};

TEST_F(StoredSettingsTest, MissingKeysGiveTheReadersDefaults) {
  Engine engine(Options());
  EXPECT_EQ(StoredSettings::GetInt("gold"), 0);
  EXPECT_EQ(StoredSettings::GetInt("gold", 25), 25);
  EXPECT_EQ(StoredSettings::GetString("playerName"), "");
  EXPECT_EQ(StoredSettings::GetString("playerName", "Cat"), "Cat");
  EXPECT_FALSE(StoredSettings::HasKey("gold"));

  StoredSettings::SetInt("gold", -7);
  StoredSettings::SetString("playerName", "Tabby");
  EXPECT_TRUE(StoredSettings::HasKey("gold"));
  EXPECT_EQ(StoredSettings::GetInt("gold", 25), -7);
  EXPECT_EQ(StoredSettings::GetString("playerName", "Cat"), "Tabby");
  // A key of the other type reads as missing.
  EXPECT_EQ(StoredSettings::GetString("gold", "none"), "none");
  EXPECT_EQ(StoredSettings::GetInt("playerName", 3), 3);

  StoredSettings::DeleteKey("gold");
  EXPECT_FALSE(StoredSettings::HasKey("gold"));
  EXPECT_EQ(StoredSettings::GetInt("gold", 4), 4);
  EXPECT_EQ(fs::path(StoredSettings::Store().file()), dir_ / "settings.db");
}

TEST_F(StoredSettingsTest, ASavedWriteSurvivesAKillRightAfterSave) {
  InKilledChild([this] {
    SettingsStore store(File());
    store.SetInt("gold", 41);
    // The quotes, semicolon and SQL must come back unchanged, as plain data.
    store.SetString("playerName", "Kill \"me\"; DROP TABLE settings; --");
    store.Save();
    store.SetInt("unsaved", 5);  // waits in memory: lost with the process
    KillNow();
  });
  // Opened once the child is dead, so the values can come from the file alone and no database
  // connection crosses the fork.
  SettingsStore store(File());
  EXPECT_EQ(store.GetInt("gold"), 41);
  EXPECT_EQ(store.GetString("playerName"), "Kill \"me\"; DROP TABLE settings; --");
  EXPECT_FALSE(store.HasKey("unsaved"));
}

TEST_F(StoredSettingsTest, UnsavedWritesAreCommittedAtQuit) {
  {
    Engine engine(Options());
    StoredSettings::SetInt("level", 12);
    StoredSettings::SetString("FirstLaunch", "true");
    StoredSettings::SetInt("doomed", 1);
    StoredSettings::Save();
    // Save has already put "doomed" in the file, so the deletion is itself an unsaved change, left
    // for the quit to commit.
    StoredSettings::DeleteKey("doomed");
    engine.NotifyQuit();
    // What the quit committed is on disk even if the process dies now.
    InKilledChild([] { KillNow(); });
  }
  {
    Engine engine(Options());
    EXPECT_EQ(StoredSettings::GetInt("level"), 12);
    EXPECT_FALSE(StoredSettings::HasKey("doomed"));
    StoredSettings::SetInt("level", 13);  // left for the engine's end to commit
  }
  Engine engine(Options());
  EXPECT_EQ(StoredSettings::GetInt("level"), 13);
  EXPECT_EQ(StoredSettings::GetString("FirstLaunch"), "true");
}

TEST_F(StoredSettingsTest, DeleteAllEmptiesTheFile) {
  {
    SettingsStore store(File());
    store.SetInt("a", 1);
    store.Save();
    // The order matters: "a" is already in the file and must go, while "b", set after the wipe and
    // without a Save, must still be written when the store is destroyed.
    store.DeleteAll();
    store.SetInt("b", 2);
  }
  SettingsStore store(File());
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_EQ(store.GetInt("b"), 2);
}

struct DamageCase {
  // Becomes part of the test's name, so it may hold letters, digits and underscores only.
  const char* label;
  void (*damage)(const std::string& file);
};

void WriteGarbage(const std::string& file) {
  // trunc drops the old content, header included, and the loop writes 98,890 bytes that do not
  // start as an SQLite file does.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (int i = 0; i < 5000; ++i) out << "not a database " << i << '\n';
}

// The first half keeps the SQLite header, so the file still looks like a database but lacks pages
// it refers to.
void Truncate(const std::string& file) { fs::resize_file(file, fs::file_size(file) / 2); }

const DamageCase kDamage[] = {{"garbage", WriteGarbage}, {"truncated", Truncate}};

class DamagedSettingsTest : public StoredSettingsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSettingsTest, IsMovedAsideWithItsSideFilesAndTheNextStartWorks) {
  {
    SettingsStore store(File());
    // 400 values of 200 characters make 80,000 bytes, enough to span many pages, so cutting the
    // file in half loses real data.
    for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
    ASSERT_TRUE(store.Save());
  }
  GetParam().damage(File());
  // Side files as a crashed run leaves them.
  { std::ofstream(File() + "-wal") << "wal"; }
  { std::ofstream(File() + "-shm") << "shm"; }
  // Measured after the damage, to show later that the moved file was not altered.
  uintmax_t damagedSize = fs::file_size(File());

  testing_support::LogCapture log;
  {
    SettingsStore store(File());
    EXPECT_TRUE(store.persistent());
    EXPECT_FALSE(store.HasKey("key1"));
    EXPECT_EQ(store.GetInt("gold", 9), 9);
    store.SetInt("gold", 3);
    EXPECT_TRUE(store.Save());
  }
  EXPECT_EQ(log.Count(LogLevel::Error, "is damaged"), 1);
  auto moved = MovedAside();
  ASSERT_EQ(moved.size(), 3u);
  EXPECT_EQ(fs::file_size(dir_ / moved[0]), damagedSize) << "kept as it was";
  // The side files must take the database's new name plus their suffix, because SQLite pairs them
  // by name.
  EXPECT_EQ(moved[1], moved[0] + "-shm");
  EXPECT_EQ(moved[2], moved[0] + "-wal");

  // Drops the first start's error, so the count below covers this reopening alone.
  log.Clear();
  SettingsStore again(File());
  EXPECT_EQ(again.GetInt("gold"), 3);
  EXPECT_EQ(log.Count(LogLevel::Error, "damaged"), 0);
  EXPECT_EQ(MovedAside().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSettingsTest, ::testing::ValuesIn(kDamage),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.label); });

TEST_F(StoredSettingsTest, AFolderThatCannotHoldTheFileLeavesSettingsForThisRun) {
  // A path that runs through a regular file cannot be opened under any user, while removed
  // permissions would not stop root.
  std::ofstream(dir_ / "blocker") << "a file where a folder should be";
  testing_support::LogCapture log;
  SettingsStore store((dir_ / "blocker" / "settings.db").string());
  EXPECT_FALSE(store.persistent());
  store.SetInt("gold", 2);
  EXPECT_EQ(store.GetInt("gold"), 2);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.Has("Cannot open the stored settings file"));
  EXPECT_TRUE(MovedAside().empty()) << "a file that may be fine is never moved";
}

}  // namespace
