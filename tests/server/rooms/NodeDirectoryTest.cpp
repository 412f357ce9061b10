// The directory of room servers in the backend's store: room servers report in with
// the shared secret, players learn the nodes at connect, and a lobby lists the rooms
// of every node.
#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/RoomTestKit.h"
#include "fixtures/ServerProcess.h"
#include "platform/rooms/RoomPlacement.h"
#include "server/ServerTestSupport.h"
#include "server/rooms/NodeDirectory.h"

namespace {

using namespace server_test;
using namespace testing_support;

// Backend and room servers must hold the same text. The "wrong secret" case below has the same
// length and differs only in its last character, so comparing lengths or a beginning would not be
// enough to refuse it.
constexpr const char* kSecret = "a-long-shared-secret-for-the-room-servers";

class NodeDirectoryTest : public BackendTest {
 protected:
  void SetUp() override {
    backend::BackendSettings settings = CheapSettings();
    settings.serverSecret = kSecret;
    // A report counts for two seconds. That is short enough for a test to wait it out, and long
    // for the server processes, which report every 50 ms: about 40 reports fit into one lifetime.
    settings.roomNodeSeconds = 2;
    Start(settings);
    // The temporary stream is flushed and closed at the end of this statement, so a server process
    // started later reads the whole file. The line break is in the file but not in the backend's
    // setting, so the process tests work only if it does not count as part of the secret.
    std::ofstream(secretFile) << kSecret << "\n";
  }
  // Posts one report as a room server would. The reply to an accepted report carries the node
  // directory, which the tests read back with ReadAnswer.
  Reply Report(const Json& body, const std::string& secret = kSecret) {
    return Call("POST", Url("/v1/rooms/nodes"), body.dump(), secret);
  }
  // Connects with the player's real token, again until the server knows both nodes.
  void ConnectKnowingNodes(TestClient& c, uint16_t port, const std::string& token) {
    // A server may take players before it has heard of the other node, so one connection is not
    // enough. The deadline is looked at between attempts. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      c.client.Connect({"127.0.0.1", port, "1", token});
      ASSERT_TRUE(PumpUntil({&c}, [&] { return c.client.IsConnected(); }));
      if (c.client.roomNodes().size() == 2) break;
      c.client.Disconnect();
      // The old connection must be over before the loop calls Connect on the same client again.
      PumpUntil({&c}, [&] { return c.client.state() == rooms::RoomClient::State::Disconnected; });
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(c.client.roomNodes().size(), 2u);
    c.client.JoinLobby("battleLobby");
    ASSERT_TRUE(PumpUntil({&c}, [&] { return c.client.InLobby(); }));
  }

