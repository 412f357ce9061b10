// Two players through a real `tabbymunch-server backend` process: sign-in, a
// challenge and its answer through the tree, an avatar, scores and the boards.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "BackendClientSupport.h"

namespace backend_client_test {
namespace {

using engine::BackendClient;
using engine::BackendResult;
using engine::BackendUser;
using engine::Json;

// The server runs as a child process and is reached only through its printed address and its
// network port. The test forks before it creates the queue and the clients, reads the address from
// the server's first output line, and ends by checking the exit status.
TEST(RealServerTest, TwoPlayersMeetThroughARealServerProcess) {
  TempFolder dir;
  std::ofstream(dir.path() + "/config.json") << R"({"hashOpsLimit": 1, "hashMemLimit": 8192})";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // Makes the pipe the child's standard output, and that survives execl, so the parent can read
    // what the server prints.
    dup2(out[1], 1);
    close(out[0]);
    std::string data = dir.path() + "/data", config = dir.path() + "/config.json";
    // Port 0 lets the system choose a free port, so the real one is known only from the banner.
    // The cast gives the variadic call a true null pointer to end its list.
    execl(TBM_SERVER_BINARY, TBM_SERVER_BINARY, "backend", "--listen", "127.0.0.1:0", "--data", data.c_str(), "--config",
          config.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the test program's own exit work a
    // second time in the child.
    _exit(127);
  }
  // The parent must drop its copy of the write end, or read would never report the end of output
  // if the child died early.
  close(out[1]);
  std::string banner;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') banner += c;
  close(out[0]);
  ASSERT_NE(banner.find("http://"), std::string::npos) << banner;
  // Everything from the scheme to the end of the line is taken, so the address has to be the last
  // thing in the banner.
  std::string url = banner.substr(banner.find("http://"));

  MainQueue queue;
  // Separate folders, because the session file has the same name for every client.
  BackendClient a(ClientConfig(url, queue, dir.path() + "/a")), b(ClientConfig(url, queue, dir.path() + "/b"));
  int signedIn = 0;
  auto count = [&](BackendResult r, BackendUser) {
    EXPECT_TRUE(r.ok()) << r.message;
    ++signedIn;
  };
  a.SignUp("a@example.com", "secret-1", count);
  b.SignUp("b@example.com", "secret-1", count);
  ASSERT_TRUE(queue.RunUntil([&] { return signedIn == 2; }));
  std::string uidA = a.CurrentUser().uid, uidB = b.CurrentUser().uid;

  // B listens to its incoming challenges, A to its answers.
  std::vector<Json> challenges, answers;
  b.Listen(uidB + "/Challenge", [&](BackendResult r, const Json& v) {
    if (r.ok()) challenges.push_back(v);
  });
  a.Listen(uidA + "/ChallengeAccept", [&](BackendResult r, const Json& v) {
    if (r.ok()) answers.push_back(v);
  });
  // Both listeners deliver a first value before anything is written. Waiting for it makes the
  // counts below certain: the challenge is then the second value.
  ASSERT_TRUE(queue.RunUntil([&] { return challenges.size() == 1 && answers.size() == 1; }));
  int acks = 0;
  auto ack = [&](BackendResult r) {
    EXPECT_TRUE(r.ok()) << r.message;
    ++acks;
  };
  a.Set(uidA + "/ChallengeAccept", "-1", ack);
  a.Set(uidB + "/Challenge", uidA, ack);
  ASSERT_TRUE(queue.RunUntil([&] { return acks == 2 && challenges.size() == 2; }));
  EXPECT_EQ(challenges.back(), uidA);
  b.Set(uidA + "/ChallengeAccept", "1", ack);
  // Looks at the last value and not at the count, because A's own "-1" also passes through this
  // listener before the "1".
  ASSERT_TRUE(queue.RunUntil([&] { return !answers.empty() && answers.back() == "1"; }));

  std::string png("\x89PNG\r\n\x1a\n", 8);
  png.resize(5000, 'p');
  a.PutFile("usersAvatar/" + uidA + ".jpg", png, [&](BackendResult r, std::string) { ack(r); });
  a.PostScore("topScore", 700, [&](BackendResult r, int64_t) { ack(r); });
  b.PostScore("topScore", 900, [&](BackendResult r, int64_t) { ack(r); });
  // Three acknowledgements from the tree writes and three from the avatar and the two scores.
  ASSERT_TRUE(queue.RunUntil([&] { return acks == 6; }));
  std::optional<std::string> avatar;
  b.GetFile("usersAvatar/" + uidA + ".jpg", 240746, [&](BackendResult r, std::string bytes) {
    EXPECT_TRUE(r.ok());
    avatar = bytes;
  });
  std::optional<engine::Board> board;
  a.GetBoard("topScore", 10, [&](BackendResult r, engine::Board got) {
    EXPECT_TRUE(r.ok());
    board = got;
  });
  ASSERT_TRUE(queue.RunUntil([&] { return avatar && board; }));
  EXPECT_EQ(*avatar, png);
  ASSERT_EQ(board->entries.size(), 2u);
  EXPECT_EQ(board->entries[0].uid, uidB);
  ASSERT_TRUE(board->own.has_value());
  // Ranks count from 1: B's 900 stands above A's 700, so A is second.
  EXPECT_EQ(board->own->rank, 2);

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // WIFEXITED is false for a process killed by the signal, so the server must catch SIGTERM and
  // exit with 0 by itself.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a clean stop on SIGTERM";
}

}  // namespace
}  // namespace backend_client_test
