// The room connector against a room server on loopback.
#include <gtest/gtest.h>

#include "fixtures/RoomTestKit.h"
#include "fixtures/TestSupport.h"
#include "multiplayer/RoomConnector.h"
#include "multiplayer/SerializeUtils.h"

namespace {

using namespace testing_support;

// Writes down the connector's events in the order they came.
struct EventLog {
  // Every handler appends here, so the order across different events can be compared as one list.
  std::vector<std::string> lines;
  void Connected() { lines.push_back("Connected"); }
  void JoinedLobby() { lines.push_back("JoinedLobby"); }
  void JoinedRoom() { lines.push_back("JoinedRoom"); }
  void ConnectFailed() { lines.push_back("ConnectFailed"); }
  void JoinRoomFailed() { lines.push_back("JoinRoomFailed"); }
  // Keeps the number the event carried, so a refusal reads as "code 32765" and can be told from
  // the plain JoinRoomFailed.
  void Code(int16_t code) { lines.push_back("code " + std::to_string(code)); }
  void PlayerLeft(const rooms::RoomPlayer& p) { lines.push_back("left " + std::to_string(p.actor)); }
  // Stands in for a handler that fails; it writes no line itself.
  void Throw(const rooms::RoomPlayer&) { throw std::runtime_error("a handler failed"); }
  // The text goes in unprefixed, so expected lists hold the status message itself between the
  // event names.
  void Status(const std::string& text) { lines.push_back(text); }
};

// One loopback server and up to three clients serve each test. A test makes a connector per user,
// hooks an EventLog to it, then moves it through connect, lobby and room. PumpUntil drives the
// named clients until a condition holds, so each wait must name the clients whose traffic it
// depends on.
class RoomConnectorTest : public EngineTest {
 protected:
  // The scene goes before the clients it talks through, as in the game.
  void TearDown() override { engine().DestroySceneObjects(); }

  // The connector belongs to the scene object, so the returned pointer is good until TearDown
  // destroys the scene. The token is built from the user name, which gives each client its own
  // identity on the server.
  RoomConnector* MakeConnector(TestClient& c, const std::string& user) {
    auto* connector = Make("RoomConnector " + user)->AddComponent<RoomConnector>();
    connector->Bind(c.client, {"127.0.0.1", server.port(), "", "token-" + user});
    return connector;
  }
  // Hooks the log to all eight events. Call it before Connect when the test expects "Connected" in
  // the log; handlers added later miss what was already raised.
  void Listen(RoomConnector& r, EventLog& log) {
    r.Connected.Add(&log, &EventLog::Connected);
    r.JoinedLobby.Add(&log, &EventLog::JoinedLobby);
    r.JoinedRoom.Add(&log, &EventLog::JoinedRoom);
    r.ConnectFailed.Add(&log, &EventLog::ConnectFailed);
    r.JoinRoomFailed.Add(&log, &EventLog::JoinRoomFailed);
    r.OnRoomConnectFailedEvent.Add(&log, &EventLog::Code);
    r.OnPlayerDisconected.Add(&log, &EventLog::PlayerLeft);
    r.StatusMessage.Add(&log, &EventLog::Status);
  }
  // Connects, joins "battleLobby" and joins or creates `room`.
  void Enter(RoomConnector& r, TestClient& c, const std::string& room) {
    // Each step waits for the state the next one needs: connected before the lobby, in the lobby
    // before the room. A failed ASSERT here returns from Enter alone, and the calling test goes
    // on.
    r.Connect();
    ASSERT_TRUE(PumpUntil({&c}, [&] { return c.client.IsConnected(); }));
    r.JoinLobby("battleLobby");
    ASSERT_TRUE(PumpUntil({&c}, [&] { return c.client.InLobby(); }));
    r.JoinOrCreateRoom(room);
    // Read before any pumping, so this is the timeout set by the join call itself. Once the room
    // is entered it becomes 10000, as the first test checks.
    EXPECT_EQ(c.client.timeouts().disconnectMs, 8000u);
    ASSERT_TRUE(PumpUntil({&c}, [&] { return c.client.InRoom(); }));
  }

