// Two or three clients in one process meet through a room server on loopback.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <optional>

#include "fixtures/RoomTestKit.h"

namespace {

using namespace testing_support;
using rooms::CallTarget;
using rooms::Table;

// One server and three clients that stay unconnected until a test connects them. Tests that need a
// fourth player create it themselves and pump it themselves.
class RoomServiceTest : public ::testing::Test {
 protected:
  // A and B in the room "randomMatchName 0", A first.
  void MeetInRoom(const std::string& room = "randomMatchName 0") {
    // The order matters: Alice creates the room and is actor 1 and master, Bob is actor 2. Many
    // tests below use these numbers directly. A failed ASSERT in here does not stop the calling
    // test.
    ConnectToLobby(a, server.port(), "alice");
    ConnectToLobby(b, server.port(), "bob");
    JoinOrCreate(a, room);
    JoinOrCreate(b, room);
    // Bob being in the room does not mean Alice has heard of him. Waiting for her note lets the
    // tests rely on both views of the room.
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.seen.Has("entered 2"); }));
  }
  bool Pump(const std::function<bool()>& done,
            std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    // Services just these three clients while it waits. A client not in the list stands still, so
    // tests with another one call PumpUntil with their own list.
    return PumpUntil({&a, &b, &c}, done, timeout);
  }

  // Declared before the clients and therefore destroyed after them, so the server still exists
  // while they go away.
  TestRoomServer server;
  TestClient a, b, c;
};

TEST_F(RoomServiceTest, TwoClientsJoinOrCreateOneRoomAsActorsOneAndTwo) {
  MeetInRoom();
  EXPECT_TRUE(a.seen.Has("created"));
  EXPECT_TRUE(b.seen.Has("joined"));
  EXPECT_EQ(a.client.localActor(), 1);
  EXPECT_EQ(b.client.localActor(), 2);
  EXPECT_TRUE(a.client.IsMasterClient());
  EXPECT_FALSE(b.client.IsMasterClient());
  EXPECT_EQ(a.client.userId(), "alice");
  ASSERT_NE(b.client.room(), nullptr);
  EXPECT_EQ(b.client.room()->players.size(), 2u);
  EXPECT_EQ(b.client.room()->masterActor, 1);

  // A third player in the lobby sees the room: its name, 2 of 2, open.
  ConnectToLobby(c, server.port(), "carol");
  ASSERT_TRUE(Pump([&] { return !c.client.roomList().empty(); }));
  const rooms::RoomInfo& info = c.client.roomList().front();
  EXPECT_EQ(info.name, "randomMatchName 0");
  EXPECT_EQ(info.maxPlayers, 2);
  EXPECT_EQ(info.playerCount, 2);
  // Full and closed are two different things: with both seats taken the room is still open. They
  // also have different refusal codes, 32765 for full and 32764 for closed.
  EXPECT_TRUE(info.open);
}

TEST_F(RoomServiceTest, JoinFailuresCarryTheirCodes) {
  MeetInRoom();
  ConnectToLobby(c, server.port(), "carol");
  struct Case {
    const char* what;
    std::function<void()> ask;
    const char* expected;
  };
  // JoinRoom does not create a missing room, and a failed CreateRoom is reported as createFailed
  // instead of joinFailed. All three requests go out on one connection, so a refusal must leave
  // the client able to ask again.
  const Case cases[] = {
      {"full", [&] { c.client.JoinOrCreateRoom("randomMatchName 0", {}); }, "joinFailed 32765"},
      {"missing", [&] { c.client.JoinRoom("nobody here"); }, "joinFailed 32758"},
      {"taken name", [&] { c.client.CreateRoom("randomMatchName 0", {}); }, "createFailed 32766"},
  };
  for (const Case& k : cases) {
    // Cleared so that a note from an earlier request cannot satisfy the wait for this one.
    c.seen.lines.clear();
    k.ask();
    EXPECT_TRUE(Pump([&] { return c.seen.Has(k.expected); })) << k.what;
    EXPECT_FALSE(c.client.InRoom()) << k.what;
  }

  // A room closed by its player refuses newcomers with 32764.
  TestClient d;
  ConnectToLobby(d, server.port(), "dave");
  JoinOrCreate(d, "randomMatchName 1");
  d.client.SetRoomOpen(false);
  // Without this wait Carol's request could reach the server before the room is closed, and she
  // would simply get in.
  ASSERT_TRUE(PumpUntil({&d}, [&] { return d.seen.Has("closed"); }));
  c.seen.lines.clear();
  c.client.JoinOrCreateRoom("randomMatchName 1", {});
  EXPECT_TRUE(PumpUntil({&c, &d}, [&] { return c.seen.Has("joinFailed 32764"); }));
}

