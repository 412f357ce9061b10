// What outside bytes cannot do to the room server: stop it, or speak for someone else.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include "fixtures/RoomTestKit.h"

namespace {

using namespace testing_support;
using rooms::Bytes;
using rooms::DisconnectCause;
using rooms::HostEvent;
using rooms::NetHost;
using rooms::Op;

// Each case gets its own connection, which must end with the expected cause. The bystander sits in
// a room throughout and shows at the end that the others' misbehaviour did not touch it.
TEST(RoomHardeningTest, ABrokenOversizedOrFloodingPeerIsDroppedWithItsCause) {
  TestRoomServer server;
  TestClient bystander;
  ConnectToLobby(bystander, server.port(), "bystander");
  JoinOrCreate(bystander, "room");

  struct Case {
    const char* what;
    // True makes the loop say hello as mallory first. False leaves the very first frame to the
    // case, as the broken hellos and the frames sent before any hello need.
    bool verified;
    std::function<void(RawPeer&)> send;
    DisconnectCause expected;
  };
  // The causes are kept apart by changing one thing at a time: the oversized and flood cases use
  // an operation with arguments of the right type, so only size or number can be at fault. Before
  // hello, an ordinary operation fails authentication, while a hello that cannot be read counts as
  // malformed.
  const Case cases[] = {
      {"garbage frame", true, [](RawPeer& p) { p.SendBytes({6, 99, 1, 2}); }, DisconnectCause::MalformedFrame},
      {"unknown operation", true, [](RawPeer& p) { p.SendFrame(Op(200), {}); }, DisconnectCause::MalformedFrame},
      {"wrong arguments", true, [](RawPeer& p) { p.SendFrame(Op::JoinLobby, {int32_t(5)}); },
       DisconnectCause::MalformedFrame},
      {"a server's operation", true, [](RawPeer& p) { p.SendFrame(Op::Welcome, {"me"}); },
       DisconnectCause::MalformedFrame},
      {"oversized frame", true,
       [](RawPeer& p) { p.SendFrame(Op::JoinLobby, {std::string(5000, 'x')}); },
       DisconnectCause::TooLargeFrame},
      {"flood", true,
       [](RawPeer& p) {
         for (int i = 0; i < 1000; ++i) p.SendFrame(Op::JoinLobby, {"battleLobby"});
       },
       DisconnectCause::TooManyMessages},
      {"speaking before hello", false, [](RawPeer& p) { p.SendFrame(Op::JoinLobby, {"battleLobby"}); },
       DisconnectCause::InvalidAuthentication},
      {"a second hello", true, [](RawPeer& p) { p.SendFrame(Op::Hello, {"1", "token-other"}); },
       DisconnectCause::MalformedFrame},
      {"a broken method table", false,
       [](RawPeer& p) { p.SendFrame(Op::Hello, {"1", "token-mallory", rooms::Array{int32_t(3)}}); },
       DisconnectCause::MalformedFrame},
      {"a method table with a name twice", false,
       [](RawPeer& p) { p.SendFrame(Op::Hello, {"1", "token-mallory", rooms::Array{"Ping", "Ping"}}); },
       DisconnectCause::MalformedFrame},
      {"a method code it never gave", true,
       [](RawPeer& p) { p.SendFrame(Op::RemoteCall, {int32_t(1), int8_t(0), int8_t(0), rooms::Array{}}); },
       DisconnectCause::MalformedFrame},
      {"a broken batch of calls", true, [](RawPeer& p) { p.SendBytes({uint8_t(Op::CallBatch), 0x00}); },
       DisconnectCause::MalformedFrame},
      {"a batch before hello", false,
       [](RawPeer& p) { p.SendBytes({uint8_t(Op::CallBatch), 0x02, 1, 'P', 1}); },
       DisconnectCause::InvalidAuthentication},
      {"a batched method code it never gave", true,
       [](RawPeer& p) { p.SendBytes({uint8_t(Op::CallBatch), 0x00, 5, 1}); }, DisconnectCause::MalformedFrame},
      {"a batch of more calls than its message rate", true,
       [](RawPeer& p) {
         // 500 calls "P" on view 1 in one small frame: each counts as a message.
         Bytes batch{uint8_t(Op::CallBatch), 0x02, 1, 'P', 1};
         // The first call takes 4 bytes and the other 499 take 3 each, so with the operation byte
         // the frame is 1502 bytes. That is well under the 5000 characters of the oversized case,
         // which leaves the number of calls as the reason for the drop.
         for (int i = 1; i < 500; ++i) batch.insert(batch.end(), {0x06, 1, 'P'});
         p.SendBytes(batch);
       },
       DisconnectCause::TooManyMessages},
  };
  for (const Case& c : cases) {
    // A new peer for each case, since the one before has been dropped.
    RawPeer peer(server.port());
    if (c.verified) peer.Hello("mallory");
    c.send(peer);
    EXPECT_EQ(peer.Dropped(), c.expected) << c.what;
  }
  // The server went on serving the others all along.
  bystander.client.SendRemoteCall(1, "Ping", rooms::CallTarget::All, {});
  // The bystander is alone in its room, so the call to All comes back to itself. A count of
  // exactly 1 also means that no call from the dropped peers reached it.
  EXPECT_TRUE(PumpUntil({&bystander}, [&] { return bystander.seen.calls.size() == 1; }));
  EXPECT_TRUE(bystander.client.IsConnected());
}

TEST(RoomHardeningTest, GarbageDatagramsDoNotStopTheServer) {
  TestRoomServer server;
  TestClient a;
  ConnectToLobby(a, server.port(), "alice");
  JoinOrCreate(a, "room");

  int sock = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(server.port());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The fixed seed gives the same datagrams on each run, so a failure can be repeated.
  std::mt19937 random(20);
  for (int i = 0; i < 3000; ++i) {
    // Lengths run from 1 to 1400 bytes, never an empty datagram.
    Bytes datagram(1 + random() % 1400);
    for (uint8_t& b : datagram) b = uint8_t(random());
    // Every few datagrams look like the start of a transport header.
    if (i % 3 == 0 && datagram.size() > 4) datagram[0] = 0x80, datagram[2] = uint8_t(i);
    // The result is ignored on purpose: losing some datagrams does not matter to the checks below.
    sendto(sock, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // Servicing the client 15 times during the burst keeps its connection going while the loop is
    // busy sending.
    if (i % 200 == 0) a.client.Service();
  }
  close(sock);

  TestClient b;
  // A newcomer must still get in after the garbage, and the call that alice then sends shows that
  // the older connection survived too.
  ConnectToLobby(b, server.port(), "bob");
  JoinOrCreate(b, "room");
  a.client.SendRemoteCall(1, "OnPlayersReady", rooms::CallTarget::All, {});
  EXPECT_TRUE(PumpUntil({&a, &b}, [&] { return b.seen.calls.size() == 1; }));
  // alice already holds number 1, so bob being 2 shows that he joined her room and did not create
  // a new one.
  EXPECT_EQ(b.client.localActor(), 2);
}

TEST(RoomHardeningTest, TheServerStampsTheSenderOfEveryCall) {
  TestRoomServer server;
  TestClient a;
  ConnectToLobby(a, server.port(), "alice");
  JoinOrCreate(a, "room");
  // A raw peer lets the test choose the frame's arguments itself.
  RawPeer mallory(server.port());
  mallory.Hello("mallory");
  mallory.SendFrame(Op::JoinRoom, {int8_t(2), "room", int32_t(2), true, rooms::Table{}});
  // Waiting for the answer makes sure mallory is in the room, as its second actor, before the call
  // is sent.
  ASSERT_TRUE(mallory.WaitFor(HostEvent::Type::Received));  // in the room
  // A call that claims to come from actor 1 in its arguments still arrives as actor 2's.
  mallory.SendFrame(Op::RemoteCall, {int32_t(1), "OnOpponentLostAllLifes", int8_t(1),
                                     rooms::Array{rooms::PlayerRef{1}}});
  ASSERT_TRUE(PumpUntil({&a}, [&] { return a.seen.calls.size() == 1; }));
  // The sender comes from the connection: it is 2 although the argument names player 1.
  EXPECT_EQ(a.seen.calls[0].sender, 2);
}

TEST(RoomHardeningTest, OneConnectionCreatesRoomsOnlyAtItsRate) {
  auto settings = FastRoomSettings();
  // Three rooms may be created at once and one more each minute, so the fourth attempt below is
  // refused as long as the test takes less than a minute to reach it.
  settings.roomCreationBurst = 3;
  settings.roomCreationsPerMinute = 1;
  TestRoomServer server(settings);
  TestClient a, b;
  ConnectToLobby(a, server.port(), "alice");
  ConnectToLobby(b, server.port(), "bob");
  // Each room is left behind with an inactive seat, as a flood of them would be.
  for (int i = 0; i < 3; ++i) {
    JoinOrCreate(a, "room " + std::to_string(i));
    a.client.LeaveRoom(true);
    // Leaving has to be finished before the next join, as the client is in one room at a time.
    ASSERT_TRUE(PumpUntil({&a}, [&] { return !a.client.InRoom(); }));
  }
  a.client.JoinOrCreateRoom("room 3", {});
  EXPECT_TRUE(PumpUntil({&a}, [&] { return a.seen.Has("joinFailed -2"); }));
  // Still three: the refused attempt left no room behind, and the rooms alice left are still
  // counted.
  EXPECT_EQ(server.server().roomCount(), 3u);
  // Joining is not creating: bob still gets into a room that exists.
  JoinOrCreate(b, "room 0");
  EXPECT_TRUE(b.seen.Has("joined"));
}

}  // namespace
