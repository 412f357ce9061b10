// A data folder this run cannot write, or that another game holds, is only read:
// the stored progress shows, changes last for the run, and that is said once.
#include <grp.h>

#include <fstream>

#include "StorageTestSupport.h"
#include "fixtures/RunProgram.h"
#include "fixtures/TestSupport.h"
#include "platform/storage/DataFolder.h"

using namespace engine;
using namespace storage_test;

namespace {

constexpr uid_t kNobody = 65534;

// What a run on the folder saw, as one line.
std::string RunSees(const EngineOptions& options) {
  // The capture begins before the engine and outlives it, so warnings from start to quit are
  // counted. The inner block ends the engine before the count is taken.
  testing_support::LogCapture log;
  std::string facts;
  {
    Engine engine(options);
    // The default of -1 tells a value that was not found from the stored 41.
    int gold = StoredSettings::GetInt("gold", -1);
    StoredSettings::SetInt("gold", 99);
    // Reading gold again after the set shows that the change holds in memory, while Save reports
    // that it was not stored.
    facts = Format("folderReadOnly={0} storeReadOnly={1} gold={2} afterSet={3} saved={4}",
                   Application::dataFolderReadOnly(), StoredSettings::Store().readOnly(), gold,
                   StoredSettings::GetInt("gold"), StoredSettings::Store().Save());
    engine.NotifyQuit();
  }
  return facts + Format(" notKept={0}", log.Count(LogLevel::Warning, "changes will not be kept"));
}

// Root may write anywhere: the run that must not goes on as nobody.
bool BecomeSomeoneWhoCannotWrite() {
  if (geteuid() != 0) return true;
  // The order matters: dropping the groups and changing the group id need root, which setuid gives
  // up. It cannot be undone, so this belongs in a child process.
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// Folder locks the folder as well as its files; File locks only the files and leaves the folder
// writable.
enum class Lock { Folder, File };

struct ReadOnlyCase {
  const char* label;
  Lock lock;
  bool crashed;       // a killed run left its -wal and -shm behind
  const char* sees;   // RunSees as someone who cannot write
  const char* said;   // the one warning, with {dir} for the folder
};

const ReadOnlyCase kReadOnly[] = {
    {"read-only folder", Lock::Folder, false,
     "folderReadOnly=True storeReadOnly=True gold=41 afterSet=99 saved=False notKept=1",
     "The data folder '{dir}' is read-only: the stored progress is shown, but changes will not be kept"},
    {"read-only folder after a crash", Lock::Folder, true,
     "folderReadOnly=True storeReadOnly=True gold=41 afterSet=99 saved=False notKept=1",
     "The data folder '{dir}' is read-only: the stored progress is shown, but changes will not be kept"},
    {"read-only settings file", Lock::File, false,
     "folderReadOnly=False storeReadOnly=True gold=41 afterSet=99 saved=False notKept=1",
     "The stored settings file '{dir}/settings.db' cannot be written (the file is read-only): the stored progress "
     "is shown, but changes will not be kept"},
};

class ReadOnlyDataTest : public FolderTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

// Stores gold 41, locks the folder or the file, and runs the game's storage in a child that cannot
// write. Afterwards the stored rows must be as they were, whatever the run set.
TEST_P(ReadOnlyDataTest, ShowsTheStoredProgressAndKeepsNoChange) {
  const ReadOnlyCase& c = GetParam();
  if (c.crashed) {
    // The child kills itself so that the store is never closed. A normal close would move the
    // saved value out of the -wal and remove that file.
    ASSERT_EQ(InChild([this] {
                SettingsStore store(File());
                store.SetInt("gold", 41);
                store.Save();
                kill(getpid(), SIGKILL);
                return 0;
              }),
              -SIGKILL);
    ASSERT_TRUE(fs::exists(File() + "-wal")) << "the saved value waits in the -wal";
  } else {
    // No Save here: the value is stored when the store closes at the end of this block.
    SettingsStore store(File());
    store.SetInt("gold", 41);
  }
  // Read before the permissions change. The file list below is taken after this, so anything this
  // reading does to the folder is already in it.
  auto before = RawRows(File());
  for (auto& e : fs::directory_iterator(dir_)) fs::permissions(e.path(), fs::perms(0444));
  if (c.lock == Lock::Folder) {
    fs::permissions(dir_, fs::perms(0555));
  } else if (geteuid() == 0) {
    // As root the test owns the folder, and the child running as nobody could not write to it.
    // Handing it over keeps this case about the file alone.
    ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  }
  auto files = [this] {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  auto filesBefore = files();

  EngineOptions options = Options();
  // The child drops root for itself only; this process keeps the rights it needs to restore the
  // permissions below.
  std::string sees = FromChild([&] {
    if (!BecomeSomeoneWhoCannotWrite()) return std::string("cannot drop root");
    // RunSees counts a phrase of the warning, and this outer capture counts the full sentence, so
    // one of each means a single warning with the right words.
    testing_support::LogCapture log;
    std::string facts = RunSees(options);
    std::string said = c.said;
    said.replace(said.find("{dir}"), 5, dir_.string());
    return facts + Format(" said={0}", log.Count(said));
  });
  EXPECT_EQ(sees, std::string(c.sees) + " said=1");

  fs::permissions(dir_, fs::perms(0755));
  // With only the file locked the folder is still writable, so new files there are not ruled out.
  if (c.lock == Lock::Folder) {
    EXPECT_EQ(files(), filesBefore) << "nothing made in the folder";
  }
  // Made writable again before the rows are read back and the folder is cleared away.
  fs::permissions(File(), fs::perms(0644));
  EXPECT_EQ(RawRows(File()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyDataTest, ::testing::ValuesIn(kReadOnly),
                         testing_support::LabelName);

using TwoGamesTest = FolderTest;

// Two processes on one folder: the one that came second only reads.
TEST_F(TwoGamesTest, TheSecondFindsTheFolderInUseAndOnlyReads) {
  // Both pipes are made before the fork so that each process holds them. One byte each way sets
  // the order: the first saves gold, the second checks, the first then quits.
  int toFirst[2], toSecond[2];
  ASSERT_EQ(pipe(toFirst), 0);
  ASSERT_EQ(pipe(toSecond), 0);
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    // The child reports through its exit code, because a failed expectation there would not reach
    // the parent's results: 2 for a read-only folder, 3 for a broken pipe.
    int code = 0;
    {
      Engine engine(Options());
      if (Application::dataFolderReadOnly()) code = 2;
      StoredSettings::SetInt("gold", 6);
      StoredSettings::Save();
      char ch = 'r';
      // The byte says that gold is saved; the read then blocks, holding the folder until the
      // second game has made its checks.
      if (write(toSecond[1], &ch, 1) != 1 || read(toFirst[0], &ch, 1) != 1) code = 3;
      StoredSettings::SetInt("level", 3);  // committed at quit, while the second still runs
      engine.NotifyQuit();
    }
    // _exit skips destructors and the test runner's own cleanup, so the engine had to end with the
    // block above.
    _exit(code);
  }
  char ch = 0;
  // Blocks until the first game has saved, so the second surely starts on a folder in use.
  ASSERT_EQ(read(toSecond[0], &ch, 1), 1) << "the first game is running";
  {
    testing_support::LogCapture log;
    Engine second(Options());
    EXPECT_TRUE(Application::dataFolderReadOnly());
    EXPECT_EQ(StoredSettings::GetInt("gold"), 6) << "the first game's saved progress shows";
    StoredSettings::SetInt("gold", 100);
    StoredSettings::SetInt("bossFight", 2);
    EXPECT_FALSE(StoredSettings::Store().Save());
    EXPECT_EQ(StoredSettings::GetInt("gold"), 100) << "changes last for this run";
    EXPECT_EQ(log.Count(LogLevel::Warning, "The data folder '" + dir_.string() +
                                               "' is in use by another game: the stored progress is shown, but "
                                               "changes will not be kept"),
              1);
    // Lets the first game write its level and quit while this one is still open. The second quits
    // after it, so a late write of its own would show in the file.
    ASSERT_EQ(write(toFirst[1], &ch, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    second.NotifyQuit();
  }
  for (int fd : {toFirst[0], toFirst[1], toSecond[0], toSecond[1]}) close(fd);
  // Only the first game's writes are in the file; the folder is free again.
  Engine next(Options());
  EXPECT_FALSE(Application::dataFolderReadOnly());
  EXPECT_EQ(StoredSettings::GetInt("gold"), 6);
  EXPECT_EQ(StoredSettings::GetInt("level"), 3);
  EXPECT_FALSE(StoredSettings::HasKey("bossFight"));
}

// Here the second game is the real program in its own process, while this test holds the folder.
TEST_F(TwoGamesTest, TheGameStartedOnAFolderInUseSaysSoAndWritesNothing) {
  Engine holder(Options());
  StoredSettings::SetInt("gold", 12);
  StoredSettings::Save();
  ASSERT_FALSE(Application::dataFolderReadOnly());
  auto before = RawRows(File());
  auto run = testing_support::RunProgram(TBM_GAME_BINARY, {"--headless", "--level", "1", "--seed", "3", "--frames", "30",
                                                          "--data-dir", dir_.string()});
  // A folder in use is no error: the game plays its frames and exits normally.
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string said = "The data folder '" + dir_.string() + "' is in use by another game";
  size_t at = run.output.find(said);
  EXPECT_NE(at, std::string::npos) << run.output;
  // If the first search found nothing, at + 1 wraps to 0 and this searches the whole output again.
  EXPECT_EQ(run.output.find(said, at + 1), std::string::npos) << "said once";
  // The player record would have stored its first values; none reached the file.
  EXPECT_EQ(RawRows(File()), before);
  EXPECT_EQ(StoredSettings::GetInt("gold"), 12);
}

}  // namespace