  // Declared before the clients, so it is destroyed after them: members go in reverse order, and
  // TearDown has already removed the connectors by then.
  TestRoomServer server;
  TestClient a, b, c;
};

TEST_F(RoomConnectorTest, EnteringARoomRaisesTheEventsAndSetsTheRoomTimeouts) {
  RoomConnector* ra = MakeConnector(a, "alice");
  EventLog log;
  Listen(*ra, log);
  Enter(*ra, a, "randomMatchName 0");
  // The status line sits between the lobby and the room events because it is sent when the join is
  // requested, not when it succeeds. A refused join writes the same text.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Connected", "JoinedLobby",
                                                 "Room greated, room name: randomMatchName 0",
                                                 "JoinedRoom"}));
  EXPECT_EQ(a.client.timeouts().disconnectMs, 10000u);
  EXPECT_EQ(a.client.timeouts().quickResends, 3u);
  EXPECT_EQ(a.client.timeouts().maxResends, 10u);
  EXPECT_EQ(a.client.keepAliveInBackground(), std::chrono::seconds(30));
  // The cast makes a failure print the code as a number; a bare uint8_t would print as a
  // character.
  for (uint8_t code : {65, 68, 82}) EXPECT_TRUE(a.client.IsRegistered(code)) << int(code);
}

TEST_F(RoomConnectorTest, AFullRoomGivesItsCodeBeforeThePlainFailure) {
  RoomConnector* ra = MakeConnector(a, "alice");
  RoomConnector* rb = MakeConnector(b, "bob");
  RoomConnector* rc = MakeConnector(c, "carol");
  EventLog la, lb, lc;
  Listen(*ra, la);
  Listen(*rb, lb);
  // Alice creates the room and Bob fills it, which makes it 2 of 2 before Carol looks.
  Enter(*ra, a, "randomMatchName 0");
  Enter(*rb, b, "randomMatchName 0");

  Listen(*rc, lc);
  rc->Connect();
  ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return c.client.IsConnected(); }));
  rc->JoinLobby("battleLobby");
  // Waits for the list and not just for the lobby, because an empty list makes
  // CanUserConnectToRoom return true and the next check would then fail.
  ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return !c.client.roomList().empty(); }));
  EXPECT_FALSE(rc->CanUserConnectToRoom("randomMatchName 0"));  // 2 of 2
  EXPECT_TRUE(rc->CanUserConnectToRoom("randomMatchName 1"));   // no such room
  // Drops Carol's "Connected" and "JoinedLobby", so the count of three below covers the join
  // attempt alone: status, code, failure.
  lc.lines.clear();
  rc->JoinOrCreateRoom("randomMatchName 0");
  ASSERT_TRUE(PumpUntil({&a, &b, &c}, [&] { return lc.lines.size() == 3; }));
  EXPECT_EQ(lc.lines, (std::vector<std::string>{"Room greated, room name: randomMatchName 0",
                                                "code 32765", "JoinRoomFailed"}));

  // Bob leaves (for the background); Alice hears it even past a failing handler.
  ra->OnPlayerDisconected.Add(&la, &EventLog::Throw);
  ra->OnPlayerDisconected.Add(&la, &EventLog::PlayerLeft);
  rb->OnLeftRoom();
  // Alice's log still holds the lines from entering, so the wait looks at the last line and not at
  // the size. Calling rfind with position 0 is a prefix test, which matches "left 2" or any other
  // actor.
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return !b.client.InRoom() && !la.lines.empty() &&
                                               la.lines.back().rfind("left", 0) == 0; }));
  // Bob entered second and has actor number 2. After leaving this way he stays in Alice's player
  // list, marked inactive, so the lookup still finds him.
  EXPECT_TRUE(a.client.room()->Player(2)->inactive);
}

// Covers the two cases that allow joining: a room missing from the list and a listed room with a
// free place. The full room is covered in the test above.
TEST_F(RoomConnectorTest, CanUserConnectToRoomReadsTheLobbyList) {
  RoomConnector* ra = MakeConnector(a, "alice");
  RoomConnector* rc = MakeConnector(c, "carol");
  EventLog lc;
  rc->Connect();
  ASSERT_TRUE(PumpUntil({&c}, [&] { return c.client.IsConnected(); }));
  rc->JoinLobby("battleLobby");
  ASSERT_TRUE(PumpUntil({&c}, [&] { return c.client.InLobby(); }));
  EXPECT_TRUE(rc->CanUserConnectToRoom("randomMatchName 0"));  // empty list
  Enter(*ra, a, "randomMatchName 0");
  // Enter pumped Alice alone, so Carol's list is still empty here; pumping both lets the update
  // for the new room reach her while she stays in the lobby.
  ASSERT_TRUE(PumpUntil({&a, &c}, [&] { return !c.client.roomList().empty(); }));
  EXPECT_TRUE(rc->CanUserConnectToRoom("randomMatchName 0"));  // 1 of 2
}

