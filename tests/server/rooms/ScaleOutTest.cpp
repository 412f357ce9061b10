// Several room servers share one game: a room lives on the node its name places it on.
#include <gtest/gtest.h>

#include <map>

#include "fixtures/RoomTestKit.h"
#include "platform/rooms/RoomPlacement.h"

namespace {

using namespace testing_support;
using rooms::PlaceRoom;
using rooms::RoomNode;

std::vector<RoomNode> Nodes(int n) {
  std::vector<RoomNode> nodes;
  for (int i = 0; i < n; ++i) nodes.push_back({"10.0.0." + std::to_string(i + 1), 5055});
  return nodes;
}

TEST(RoomPlacementTest, ANameAlwaysReachesTheSameNodeAndALostNodeMovesOnlyItsRooms) {
  std::vector<RoomNode> four = Nodes(4), three = Nodes(3);
  std::map<size_t, int> perNode;
  for (int i = 0; i < 4000; ++i) {
    std::string room = "randomMatchName " + std::to_string(i);
    size_t node = PlaceRoom(room, four);
    EXPECT_EQ(PlaceRoom(room, four), node);
    ++perNode[node];
    // Without node 4, the rooms of nodes 1 to 3 stay where they were.
    if (node < 3) EXPECT_EQ(PlaceRoom(room, three), node) << room;
  }
  for (const auto& [node, count] : perNode) {
    EXPECT_GT(count, 800) << "node " << node;
    EXPECT_LT(count, 1200) << "node " << node;
  }
}

class ScaleOutTest : public ::testing::Test {
 protected:
  ScaleOutTest() : nodes{{"127.0.0.1", one.port()}, {"127.0.0.1", two.port()}} {}
  // The first room name of the form "friend N" that lives on node `index`.
  std::string NameOn(size_t index) {
    for (int i = 0;; ++i) {
      std::string name = "friend " + std::to_string(i);
      if (PlaceRoom(name, nodes) == index) return name;
    }
  }

  TestRoomServer one, two;
  std::vector<RoomNode> nodes;
};

TEST_F(ScaleOutTest, APlayerReachesARoomOnAnotherNodeWithoutConnectingAgain) {
  TestClient a, b;
  a.client.SetRoomNodes(nodes);
  b.client.SetRoomNodes(nodes);
  ConnectToLobby(a, one.port(), "alice");  // alice's server is node one
  ConnectToLobby(b, two.port(), "bob");    // bob's is node two
  std::string room = NameOn(1);

  JoinOrCreate(a, room);
  EXPECT_TRUE(a.seen.Has("created"));
  EXPECT_EQ(one.server().roomCount(), 0u);
  EXPECT_EQ(two.server().roomCount(), 1u);
  JoinOrCreate(b, room);
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.seen.Has("entered 2"); }));
  EXPECT_EQ(b.client.localActor(), 2);

  // The room works as any other: properties and calls, both ways.
  rooms::Table props;
  props.Set("id", "alice");
  a.client.SetLocalPlayerProperties(props);
  a.client.SendRemoteCall(1, "OnPlayersReady", rooms::CallTarget::All, {});
  b.client.SendRemoteCall(1, "OnOpponentLoseLife", rooms::CallTarget::Others, {int32_t(1)});
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] {
    return b.seen.calls.size() == 1 && a.seen.calls.size() == 2 && b.seen.HasPrefix("props 1");
  }));
  EXPECT_EQ(b.seen.calls[0].sender, 1);

  // Alice leaves; her link to node two closes, her own connection stays.
  a.client.LeaveRoom(true);
  ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return a.seen.Has("leftRoom") && b.seen.Has("left 1 inactive"); }));
  EXPECT_TRUE(a.client.IsConnected());
  // And she comes back to her seat, over a fresh link.
  JoinOrCreate(a, room);
  EXPECT_EQ(a.client.localActor(), 1);
  // A room of node one is reached over her own connection.
  a.client.LeaveRoom(false);
  ASSERT_TRUE(PumpUntil({&a}, [&] { return !a.client.InRoom(); }));
  JoinOrCreate(a, NameOn(0));
  EXPECT_EQ(one.server().roomCount(), 1u);

  // One connection, one lobby: the game hears each once.
  EXPECT_EQ(std::count(a.seen.lines.begin(), a.seen.lines.end(), "connected"), 1);
  EXPECT_EQ(std::count(a.seen.lines.begin(), a.seen.lines.end(), "lobby battleLobby"), 1);
}

TEST_F(ScaleOutTest, AnUnreachableNodeFailsTheJoin) {
  TestClient a;
  std::vector<RoomNode> withDeadNode{{"127.0.0.1", one.port()}, {"127.0.0.1", 1}};
  a.client.SetRoomNodes(withDeadNode);
  a.client.SetDisconnectTimeout(300);
  ConnectToLobby(a, one.port(), "alice");
  std::string room;
  for (int i = 0; room.empty(); ++i)
    if (PlaceRoom("friend " + std::to_string(i), withDeadNode) == 1) room = "friend " + std::to_string(i);
  a.client.JoinOrCreateRoom(room, {});
  EXPECT_TRUE(PumpUntil({&a}, [&] { return a.seen.Has("joinFailed -1"); }));
  EXPECT_TRUE(a.client.IsConnected());
}

}  // namespace