TEST_F(RoomServiceTest, PropertiesAndRemoteCallsReachTheOtherInOrder) {
  MeetInRoom();
  Table props;
  props.Set("id", "alice");
  props.Set("name", "Alice");
  props.Set("hearts", int32_t(3));
  ASSERT_TRUE(a.client.SetLocalPlayerProperties(props));
  // The index travels as the second argument, so that a lost, doubled or swapped call can be told
  // from its neighbours.
  for (int32_t i = 0; i < 50; ++i)
    a.client.SendRemoteCall(1, "OnOpponetCatchProgress", CallTarget::Others, {float(i) / 50, i});
  a.client.SendRemoteCall(1, "OnPlayersReady", CallTarget::All, {});
  // Bob gets the 50 calls to Others and the one to All, 51 together. Alice gets only the one to
  // All.
  ASSERT_TRUE(Pump([&] { return b.seen.calls.size() == 51 && a.seen.calls.size() == 1; }));

  // No further wait is needed: the properties were sent before the calls, and operations of one
  // sender arrive in their order.
  ASSERT_TRUE(b.seen.HasPrefix("props 1"));
  const rooms::RoomPlayer* alice = b.client.room()->Player(1);
  ASSERT_NE(alice, nullptr);
  EXPECT_EQ(alice->properties, props);
  for (int32_t i = 0; i < 50; ++i) {
    const rooms::RemoteCall& call = b.seen.calls[i];
    EXPECT_EQ(call.sender, 1);
    EXPECT_EQ(call.method, "OnOpponetCatchProgress");
    ASSERT_EQ(call.args.size(), 2u);
    EXPECT_EQ(call.args[1], rooms::Value(i)) << "call " << i << " out of order";
  }
  // "All" reaches the sender too, "Others" does not.
  EXPECT_EQ(a.seen.calls[0].method, "OnPlayersReady");
  EXPECT_EQ(b.seen.calls[50].method, "OnPlayersReady");

  // A null value removes a key, and both sides see the change.
  Table removal;
  removal.Set("hearts", nullptr);
  a.client.SetLocalPlayerProperties(removal);
  // Find returning null means the key itself is gone, not that it is kept with a null value.
  ASSERT_TRUE(Pump([&] { return b.client.room()->Player(1)->properties.Find("hearts") == nullptr; }));
  EXPECT_EQ(a.client.room()->Player(1)->properties.Find("hearts"), nullptr);
}

