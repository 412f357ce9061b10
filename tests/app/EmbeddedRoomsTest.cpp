// The game's room service at start-up: the in-process one on loopback, or the
// configured one; the engine services the room client every frame and while paused.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/EmbeddedRooms.h"
#include "fixtures/FakeBackendVerify.h"
#include "fixtures/GameFixture.h"
#include "fixtures/TestSupport.h"
#include "multiplayer/RoomConnector.h"
#include "platform/rooms/RoomService.h"
#include "platform/storage/DataFolder.h"
#include "services/configuration/GameConfiguration.h"

namespace {

using namespace testing_support;

// A listener for the connector's events that counts how often it was raised, so a test can tell
// one call from none or several.
struct Count {
  int n = 0;
  void Raised() { ++n; }
};

class EmbeddedRoomsTest : public EngineTest {
 protected:
  // Both values are set through static calls and would outlive the test, so they are reset for the
  // next one.
  ~EmbeddedRoomsTest() override {
    rooms::RoomService::SetTokenSource(nullptr);
    EmbeddedRooms::SetBackendUrl("");
  }
  // Destroys the connectors while the fixture's members, such as the fake backend, still exist.
  void TearDown() override { engine().DestroySceneObjects(); }

  // Runs engine frames (paused ones too) until `done` holds; the test never services a client.
  bool FramesUntil(const std::function<bool()>& done) {
    // The limit is in real time, not frames, because the replies come over a socket at their own
    // pace. The short sleep gives the other side time to answer.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      engine().Frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A last look, since the condition may have come true during the final pause.
    return done();
  }
  RoomConnector* Connector(const std::string& name) {
    return Make(name)->AddComponent<RoomConnector>();
  }
  // Takes the connector through connection, lobby and room, waiting for each state before asking
  // for the next. A failed ASSERT returns from this helper, skipping its remaining steps.
  void Enter(RoomConnector& r, const std::string& room) {
    r.Connect();
    ASSERT_TRUE(FramesUntil([&] { return r.client()->IsConnected(); }));
    r.JoinLobby("battleLobby");
    ASSERT_TRUE(FramesUntil([&] { return r.client()->InLobby(); }));
    r.JoinOrCreateRoom(room);
    ASSERT_TRUE(FramesUntil([&] { return r.client()->InRoom(); }));
  }

  // Stands in for the backend that the room service asks about a player's token; here token-alice
  // belongs to the user alice.
  FakeBackendVerify backend;
};

TEST_F(EmbeddedRoomsTest, WithNoRoomServerConfiguredTheGameMeetsInItsOwnRoomService) {
  GameConfiguration configuration;
  EmbeddedRooms embedded(configuration);
  ASSERT_TRUE(embedded.running());
  EXPECT_TRUE(rooms::RoomService::Endpoint().Known());
  EmbeddedRooms::SetBackendUrl(backend.url());
  rooms::RoomService::SetTokenSource([] { return std::string("token-alice"); });

  RoomConnector* connector = Connector("NetworkScene connector");
  // The connector must use the engine's own client, because that is the one the engine services
  // during its frames.
  ASSERT_EQ(connector->client(), &rooms::RoomService::Of(engine()).client());
  Count joined;
  connector->JoinedRoom.Add(&joined, &Count::Raised);
  Enter(*connector, "friend alice");
  EXPECT_EQ(joined.n, 1);
  EXPECT_EQ(connector->client()->userId(), "alice");
  // At least one request shows that the token was checked with the backend and not simply
  // believed.
  EXPECT_GE(backend.requests(), 1);

  // In the background the engine still services the link: a second player coming in
  // is heard while the game stands paused.
  engine().SetApplicationPaused(true);
  // This client is not the engine's, so pumpOther has to service it by hand between frames. The
  // first player's client gets no such help, which is what the test is about.
  rooms::RoomClient other;
  other.Connect({"127.0.0.1", rooms::RoomService::Endpoint().port, "1", "token-bob"});
  auto pumpOther = [&](const std::function<bool()>& done) {
    return FramesUntil([&] {
      other.Service();
      return done();
    });
  };
  ASSERT_TRUE(pumpOther([&] { return other.IsConnected(); }));
  other.JoinLobby("battleLobby");
  ASSERT_TRUE(pumpOther([&] { return other.InLobby(); }));
  other.JoinOrCreateRoom("friend alice", rooms::RoomOptions{});
  ASSERT_TRUE(pumpOther([&] { return other.InRoom(); }));
  // Read from the first player's side: the count reaches 2 only if that client heard the newcomer
  // while the engine was paused.
  EXPECT_TRUE(pumpOther([&] { return connector->client()->room()->ActiveCount() == 2; }));
  engine().SetApplicationPaused(false);
}

TEST_F(EmbeddedRoomsTest, WithNoBackendToAskTheConnectionFailsWithItsEvent) {
  GameConfiguration configuration;
  EmbeddedRooms embedded(configuration);
  // A token is supplied but no backend URL is set, so the token cannot be checked and the
  // connector must raise ConnectFailed instead of waiting on.
  rooms::RoomService::SetTokenSource([] { return std::string("token-alice"); });
  RoomConnector* connector = Connector("NetworkScene connector");
  Count failed;
  connector->ConnectFailed.Add(&failed, &Count::Raised);
  connector->Connect();
  EXPECT_TRUE(FramesUntil([&] { return failed.n == 1; }));
  EXPECT_FALSE(connector->client()->IsConnected());
}

TEST_F(EmbeddedRoomsTest, AConfiguredRoomServerIsUsedAndNoneStarted) {
  struct Case {
    const char* address;
    bool known;
    uint16_t port;
  };
  // One good address and four bad ones: no port, port 0, a port above 65535 and no host. A bad one
  // must leave the endpoint unknown with port 0.
  for (const Case& c : {Case{"rooms.example:5056", true, 5056}, Case{"rooms.example", false, 0},
                        Case{"rooms.example:0", false, 0}, Case{"rooms.example:99999", false, 0},
                        Case{":5056", false, 0}}) {
    // The endpoint is shared by the whole process, so it is cleared to make sure the checks see
    // this round's result.
    rooms::RoomService::SetEndpoint({});
    GameConfiguration configuration;
    configuration.roomServerAddress = c.address;
    LogCapture log;
    EmbeddedRooms embedded(configuration);
    EXPECT_FALSE(embedded.running()) << c.address;
    EXPECT_EQ(rooms::RoomService::Endpoint().Known(), c.known) << c.address;
    EXPECT_EQ(rooms::RoomService::Endpoint().port, c.port) << c.address;
    // A bad address is logged exactly once and a good one not at all.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "is not HOST:PORT"), c.known ? 0 : 1) << c.address;
  }
  rooms::RoomService::SetEndpoint({});
}

class EmbeddedRoomsReadOnlyTest : public GameTest {};

TEST_F(EmbeddedRoomsReadOnlyTest, NotStartedWhenAnotherGameHasTheDataFolder) {
  // Takes the folder as a second game would; the next line makes sure this test's engine really is
  // the one left without it.
  engine::DataFolder otherGame(dataDir_.string());
  ASSERT_TRUE(engine::Application::dataFolderReadOnly());
  rooms::RoomService::SetEndpoint({});
  LogCapture log;
  // The braces matter: with parentheses around GameConfiguration() this would declare a function
  // instead of an object.
  EmbeddedRooms embedded{GameConfiguration()};
  EXPECT_FALSE(embedded.running());
  EXPECT_FALSE(rooms::RoomService::Endpoint().Known());
  EXPECT_TRUE(log.Has("another game has the data folder"));
}

}  // namespace
