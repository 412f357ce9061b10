/*
 * Runs the Main scene against an in-process backend and checks score posts, sign-in and the
 * player's picture from end to end. The tests act through GameManager or LeaderBoardController,
 * play frames until a callback or a log line shows the result, then often read the boards back
 * through the controller's own client. StartBackend comes before LoadMain, so the scene loads with
 * the server address already set. Log lines are the evidence for what was posted or fetched, so a
 * LogCapture has to exist before the action it watches.
 */
#include <gtest/gtest.h>

#include "fixtures/TestPictures.h"
#include "fixtures/TestSupport.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"
#include "gameplay/level/GameManager.h"
#include "online/LeaderBoardsSupport.h"
#include "online/screens/LeaderboardScreen.h"
#include "shell/player/Player.h"

namespace {

using boards_test::BoardsTest;

// -1 marks a board without an own row, so a missing entry cannot pass for a score of 0.
int64_t OwnValue(const engine::Board& b) { return b.own ? b.own->value : -1; }

TEST_F(BoardsTest, LevelSavePostsEachValueOnceAndTheBoardKeepsTheBest) {
  StartBackend();
  LoadMain();
  testing_support::LogCapture log;
  const GameConfiguration& config = GameConfiguration::Current();
  GameManager& manager = *GameManager::Instance();
  TBM::Player& player = TBM::Player::Instance();
  player.score = 40;
  player.level = 3;
  // A won level saves when it is decided and again when its screen closes.
  manager.OnBossDefeated();
  // This second save must not post again. Each Await below wants a count of exactly 1, so a
  // duplicate that lands before the check makes it 2 and the wait runs out.
  manager.StopGameProcess();
  ASSERT_TRUE(Await([&] { return log.Count("Leaderboard '" + config.bossFightLeaderboardID + "': posted") == 1; }));
  ASSERT_TRUE(Await([&] { return log.Count("Leaderboard '" + config.topScoreLeaderboardID + "': posted") == 1; }));
  ASSERT_TRUE(Await([&] { return log.Count("Leaderboard '" + config.topLevelLeaderboardID + "': posted") == 1; }));
  EXPECT_EQ(OwnValue(Read(config.topScoreLeaderboardID)), 40);
  EXPECT_EQ(OwnValue(Read(config.topLevelLeaderboardID)), 3);
  // The boss count is compared with the player's own counter, as OnBossDefeated changes it and the
  // test sets no starting value.
  EXPECT_EQ(OwnValue(Read(config.bossFightLeaderboardID)), player.bossFight);
  // The three posts of one save share one sign-in: one player on every board.
  EXPECT_EQ(log.Count("signed in"), 1);
  const std::string uid = Controller().client()->CurrentUser().uid;
  for (const std::string& board : {config.topScoreLeaderboardID, config.topLevelLeaderboardID,
                                   config.bossFightLeaderboardID}) {
    const engine::Board read = Read(board);
    // The size is asserted first because entries[0] would be out of bounds on an empty board. One
    // row per board with the same uid shows that the three posts came from one player.
    ASSERT_EQ(read.entries.size(), 1u) << board;
    EXPECT_EQ(read.entries[0].uid, uid) << board;
  }

  // A lower run posts only the bosses defeated; the board keeps the best score.
  log.Clear();
  // 20 is below the stored 40, so only the boss count has something new to send. The log was
  // cleared, so the counts below belong to this run alone.
  player.score = 20;
  manager.OnBossDefeated();
  manager.StopGameProcess();
  ASSERT_TRUE(Await([&] { return log.Count("Leaderboard '" + config.bossFightLeaderboardID + "': posted") == 1; }));
  // An absent post cannot be waited for. Once the boss post has landed, 30 more frames give a
  // wrong top score post time to show up in the log.
  Frames(30);
  EXPECT_EQ(log.Count("Leaderboard '" + config.topScoreLeaderboardID + "'"), 0);
  EXPECT_EQ(OwnValue(Read(config.topScoreLeaderboardID)), 40);
  EXPECT_EQ(OwnValue(Read(config.bossFightLeaderboardID)), player.bossFight);
}

// Posts without asking for a sign-in first and checks by the order of the log lines that the
// controller signed in before it sent the score.
TEST_F(BoardsTest, FirstPostSignsInFirst) {
  StartBackend();
  LoadMain();
  testing_support::LogCapture log;
  LeaderBoardController& controller = Controller();
  // If the player were already signed in here, the order of the log lines would prove nothing
  // about SendScore.
  ASSERT_FALSE(controller.Authenticated());  // before the start-up sign-in
  controller.SendScore(12);
  ASSERT_TRUE(Await([&] { return log.Has("posted 12"); }));
  EXPECT_TRUE(controller.Authenticated());
  // -1 means not found yet, and only the first match of each text is kept.
  int signedIn = -1, posted = -1;
  for (size_t i = 0; i < log.lines().size(); ++i) {
    if (signedIn < 0 && log.lines()[i].text.find("signed in") != std::string::npos) signedIn = int(i);
    if (posted < 0 && log.lines()[i].text.find("posted 12") != std::string::npos) posted = int(i);
  }
  // Needed beside the next check: a sign-in that was never logged leaves -1, which is also less
  // than the index of the post.
  EXPECT_GE(signedIn, 0);
  EXPECT_LT(signedIn, posted);
  EXPECT_EQ(OwnValue(Read(controller._topScoreLeaderboardID)), 12);
}

TEST_F(BoardsTest, TheGameStartsSignedInNextRun) {
  StartBackend();
  LoadMain();
  ASSERT_TRUE(Await([&] { return Controller().Authenticated(); }));  // the start-up sign-in, a second in
  // Copied out before the engine goes away, to compare with the player of the second run.
  const std::string uid = Controller().client()->CurrentUser().uid;
  // Only the engine is torn down. The backend keeps running, so the second run meets the same
  // accounts.
  engine_.reset();
  RestartWithAssets(engine::Application::DefaultAssetsPath());
  // The address is set again for the new run, before the scene loads. The same uid at the end
  // means that the player came back instead of being signed up anew.
  OnlineServer::Use(backend_->BaseUrl());
  LoadMain();
  ASSERT_TRUE(Await([&] { return Controller().Authenticated(); }));
  EXPECT_EQ(Controller().client()->CurrentUser().uid, uid);
}

// The device's network flag and the server address vary separately, so each case fails for one
// reason of its own.
struct OfflineCase {
  const char* name;
  bool reachable;
  const char* server;  // nullptr: the test's backend; "": no backend this run
};

class OfflineBoardsTest : public BoardsTest, public ::testing::WithParamInterface<OfflineCase> {};

TEST_P(OfflineBoardsTest, SignInFailsAndNothingIsPosted) {
  StartBackend();
  // Only nullptr keeps the address from StartBackend; an empty string is a real value and replaces
  // it. In the NoNetwork case the backend is up and addressed, so the network flag alone stands in
  // the way.
  if (GetParam().server) OnlineServer::Use(GetParam().server);
  engine::Device::SetNetworkReachable(GetParam().reachable);
  LoadMain();
  testing_support::LogCapture log;
  LeaderBoardController& controller = Controller();
  // An empty optional means no answer yet, which a plain bool could not tell from a failed
  // sign-in.
  std::optional<bool> answer;
  controller.Authentication([&](bool ok) { answer = ok; });
  ASSERT_TRUE(Await([&] { return answer.has_value(); }));
  EXPECT_FALSE(*answer);
  controller.SendScore(99);
  controller.ShowLeaderBoard();
  // Gives a post or a screen that should not come 120 frames to appear before its absence is
  // checked.
  Frames(120);
  EXPECT_FALSE(controller.Authenticated());
  EXPECT_FALSE(log.Has("posted"));
  EXPECT_FALSE(log.Has("LeaderboardScreen.Show"));
}

// The lambda turns the case name into the test's suffix, as in
// SignInFailsAndNothingIsPosted/NoNetwork. GoogleTest wants these names unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Offline, OfflineBoardsTest,
                         ::testing::Values(OfflineCase{"NoNetwork", false, nullptr},
                                           OfflineCase{"NoBackend", true, ""},
                                           OfflineCase{"BackendGone", true, "http://127.0.0.1:1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A second picture request made while the first is pending takes its place: only the later
// callback is answered, and only once.
TEST_F(BoardsTest, TwoPictureRequestsGetOneAnswerToTheSecondAfterTheWaits) {
  StartBackend();
  LoadMain();
  testing_support::LogCapture log;
  LeaderBoardController& controller = Controller();
  std::optional<bool> signedIn;
  controller.Authentication([&](bool ok) { signedIn = ok; });
  ASSERT_TRUE(Await([&] { return signedIn.has_value(); }));
  ASSERT_TRUE(*signedIn);
  bool set = false;
  controller.client()->SetGamesPlayer("Whiskers", "https://pictures.example/whiskers.png",
                                      [&](engine::BackendResult r) { set = r.ok(); });
  ASSERT_TRUE(Await([&] { return set; }));

  int first = 0, second = 0;
  std::string name;
  controller.GetImageForServer([&](const std::string&, LeaderBoardController::Texture) { ++first; });
  // Taken between the two requests, so the time below is measured from the second one.
  const double asked = engine::Time::time();
  controller.GetImageForServer([&](const std::string& n, LeaderBoardController::Texture) {
    ++second;
    name = n;
  });
  EXPECT_TRUE(log.Has("GetImageForServer 2"));
  // The waits alone take 9 seconds, too close to Await's default of 10, so the limit is raised to
  // 60.
  ASSERT_TRUE(Await([&] { return second > 0; }, 60));
  // At least 5 + 2 + 2 = 9 seconds must pass: the first wait of five seconds, then two of two
  // seconds.
  EXPECT_GE(engine::Time::time() - asked, 5.0 + 2.0 + 2.0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(name, "Whiskers");
  EXPECT_TRUE(controller.ChekImageURL());
  EXPECT_TRUE(controller.ImageReady);
  EXPECT_TRUE(log.Has("LoadImage - url not null"));
  EXPECT_TRUE(log.Has("LoadImage - 3"));
  // 300 frames, or five seconds at 60 frames a second, in which a repeated answer would raise the
  // count to 2.
  Frames(60 * 5);
  EXPECT_EQ(second, 1);

  log.Clear();
  // A request without a callback is accepted too. The number in the log goes on from the two
  // requests above.
  controller.GetImageForServer(nullptr);
  EXPECT_TRUE(log.Has("GetImageForServer 3"));
}

TEST_F(BoardsTest, WithoutAPictureAddressNoAnswerComes) {
  StartBackend();
  LoadMain();
  LeaderBoardController& controller = Controller();
  ASSERT_TRUE(Await([&] { return controller.Authenticated(); }));
  int answers = 0;
  controller.GetImageForServer([&](const std::string&, LeaderBoardController::Texture) { ++answers; });
  // 4800 frames are 80 seconds of play, longer than the 60-second time-out. No answer by then
  // means the request stays silent without an address, so a caller cannot count on its callback.
  Frames(60 * 80);
  EXPECT_FALSE(controller.ChekImageURL());
  EXPECT_EQ(answers, 0);
}

}  // namespace

namespace {

TEST_F(BoardsTest, TheDownloadedPictureEndsTheLoopAndShowsOnTheBoards) {
  StartBackend();
  LoadMain();
  testing_support::LogCapture log;
  LeaderBoardController& controller = Controller();
  // The address in both forms the games service gives: a storage path, the backend's own address.
  for (bool fullAddress : {false, true}) {
    SCOPED_TRACE(fullAddress ? "backend address" : "storage path");
    // Each pass has its own red, so the picture left over from the first pass cannot satisfy the
    // second.
    const uint8_t red = fullAddress ? 250 : 180;
    // An ASSERT inside StoreAvatar only leaves that helper. The wrapper makes such a failure end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(StoreAvatar(testing_support::PngBytes(48, 32, red, 90, 20), [&](const std::string& uid) {
      const std::string path = "usersAvatar/" + uid + ".jpg";
      return fullAddress ? backend_->BaseUrl() + "/v1/storage/" + path : path;
    }));
    std::optional<LeaderBoardController::Texture> picture;
    std::string name;
    controller.GetImageForServer([&](const std::string& n, LeaderBoardController::Texture t) {
      name = n;
      picture = t;
    });
    const double asked = engine::Time::time();
    ASSERT_TRUE(Await([&] { return picture.has_value(); }, 60));
    // Not the 60-second time-out: the five seconds, the read, then the two waits.
    EXPECT_LT(engine::Time::time() - asked, 5.0 + 2.0 + 2.0 + 5.0);
    EXPECT_TRUE(log.Has("LoadImage - stop"));
    EXPECT_EQ(name, "Whiskers");
    // The optional may hold a null picture, as a timed-out request gives, so this is checked
    // before the picture is used.
    ASSERT_TRUE(*picture);
    EXPECT_EQ((*picture)->width, 48);
    EXPECT_EQ((*picture)->height, 32);
    // (47, 31) is the last pixel of a 48 by 32 picture, and the next check reads the first, so the
    // two opposite corners are covered.
    EXPECT_EQ((*picture)->At(47, 31)[0], red);
    EXPECT_EQ((*picture)->At(0, 0)[1], 90);
    EXPECT_EQ(controller.PlayerPicture(), *picture);
    log.Clear();
  }

  controller.ShowLeaderBoard();
  LeaderboardScreen* screen = LeaderboardScreen::Instance();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(Await([&] { return screen->shown(); }));
  ASSERT_NE(screen->avatar(), nullptr);
  EXPECT_TRUE(screen->avatar()->gameObject().activeInHierarchy());
  EXPECT_EQ(screen->avatar()->picture(), controller.PlayerPicture());
  // And it is drawn: the frame holds the picture's colour.
  engine::RenderSystem::Current().RenderNow();
  engine::PixelImage frame;
  ASSERT_TRUE(engine::RenderSystem::Current().ReadFrame(frame));
  int matching = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const uint8_t* p = frame.At(x, y);
      // 250, 90, 20 is the colour of the second pass, the picture stored last. The match is exact,
      // so blended edge pixels do not count.
      if (p[0] == 250 && p[1] == 90 && p[2] == 20) ++matching;
    }
  EXPECT_GT(matching, 100);
}

