// The access rules of the tree as one table: who does what where with which
// value, and whether the backend allows it. Rows run in order, so the pending
// challenge that some rows need is written by the rows before them.
#include <thread>

#include "ServerTestSupport.h"
#include "server/backend/Rules.h"

namespace server_test {
namespace {

class RulesTest : public BackendTest {
 protected:
  // "A", "B", "C" in paths and values stand for the three players' ids.
  std::string Fill(std::string s) {
    for (auto& [name, uid] : {std::pair{'A', a.uid}, {'B', b.uid}, {'C', c.uid}}) {
      for (size_t at = 0; (at = s.find(std::string("{") + name + "}", at)) != std::string::npos;)
        s.replace(at, 3, uid);
    }
    return s;
  }
  std::string TokenOf(char who) {
    return who == 'A' ? a.idToken : who == 'B' ? b.idToken : who == 'C' ? c.idToken : "";
  }
  Account a, b, c;
};

TEST_F(RulesTest, DenyMatrix) {
  a = SignUp("a@example.com");
  b = SignUp("b@example.com");
  c = SignUp("c@example.com");
  struct Row {
    char who;  // 'A', 'B', 'C', or '-' for nobody signed in
    const char* method;
    const char* path;
    const char* value;
    long status;
  } rows[] = {
      // Reading: names and avatar addresses for anyone signed in, the rest for the owner.
      {'A', "PUT", "{A}/UserName", "\"Tabby\"", 200},
      {'C', "GET", "{A}/UserName", "", 200},
      {'C', "GET", "{A}/UserAvatarUri", "", 200},
      {'-', "GET", "{A}/UserName", "", 403},
      {'C', "GET", "{A}/Challenge", "", 403},
      {'C', "GET", "{A}/UserFriends", "", 403},
      {'C', "GET", "{A}", "", 403},
      {'A', "GET", "{A}", "", 200},
      {'A', "GET", "", "", 403},
      {'A', "GET", "Elsewhere/x", "", 403},
      // Own entries, with the values the game writes and no others.
      {'A', "PUT", "{A}/UserName", "{\"a\":1}", 403},
      {'A', "PUT", "{A}/UserName", "5", 403},
      {'A', "PUT", "{A}/UserAvatarUri", "\"https://cdn.example/usersAvatar/x.jpg\"", 200},
      {'A', "PUT", "{A}/Unknown", "\"x\"", 403},
      {'A', "PUT", "{A}", "{\"UserName\":\"x\"}", 403},
      {'A', "PUT", "", "{}", 403},
      {'C', "PUT", "{A}/UserName", "\"Mallory\"", 403},
      {'C', "DELETE", "{A}/UserName", "", 403},
      {'-', "PUT", "{A}/UserName", "\"x\"", 403},
      {'A', "PATCH", "{A}/UserFriends", "{\"0\":\"{B}\",\"1\":\"{C}\"}", 200},
      {'A', "PATCH", "{A}/UserFriends", "{\"x\":\"{B}\"}", 403},
      {'A', "PUT", "{A}/UserFriends/01", "\"{B}\"", 403},
      {'A', "PUT", "{A}/UserFriends", "{\"0\":{\"deep\":1}}", 403},
      {'C', "PATCH", "{A}/UserFriends", "{\"2\":\"{C}\"}", 403},
      {'A', "PATCH", "{A}", "{\"UserName\":\"Tab\",\"ChallengeAccept\":\"-1\"}", 200},
      {'A', "PATCH", "{A}", "{\"UserName\":\"Tab\",\"Challenge\":\"{B}\"}", 403},
      // A challenge: before one is on record, no answer and no battle start.
      {'B', "PUT", "{A}/ChallengeAccept", "\"1\"", 403},
      {'B', "PUT", "{A}/ChallengeStartBattle", "\"{B}\"", 403},
      {'B', "PUT", "{A}/Challenge", "\"{A}\"", 403},
      {'B', "PUT", "{A}/Challenge", "\"{C}\"", 403},
      {'-', "PUT", "{A}/Challenge", "\"\"", 403},
      {'B', "PUT", "{A}/Challenge", "\"{B}\"", 200},  // B challenges A
      {'A', "PUT", "{B}/ChallengeAccept", "\"2\"", 403},
      {'C', "PUT", "{B}/ChallengeAccept", "\"1\"", 403},
      {'A', "PUT", "{C}/ChallengeAccept", "\"1\"", 403},
      {'A', "PUT", "{B}/ChallengeAccept", "\"1\"", 200},  // A answers its challenger
      {'A', "PUT", "{B}/ChallengeStartBattle", "\"{A}\"", 403},
      {'C', "PUT", "{A}/ChallengeStartBattle", "\"{C}\"", 403},
      {'B', "PUT", "{A}/ChallengeStartBattle", "\"{C}\"", 403},
      {'B', "PUT", "{A}/ChallengeStartBattle", "\"{B}\"", 200},  // only to the friend B challenged
      // Clearing: own entries, or a challenge one wrote.
      {'C', "PUT", "{A}/Challenge", "\"\"", 403},
      {'B', "PUT", "{A}/Challenge", "\"\"", 200},
      {'A', "PUT", "{A}/Challenge", "\"\"", 200},
      {'A', "PUT", "{A}/Challenge", "\"{A}\"", 403},
      {'A', "PUT", "{A}/Challenge", "\"0\"", 403},
      {'A', "PUT", "{A}/ChallengeAccept", "\"-1\"", 200},
      {'A', "PUT", "{A}/ChallengeAccept", "\"1\"", 403},
      {'A', "PUT", "{A}/ChallengeStartBattle", "\"\"", 200},
      {'A', "PUT", "{A}/ChallengeStartBattle", "\"{B}\"", 403},
      {'A', "DELETE", "{A}/Challenge", "", 200},
      {'C', "PUT", "{B}/Challenge", "\"{C}\"", 200},  // C's challenge does not end B's
      {'B', "PUT", "{A}/ChallengeStartBattle", "\"{B}\"", 200},
      // The counter, before and after sign-in.
      {'-', "PUT", "UserAnonymousCount", "3", 200},
      {'-', "GET", "UserAnonymousCount", "", 200},
      {'A', "PUT", "UserAnonymousCount", "4", 200},
      {'-', "PUT", "UserAnonymousCount", "3.5", 403},
      {'-', "DELETE", "UserAnonymousCount", "", 403},
  };
  int line = 0;
  for (auto& row : rows) {
    ++line;
    std::string path = Fill(row.path), value = Fill(row.value);
    Reply r = Call(row.method, Url("/v1/db/" + path), value, TokenOf(row.who));
    EXPECT_EQ(r.status, row.status) << "row " << line << ": " << row.who << " " << row.method << " " << row.path
                                    << " " << row.value << " -> " << r.body;
  }
  // A refused write left nothing behind.
  Json node = Call("GET", Url("/v1/db/" + a.uid), "", a.idToken).json();
  EXPECT_EQ(node["UserName"], "Tab");
  EXPECT_EQ(node["UserFriends"], (Json{{"0", b.uid}, {"1", c.uid}}));
  EXPECT_FALSE(node.contains("Unknown"));
}

TEST_F(RulesTest, AnAnswerIsRefusedOnceTheChallengeHasRunOut) {
  auto settings = CheapSettings();
  settings.challengeSeconds = 1;
  Start(settings);
  a = SignUp("a@example.com");
  b = SignUp("b@example.com");
  ASSERT_EQ(Call("PUT", Url("/v1/db/" + a.uid + "/Challenge"), Json(b.uid).dump(), b.idToken).status, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(Call("PUT", Url("/v1/db/" + b.uid + "/ChallengeAccept"), "\"1\"", a.idToken).status, 403);
}

TEST(RulesFile, BrokenFilesSayWhereAndWhy) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{", "rules: malformed JSON"},
      {"[]", "rules: (top): expected a JSON object"},
      {R"({"paths": {}, "extra": 1})", "rules: (top): unknown field \"extra\""},
      {R"({"paths": {"$uid": {"read": ["friend"]}}})", "rules: paths/$uid/read/0: unknown \"friend\""},
      {R"({"paths": {"a/../b": {}}})", "rules: paths/a/../b: path segment \"..\" is not allowed"},
      {R"({"paths": {"a": {"write": [{"who": "owner"}]}}})", "rules: paths/a/write/0/value: missing"},
      {R"({"paths": {"a": {"write": [{"who": "owner", "value": {"type": "blob"}}]}}})",
       "rules: paths/a/write/0/value/type: unknown \"blob\""},
      {R"({"paths": {"a": {"write": [{"who": "owner", "value": {"type": "object"}}]}}})",
       "rules: paths/a/write/0/value: an object needs \"members\""},
      {R"({"paths": {"a": {"write": [{"who": "owner", "value": {"type": "string"}, "effect": "x"}]}}})",
       "rules: paths/a/write/0/effect: only \"recordChallenge\" is known"},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(backend::Rules::Parse(c.text, error).has_value()) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
  }
  std::string error;
  EXPECT_TRUE(backend::Rules::Parse(backend::Rules::DefaultText(), error).has_value()) << error;
}

TEST(RulesFile, ABrokenRulesFileStopsTheServerWithOneLine) {
  TempDir dir;
  std::string file = dir.path() + "/rules.json";
  FILE* f = fopen(file.c_str(), "w");
  fputs("{\"paths\": 3}", f);
  fclose(f);
  auto settings = CheapSettings();
  settings.rulesFile = file;
  try {
    backend::Backend server(settings);
    FAIL() << "a broken rules file was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "backend: " + file + ": rules: paths: expected an object");
  }
}

}  // namespace
}  // namespace server_test
