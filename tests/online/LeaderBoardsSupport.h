#pragma once
// The Main scene with a backend the test runs in-process on loopback, the way
// the game's embedded default runs it.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "fixtures/GameFixture.h"
#include "foundation/Dispatcher.h"
#include "online/backend/OnlineServer.h"
#include "online/leaderboards/LeaderBoardController.h"
#include "platform/device/Device.h"
#include "server/backend/Backend.h"
#include "services/configuration/GameConfiguration.h"

namespace boards_test {

class BoardsTest : public testing_support::GameTest {
 protected:
  // `rulesFile`: access rules of the tree other than the built-in ones.
  void StartBackend(const std::string& rulesFile = "") {
    const GameConfiguration& config = GameConfiguration::Current();
    backend::BackendSettings s;
    s.hashOpsLimit = 1;
    s.hashMemLimit = 8192;
    s.workerThreads = 4;
    s.rulesFile = rulesFile;
    s.boards = {config.topScoreLeaderboardID, config.topLevelLeaderboardID, config.bossFightLeaderboardID};
    backend_ = std::make_unique<backend::Backend>(s);
    backend_->Start();
    OnlineServer::Use(backend_->BaseUrl());
  }
  void TearDown() override {
    engine_.reset();  // the game's clients go before the server they speak to
    backend_.reset();
  }
  LeaderBoardController& Controller() { return LeaderBoardController::Instance(); }

  // Another player of the same backend, signed up on a client of its own.
  std::unique_ptr<engine::BackendClient> SignedUpClient(const std::string& email) {
    engine::BackendConfig config;
    config.baseUrl = backend_->BaseUrl();
    config.post = [](std::function<void()> action) { Dispatcher::Post(std::move(action)); };
    auto client = std::make_unique<engine::BackendClient>(std::move(config));
    std::optional<engine::BackendResult> signedUp;
    client->SignUp(email, "a long enough password", [&](engine::BackendResult r, engine::BackendUser) { signedUp = r; });
    EXPECT_TRUE(Await([&] { return signedUp.has_value(); }));
    EXPECT_TRUE(signedUp && signedUp->ok()) << (signedUp ? signedUp->message : "no answer");
    return client;
  }

  // Plays frames until `done` holds, giving the network real time.
  template <typename F>
  bool Await(F done, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine_->Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Signs the controller in, stores `bytes` as the player's avatar and makes the
  // games-service picture address `address(uid)`.
  template <typename Address>
  void StoreAvatar(const std::string& bytes, Address address) {
    LeaderBoardController& controller = Controller();
    std::optional<bool> signedIn;
    controller.Authentication([&](bool ok) { signedIn = ok; });
    ASSERT_TRUE(Await([&] { return signedIn.has_value(); }));
    ASSERT_TRUE(*signedIn);
    const std::string uid = controller.client()->CurrentUser().uid;
    std::optional<engine::BackendResult> put, set;
    controller.client()->PutFile("usersAvatar/" + uid + ".jpg", bytes,
                                 [&](engine::BackendResult r, std::string) { put = r; });
    ASSERT_TRUE(Await([&] { return put.has_value(); }));
    ASSERT_TRUE(put->ok()) << put->message;
    controller.client()->SetGamesPlayer("Whiskers", address(uid), [&](engine::BackendResult r) { set = r; });
    ASSERT_TRUE(Await([&] { return set.has_value(); }));
    ASSERT_TRUE(set->ok()) << set->message;
  }

  // The board as the game's games-service client reads it.
  engine::Board Read(const std::string& board) {
    bool answered = false;
    engine::Board rows;
    Controller().client()->GetBoard(board, 10, [&](engine::BackendResult r, engine::Board b) {
      EXPECT_TRUE(r.ok()) << r.message;
      rows = std::move(b);
      answered = true;
    });
    EXPECT_TRUE(Await([&] { return answered; }));
    return rows;
  }

  std::unique_ptr<backend::Backend> backend_;
};

}  // namespace boards_test