TEST_F(BoardsTest, ABrokenPictureIsLoggedAndTheLoopEndsByItsTimeOut) {
  StartBackend();
  LoadMain();
  testing_support::LogCapture log;
  LeaderBoardController& controller = Controller();
  // The store takes it (a PNG signature), the game cannot read it.
  std::string broken = testing_support::PngBytes(32, 32, 1, 2, 3).substr(0, 40);
  broken.append(200, '\x7f');
  ASSERT_NO_FATAL_FAILURE(StoreAvatar(broken, [](const std::string& uid) { return "usersAvatar/" + uid + ".jpg"; }));
  int answers = 0;
  LeaderBoardController::Texture picture;
  controller.GetImageForServer([&](const std::string&, LeaderBoardController::Texture t) {
    ++answers;
    picture = t;
  });
  ASSERT_TRUE(Await([&] { return log.Has("LoadImage - the picture could not be read: broken picture"); }));
  // The read has already failed, but the loop goes on to its 60-second time-out; 60 * 80 frames
  // allow 80 seconds for it.
  ASSERT_TRUE(RunUntil([&] { return answers > 0; }, 60 * 80));
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(picture, nullptr);
  EXPECT_FALSE(log.Has("LoadImage - stop"));
  // ImageReady becomes true without a picture as well, so code that relies on it must still check
  // the picture for null.
  EXPECT_TRUE(controller.ImageReady);
}

TEST_F(BoardsTest, APictureAddressElsewhereIsNotFetched) {
  StartBackend();
  LoadMain();
  testing_support::LogCapture log;
  LeaderBoardController& controller = Controller();
  // A real picture is stored, so only its address can stop the fetch. The address is on loopback
  // like the backend but on another port, which is enough to refuse it.
  ASSERT_NO_FATAL_FAILURE(StoreAvatar(testing_support::PngBytes(8, 8, 1, 2, 3), [](const std::string&) {
    return std::string("http://127.0.0.1:9/usersAvatar/x.jpg");
  }));
  int answers = 0;
  controller.GetImageForServer([&](const std::string&, LeaderBoardController::Texture) { ++answers; });
  ASSERT_TRUE(Await([&] { return log.Has("LoadImage - the picture address is not on the games service"); }));
  // The refused address still leads to an answer in the end, unlike a missing one.
  ASSERT_TRUE(RunUntil([&] { return answers > 0; }, 60 * 80));
  EXPECT_EQ(controller.PlayerPicture(), nullptr);
}

}  // namespace