  TempDir dir;
  // Built from dir, so it has to stay declared after it: members are initialised in the order of
  // their declaration.
  std::string secretFile = dir.path() + "/room-secret";
};

TEST_F(NodeDirectoryTest, OnlyRoomServersWithTheSecretReportIn) {
  // A room is an array of four entries, the third being its player count; "a broken room" below
  // stops after two. The lobbies may be left out altogether, as the report for port 5057 does.
  Json good = {{"address", "127.0.0.1"}, {"port", 5056}, {"lobbies", {{"battleLobby", {{"friend 1", 2, 1, true}}}}}};
  struct Case {
    const char* label;
    Json body;
    std::string secret;
    long status;
  };
  std::vector<Case> cases = {
      {"no secret", good, "", 401},
      {"wrong secret", good, "a-long-shared-secret-for-the-room-serverX", 401},
      {"a prefix of the secret", good, "a-long", 401},
      {"no port", {{"address", "127.0.0.1"}}, kSecret, 400},
      {"port out of range", {{"address", "127.0.0.1"}, {"port", 70000}}, kSecret, 400},
      {"unknown member", {{"address", "a"}, {"port", 1}, {"owner", "x"}}, kSecret, 400},
      {"a broken room", {{"address", "a"}, {"port", 1}, {"lobbies", {{"battleLobby", {{"friend", 2}}}}}}, kSecret, 400},
      {"a player count out of range",
       {{"address", "a"}, {"port", 1}, {"lobbies", {{"battleLobby", {{"friend", 2, 9999, true}}}}}}, kSecret, 400},
      {"a good report", good, kSecret, 200},
  };
  // The accepted report comes last. Had one of the refused ones been stored, such as address "a"
  // with port 1, the directory read below would hold more than two nodes.
  for (const Case& c : cases) EXPECT_EQ(Report(c.body, c.secret).status, c.status) << c.label;

  Reply second = Report({{"address", "127.0.0.1"}, {"port", 5057}});
  ASSERT_EQ(second.status, 200);
  auto nodes = roomserver::NodeDirectory::ReadAnswer(second.body);
  ASSERT_TRUE(nodes);
  ASSERT_EQ(nodes->size(), 2u);
  EXPECT_EQ((*nodes)[0].node, (rooms::RoomNode{"127.0.0.1", 5056}));
  EXPECT_EQ((*nodes)[0].lobbies.at("battleLobby").at(0).name, "friend 1");
  EXPECT_EQ((*nodes)[1].node, (rooms::RoomNode{"127.0.0.1", 5057}));

  // A node that stops reporting leaves the directory when its report runs out.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  // The directory is read through the answer to a report, so reading it again means reporting
  // again. After 2100 ms both earlier reports have run out; 5057 is listed because of this new
  // one, and 5056 is gone.
  nodes = roomserver::NodeDirectory::ReadAnswer(Report({{"address", "127.0.0.1"}, {"port", 5057}}).body);
  ASSERT_TRUE(nodes);
  ASSERT_EQ(nodes->size(), 1u);
  EXPECT_EQ((*nodes)[0].node.port, 5057);
}

TEST(NodeDirectoryClosedTest, WithNoSecretSetTheDirectoryIsNotThere) {
  // A backend of its own, because the fixture's SetUp sets a secret. The expected 404 instead of
  // 401 means the route is absent, not that it turns the caller away.
  backend::Backend server(CheapSettings());
  uint16_t port = server.Start();
  Reply r = Call("POST", "http://127.0.0.1:" + std::to_string(port) + "/v1/rooms/nodes",
                 Json{{"address", "a"}, {"port", 1}}.dump(), "");
  EXPECT_EQ(r.status, 404);
}

TEST_F(NodeDirectoryTest, TwoRoomServerProcessesShareTheDirectoryAndTheLobbyList) {
  // Port 0 lets the system choose a free port, so two servers can run side by side; ListeningPort
  // then gets the real number from each process.
  std::vector<std::string> args{"--port", "0", "--backend", Url(""), "--secret-file", secretFile,
                                "--report-ms", "50"};
  ServerProcess first(args), second(args);
  uint16_t p1 = ListeningPort(first), p2 = ListeningPort(second);
  ASSERT_TRUE(p1 && p2);
  Account alice = SignUp("alice@example.com"), bob = SignUp("bob@example.com"),
          carol = SignUp("carol@example.com");

  TestClient a, b, c;
  ConnectKnowingNodes(a, p1, alice.idToken);
  ConnectKnowingNodes(b, p2, bob.idToken);
  ConnectKnowingNodes(c, p2, carol.idToken);
  const std::vector<rooms::RoomNode>& nodes = a.client.roomNodes();
  EXPECT_EQ(b.client.roomNodes(), nodes);  // every player places rooms alike
  // Tries "friend 0", "friend 1" and so on until PlaceRoom returns the wanted index. There is no
  // upper limit: the search ends because some name falls on each node.
  auto nameOn = [&](size_t node) {
    for (int i = 0;; ++i) {
      std::string name = "friend " + std::to_string(i);
      if (rooms::PlaceRoom(name, nodes) == node) return name;
    }
  };
  std::string roomOne = nameOn(0), roomTwo = nameOn(1);
  JoinOrCreate(b, roomOne);
  JoinOrCreate(c, roomTwo);

  // Alice's server lists the rooms of both nodes.
  auto inList = [&](const std::string& name) {
    // The player count is part of the match, so a room listed before its creator is counted does
    // not satisfy the wait.
    for (const rooms::RoomInfo& r : a.client.roomList())
      if (r.name == name && r.playerCount == 1) return true;
    return false;
  };
  EXPECT_TRUE(PumpUntil({&a, &b, &c}, [&] { return inList(roomOne) && inList(roomTwo); },
                        std::chrono::seconds(10)));

  // And she meets Bob in his room, wherever it lives, on her one connection.
  JoinOrCreate(a, roomOne);
  EXPECT_TRUE(PumpUntil({&a, &b}, [&] { return b.seen.Has("entered 2"); }));
  // Entering a room that may live on another node must not show up for the player as a second
  // lobby join.
  EXPECT_EQ(std::count(a.seen.lines.begin(), a.seen.lines.end(), "lobby battleLobby"), 1);
  EXPECT_EQ(first.Terminate(), 0);
  EXPECT_EQ(second.Terminate(), 0);
}

TEST_F(NodeDirectoryTest, ANodeAddedLaterReachesPlayersAlreadyConnected) {
  std::vector<std::string> args{"--port", "0", "--backend", Url(""), "--secret-file", secretFile,
                                "--report-ms", "50"};
  ServerProcess first(args);
  uint16_t p1 = ListeningPort(first);
  ASSERT_TRUE(p1);
  Account alice = SignUp("alice@example.com"), bob = SignUp("bob@example.com");
  TestClient a;
  a.client.Connect({"127.0.0.1", p1, "1", alice.idToken});
  // Waiting for one node, not just for the connection, proves the first server's own report went
  // through before the second server starts.
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.client.roomNodes().size() == 1; }, std::chrono::seconds(10)));

  ServerProcess second(args);
  uint16_t p2 = ListeningPort(second);
  ASSERT_TRUE(p2);
  // Told on the open connection: no second Connected.
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.client.roomNodes().size() == 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(std::count(a.seen.lines.begin(), a.seen.lines.end(), "connected"), 1);

  // Alice places rooms on the new node as its own players do, and meets Bob there.
  TestClient b;
  // Bob connects to the new server and returns from here knowing both nodes, which makes the
  // comparison of the two lists below meaningful.
  ConnectKnowingNodes(b, p2, bob.idToken);
  EXPECT_EQ(a.client.roomNodes(), b.client.roomNodes());
  const std::vector<rooms::RoomNode>& nodes = b.client.roomNodes();
  // The order of the list is not assumed. The port tells which index the new node has: 0 if it
  // stands first, otherwise 1.
  size_t onSecond = nodes[0].port == p2 ? 0 : 1;
  std::string room;
  for (int i = 0; room.empty(); ++i)
    if (rooms::PlaceRoom("friend " + std::to_string(i), nodes) == onSecond) room = "friend " + std::to_string(i);
  JoinOrCreate(b, room);
  // Alice joins the lobby only now, so the news of the second node reached her while she was
  // connected but in no lobby.
  a.client.JoinLobby("battleLobby");
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.client.InLobby(); }));
  JoinOrCreate(a, room);
  // "joined" and not "created": she found Bob's room on the second node instead of opening one of
  // the same name elsewhere.
  EXPECT_TRUE(a.seen.Has("joined"));
  EXPECT_TRUE(PumpUntil({&a, &b}, [&] { return b.seen.Has("entered 2"); }));
  EXPECT_EQ(first.Terminate(), 0);
  EXPECT_EQ(second.Terminate(), 0);
}

