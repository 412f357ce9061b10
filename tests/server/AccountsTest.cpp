// Account flows and their error codes, driven over HTTP.
#include <thread>

#include "ServerTestSupport.h"

namespace server_test {
namespace {

// Tests that need other limits call Start with their own settings before they sign anyone up, so
// that the accounts and tokens they use belong to the server under those settings.
class AccountsTest : public BackendTest {};

TEST_F(AccountsTest, SignUpAndSignInAnswerWithTheCodesTheGameTellsApart) {
  // The address has to be registered before the table runs: the "address in use" rows and the
  // sign-in rows with the right and the wrong password all depend on it.
  SignUp("taken@example.com", "right-password");
  struct Case {
    const char* name;
    const char* action;
    Json body;
    long status;
    int code;
  } cases[] = {
      {"new address", "signUp", {{"email", "new@example.com"}, {"password", "secret-1"}}, 200, -1},
      {"address in use", "signUp", {{"email", "taken@example.com"}, {"password", "other-pw"}}, 400, 8},
      {"address in use, other case", "signUp", {{"email", "TAKEN@example.com"}, {"password", "other-pw"}}, 400, 8},
      {"weak password", "signUp", {{"email", "weak@example.com"}, {"password", "12345"}}, 400, 23},
      {"malformed address", "signUp", {{"email", "no-at-sign"}, {"password", "secret-1"}}, 400, 11},
      {"empty address", "signUp", {{"email", ""}, {"password", "secret-1"}}, 400, 11},
      {"address not a string", "signUp", {{"email", 5}, {"password", "secret-1"}}, 400, 11},
      {"unknown field", "signUp", {{"email", "x@example.com"}, {"password", "secret-1"}, {"admin", true}}, 400, 0},
      {"right password", "signIn", {{"email", "taken@example.com"}, {"password", "right-password"}}, 200, -1},
      {"wrong password", "signIn", {{"email", "taken@example.com"}, {"password", "wrong-password"}}, 400, 12},
      {"unknown address", "signIn", {{"email", "nobody@example.com"}, {"password", "secret-1"}}, 400, 14},
      {"malformed address", "signIn", {{"email", "a b@c.d"}, {"password", "secret-1"}}, 400, 11},
  };
  // The rows run in order against one server, so an account made by an earlier row exists for the
  // later ones. A code of -1 stands for a reply that carries no error code, as the rows with
  // status 200 expect.
  for (auto& c : cases) {
    Reply r = Call("POST", Url(std::string("/v1/accounts/") + c.action), c.body.dump());
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
    EXPECT_EQ(r.code(), c.code) << c.name << ": " << r.body;
    if (c.status == 200) {
      EXPECT_FALSE(r.json().value("idToken", "").empty()) << c.name;
      EXPECT_FALSE(r.json().value("refreshToken", "").empty()) << c.name;
    } else {
      // The code is for the program; a refusal must also carry a text that is not empty.
      EXPECT_FALSE(r.json()["error"].value("message", "").empty()) << c.name;
    }
  }
}

TEST_F(AccountsTest, SignInAgainGivesTheSameAccount) {
  Account a = SignUp("same@example.com");
  Reply r = Call("POST", Url("/v1/accounts/signIn"), R"({"email":"same@example.com","password":"secret-1"})");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.json()["uid"], a.uid);
  // The uid belongs to the account and stays, while each of these two sign-ins hands out an ID
  // token of its own.
  EXPECT_NE(r.json()["idToken"], a.idToken);
}

TEST_F(AccountsTest, RefreshGivesANewPairAndRetiresTheOldRefreshToken) {
  Account a = SignUp("refresh@example.com");
  // A refresh replaces both tokens. The new ID token works at once, and the old ID token is
  // refused although its own lifetime has not been waited out.
  Reply r = Call("POST", Url("/v1/accounts/refresh"), Json{{"refreshToken", a.refreshToken}}.dump());
  ASSERT_EQ(r.status, 200) << r.body;
  std::string newId = r.json()["idToken"];
  EXPECT_EQ(r.json()["uid"], a.uid);
  EXPECT_EQ(Call("GET", Url("/v1/accounts/me"), "", newId).status, 200);
  EXPECT_EQ(Call("GET", Url("/v1/accounts/me"), "", a.idToken).status, 401) << "the old ID token went with its pair";
  Reply again = Call("POST", Url("/v1/accounts/refresh"), Json{{"refreshToken", a.refreshToken}}.dump());
  EXPECT_EQ(again.status, 401);
  // A spent refresh token gets 15, the code a forged token gets, and not 16, which is kept for
  // tokens that ran out.
  EXPECT_EQ(again.code(), 15);
}

// Exchanging a refresh token has to be a single step that checks and retires it. If two requests
// could both pass the check before either retired it, more than one of the twelve would be granted
// a pair.
TEST_F(AccountsTest, OneRefreshTokenUsedAtOnceFromManyPlacesGivesOnePair) {
  Account a = SignUp("race@example.com");
  const std::string body = Json{{"refreshToken", a.refreshToken}}.dump();
  constexpr int kTries = 12;
  // Sized up front so that each thread writes only its own element; no lock is needed, and the
  // vector never reallocates under the threads.
  std::vector<Reply> replies(kTries);
  std::vector<std::string> urls;
  // The addresses are built here, on the main thread, so that the threads do nothing but send.
  for (int i = 0; i < kTries; ++i) urls.push_back(Url("/v1/accounts/refresh"));
  std::vector<std::thread> threads;
  // i is captured by value because the loop goes on changing it while the threads run; the rest
  // outlives them, as they are joined below.
  for (int i = 0; i < kTries; ++i) threads.emplace_back([&, i] { replies[size_t(i)] = Call("POST", urls[size_t(i)], body); });
  for (auto& t : threads) t.join();
  int granted = 0;
  std::string next;
  for (const Reply& r : replies) {
    if (r.status == 200) {
      ++granted;
      // With exactly one grant this is the refresh token of the winning pair. It is used below to
      // show that the eleven losing attempts did not revoke the winner's session.
      next = r.json()["refreshToken"];
    } else {
      EXPECT_EQ(r.status, 401) << r.body;
      EXPECT_EQ(r.code(), 15) << r.body;
    }
  }
  EXPECT_EQ(granted, 1);
  // The pair that was given works on.
  EXPECT_EQ(Call("POST", Url("/v1/accounts/refresh"), Json{{"refreshToken", next}}.dump()).status, 200);
}

TEST_F(AccountsTest, SignOutEndsTheSession) {
  Account a = SignUp("out@example.com");
  // Signing out with the ID token must end the whole pair: a refresh token that lived on could be
  // turned into a fresh ID token.
  EXPECT_EQ(Call("POST", Url("/v1/accounts/signOut"), "{}", a.idToken).status, 200);
  EXPECT_EQ(Call("GET", Url("/v1/accounts/me"), "", a.idToken).status, 401);
  EXPECT_EQ(Call("POST", Url("/v1/accounts/refresh"), Json{{"refreshToken", a.refreshToken}}.dump()).status, 401);
}

TEST_F(AccountsTest, SignOutEndsTheSessionsOpenStreams) {
  Account a = SignUp("streams@example.com");
  std::string heard;
  std::thread listener([&] {
    // The request is written by hand because the reply is a stream that stays open. The listener
    // thread alone writes heard until it is joined, and the main thread reads it only after that.
    heard = RawExchange(Port(), "GET /v1/db/" + a.uid + "/UserName?listen=1 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                                    a.idToken + "\r\n\r\n", 3000);
  });
  // Gives the stream time to open and deliver its first value. If the sign-out came first, the
  // listen request itself would be refused and no event would arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Call("POST", nodes_->Url(0) + "/v1/accounts/signOut", "{}", a.idToken).status, 200);
  listener.join();
  // The first event carries the present value, null here because nothing was written to UserName.
  EXPECT_NE(heard.find("event: value\ndata: null"), std::string::npos) << heard;
  EXPECT_NE(heard.find("event: auth_revoked"), std::string::npos) << heard;
  // Waiting out the 3000 ms given to the listener would end about 2700 ms after start, since it
  // began 300 ms earlier. Staying below 2500 ms therefore means the server ended the stream.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << "the stream was closed";
}

TEST_F(AccountsTest, ExpiredAndForgedTokensAreRefusedWithTheirOwnCodes) {
  auto settings = CheapSettings();
  // Short enough for the test to wait out, yet long enough for the forged token to be tried while
  // the real one is still valid.
  settings.idTokenSeconds = 1;
  Start(settings);
  Account a = SignUp("expiry@example.com");
  Reply forged = Call("GET", Url("/v1/accounts/me"), "", a.idToken + "x");
  EXPECT_EQ(forged.status, 401);
  EXPECT_EQ(forged.code(), 15);
  // No token at all is refused with the same status as a bad one.
  EXPECT_EQ(Call("GET", Url("/v1/accounts/me"), "", "", "").status, 401);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Reply expired = Call("GET", Url("/v1/accounts/me"), "", a.idToken);
  EXPECT_EQ(expired.status, 401);
  // 16 tells a token that was once good from one that never was, which gets 15.
  EXPECT_EQ(expired.code(), 16);
  EXPECT_EQ(Call("POST", Url("/v1/token/verify"), Json{{"idToken", a.idToken}}.dump()).status, 401);
}

TEST_F(AccountsTest, ProfileUpdateKeepsWhatIsNotNamed) {
  Account a = SignUp("profile@example.com");
  Reply r = Call("POST", Url("/v1/accounts/profile"), R"({"displayName":"Tabby"})", a.idToken);
  ASSERT_EQ(r.status, 200) << r.body;
  // Names only photoUrl, so the displayName set by the call before must still be there when the
  // profile is read back.
  r = Call("POST", Url("/v1/accounts/profile"), R"({"photoUrl":"https://avatars.example/usersAvatar/x.jpg"})",
           a.idToken);
  ASSERT_EQ(r.status, 200) << r.body;
  Json me = Call("GET", Url("/v1/accounts/me"), "", a.idToken).json();
  EXPECT_EQ(me["displayName"], "Tabby");
  EXPECT_EQ(me["photoUrl"], "https://avatars.example/usersAvatar/x.jpg");
  EXPECT_EQ(Call("POST", Url("/v1/accounts/profile"), R"({"photoUrl":"not a url"})", a.idToken).status, 400);
  // The email is not among the fields a profile update takes, so the request is refused as a whole
  // and not quietly trimmed.
  EXPECT_EQ(Call("POST", Url("/v1/accounts/profile"), R"({"email":"x@y.z"})", a.idToken).status, 400);
}

TEST_F(AccountsTest, TokenCheckForOtherServers) {
  Account a = SignUp("verify@example.com");
  Reply ok = Call("POST", Url("/v1/token/verify"), Json{{"idToken", a.idToken}}.dump());
  ASSERT_EQ(ok.status, 200);
  // Compares the whole reply, so a verify answer that gave away more than the uid would fail here.
  EXPECT_EQ(ok.json(), (Json{{"uid", a.uid}}));
  EXPECT_EQ(Call("POST", Url("/v1/token/verify"), R"({"idToken":"nope"})").status, 401);
  EXPECT_EQ(Call("POST", Url("/v1/token/verify"), Json{{"idToken", a.refreshToken}}.dump()).status, 401)
      << "a refresh token is no ID token";
}

// The anonymous entry: read the counter, write it plus one, make an account from it.
TEST_F(AccountsTest, AnonymousEntryOnAFreshBackendCountsFromOne) {
  // A node that was never written reads as null with status 200, not as 404, and so the count
  // starts from 0 and the first write stores 1.
  Reply counter = Call("GET", Url("/v1/db/UserAnonymousCount"));
  ASSERT_EQ(counter.status, 200);
  EXPECT_TRUE(counter.json().is_null());
  int n = counter.json().is_number_integer() ? counter.json().get<int>() : 0;
  EXPECT_EQ(Call("PUT", Url("/v1/db/UserAnonymousCount"), std::to_string(n + 1)).status, 200);
  EXPECT_EQ(Call("GET", Url("/v1/db/UserAnonymousCount")).json(), 1);
  Account a = SignUp("k3yAbc1@Zq9xy.com", "pAsswordKeyinfix1");
  EXPECT_FALSE(a.uid.empty());
  // Before sign-in only the counter, and only a whole number within range.
  EXPECT_EQ(Call("PUT", Url("/v1/db/UserAnonymousCount"), "\"2\"").status, 403);
  // 2147483648 is 2^31, one more than a signed 32-bit integer holds. These bodies are well-formed
  // JSON, so they are refused by the rules with 403 and not as malformed with 400.
  EXPECT_EQ(Call("PUT", Url("/v1/db/UserAnonymousCount"), "2147483648").status, 403);
  EXPECT_EQ(Call("PUT", Url("/v1/db/UserAnonymousCount"), "-1").status, 403);
  EXPECT_EQ(Call("PUT", Url("/v1/db/" + a.uid + "/UserName"), "\"x\"").status, 403);
}

TEST_F(AccountsTest, FacebookLoginPageRedirectsToLoopbackAndSignsIn) {
  Reply page = Call("GET", Url("/facebook/dialog/oauth?redirect_uri=http%3A%2F%2F127.0.0.1%3A5555%2Fdone&state=s1"));
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Tabby Tester"), std::string::npos);
  // The redirect carries the access token, so a target that is not this machine is refused before
  // any page is shown.
  EXPECT_EQ(Call("GET", Url("/facebook/dialog/oauth?redirect_uri=http%3A%2F%2Fevil.example%2F")).status, 400);

  // Sends what the login page's form would send: the chosen user, with the redirect address and
  // state passed along. The state has to come back unchanged in the redirect.
  Reply chosen = Call("POST", Url("/facebook/dialog/choose"),
                      "user=100001&redirect_uri=http%3A%2F%2F127.0.0.1%3A5555%2Fdone&state=s1", "",
                      "application/x-www-form-urlencoded");
  ASSERT_EQ(chosen.status, 302);
  // rfind with position 0 matches only at the very start, so this is a test for the prefix.
  ASSERT_EQ(chosen.location.rfind("http://127.0.0.1:5555/done?access_token=", 0), 0u) << chosen.location;
  EXPECT_NE(chosen.location.find("&user_id=100001"), std::string::npos);
  EXPECT_NE(chosen.location.find("&state=s1"), std::string::npos);
  // 13 is the length of "access_token="; the next line cuts the token off before the parameters
  // that follow it.
  std::string token = chosen.location.substr(chosen.location.find("access_token=") + 13);
  token = token.substr(0, token.find('&'));

  Json me = Call("GET", Url("/facebook/graph/me?fields=id,first_name&access_token=" + token)).json();
  EXPECT_EQ(me, (Json{{"id", "100001"}, {"first_name", "Tabby"}}));
  // The graph routes take the token from the query, as above, or from the authorization header, as
  // here, and return just the fields asked for.
  Json first = Call("GET", Url("/facebook/graph/me?fields=first_name"), "", token).json();
  EXPECT_EQ(first, (Json{{"first_name", "Tabby"}}));
  Reply picture = Call("GET", Url("/facebook/graph/me/picture?type=square&height=128&width=128"), "", token);
  EXPECT_EQ(picture.status, 200);
  // A PNG file begins with the byte 0x89 followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(picture.body.substr(1, 3), "PNG");
  EXPECT_EQ(Call("GET", Url("/facebook/graph/me"), "", "forged").status, 401);

  Reply in = Call("POST", Url("/v1/accounts/facebook"), Json{{"accessToken", token}}.dump());
  ASSERT_EQ(in.status, 200) << in.body;
  EXPECT_EQ(in.json()["displayName"], "Tabby Tester");
  Reply again = Call("POST", Url("/v1/accounts/facebook"), Json{{"accessToken", token}}.dump());
  // The second sign-in finds the account the first one made instead of making another.
  EXPECT_EQ(again.json()["uid"], in.json()["uid"]);
  Reply bad = Call("POST", Url("/v1/accounts/facebook"), R"({"accessToken":"forged"})");
  EXPECT_EQ(bad.status, 400);
  // A token the graph side does not accept is a 400 with code 4, unlike the 401 for this server's
  // own tokens.
  EXPECT_EQ(bad.code(), 4);
}

// The Graph address is configuration: here it is this same server, asked over HTTP.
TEST_F(AccountsTest, FacebookSignInAsksTheConfiguredGraphAddress) {
  Reply chosen = Call("POST", Url("/facebook/dialog/choose"),
                      "user=100002&redirect_uri=http%3A%2F%2Flocalhost%3A1%2F&state=", "",
                      "application/x-www-form-urlencoded");
  std::string token = chosen.location.substr(chosen.location.find("access_token=") + 13);
  token = token.substr(0, token.find('&'));
  TempDir dir;
  auto settings = CheapSettings();
  // The token was issued by the fixture's server, so the other backend can accept it only by
  // asking this address.
  settings.facebookGraphUrl = Url("/facebook/graph");
  backend::Backend other(settings);
  other.Start();
  Reply in = Call("POST", other.BaseUrl() + "/v1/accounts/facebook", Json{{"accessToken", token}}.dump());
  ASSERT_EQ(in.status, 200) << in.body;
  EXPECT_EQ(in.json()["displayName"], "Munch Tester");
  settings.facebookGraphUrl = "http://127.0.0.1:1";  // nobody there
  backend::Backend unreachable(settings);
  unreachable.Start();
  // The token is still good; only the graph address cannot be reached. The caller gets the same
  // 400 and code 4 as for a refused token, and no account.
  Reply down = Call("POST", unreachable.BaseUrl() + "/v1/accounts/facebook", Json{{"accessToken", token}}.dump());
  EXPECT_EQ(down.status, 400);
  EXPECT_EQ(down.code(), 4);
}

TEST_F(AccountsTest, ConcurrentHashesAreCappedAndRefusedWhenTheQueueIsFull) {
  auto settings = CheapSettings();
  settings.hashOpsLimit = 3;
  settings.hashMemLimit = 64ull * 1024 * 1024;  // slow enough to pile up
  // One hash at a time and a wait of only 1 ms make the others give up, while eight workers let
  // all six requests be handled together.
  settings.maxConcurrentHashes = 1;
  settings.hashQueueWaitMs = 1;
  settings.workerThreads = 8;
  Start(settings);
  std::vector<std::thread> threads;
  std::vector<long> statuses(6);
  std::vector<int> codes(6);
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&, i] {
      Reply r = Call("POST", Url("/v1/accounts/signUp"),
                     Json{{"email", "many" + std::to_string(i) + "@example.com"}, {"password", "secret-1"}}.dump());
      statuses[i] = r.status;
      codes[i] = r.code();
    });
  }
  for (auto& t : threads) t.join();
  int ok = 0, refused = 0;
  for (int i = 0; i < 6; ++i) {
    if (statuses[i] == 200) ++ok;
    if (statuses[i] == 429 && codes[i] == 13) ++refused;
  }
  // Timing decides how many get through, so only the bounds are fixed. The sum of 6 makes sure no
  // request ended in any other way, such as a 500 or a different code.
  EXPECT_GE(ok, 1);
  EXPECT_GE(refused, 1);
  EXPECT_EQ(ok + refused, 6);
}

}  // namespace
}  // namespace server_test