TEST_F(RoomServiceTest, CallsOfOneTickGoAsOneBatchAndKeepTheirPlaceAmongOtherOperations) {
  MeetInRoom();
  Table props;
  props.Set("name", "Alice");
  // One tick: two calls, a property change, a third call.
  a.client.SendRemoteCall(1, "OnOpponetCatchProgress", CallTarget::Others, {0.25f});
  a.client.SendRemoteCall(1, "OnOpponentLoseLife", CallTarget::Others, {int32_t(2)});
  a.client.SetLocalPlayerProperties(props);
  a.client.SendRemoteCall(7, "OnPlayersReady", CallTarget::All, {});
  ASSERT_TRUE(Pump([&] { return b.seen.calls.size() == 3 && a.seen.calls.size() == 1; }));
  std::vector<std::string> order;
  // Bob's notes also hold his own joining and the like. Only the calls and Alice's property
  // changes are compared, in the order they came.
  for (const std::string& line : b.seen.lines)
    if (line.rfind("call ", 0) == 0 || line.rfind("props 1", 0) == 0) order.push_back(line);
  const std::vector<std::string> expected{"call OnOpponetCatchProgress", "call OnOpponentLoseLife",
                                          "props 1 {name: \"Alice\"}", "call OnPlayersReady"};
  // The property change splits the tick: two calls before it, one after. Putting all three calls
  // into one batch would move "OnPlayersReady" ahead of the change or the first two behind it.
  EXPECT_EQ(order, expected);
  EXPECT_EQ(b.seen.calls[1].args, (rooms::Array{int32_t(2)}));
  // The third call uses view 7 where the others use 1, so the view has to be carried for each
  // call.
  EXPECT_EQ(b.seen.calls[2].viewId, 7);
  for (const rooms::RemoteCall& call : b.seen.calls) EXPECT_EQ(call.sender, 1);
}

// A program running many clients waits on their sockets and services only a client
// whose socket has data; the call still arrives that way.
TEST_F(RoomServiceTest, AClientIsWokenByItsSocketsWhenACallArrives) {
  MeetInRoom();
  // Taken once, after Bob is in the room. The list is good for as long as he keeps this
  // connection.
  std::vector<int> sockets = b.client.descriptors();
  ASSERT_FALSE(sockets.empty());
  a.client.SendRemoteCall(1, "OnOpponetCatchProgress", CallTarget::Others, {0.5f});
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (b.seen.calls.empty() && std::chrono::steady_clock::now() < end) {
    // Alice is serviced in each round, so her call gets sent. Bob is serviced only when poll
    // reports data; a time-out (0) or an error (-1) leaves him alone. The 10 ms limit brings the
    // loop back to Alice.
    a.client.Service();
    std::vector<pollfd> wait;
    for (int fd : sockets) wait.push_back({fd, POLLIN, 0});
    if (poll(wait.data(), wait.size(), 10) > 0) b.client.Service();
  }
  ASSERT_EQ(b.seen.calls.size(), 1u);
  EXPECT_EQ(b.seen.calls[0].method, "OnOpponetCatchProgress");
}

