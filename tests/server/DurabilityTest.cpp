// An acknowledged write survives a kill -9 of a real tabbymunch-server process.

#include <chrono>
#include <fstream>
#include <thread>

#include "ServerTestSupport.h"
#include "fixtures/ServerProcess.h"

namespace server_test {
namespace {

using testing_support::BackendProcess;

TEST(DurabilityTest, AnAcknowledgedWriteSurvivesKill9) {
  TempDir dir;
  std::string config = dir.path() + "/config.json";
  // Cheap hashing keeps the sign-ups quick. The temporary stream is closed at the end of the
  // statement, so the file is complete before the server reads it.
  std::ofstream(config) << R"({"hashOpsLimit": 1, "hashMemLimit": 8192})";
  std::string data = dir.path() + "/data";
  std::string uid, token;
  {
    BackendProcess server(data, config);
    ASSERT_FALSE(server.url().empty()) << "the server printed its address";
    Reply up = Call("POST", server.url() + "/v1/accounts/signUp", R"({"email":"kill@example.com","password":"secret-1"})");
    ASSERT_EQ(up.status, 200);
    uid = up.json()["uid"];
    token = up.json()["idToken"];
    for (int i = 0; i < 20; ++i) {
      // Each write must be acknowledged before the next is sent, so 19 is the last value the
      // server has promised to keep.
      ASSERT_EQ(Call("PUT", server.url() + "/v1/db/UserAnonymousCount", std::to_string(i)).status, 200);
    }
    ASSERT_EQ(Call("PUT", server.url() + "/v1/db/" + uid + "/UserName", "\"Survivor\"", token).status, 200);
    // SIGKILL cannot be caught, so the server gets no chance to save anything on the way out. The
    // wait status confirms that it did not exit by itself earlier.
    int status = server.Kill(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }
  // Starts on the same data folder, after the first process is gone.
  BackendProcess again(data, config);
  ASSERT_FALSE(again.url().empty());
  EXPECT_EQ(Call("GET", again.url() + "/v1/db/UserAnonymousCount").json(), 19);
  // Reading with the old token shows that the session survived along with the value.
  EXPECT_EQ(Call("GET", again.url() + "/v1/db/" + uid + "/UserName", "", token).json(), "Survivor");
  EXPECT_EQ(Call("POST", again.url() + "/v1/accounts/signIn", R"({"email":"kill@example.com","password":"secret-1"})")
                .status,
            200);
}

TEST(DurabilityTest, TheBinaryTellsWhyItCannotStart) {
  TempDir dir;
  // A plain file, so no folder can be made beneath it.
  std::string file = dir.path() + "/not-a-folder";
  std::ofstream(file) << "x";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* line;
  } cases[] = {
      {{"backend", "--data", file + "/sub"}, 1, "cannot make the data folder"},
      {{"backend", "--listen", "nonsense"}, 2, "--listen wants HOST:PORT"},
      {{"backend", "--listen", "999.1.1.1:0", "--data", dir.path()}, 1, "not an IP address"},
      {{"backend", "--rules", dir.path() + "/missing.json", "--data", dir.path()}, 1, "cannot read the rules file"},
      {{"backend", "--bogus"}, 2, "unknown or incomplete option \"--bogus\""},
      {{"lobby"}, 2, "unknown service \"lobby\" (known: backend, rooms)"},
  };
  // In these rows exit code 2 means the command line was wrong, and 1 that a well-formed one could
  // not be carried out.
  for (auto& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      // Both output streams go into the pipe, so the message is found on either.
      dup2(fds[1], 2);
      dup2(fds[1], 1);
      close(fds[0]);
      std::vector<char*> argv{const_cast<char*>(TBM_SERVER_BINARY)};
      for (auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TBM_SERVER_BINARY, argv.data());
      // Reached only if execv fails. _exit skips the test program's own clean-up in the child, and
      // 127 matches no expected code.
      _exit(127);
    }
    // Unless the parent closes its copy of the write end, the read loop never sees the end of the
    // output.
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    // Waiting only after the output is drained keeps a child from blocking on a full pipe.
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.args.back() << ": " << out;
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace server_test
