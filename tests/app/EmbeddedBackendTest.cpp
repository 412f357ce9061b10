/*
 * Runs the built game on a scene that posts to a leaderboard and checks which backend it talks to.
 * With no server given it must start its own, which leaves backend.sqlite in the data folder; with
 * --server it must post to the given one; and when the folder is held by another engine it must
 * start none and play offline. The output and the presence of that database file tell the three
 * outcomes apart.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fixtures/RunProgram.h"
#include "platform/Engine.h"
#include "platform/backend/BackendClientSupport.h"
#include "server/backend/Backend.h"

using testing_support::RunProgram;

namespace {

namespace fs = std::filesystem;

// Tests in one process share this path, so it is cleared on both ends: a database left from before
// would upset the checks that none exists.
struct DataFolder {
  fs::path path = fs::temp_directory_path() / ("tbm-embedded-" + std::to_string(getpid()));
  DataFolder() { fs::remove_all(path); }
  ~DataFolder() { fs::remove_all(path); }
};

const std::vector<std::string> kBoardsRun = {"--headless", "--scene", "boards-demo", "--frames", "180", "--verbose"};

// Takes the arguments by value, so the shared kBoardsRun list stays unchanged.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(EmbeddedBackendTest, WithNoServerTheGameRunsItsBackendInTheDataFolder) {
  DataFolder data;
  auto run = RunProgram(TBM_GAME_BINARY, With(kBoardsRun, {"--data-dir", data.path.string()}));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Backend running in the game at http://127.0.0.1:"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Leaderboard 'topScore': posted"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(data.path / "backend.sqlite"));
}

TEST(EmbeddedBackendTest, ServerFlagPostsToTheSharedBackendAndStartsNoneOfItsOwn) {
  backend::BackendSettings settings = backend_client_test::CheapBackend();
  settings.boards = {"topScore", "topLevel", "bossFight"};
  backend::Backend shared(settings);
  shared.Start();
  DataFolder data;
  auto run = RunProgram(TBM_GAME_BINARY, With(kBoardsRun, {"--data-dir", data.path.string(), "--server", shared.BaseUrl()}));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("Backend running in the game"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(data.path / "backend.sqlite"));

  // Another player reads the game's score on the shared board.
  backend_client_test::MainQueue queue;
  engine::BackendClient reader(backend_client_test::ClientConfig(shared.BaseUrl(), queue));
  bool signedUp = false, read = false;
  engine::Board board;
  // The board is requested inside the sign-up callback because the reader must be signed in first.
  // If sign-up fails, the ASSERT leaves the callback, read stays false and the wait below reports
  // it.
  reader.SignUp("reader@example.com", "a long enough password", [&](engine::BackendResult r, engine::BackendUser) {
    ASSERT_TRUE(r.ok()) << r.message;
    signedUp = true;
    reader.GetBoard("topScore", 10, [&](engine::BackendResult r2, engine::Board b) {
      EXPECT_TRUE(r2.ok()) << r2.message;
      board = std::move(b);
      read = true;
    });
  });
  ASSERT_TRUE(queue.RunUntil([&] { return read; }));
  EXPECT_TRUE(signedUp);
  // The reader posts nothing, so the single entry is the one from the game's run.
  EXPECT_EQ(board.entries.size(), 1u);
}

TEST(EmbeddedBackendTest, AGameOnADataFolderAnotherGameHoldsPlaysOffline) {
  DataFolder data;
  fs::create_directories(data.path);
  engine::EngineOptions options;
  options.headless = true;
  options.dataDir = data.path.string();
  // Declared after data, so it is destroyed first and lets go of the folder before the folder is
  // removed.
  engine::Engine holder(options);
  ASSERT_FALSE(engine::Application::dataFolderReadOnly());  // this test's engine holds the folder now
  auto run = RunProgram(TBM_GAME_BINARY, With(kBoardsRun, {"--data-dir", data.path.string()}));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("the built-in backend is not started, playing offline"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Games service sign-in failed: No connection to the online service."), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("posted"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(data.path / "backend.sqlite"));
}

}  // namespace