// A room server whose reports are refused knows no nodes: it takes players but makes
// no room, which might belong to another node, until its report goes through.
TEST(NodeDirectoryLateTest, ARoomServerThatHasNotReachedTheDirectoryMakesNoRoomsUntilItHas) {
  TempDir dir;
  std::string secretFile = dir.path() + "/room-secret";
  std::ofstream(secretFile) << kSecret << "\n";
  backend::BackendSettings settings = CheapSettings();
  // Only the room server's reports fail on this secret. The same backend still signs Alice up and
  // vouches for her token, so she can connect while the directory stays closed to the server.
  settings.serverSecret = "another-secret-than-the-room-servers-one";
  // Held by pointer so that it can be destroyed in the middle of the test, before a second backend
  // takes over its port.
  auto refusing = std::make_unique<backend::Backend>(settings);
  uint16_t port = refusing->Start();
  std::string url = "http://127.0.0.1:" + std::to_string(port);
  Reply signUp = Call("POST", url + "/v1/accounts/signUp",
                      Json{{"email", "alice@example.com"}, {"password", "secret-1"}}.dump());
  ASSERT_EQ(signUp.status, 200) << signUp.body;
  ServerProcess rooms({"--port", "0", "--backend", url, "--secret-file", secretFile, "--report-ms", "50"});
  uint16_t roomPort = ListeningPort(rooms);
  ASSERT_TRUE(roomPort);

  TestClient a;
  a.client.Connect({"127.0.0.1", roomPort, "1", signUp.json()["idToken"].get<std::string>()});
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.client.IsConnected(); }));
  a.client.JoinLobby("battleLobby");
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.client.InLobby(); }));
  EXPECT_TRUE(a.client.roomNodes().empty());
  a.client.JoinOrCreateRoom("friend 1", {});
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.seen.Has("joinFailed -1"); }));

  // The backend comes back on its address with the servers' secret: the next report
  // goes through, and the connected player is told the nodes.
  refusing->Stop();
  refusing.reset();
  settings.serverSecret = kSecret;
  // The room server was given the backend's URL when it started, so the new backend must listen on
  // the very same port. That works only after the old one has been stopped and destroyed above.
  settings.port = port;
  backend::Backend answering(settings);
  ASSERT_EQ(answering.Start(), port);
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.client.roomNodes().size() == 1; }, std::chrono::seconds(10)));
  // The node is listed with the port the server really got, not with the 0 from its command line.
  EXPECT_EQ(a.client.roomNodes()[0], (rooms::RoomNode{"127.0.0.1", roomPort}));
  JoinOrCreate(a, "friend 1");
  EXPECT_TRUE(a.seen.Has("created"));
  EXPECT_EQ(std::count(a.seen.lines.begin(), a.seen.lines.end(), "connected"), 1);
  EXPECT_EQ(rooms.Terminate(), 0);
}

}  // namespace