TEST_F(RoomConnectorTest, AFailedConnectionEndsInConnectFailed) {
  auto* r = Make("RoomConnector")->AddComponent<RoomConnector>();
  r->Bind(a.client, {"127.0.0.1", server.port(), "", "token-alice"});
  // Set between Bind and Connect. Address and token have the same form as in the connections that
  // succeed, so the version is what makes this one fail.
  r->gameVersion = "0";
  EventLog log;
  Listen(*r, log);
  r->Connect();
  ASSERT_TRUE(PumpUntil({&a}, [&] { return !log.lines.empty(); }));
  // No "Connected" comes first and no "code" line either: the code event belongs to room failures.
  EXPECT_EQ(log.lines, std::vector<std::string>{"ConnectFailed"});
}

TEST_F(RoomConnectorTest, TheRoundTypesTravelByteForByte) {
  RoomConnector* ra = MakeConnector(a, "alice");
  RoomConnector* rb = MakeConnector(b, "bob");
  Enter(*ra, a, "room");
  Enter(*rb, b, "room");
  std::vector<AttackChoice> attacks{{{0.5f, -2.0f}, 1500}, {{-1.25f, 3.0f}, 0}};
  std::vector<DefenseChoice> defenses{{attacks[0], 0.9f, 0.0f}, {attacks[1], 0.1f, 1.0f}};
  RoundResult yours{1, 2, 95, 30}, theirs{2, 2, 80, 5};
  // Sent first, to a view that does not exist in the room, so the two calls after it also show
  // that a refusal does not stop later calls.
  a.client.SendRemoteCall(2001, "AttackChoiceSent", rooms::CallTarget::Others,
                          {rooms::PlayerRef{1}, SerializeUtils::ToValue(attacks)});
  a.client.SendRemoteCall(1, "DefenseChoiceSent", rooms::CallTarget::Others,
                          {rooms::PlayerRef{1}, SerializeUtils::ToValue(defenses)});
  a.client.SendRemoteCall(1, "ShowRoundResult", rooms::CallTarget::Others,
                          {SerializeUtils::ToValue(yours), SerializeUtils::ToValue(theirs)});
  // Both sides must be waited for: Bob's two delivered calls and the refusal, which comes back to
  // Alice as the sender.
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.seen.calls.size() == 2 && a.seen.Has("refused 6"); }));
  // View 2001 is not an object in this room: refused; the scene view 1 carries the rest.
  const rooms::RemoteCall& d = b.seen.calls[0];
  EXPECT_EQ(SerializeUtils::DefenseChoicesFrom(d.args[1]), defenses);
  // Looks below the typed reader: the first array element must be a custom value whose bytes equal
  // the serializer's output for the same choice.
  const rooms::CustomValue* raw = d.args[1].Get<rooms::Array>()->front().Get<rooms::CustomValue>();
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->bytes, SerializeUtils::SerializeDefenseChoice(defenses[0]));
  const rooms::RemoteCall& r = b.seen.calls[1];
  EXPECT_EQ(SerializeUtils::RoundResultFrom(r.args[0]), yours);
  EXPECT_EQ(SerializeUtils::RoundResultFrom(r.args[1]), theirs);

  a.client.Instantiate("NetworkPlayer", {0, 0, 0}, {0, 0, 0, 1}, 0);
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.seen.objects.size() == 1; }));
  // Uses the view id that Bob saw, so the object is known on his side before the call goes out.
  // The same method that was refused for view 2001 now arrives as his third call.
  a.client.SendRemoteCall(b.seen.objects[0].viewId, "AttackChoiceSent", rooms::CallTarget::Others,
                          {rooms::PlayerRef{1}, SerializeUtils::ToValue(attacks)});
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.seen.calls.size() == 3; }));
  EXPECT_EQ(SerializeUtils::AttackChoicesFrom(b.seen.calls[2].args[1]), attacks);
}

// The same object and method added twice gives two entries, run in the order they were added.
// Removal needs both object and method to match and takes one entry: from Connected, Connected,
// JoinedLobby it leaves Connected, JoinedLobby.
TEST(MulticastTest, EachRegistrationRunsAndOneRemovalTakesOneAway) {
  Multicast<> event;
  EventLog log;
  event.Raise();  // no handlers: nothing
  event.Add(&log, &EventLog::Connected);
  event.Add(&log, &EventLog::Connected);
  event.Add(&log, &EventLog::JoinedLobby);
  event.Raise();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Connected", "Connected", "JoinedLobby"}));
  log.lines.clear();
  event.Remove(&log, &EventLog::Connected);
  EventLog other;
  event.Remove(&other, &EventLog::JoinedLobby);  // another object's: nothing removed
  event.Raise();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Connected", "JoinedLobby"}));
}

}  // namespace