// A peer that never said it reads batches still gets one frame per call, as before.
TEST_F(RoomServiceTest, EachReceiverGetsTheCallsInTheFormItReads) {
  rooms::RoomOptions three;
  // Raised to three because the rooms in the other tests are full with two players.
  three.maxPlayers = 3;
  ConnectToLobby(a, server.port(), "alice");
  a.client.JoinOrCreateRoom("three", three);
  ASSERT_TRUE(Pump([&] { return a.client.InRoom(); }));
  RawPeer batches(server.port()), classic(server.port());
  batches.Hello("bob");
  // Only Bob announces that he reads batches, and does so before joining, so the server knows it
  // by the time the calls come. Carol sends nothing of the kind.
  batches.SendFrame(rooms::Op::TakeCallBatches, {});
  classic.Hello("carol");
  for (RawPeer* p : {&batches, &classic}) {
    p->SendFrame(rooms::Op::JoinRoom, {int8_t(0), "three", int32_t(3), true, Table{}});
    // Waiting for each answer before the next peer joins makes Bob actor 2 and Carol actor 3.
    ASSERT_TRUE(p->NextFrame({rooms::Op::JoinedRoom}));
  }
  ASSERT_TRUE(Pump([&] { return a.client.room()->ActiveCount() == 3; }));
  for (int i = 0; i < 5; ++i) a.client.SendRemoteCall(1, "Ping", CallTarget::Others, {int32_t(i)});
  // The five calls were made with no Service in between, so this one sends them as a single tick.
  a.client.Service();

  // Both forms are accepted by NextFrame on purpose. If a peer is sent the wrong form, the
  // decoding below fails instead of the frame being passed over unseen.
  const auto calls = {rooms::Op::CallDelivered, rooms::Op::CallsDelivered};
  auto batch = batches.NextFrame(calls);
  ASSERT_TRUE(batch);
  std::vector<rooms::PackedCall> read;
  ASSERT_TRUE(rooms::ReadCallBatch(batch->data(), batch->size(), true, read));
  // One frame holds all five calls, each with its own sender, method and arguments, and in the
  // order they were made.
  ASSERT_EQ(read.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(read[i].sender, 1);
    EXPECT_EQ(std::string(read[i].method), "Ping");
    EXPECT_EQ(rooms::ReadArguments(read[i]), (rooms::Array{int32_t(i)}));
  }
  for (int i = 0; i < 5; ++i) {
    auto frame = classic.NextFrame(calls);
    ASSERT_TRUE(frame) << "call " << i;
    auto decoded = rooms::DecodeFrame(frame->data(), frame->size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(rooms::Op(decoded->op), rooms::Op::CallDelivered);
    // The whole argument list is compared, value types included: the sender as a PlayerRef, view 1
    // as an int8_t, the method as text and the arguments as a nested array.
    EXPECT_EQ(decoded->args, (rooms::Array{rooms::PlayerRef{1}, int8_t(1), "Ping", rooms::Array{int32_t(i)}}));
  }
}

TEST_F(RoomServiceTest, MethodCodesOfEachConnectionMeetTextNamesOfAnother) {
  // Alice's table and Bob's differ in order and content; Carol has none.
  ASSERT_TRUE(a.client.SetMethodNames({"OnPlayersReady", "OnOpponetCatchProgress"}));
  // The second name is "OnOpponetCatchProgress" in Alice's table and "ShowRoundResult" in Bob's. A
  // code passed on by its place, without translation, would come out as a different method.
  ASSERT_TRUE(b.client.SetMethodNames({"OnOpponetCatchProgress", "ShowRoundResult"}));
  rooms::RoomOptions three;
  three.maxPlayers = 3;
  // They join one after another, so Alice is actor 1, Bob 2 and Carol 3; the checks below pick out
  // calls by these numbers.
  for (auto [t, user] : {std::pair{&a, "alice"}, std::pair{&b, "bob"}, std::pair{&c, "carol"}}) {
    ConnectToLobby(*t, server.port(), user);
    t->client.JoinOrCreateRoom("three", three);
    ASSERT_TRUE(Pump([&] { return t->client.InRoom(); })) << user;
  }
  ASSERT_TRUE(Pump([&] { return a.client.room()->ActiveCount() == 3; }));
  a.client.SendRemoteCall(1, "OnOpponetCatchProgress", CallTarget::All, {0.5f});
  // In nobody's table, so there is no code for it and the name itself has to travel.
  a.client.SendRemoteCall(1, "NotInAnyTable", CallTarget::All, {});
  b.client.SendRemoteCall(1, "ShowRoundResult", CallTarget::Others, {int32_t(7)});
  // Known to Alice's table but not to Bob's, who sends it; "ShowRoundResult" above is the reverse.
  b.client.SendRemoteCall(1, "OnPlayersReady", CallTarget::Others, {});
  // Alice gets her own two calls to All and Bob's two, 4 in total. Carol gets the same 4. Bob gets
  // only Alice's 2, as his own went to Others.
  ASSERT_TRUE(Pump([&] { return a.seen.calls.size() == 4 && b.seen.calls.size() == 2 && c.seen.calls.size() == 4; }));
  // Each sender's calls in its order, as names, whatever codes carried them.
  auto from = [](const TestClient& t, int32_t sender) {
    std::vector<std::string> names;
    for (const rooms::RemoteCall& call : t.seen.calls)
      if (call.sender == sender) names.push_back(call.method);
    return names;
  };
  const std::vector<std::string> alices{"OnOpponetCatchProgress", "NotInAnyTable"};
  const std::vector<std::string> bobs{"ShowRoundResult", "OnPlayersReady"};
  EXPECT_EQ(from(a, 1), alices);
  EXPECT_EQ(from(b, 1), alices);
  EXPECT_EQ(from(c, 1), alices);
  EXPECT_EQ(from(a, 2), bobs);
  EXPECT_EQ(from(c, 2), bobs);
  EXPECT_TRUE(from(b, 2).empty());
  for (const rooms::RemoteCall& call : a.seen.calls)
    if (call.method == "ShowRoundResult") EXPECT_EQ(call.args, (rooms::Array{int32_t(7)}));
  // Bob received calls from Alice only, so here the position is fixed and index 0 is her first
  // call.
  EXPECT_EQ(b.seen.calls[0].args, (rooms::Array{0.5f}));
}

TEST_F(RoomServiceTest, ForgedPropertiesAreRefused) {
  MeetInRoom();
  Table forged;
  forged.Set("hearts", int32_t(0));
  b.client.SetPlayerProperties(1, forged);  // Alice's, not Bob's
  Table otherId;
  otherId.Set("id", "alice");
  b.client.SetLocalPlayerProperties(otherId);
  Table notText;
  notText.Set("id", int32_t(7));
  b.client.SetLocalPlayerProperties(notText);
  // One refusal for each forged change: another player's properties, an "id" that is not Bob's
  // user, and an "id" that is not text.
  ASSERT_TRUE(Pump([&] {
    return std::count(b.seen.lines.begin(), b.seen.lines.end(), "refused 5") == 3;
  }));
  Table own;
  own.Set("id", "bob");
  b.client.SetLocalPlayerProperties(own);
  // This accepted change was sent last. Once Alice has seen it, a forged one that slipped through
  // would have reached her too, so the checks for absence below need no waiting time.
  ASSERT_TRUE(Pump([&] { return a.seen.HasPrefix("props 2"); }));

  EXPECT_TRUE(a.client.room()->Player(1)->properties.empty());
  EXPECT_EQ(a.client.room()->Player(2)->properties, own);
  EXPECT_EQ(std::count_if(a.seen.lines.begin(), a.seen.lines.end(),
                          [](const std::string& l) { return l.rfind("props", 0) == 0; }),
            1);
}

TEST_F(RoomServiceTest, MasterIsHandedOverWhenItLeaves) {
  MeetInRoom();
  // False gives the seat up for good; true, used in other tests, leaves the player in the room as
  // inactive.
  a.client.LeaveRoom(false);
  ASSERT_TRUE(Pump([&] { return b.seen.Has("master 2") && a.seen.Has("leftRoom"); }));
  EXPECT_TRUE(b.seen.Has("left 1"));
  EXPECT_TRUE(b.client.IsMasterClient());
  EXPECT_FALSE(a.client.InRoom());
  // Leaving for good frees the seat: a newcomer takes it as actor 3.
  JoinOrCreate(a, "randomMatchName 0");
  // The seat is reused but the number is not: 1 and 2 have been given out, so she comes back as 3.
  // Bob also stays master although she made the room.
  EXPECT_EQ(a.client.localActor(), 3);
  EXPECT_FALSE(a.client.IsMasterClient());
}

TEST_F(RoomServiceTest, NetworkedObjectsAreReplayedToALateJoiner) {
  ConnectToLobby(a, server.port(), "alice");
  JoinOrCreate(a, "room");
  a.client.Instantiate("NetworkPlayer", {1, 2, 0}, {0, 0, 0, 1}, 0, {std::string("extra")});
  // The creator learns of her own object the same way as others do, through the client's
  // notification, and reads its view id there.
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.seen.objects.size() == 1; }));
  EXPECT_EQ(a.seen.objects[0].viewId, 1001);
  EXPECT_EQ(a.seen.objects[0].owner, 1);

  ConnectToLobby(b, server.port(), "bob");
  JoinOrCreate(b, "room");
  // Bob joined after the object was made, so what he sees here is the server's replay and not the
  // original announcement.
  ASSERT_TRUE(Pump([&] { return b.seen.objects.size() == 1; }));
  const rooms::NetworkObject& copy = b.seen.objects[0];
  EXPECT_EQ(copy.viewId, 1001);
  EXPECT_EQ(copy.owner, 1);
  EXPECT_EQ(copy.templateName, "NetworkPlayer");
  EXPECT_EQ(copy.position, (std::array<float, 3>{1, 2, 0}));
  EXPECT_EQ(copy.data, rooms::Array{std::string("extra")});

  // Calls travel on the object's view; an unknown view is refused.
  a.client.SendRemoteCall(1001, "OnRoundStart", CallTarget::All, {int32_t(1), int32_t(1)});
  a.client.SendRemoteCall(5001, "OnRoundStart", CallTarget::All, {});
  // Waiting for the refusal as well makes the count of 1 mean something: the call to view 5001 was
  // handled and did not reach Bob.
  ASSERT_TRUE(Pump([&] { return b.seen.calls.size() == 1 && a.seen.Has("refused 6"); }));
  EXPECT_EQ(b.seen.calls[0].viewId, 1001);

  // The object goes when its owner leaves for good.
  a.client.LeaveRoom(false);
  // Leaving with false is what removes the object, on the other side too; the room itself goes on
  // with Bob in it.
  EXPECT_TRUE(Pump([&] { return b.seen.Has("destroyed 1001"); }));
  EXPECT_TRUE(b.client.room()->objects.empty());
}

