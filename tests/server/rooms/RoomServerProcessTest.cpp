// Two game processes meet through a real `tabbymunch-server rooms` process.
#include <gtest/gtest.h>


#include "fixtures/FakeBackendVerify.h"
#include "fixtures/ServerProcess.h"
#include "fixtures/RoomTestKit.h"
#include "fixtures/RunProgram.h"
#include "multiplayer/SerializeUtils.h"
#include "platform/rooms/RoomPlacement.h"

namespace {

using namespace testing_support;

// One side of a match: publishes its properties, sends a progress call and a round
// result, and checks that the other side's arrive. Returns what went wrong, or "".
std::string PlayOneSide(uint16_t port, const std::string& user, const std::string& other) {
  // Problems are returned as text instead of asserted here, because one side runs in a forked
  // child, and a gtest failure recorded there would not reach the parent's results.
  TestClient me;
  // Registered before joining: the other side's calls may come in the same service
  // call that reports the room joined.
  SerializeUtils::RegisterRoomTypes(me.client);
  me.Connect(port, user);
  if (!PumpUntil({&me}, [&] { return me.client.IsConnected(); })) return user + ": no connection";
  me.client.JoinLobby("battleLobby");
  if (!PumpUntil({&me}, [&] { return me.client.InLobby(); })) return user + ": no lobby";
  me.client.JoinOrCreateRoom("randomMatchName 0", {});
  if (!PumpUntil({&me}, [&] { return me.client.InRoom(); })) return user + ": no room";
  // Neither side sends before both are in the room, so the calls to Others have somebody to reach.
  if (!PumpUntil({&me}, [&] { return me.client.room()->ActiveCount() == 2; }))
    return user + ": nobody came";
  rooms::Table props;
  props.Set("id", user);
  props.Set("name", user + " the cat");
  props.Set("hearts", int32_t(2));
  me.client.SetLocalPlayerProperties(props);
  // The sender's own actor number is part of the result, so the two sides send different values
  // and a result echoed back to its sender would be noticed.
  RoundResult result{me.client.localActor(), 1, 95, 30};
  me.client.SendRemoteCall(1, "OnOpponetCatchProgress", rooms::CallTarget::Others, {0.5f});
  me.client.SendRemoteCall(1, "ShowRoundResult", rooms::CallTarget::Others,
                           {SerializeUtils::ToValue(result), SerializeUtils::ToValue(result)});
  // The two actors are numbered 1 and 2, so 3 minus one's own number gives the other: 3 - 1 = 2
  // and 3 - 2 = 1.
  int32_t otherActor = 3 - me.client.localActor();
  bool done = PumpUntil({&me}, [&] {
    // Looked up afresh at each check, since the player's entry may be missing or may change while
    // the client is being serviced.
    const rooms::RoomPlayer* p = me.client.room()->Player(otherActor);
    return me.seen.calls.size() == 2 && p && p->properties.Find("hearts");
  }, std::chrono::seconds(10));
  if (!done)
    return user + ": the other side's properties or calls did not arrive (" +
           std::to_string(me.seen.calls.size()) + " calls; " +
           std::to_string(me.seen.lines.size()) + " notes, last " + me.seen.lines.back() + ")";
  const rooms::Value* id = me.client.room()->Player(otherActor)->properties.Find("id");
  if (!id || *id != rooms::Value(other)) return user + ": wrong id";
  if (me.seen.calls[0].method != "OnOpponetCatchProgress" || me.seen.calls[0].sender != otherActor)
    return user + ": calls out of order";
  // Both arguments were filled with the same result, so reading the first is enough. A value that
  // cannot be read as a round result counts as changed.
  auto theirs = SerializeUtils::RoundResultFrom(me.seen.calls[1].args[0]);
  if (!theirs || *theirs != RoundResult{otherActor, 1, 95, 30}) return user + ": round result changed";
  // Stay a moment so the other side's last frames are not cut off by our leaving.
  PumpUntil({&me}, [] { return false; }, std::chrono::milliseconds(300));
  return "";
}

TEST(RoomServerProcessTest, TwoGameProcessesMeetThroughTheServerProcess) {
  FakeBackendVerify backend;
  ServerProcess server({"--port", "0", "--backend", backend.url()});
  // The process announces its address in its first line of output. Reading it also makes the test
  // wait until the server is listening.
  std::string line = server.ReadLine();
  ASSERT_EQ(line.rfind("rooms: listening on 127.0.0.1:", 0), 0u) << line;
  uint16_t port = uint16_t(std::stoi(line.substr(line.rfind(':') + 1)));

  // Forked once the port is known and before either client exists, so each process makes its own
  // client and they share no client socket.
  pid_t bob = fork();
  if (bob == 0) {
    std::string problem = PlayOneSide(port, "bob", "alice");
    if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
    // The child has to end here with _exit. Returning would carry on with the remaining tests in a
    // second process, and would run the destructors of its copies of server and backend, which
    // belong to the parent.
    _exit(problem.empty() ? 0 : 1);
  }
  // Alice plays before the parent waits for the child. The other way round, Bob would find nobody
  // in the room and give up.
  EXPECT_EQ(PlayOneSide(port, "alice", "bob"), "");
  int status = 0;
  waitpid(bob, &status, 0);
  // The exit status has a meaning only if the child ended by itself, so WIFEXITED is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "bob's process failed";
  EXPECT_GE(backend.requests(), 2);

  EXPECT_EQ(server.Terminate(), 0);
}


TEST(RoomServerProcessTest, TwoServerProcessesShareTheRoomsByName) {
  FakeBackendVerify backend;
  ServerProcess first({"--port", "0", "--backend", backend.url()});
  // The second keeps reading between datagrams instead of sleeping.
  ServerProcess second({"--port", "0", "--backend", backend.url(), "--spin-ms", "20"});
  uint16_t p1 = ListeningPort(first), p2 = ListeningPort(second);
  ASSERT_TRUE(p1 && p2);
  // The list is given to the clients by hand, as these servers are started without a secret file.
  // Both clients need the same order, because PlaceRoom answers with an index into it.
  std::vector<rooms::RoomNode> nodes{{"127.0.0.1", p1}, {"127.0.0.1", p2}};
  // One room on each node; each player's own server is the other one's.
  for (size_t node : {0, 1}) {
    std::string room;
    for (int i = 0; room.empty(); ++i)
      if (rooms::PlaceRoom("friend " + std::to_string(i), nodes) == node) room = "friend " + std::to_string(i);
    // New clients for each node, so that call counts and actor numbers start afresh in each round.
    TestClient a, b;
    a.client.SetRoomNodes(nodes);
    b.client.SetRoomNodes(nodes);
    ConnectToLobby(a, p1, "alice");
    ConnectToLobby(b, p2, "bob");
    JoinOrCreate(a, room);
    JoinOrCreate(b, room);
    a.client.SendRemoteCall(1, "OnPlayersReady", rooms::CallTarget::All, {});
    EXPECT_TRUE(PumpUntil({&a, &b}, [&] { return b.seen.calls.size() == 1; })) << room;
    // The creator of a room is actor 1. Being actor 2 shows that Bob entered Alice's room and did
    // not open his own under the same name on his server.
    EXPECT_EQ(b.client.localActor(), 2) << room;
  }
  EXPECT_EQ(first.Terminate(), 0);
  EXPECT_EQ(second.Terminate(), 0);
}

TEST(RoomServerProcessTest, ARunThatCannotServeSaysWhyAndFails) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  // The option cases name a well-formed backend URL, so the option under test is the only thing
  // wrong with the command line.
  const Case cases[] = {
      {{"rooms"}, "--backend http://HOST:PORT is required"},
      {{"rooms", "--backend", "ftp://x"}, "must start with http://"},
      {{"rooms", "--backend", "http://127.0.0.1:1", "--port", "70000"}, "--port takes 0 to 65535"},
      {{"rooms", "--backend", "http://127.0.0.1:1", "--spin-ms", "5000"}, "--spin-ms takes 0 to 1000"},
      {{"rooms", "--bogus", "1"}, "unknown option --bogus"},
      {{"dance"}, "unknown service \"dance\""},
      {{}, "usage: tabbymunch-server SERVICE"},
  };
  for (const Case& c : cases) {
    ProgramResult r = RunProgram(TBM_SERVER_BINARY, c.args);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

}  // namespace
