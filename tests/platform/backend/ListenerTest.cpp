// Value listeners through the client: two players meeting through a challenge,
// and a listener that outlives token refreshes and a server restart.
#include <filesystem>
#include <fstream>
#include <list>

#include "BackendClientSupport.h"

namespace backend_client_test {
namespace {

using engine::BackendClient;
using engine::BackendResult;
using engine::BackendUser;
using engine::Json;

struct Player {
  std::unique_ptr<BackendClient> client;
  std::string uid;
};

Player SignedIn(const std::string& url, MainQueue& queue, const std::string& email, const std::string& dataDir = "") {
  Player p{std::make_unique<BackendClient>(ClientConfig(url, queue, dataDir)), ""};
  bool done = false;
  p.client->SignUp(email, "secret-1", [&](BackendResult r, BackendUser u) {
    EXPECT_TRUE(r.ok()) << r.message;
    p.uid = u.uid;
    done = true;
  });
  EXPECT_TRUE(queue.RunUntil([&] { return done; }));
  return p;
}

// Another client of an account that exists.
std::unique_ptr<BackendClient> SignedInAgain(const std::string& url, MainQueue& queue, const std::string& email) {
  auto client = std::make_unique<BackendClient>(ClientConfig(url, queue));
  bool in = false;
  client->SignIn(email, "secret-1", [&](BackendResult r, BackendUser) { in = r.ok(); });
  EXPECT_TRUE(queue.RunUntil([&] { return in; }));
  return client;
}

// Listens, keeping every value heard.
void Follow(BackendClient& client, const std::string& path, std::vector<Json>& heard) {
  client.Listen(path, [&heard](BackendResult r, const Json& v) {
    EXPECT_TRUE(r.ok()) << r.message;
    heard.push_back(v);
  });
}

// Writes and waits for the acknowledgement.
void Write(MainQueue& queue, const std::function<void(BackendClient::Callback<BackendResult>)>& start) {
  std::optional<BackendResult> r;
  start([&](BackendResult res) { r = res; });
  ASSERT_TRUE(queue.RunUntil([&] { return r.has_value(); }));
  ASSERT_TRUE(r->ok()) << r->message;
}

TEST(ListenerTest, TheChallengedPlayerHearsSetMergeAndDeleteInOrder) {
  MainQueue queue;
  testing_support::BackendNodes nodes(CheapBackend());  // with two nodes, the players use different ones
  Player a = SignedIn(nodes.Url(0), queue, "a@example.com");
  Player b = SignedIn(nodes.Url(1), queue, "b@example.com");

  std::vector<Json> heard;
  Follow(*a.client, a.uid, heard);
  ASSERT_TRUE(queue.RunUntil([&] { return heard.size() == 1; }));
  Write(queue, [&](auto done) { b.client->Set(a.uid + "/Challenge", b.uid, done); });
  Write(queue, [&](auto done) { b.client->Update(a.uid, {{"Challenge", ""}}, done); });
  Write(queue, [&](auto done) { a.client->Remove(a.uid + "/Challenge", done); });
  ASSERT_TRUE(queue.RunUntil([&] { return heard.size() == 4; })) << heard.size();
  EXPECT_EQ(heard[0], Json());
  EXPECT_EQ(heard[1], (Json{{"Challenge", b.uid}}));
  EXPECT_EQ(heard[2], (Json{{"Challenge", ""}}));
  EXPECT_EQ(heard[3], Json());
  queue.RunFor(0.2);
  EXPECT_EQ(heard.size(), 4u) << "nothing more";
}

TEST(ListenerTest, WritesTakingTurnsThroughBothNodesAreEachHeardOnceInOrder) {
  MainQueue queue;
  testing_support::BackendNodes nodes(CheapBackend());  // with two nodes, the writers use different ones
  Player a = SignedIn(nodes.Url(0), queue, "a@example.com");
  Player b = SignedIn(nodes.Url(1), queue, "b@example.com");
  std::vector<Json> heard;
  Follow(*b.client, "UserAnonymousCount", heard);
  ASSERT_TRUE(queue.RunUntil([&] { return heard.size() == 1; }));
  // Each write goes out as soon as the one before is acknowledged, by turns on
  // the listener's node and the other one.
  std::vector<Json> expected = {Json()};
  for (int i = 1; i <= 50; ++i) {
    Player& writer = i % 2 ? a : b;
    Write(queue, [&](auto done) { writer.client->Set("UserAnonymousCount", i, done); });
    expected.push_back(i);
  }
  ASSERT_TRUE(queue.RunUntil([&] { return !heard.empty() && heard.back() == expected.back(); }))
      << ::testing::PrintToString(heard);
  queue.RunFor(0.3);
  EXPECT_EQ(heard, expected);
}

TEST(ListenerTest, AListenerJoiningWhileTheOtherNodeWritesHearsEachWritersValuesOnceInOrder) {
  MainQueue queue;
  testing_support::BackendNodes nodes(CheapBackend());
  Player owner = SignedIn(nodes.Url(0), queue, "a@example.com");
  // Writers on one node, writer k putting k*1000+1, k*1000+2, ... into every entry
  // of a friends list: many of their writes commit together.
  const int kWriters = 6, kEach = 60, kEntries = 40;
  std::vector<std::unique_ptr<BackendClient>> writers;
  std::vector<int> written(kWriters + 1, 0);
  int total = 0, finished = 0;
  std::function<void(int)> writeNext = [&](int k) {
    int i = written[size_t(k)] + 1;
    Json friends = Json::object();
    for (int e = 0; e < kEntries; ++e) friends[std::to_string(e)] = std::to_string(k * 1000 + i);
    writers[size_t(k - 1)]->Set(owner.uid + "/UserFriends", friends, [&, k, i](BackendResult r) {
      EXPECT_TRUE(r.ok()) << r.message;
      written[size_t(k)] = i;
      ++total;
      if (r.ok() && i < kEach) writeNext(k);
      else ++finished;
    });
  };
  for (int k = 1; k <= kWriters; ++k) writers.push_back(SignedInAgain(nodes.Url(0), queue, "a@example.com"));
  for (int k = 1; k <= kWriters; ++k) writeNext(k);
  // Listeners come and go on the other node while the writes flow, each on an
  // entry no listener there follows yet, so that it reads its first value afresh.
  // What each heard stays, for late callbacks of the ones gone.
  std::list<std::vector<Json>> rounds;
  for (int entry = 0; finished < kWriters && entry < kEntries; ++entry) {
    auto listener = SignedInAgain(nodes.Url(1), queue, "a@example.com");
    std::vector<Json>& heard = rounds.emplace_back();
    Follow(*listener, owner.uid + "/UserFriends/" + std::to_string(entry), heard);
    int mark = total + 2 * kWriters;
    ASSERT_TRUE(queue.RunUntil([&] { return finished == kWriters || total >= mark; }));
    ASSERT_TRUE(queue.RunUntil([&] { return heard.size() > 1 || finished == kWriters; }));
    std::vector<int> last(kWriters + 1, 0);
    for (auto& value : heard) {
      int v = value.is_string() ? std::stoi(value.get<std::string>()) : 0;
      int k = v / 1000, i = v % 1000;
      if (k == 0) continue;  // nothing written yet
      ASSERT_GT(i, last[size_t(k)]) << "writer " << k << " heard again or going back in "
                                    << ::testing::PrintToString(heard);
      last[size_t(k)] = i;
    }
  }
  ASSERT_TRUE(queue.RunUntil([&] { return finished == kWriters; }));
  EXPECT_EQ(total, kWriters * kEach);
}

TEST(ListenerTest, AChangeLoggedByAnOlderNodeIsHeardByReadingItsPathAgain) {
  if (!testing_support::PostgresSocketDir()) GTEST_SKIP() << "only a shared store keeps a change log";
  MainQueue queue;
  auto settings = testing_support::WithTestStore(CheapBackend());
  testing_support::BackendNodes nodes(settings);
  auto listener = std::make_unique<BackendClient>(ClientConfig(nodes.Url(1), queue));
  std::vector<Json> heard;
  Follow(*listener, "UserAnonymousCount", heard);
  ASSERT_TRUE(queue.RunUntil([&] { return heard.size() == 1; }));
  // A node of the version before logs the path of its write and not the value.
  PGconn* c = PQconnectdb(settings.postgres.c_str());
  PGresult* r = PQexec(c, "BEGIN; INSERT INTO tree VALUES('UserAnonymousCount', '7');"
                          " INSERT INTO tree_changes(path) VALUES('UserAnonymousCount'); NOTIFY tbm_wake; COMMIT");
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  ASSERT_TRUE(queue.RunUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard[1], Json(7));
}

TEST(ListenerTest, AListenerSurvivesTokenRefreshesAndAServerRestartWithoutRepeats) {
  TempFolder folder;
  const std::string& dir = folder.path();
  MainQueue queue;
  auto settings = CheapBackend(dir);
  settings.idTokenSeconds = 2;  // the stream ends with its token; the client refreshes
  testing_support::BackendNodes nodes(settings);
  Player a = SignedIn(nodes.Url(0), queue, "a@example.com", dir + "/client");
  // With two nodes, a second client writes through the other one.
  auto writer = SignedInAgain(nodes.Url(1), queue, "a@example.com");
  auto idToken = [&] {
    std::ifstream in(dir + "/client/" + BackendClient::SessionFileName());
    return Json::parse(in, nullptr, false).value("idToken", "");
  };
  std::string firstToken = idToken();

  std::vector<Json> heard;
  std::vector<BackendResult> failures;
  a.client->Listen(a.uid + "/UserName", [&](BackendResult r, const Json& v) {
    if (!r.ok()) failures.push_back(r);
    else heard.push_back(v);
  });
  ASSERT_TRUE(queue.RunUntil([&] { return heard.size() == 1; }));
  Write(queue, [&](auto done) { a.client->Set(a.uid + "/UserName", "one", done); });
  ASSERT_TRUE(queue.RunUntil([&] { return heard.size() == 2; }));

  queue.RunFor(3.5);  // the ID token runs out at least once; the stream comes back
  EXPECT_NE(idToken(), firstToken) << "the token was refreshed";
  Write(queue, [&](auto done) { writer->Set(a.uid + "/UserName", "two", done); });
  ASSERT_TRUE(queue.RunUntil([&] { return heard.size() == 3; }));

  // The server goes away and comes back on the same port with the same data.
  nodes.Restart([&] { queue.RunFor(0.3); });
  Write(queue, [&](auto done) { writer->Set(a.uid + "/UserName", "three", done); });
  ASSERT_TRUE(queue.RunUntil([&] { return heard.size() == 4; }));
  queue.RunFor(0.5);
  EXPECT_EQ(heard, (std::vector<Json>{Json(), "one", "two", "three"}));
  EXPECT_TRUE(failures.empty()) << failures[0].message;
}

TEST(ListenerTest, AReadRefusalIsHeardOnceAsAFailure) {
  MainQueue queue;
  testing_support::BackendNodes nodes(CheapBackend());  // with two nodes, the players use different ones
  Player a = SignedIn(nodes.Url(0), queue, "a@example.com");
  Player b = SignedIn(nodes.Url(1), queue, "b@example.com");
  std::vector<BackendResult> results;
  b.client->Listen(a.uid + "/Challenge", [&](BackendResult r, const Json&) { results.push_back(r); });
  ASSERT_TRUE(queue.RunUntil([&] { return !results.empty(); }));
  queue.RunFor(1.2);  // retries keep being refused
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].outcome, engine::Outcome::Failed);
  EXPECT_EQ(results[0].httpStatus, 403);
}

}  // namespace
}  // namespace backend_client_test