TEST_F(RoomServiceTest, APlayerWhoLeftInactiveRejoinsAsTheSameActor) {
  MeetInRoom();
  Table props;
  props.Set("id", "bob");
  props.Set("hearts", int32_t(2));
  b.client.SetLocalPlayerProperties(props);
  // Bob must not leave before his properties are in the room, since they are what he should find
  // on his return.
  ASSERT_TRUE(Pump([&] { return a.seen.HasPrefix("props 2"); }));

  b.client.LeaveRoom(true);
  ASSERT_TRUE(Pump([&] { return a.seen.Has("left 2 inactive"); }));
  // An inactive player stays in the room's list with a flag, and so keeps number, properties and
  // seat.
  EXPECT_TRUE(a.client.room()->Player(2)->inactive);
  // The seat is kept: the room is still full for a stranger.
  ConnectToLobby(c, server.port(), "carol");
  c.client.JoinOrCreateRoom("randomMatchName 0", {});
  ASSERT_TRUE(Pump([&] { return c.seen.Has("joinFailed 32765"); }));

  // Bob's phone comes back with a new connection, as after a sleep.
  b.client.Disconnect();
  // A new client object knows nothing of the earlier session. The server can connect it with the
  // kept seat only through the user "bob".
  TestClient b2;
  ConnectToLobby(b2, server.port(), "bob");
  JoinOrCreate(b2, "randomMatchName 0");
  EXPECT_EQ(b2.client.localActor(), 2);
  // This client never set any properties, so they can only have come from the server.
  EXPECT_EQ(b2.client.room()->Player(2)->properties, props);
  EXPECT_TRUE(PumpUntil({&a, &b2}, [&] { return a.seen.Has("entered 2 again"); }));
  EXPECT_FALSE(a.client.room()->Player(2)->inactive);
}

