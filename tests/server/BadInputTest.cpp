// Bad requests get a clear HTTP error, are logged without secrets, and the
// server keeps serving.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "ServerTestSupport.h"

namespace server_test {
namespace {

class BadInputTest : public BackendTest {};

TEST_F(BadInputTest, EachBadRequestGetsItsOwnClearError) {
  // Made before the sign-up, so that what is logged while the password is being handled is
  // searched as well.
  SafeLog log;
  Account a = SignUp("bad@example.com", "never-in-a-log");
  std::string node = "/v1/db/" + a.uid;
  struct Case {
    const char* name;
    std::string method, path, body, token;
    long status;
    const char* message;
  } cases[] = {
      {"malformed JSON", "PUT", node + "/UserName", "{\"a\":", a.idToken, 400, "malformed JSON"},
      {"trailing garbage", "PUT", node + "/UserName", "\"x\" y", a.idToken, 400, "malformed JSON"},
      {"invalid UTF-8", "PUT", node + "/UserName", "\"\xff\xfe\"", a.idToken, 400, "malformed JSON"},
      {"number out of range", "PUT", "/v1/db/UserAnonymousCount", "1e999", "", 400, "number out of range"},
      {"deep nesting", "PUT", node + "/UserFriends", std::string(17, '[') + std::string(17, ']'), a.idToken, 400,
       "nesting deeper than 16"},
      {"very deep nesting", "PUT", node + "/UserFriends", std::string(200000, '['), a.idToken, 400,
       "nesting deeper than 16"},
      {"dot-dot in a path", "GET", node + "/../x", "", a.idToken, 400, "\"..\" is not allowed"},
      {"escaped dot-dot", "GET", node + "/%2E%2E", "", a.idToken, 400, "\"..\" is not allowed"},
      {"control character", "GET", node + "/a%01b", "", a.idToken, 400, "control character"},
      {"nul byte", "GET", node + "/a%00b", "", a.idToken, 400, "control character"},
      {"broken escape", "GET", node + "/a%zz", "", a.idToken, 400, "broken escape"},
      {"reserved character", "GET", node + "/a%23b", "", a.idToken, 400, "not allowed in a path"},
      {"empty segment", "GET", node + "//UserName", "", a.idToken, 400, "empty path segment"},
      {"too long a path", "GET", node + "/" + std::string(600, 'x'), "", a.idToken, 400, "path longer"},
      {"unknown field", "POST", "/v1/accounts/signIn",
       R"({"email":"bad@example.com","password":"never-in-a-log","asAdmin":true})", "", 400, "unknown field"},
      {"update that is no object", "PATCH", node, "[1]", a.idToken, 400, "an update takes an object"},
      {"forged token", "PUT", node + "/UserName", "\"x\"", "forged-token", 401, "not valid"},
      {"write beyond the rules", "PUT", node + "/Gold", "999999", a.idToken, 403, "permission denied"},
      {"unknown route", "GET", "/v1/admin", "", a.idToken, 404, "no such route"},
      {"wrong method", "POST", node, "{}", a.idToken, 405, "use GET, PUT, PATCH or DELETE"},
  };
  // The rows also fix which check comes first. 17 brackets are one level over the limit of 16, and
  // the 200000 that are never closed must be reported as too deep, not as malformed, so the depth
  // is checked while reading.
  for (auto& c : cases) {
    Reply r = Call(c.method, Url(c.path), c.body, c.token);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body.substr(0, 200);
    // A reply that is not a JSON object gives an empty message, so the row fails with its name and
    // body instead of stopping the test with an exception.
    std::string message = r.json().is_object() ? r.json()["error"].value("message", "") : "";
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << r.body.substr(0, 200);
  }
  // 300 KB is over the body limit. Just the status is checked here.
  Reply big = Call("PUT", Url(node + "/UserName"), "\"" + std::string(300 * 1024, 'x') + "\"", a.idToken);
  EXPECT_EQ(big.status, 413);

  // Sent over a plain socket, since Call makes proper HTTP requests and could not produce a broken
  // request line.
  std::string garbage = RawExchange(Port(), "HELLO THERE\r\n\r\n");
  EXPECT_EQ(garbage.rfind("HTTP/1.1 400", 0), 0u) << garbage;
  std::string hugeHeader = RawExchange(Port(), "GET /health HTTP/1.1\r\nX-Big: " +
                                                            std::string(20000, 'a') + "\r\n\r\n");
  EXPECT_EQ(hugeHeader.rfind("HTTP/1.1 400", 0), 0u) << hugeHeader.substr(0, 100);

  EXPECT_EQ(Call("GET", Url("/health")).status, 200) << "the server is still serving";
  // The account and its token still work after all the refused requests made with them.
  EXPECT_EQ(Call("GET", Url(node + "/UserName"), "", a.idToken).status, 200);
  for (auto& line : log.Lines()) {
    EXPECT_EQ(line.find("never-in-a-log"), std::string::npos) << line;
    EXPECT_EQ(line.find(a.idToken), std::string::npos) << line;
    EXPECT_EQ(line.find(a.refreshToken), std::string::npos) << line;
  }
  // Shows that refusals really are logged, with status, method, path and reason. Without it the
  // search above would also pass on an empty log.
  EXPECT_TRUE(log.Contains("backend: 403 PUT " + node + "/Gold: permission denied"));
}

// Opens a connection to the local server and sends nothing. Returns the descriptor, which the
// caller has to close, or -1 if the connection failed.
int Connect(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST_F(BadInputTest, AFloodOfConnectionsIsTurnedAwayAndSilentOnesTimeOut) {
  auto settings = CheapSettings();
  settings.maxConnections = 8;
  settings.requestTimeoutSeconds = 1;
  Start(settings);
  std::vector<int> idle;
  // These fill all 8 places, so the next connection is one too many. That one has to be tried
  // within the 1 second timeout, before the silent ones give up their places.
  for (int i = 0; i < 8; ++i) idle.push_back(Connect(Port()));
  // Lets the server accept the eight before the ninth arrives.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string turnedAway = RawExchange(Port(), "GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(turnedAway.rfind("HTTP/1.1 503", 0), 0u) << turnedAway;
  EXPECT_NE(turnedAway.find("too many connections"), std::string::npos);
  // Connections that say nothing are closed after the request timeout.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  char c;
  for (int fd : idle) {
    // read gives 0 when the other side has closed in an orderly way. A failed Connect left -1 in
    // the list, which makes read return -1 and fails the check. The descriptors have no receive
    // timeout, so on a connection left open this would block.
    EXPECT_EQ(read(fd, &c, 1), 0) << "the server closed the silent connection";
    close(fd);
  }
  // The places of the closed connections are free again.
  EXPECT_EQ(Call("GET", Url("/health")).status, 200);
}

}  // namespace
}  // namespace server_test
