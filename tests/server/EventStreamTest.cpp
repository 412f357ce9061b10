// Value listeners over a raw socket, the way a client on a slow line meets them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ServerTestSupport.h"

namespace server_test {
namespace {

using Clock = std::chrono::steady_clock;

class EventStreamTest : public BackendTest {
 protected:
  // A listener; on a slow line its receive buffer is tiny, so that the server's writes back up.
  int OpenListener(const std::string& path, const std::string& token, bool slowLine = true) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    if (slowLine) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(Port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::string request =
        "GET /v1/db/" + path + "?listen=1 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token + "\r\n\r\n";
    EXPECT_EQ(write(fd, request.data(), request.size()), ssize_t(request.size()));
    return fd;
  }

  // Reads events until `until` says enough or the server stops sending; returns the
  // data of each value event.
  std::vector<Json> ReadValues(int fd, const std::function<bool(const std::vector<Json>&)>& until) {
    std::vector<Json> values;
    std::string in;
    char buf[65536];
    while (!until(values)) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      in.append(buf, size_t(n));
      size_t end;
      while ((end = in.find("\n\n")) != std::string::npos) {
        std::string event = in.substr(0, end);
        in.erase(0, end + 2);
        size_t data = event.find("event: value\ndata: ");
        if (data != std::string::npos) values.push_back(Json::parse(event.substr(data + 19), nullptr, false));
      }
    }
    return values;
  }
};

// Entry `k` of a friends list, which the tree may give as an array or an object.
std::string Entry(const Json& friends, size_t k) {
  if (friends.is_array() && k < friends.size()) return friends[k];
  if (friends.is_object() && friends.contains(std::to_string(k))) return friends[std::to_string(k)];
  return friends.dump().substr(0, 64);
}
// Which write a list came from.
std::string Mark(const Json& friends) { return Entry(friends, 0); }

TEST_F(EventStreamTest, AListenerThatFallsBehindStillHearsEveryChangeOnceAndInOrder) {
  Account a = SignUp("slow@example.com");
  int fd = OpenListener(a.uid + "/UserFriends", a.idToken);
  std::vector<Json> first = ReadValues(fd, [](auto& v) { return !v.empty(); });
  ASSERT_EQ(first, std::vector<Json>{Json()});
  // Each list is about 125 KB: 3.5 MB in all, more than the line holds while nobody
  // reads, and less than the server queues for one stream.
  const int kWrites = 28;
  std::string filler(120, 'f');
  for (int i = 1; i <= kWrites; ++i) {
    Json friends = Json::object();
    friends["0"] = std::to_string(i);
    for (int k = 1; k < 1000; ++k) friends[std::to_string(k)] = filler;
    ASSERT_EQ(Call("PUT", nodes_->Url(0) + "/v1/db/" + a.uid + "/UserFriends", friends.dump(), a.idToken).status, 200);
  }
  std::vector<Json> heard = ReadValues(fd, [&](auto& v) {
    return v.size() >= size_t(kWrites) || (!v.empty() && Mark(v.back()) == std::to_string(kWrites));
  });
  close(fd);
  std::vector<std::string> marks;
  for (auto& v : heard) marks.push_back(Mark(v));
  std::vector<std::string> expected;
  for (int i = 1; i <= kWrites; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(marks, expected);
  EXPECT_EQ(Entry(heard.back(), 999), filler) << "the last list came whole";
}

TEST_F(EventStreamTest, HundredsOfListenersHearEveryChangeOfABurstInOrder) {
  Account a = SignUp("crowd@example.com");
  const int kListeners = 300;
  std::vector<int> fds;
  for (int i = 0; i < kListeners; ++i) fds.push_back(OpenListener(a.uid + "/UserFriends", a.idToken, false));
  for (int fd : fds) ASSERT_EQ(ReadValues(fd, [](auto& v) { return !v.empty(); }), std::vector<Json>{Json()});
  // One update of eight entries: eight changes for every listener, handed over at once.
  Json update = Json::object();
  for (int k = 0; k < 8; ++k) update[std::to_string(k)] = "friend" + std::to_string(k);
  ASSERT_EQ(Call("PATCH", nodes_->Url(0) + "/v1/db/" + a.uid + "/UserFriends", update.dump(), a.idToken).status, 200);
  for (int fd : fds) {
    std::vector<Json> heard = ReadValues(fd, [](auto& v) { return v.size() >= 8; });
    close(fd);
    ASSERT_EQ(heard.size(), 8u);
    for (size_t n = 0; n < heard.size(); ++n) {
      // Change n adds entry n to the n before it.
      EXPECT_EQ(Entry(heard[n], n), "friend" + std::to_string(n)) << heard[n].dump();
      EXPECT_EQ(heard[n].size(), n + 1) << heard[n].dump();
    }
  }
}

TEST_F(EventStreamTest, UnderManyWritersEveryAcknowledgedChangeIsHeardOnceInEachWritersOrder) {
  Account a = SignUp("writers@example.com");
  int fd = OpenListener("UserAnonymousCount", a.idToken, false);
  ASSERT_EQ(ReadValues(fd, [](auto& v) { return !v.empty(); }).size(), 1u);
  // Writer k writes k*1000+1, k*1000+2, ...: every write changes the value.
  const int kWriters = 4, kEach = 25;
  std::vector<std::thread> writers;
  for (int k = 1; k <= kWriters; ++k) {
    writers.emplace_back([&, k] {
      for (int i = 1; i <= kEach; ++i)
        EXPECT_EQ(Call("PUT", nodes_->Url(0) + "/v1/db/UserAnonymousCount", std::to_string(k * 1000 + i)).status, 200);
    });
  }
  for (auto& w : writers) w.join();
  std::vector<Json> heard = ReadValues(fd, [&](auto& v) { return v.size() >= size_t(kWriters * kEach); });
  close(fd);
  ASSERT_EQ(heard.size(), size_t(kWriters * kEach));
  std::vector<int> last(kWriters + 1, 0);
  for (auto& v : heard) {
    ASSERT_TRUE(v.is_number_integer()) << v.dump();
    int k = v.get<int>() / 1000, i = v.get<int>() % 1000;
    ASSERT_TRUE(k >= 1 && k <= kWriters) << v.dump();
    EXPECT_EQ(i, last[size_t(k)] + 1) << "writer " << k << " heard out of order or twice";
    last[size_t(k)] = i;
  }
  EXPECT_EQ(heard.back(), Call("GET", nodes_->Url(0) + "/v1/db/UserAnonymousCount").json()) << "the last heard is stored";
}

TEST_F(EventStreamTest, AStreamWhoseTokenRunsOutSaysSoAndCloses) {
  auto settings = CheapSettings();
  settings.idTokenSeconds = 1;
  Start(settings);
  Account a = SignUp("runs-out@example.com");
  auto start = Clock::now();
  std::string listen = "GET /v1/db/" + a.uid + "/UserName?listen=1 HTTP/1.1\r\nHost: x\r\n" +
                       "Authorization: Bearer " + a.idToken + "\r\n\r\n";
  std::string heard = RawExchange(Port(), listen, 6000);
  EXPECT_NE(heard.find("event: value\ndata: null"), std::string::npos) << heard;
  EXPECT_NE(heard.find("event: auth_revoked"), std::string::npos) << heard;
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4500)) << "the server closed the stream";
}

}  // namespace
}  // namespace server_test