TEST_F(RoomServiceTest, AClosedRoomWithOnlyInactivePlayersGoesSoItsNameCanBeReused) {
  MeetInRoom("alice");  // a friend match is named after the challenger
  a.client.SetRoomOpen(false);
  // Bob's note shows that the server has closed the room before either player leaves it.
  ASSERT_TRUE(Pump([&] { return b.seen.Has("closed"); }));
  a.client.LeaveRoom(true);
  b.client.LeaveRoom(true);
  ASSERT_TRUE(Pump([&] { return a.seen.Has("leftRoom") && b.seen.Has("leftRoom"); }));
  // Alice noted "created" when she first made this room. Without clearing, the last check would
  // pass on that old line.
  a.seen.lines.clear();
  a.client.JoinOrCreateRoom("alice", {});
  ASSERT_TRUE(Pump([&] { return a.client.InRoom(); }));
  // A new room under the old name. Had the closed one still existed, the request would have been
  // refused as in the 32764 case above.
  EXPECT_TRUE(a.seen.Has("created"));
}

// Alice in "room" and one more player on a server that keeps a seat for `ttlMs`.
class RoomServiceTtlTest : public ::testing::Test {
 protected:
  // The seat time must be set before the server is built, so the server is created here and not
  // with the fixture. The second player stops in the lobby; a test that wants that player in the
  // room joins it.
  void Start(uint32_t ttlMs, const std::string& other) {
    auto settings = FastRoomSettings();
    settings.playerTtlMs = ttlMs;
    server.emplace(settings);
    ConnectToLobby(a, server->port(), "alice");
    ConnectToLobby(b, server->port(), other);
    JoinOrCreate(a, "room");
  }
  void LeaveInactive() {
    a.client.LeaveRoom(true);
    // Both conditions are needed. The notes are not cleared, so on a second leave "leftRoom" is
    // there already, and InRoom tells whether this leave is done.
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.seen.Has("leftRoom") && !a.client.InRoom(); }));
  }

  std::optional<TestRoomServer> server;
  TestClient a, b;
};