namespace server_test {
namespace {

TEST(TokenPurgeTest, TokensThatRanOutAreForgottenAsSessionsComeAndGo) {
  auto settings = CheapSettings();
  // Applies to both accounts below, so each wait of 1100 ms outlasts the refresh token made just
  // before it.
  settings.refreshTokenSeconds = 1;
  testing_support::BackendNodes nodes(settings);
  std::string base = nodes.Url(0);
  Json first = Call("POST", base + "/v1/accounts/signUp", R"({"email":"old@example.com","password":"secret-1"})").json();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // Still on record, so it is told apart as run out.
  Reply late = Call("POST", base + "/v1/accounts/refresh", Json{{"refreshToken", first["refreshToken"]}}.dump());
  EXPECT_EQ(late.code(), 16);
  Json second = Call("POST", base + "/v1/accounts/signUp", R"({"email":"new@example.com","password":"secret-1"})").json();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // The sign-ins are what drives the clean-up: each one opens a session, and a thousand of them
  // are enough for the token that ran out to be dropped.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(Call("POST", base + "/v1/accounts/signIn", R"({"email":"new@example.com","password":"secret-1"})").status, 200);
  }
  Reply purged = Call("POST", base + "/v1/accounts/refresh", Json{{"refreshToken", second["refreshToken"]}}.dump());
  EXPECT_EQ(purged.status, 401);
  // 16 before the sign-ins and 15 after them is how the test sees the removal from outside, since
  // a token no longer on record looks like one that never existed.
  EXPECT_EQ(purged.code(), 15) << "gone from the store, not merely run out";
}

}  // namespace
}  // namespace server_test