TEST_F(RoomServiceTtlTest, AnOpenRoomIsCleanedWhenItsLastInactivePlayerExpires) {
  Start(200, "walt");  // walt watches the lobby
  // The room has to be seen in the lobby first, or an empty list later would prove nothing.
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.client.roomList().size() == 1; }));
  LeaveInactive();
  EXPECT_EQ(server->server().roomCount(), 1u);  // kept while alice may come back
  // The room must go from both places, the list sent to the lobby and the server's own count.
  EXPECT_TRUE(PumpUntil({&a, &b}, [&] {
    return b.client.roomList().empty() && server->server().roomCount() == 0;
  }));
}

TEST_F(RoomServiceTtlTest, ASeatTakenBackAndLeftAgainGetsItsWholeTimeAgain) {
  Start(600, "bob");
  // Bob stays in the room for the whole test, so it lives on without Alice and he can note when
  // her seat expires.
  JoinOrCreate(b, "room");
  LeaveInactive();
  // With 600 ms for a seat, the first leave would expire at 600. She is back at about 300 and
  // leaves again, so the new limit is about 900. Looking at 750 falls between the two.
  auto firstLeave = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  JoinOrCreate(a, "room");  // back in her seat, then away again
  LeaveInactive();
  // Past the first leave's time, the seat is still hers; it goes only with the second's.
  PumpUntil({&a, &b}, [] { return false; },
            std::chrono::duration_cast<std::chrono::milliseconds>(
                firstLeave + std::chrono::milliseconds(750) - std::chrono::steady_clock::now()));
  // "left 1 inactive" is noted when she goes away with her seat kept; the plain "left 1" means the
  // seat is given up.
  EXPECT_FALSE(b.seen.Has("left 1")) << "the seat expired on its first leave's time";
  EXPECT_TRUE(PumpUntil({&a, &b}, [&] { return b.seen.Has("left 1"); }));
}

TEST(RoomConnectTest, RefusalsCarryTheirCause) {
  TestRoomServer server;
  struct Case {
    std::string user, version, expected;
  };
  const Case cases[] = {
      {"alice", "2", "connectFailed VersionMismatch"},
      {"down", "1", "connectFailed AuthenticationUnavailable"},
  };
  for (const Case& k : cases) {
    TestClient c;
    c.Connect(server.port(), k.user, k.version);
    EXPECT_TRUE(PumpUntil({&c}, [&] { return c.seen.Has(k.expected); })) << k.expected;
    EXPECT_FALSE(c.client.IsConnected());
  }
  TestClient forger;
  // Connects directly with a raw string, since the helper's Connect takes a user name and not a
  // token.
  forger.client.Connect({"127.0.0.1", server.port(), "1", "not a token"});
  EXPECT_TRUE(PumpUntil({&forger}, [&] { return forger.seen.Has("connectFailed InvalidAuthentication"); }));
  // Nobody listening: the attempt ends after the client's disconnect time-out.
  TestClient lost;
  // Shortened so that the attempt at a port without a listener ends soon.
  lost.client.SetDisconnectTimeout(300);
  lost.client.Connect({"127.0.0.1", 1, "1", "token-x"});
  EXPECT_TRUE(PumpUntil({&lost}, [&] { return lost.seen.Has("connectFailed ExceptionOnConnect"); }));
}

TEST(RoomConnectTest, APeerThatFallsSilentIsGivenUpAfterTheRoomTimeout) {
  TestRoomServer server;  // 500 ms in a room
  TestClient a, b;
  ConnectToLobby(a, server.port(), "alice");
  ConnectToLobby(b, server.port(), "bob");
  JoinOrCreate(a, "room");
  JoinOrCreate(b, "room");
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.seen.Has("entered 2"); }));
  // Bob stops being serviced, as a frozen phone; Alice keeps going.
  auto silentFrom = std::chrono::steady_clock::now();
  // Only Alice is passed to the pump, which is what makes Bob fall silent. He is given up as
  // inactive, so his seat is kept like that of a player who left with true.
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.seen.Has("left 2 inactive"); }, std::chrono::seconds(10)));
  auto waited = std::chrono::steady_clock::now() - silentFrom;
  // A little under the 500 ms of the server, because Bob's last sign of life may lie shortly
  // before the clock was started.
  EXPECT_GE(waited, std::chrono::milliseconds(450));
  EXPECT_LT(waited, std::chrono::seconds(4));
}

// With no datagram arriving at all, the server still runs the link's timers.
TEST(RoomConnectTest, AServerWithNothingArrivingStillGivesUpItsSilentPeer) {
  TestRoomServer server;
  TestClient a;
  ConnectToLobby(a, server.port(), "alice");
  JoinOrCreate(a, "room");
  ASSERT_EQ(server.server().peerCount(), 1u);
  auto silentFrom = std::chrono::steady_clock::now();
  // The client is not serviced and this thread only sleeps and looks, so the peer can disappear
  // only through the server's own work.
  while (server.server().peerCount() != 0 && std::chrono::steady_clock::now() - silentFrom < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto waited = std::chrono::steady_clock::now() - silentFrom;
  EXPECT_EQ(server.server().peerCount(), 0u);
  EXPECT_GE(waited, std::chrono::milliseconds(450));
  EXPECT_LT(waited, std::chrono::seconds(4));
}

TEST(RoomConnectTest, ThePausedClientIsKeptAliveForItsKeepAliveTimeOnly) {
  TestRoomServer server;
  TestClient a;
  ConnectToLobby(a, server.port(), "alice");
  // 1500 ms leaves room for both checks: at 1200 the server's 1 s time-out has passed but the
  // keep-alive time has not.
  a.client.SetKeepAliveInBackground(std::chrono::milliseconds(1500));
  a.client.SetPaused(true);
  // Serviced while paused, the link outlives the server's 1 s time-out...
  PumpUntil({&a}, [] { return false; }, std::chrono::milliseconds(1200));
  EXPECT_TRUE(a.client.IsConnected());
  // ...and is closed once the keep-alive time is over.
  EXPECT_TRUE(PumpUntil({&a}, [&] { return a.seen.Has("disconnected BackgroundTimeout"); }));
}

}  // namespace
