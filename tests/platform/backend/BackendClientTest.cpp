// The backend client against a real backend on loopback: results and their
// codes, the session file, offline, callbacks exactly once.
#include <sys/socket.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <unistd.h>

#include <curl/curl.h>

#include <filesystem>
#include <thread>
#include <fstream>

#include "BackendClientSupport.h"

namespace backend_client_test {
namespace {

using engine::BackendClient;
using engine::BackendResult;
using engine::BackendUser;
using engine::Json;
using engine::Outcome;

// Each test pumps queue_ itself: an answer is seen only while RunUntil or RunFor is running, so a
// request is followed by a wait before its result is read. Clients are locals of the test body, so
// they are destroyed before the nodes and the queue they were built on.
class BackendClientTest : public ::testing::Test {
 protected:
  BackendClientTest() : nodes_(CheapBackend()) {}
  // Each new client talks to the next node.
  std::unique_ptr<BackendClient> Client(const std::string& dataDir = "") {
    // The post-increment gives index 0 to the first client of a test and 1 to the second. The
    // Facebook login test counts on this when it compares the opened address with nodes_.Url(0).
    return std::make_unique<BackendClient>(ClientConfig(nodes_.Url(clients_++), queue_, dataDir));
  }
  // Signs up (or in) and waits for the answer.
  BackendResult SignUp(BackendClient& c, const std::string& email, const std::string& password = "secret-1") {
    std::optional<BackendResult> r;
    // The callback writes to a local of this function, so the wait below has to come before the
    // return. If RunUntil gives up, the failure is recorded and the caller gets a default
    // BackendResult.
    c.SignUp(email, password, [&](BackendResult res, BackendUser) { r = res; });
    EXPECT_TRUE(queue_.RunUntil([&] { return r.has_value(); }));
    return r.value_or(BackendResult{});
  }
  template <class... A>
  struct Waiter {
    // Holds the latest answer only, since emplace replaces an earlier one. A second call therefore
    // shows up in calls and not here, which is why the exactly-once checks read the counter.
    std::optional<std::tuple<A...>> got;
    int calls = 0;
    std::function<void(A...)> Callback() {
      // The returned function keeps a pointer to this Waiter, so the Waiter must stay in place and
      // outlive the request it is handed to.
      return [this](A... a) {
        ++calls;
        got.emplace(a...);
      };
    }
  };
  template <class W>
  void Wait(W& w) {
    // ASSERT_TRUE can only stand in a function returning void, so Wait returns nothing and tests
    // read w.got themselves.
    ASSERT_TRUE(queue_.RunUntil([&] { return w.got.has_value(); }));
  }

  MainQueue queue_;
  testing_support::BackendNodes nodes_;
  int clients_ = 0;
};

TEST_F(BackendClientTest, AccountResultsCarryTheServiceCodes) {
  auto a = Client();
  EXPECT_TRUE(SignUp(*a, "first@example.com").ok());
  EXPECT_EQ(a->CurrentUser().email, "first@example.com");
  auto b = Client();
  struct Case {
    const char* email;
    const char* password;
    int code;
  } cases[] = {{"first@example.com", "secret-1", 8}, {"weak@example.com", "123", 23}, {"broken", "secret-1", 11}};
  // The same client is used for all three refusals: an address already taken, a three-character
  // password and an address without an @. None of them may leave it signed in, which is checked
  // after the loop before it signs in properly.
  for (auto& c : cases) {
    BackendResult r = SignUp(*b, c.email, c.password);
    EXPECT_EQ(r.outcome, Outcome::Failed) << c.email;
    EXPECT_EQ(r.code, c.code) << c.email;
    EXPECT_FALSE(r.message.empty()) << c.email;
    EXPECT_FALSE(r.offline);
  }
  EXPECT_FALSE(b->CurrentUser().SignedIn());
  Waiter<BackendResult, BackendUser> in;
  b->SignIn("first@example.com", "secret-1", in.Callback());
  Wait(in);
  EXPECT_TRUE(std::get<0>(*in.got).ok());
  // Both clients must see one account: b signed in with the address that a registered, so the uids
  // agree.
  EXPECT_EQ(std::get<1>(*in.got).uid, a->CurrentUser().uid);

  Waiter<BackendResult, BackendUser> profile;
  b->UpdateProfile(std::string("Munch"), std::nullopt, profile.Callback());
  Wait(profile);
  EXPECT_EQ(b->CurrentUser().displayName, "Munch");
  // Wait returns on the first call, so a repeated one could still be on its way. Running the queue
  // a little longer gives it time to arrive and be counted.
  queue_.RunFor(0.05);
  EXPECT_EQ(in.calls, 1);
  EXPECT_EQ(profile.calls, 1);
}

TEST_F(BackendClientTest, AuthStateListenerHearsTheUserWhenAddedAndOnEachChange) {
  auto c = Client();
  std::vector<std::string> heard;
  // The listener is called for the present state as well as for changes. Nobody is signed in yet,
  // so the first uid heard is empty.
  c->AddAuthStateListener([&](const BackendUser& u) { heard.push_back(u.uid); });
  ASSERT_TRUE(SignUp(*c, "state@example.com").ok());
  std::string uid = c->CurrentUser().uid;
  Waiter<BackendResult> out;
  c->SignOut(out.Callback());
  Wait(out);
  queue_.RunFor(0.05);
  // Three entries in order: the empty uid on adding the listener, the new uid on sign-up, and the
  // empty uid again on sign-out.
  EXPECT_EQ(heard, (std::vector<std::string>{"", uid, ""}));
  Waiter<BackendResult> again;
  c->SignOut(again.Callback());  // nobody signed in: still completes, no change heard
  Wait(again);
  EXPECT_TRUE(std::get<0>(*again.got).ok());
  queue_.RunFor(0.05);
  EXPECT_EQ(heard.size(), 3u);
}

// The token another service (the rooms) checks with the backend: only while signed in.
TEST_F(BackendClientTest, TheIdTokenIsGivenOnlyWhileSignedIn) {
  auto c = Client();
  // The Waiter is local to the lambda, so it waits before returning and hands back a copy of the
  // answer. Each call is a fresh request, which lets the same check run before sign-in, during the
  // session and after sign-out.
  auto token = [&] {
    Waiter<BackendResult, std::string> w;
    c->GetIdToken(w.Callback());
    Wait(w);
    return *w.got;
  };
  auto [before, none] = token();
  // Asking without a session still completes the callback, with a failed result and an empty
  // token.
  EXPECT_FALSE(before.ok());
  EXPECT_EQ(before.message, "nobody is signed in");
  EXPECT_EQ(none, "");
  ASSERT_TRUE(SignUp(*c, "token@example.com").ok());
  auto [signedIn, id] = token();
  EXPECT_TRUE(signedIn.ok());
  EXPECT_GE(id.size(), 20u);
  Waiter<BackendResult> out;
  c->SignOut(out.Callback());
  Wait(out);
  // The token handed out a moment ago must not be given again once the session is over.
  EXPECT_FALSE(std::get<0>(token()).ok());
}

TEST_F(BackendClientTest, TheSessionIsKeptInAPrivateFileAndRestored) {
  TempFolder data;
  std::string uid;
  {
    // The inner scope destroys the first client, so the one made later can learn of the session
    // only from the folder.
    auto c = Client(data.path());
    ASSERT_TRUE(SignUp(*c, "kept@example.com").ok());
    uid = c->CurrentUser().uid;
  }
  std::string file = data.path() + "/" + BackendClient::SessionFileName();
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: 0600 is read and write for the
  // owner and nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto restored = Client(data.path());
  // The queue has not run since the client was made, so the user must already be known when the
  // constructor returns.
  EXPECT_EQ(restored->CurrentUser().uid, uid);
  std::vector<std::string> heard;
  restored->AddAuthStateListener([&](const BackendUser& u) { heard.push_back(u.uid); });
  Waiter<BackendResult> write;
  // Knowing the uid is not enough. A write under the user's own path shows that the restored
  // session is also accepted by the server.
  restored->Set(uid + "/UserName", "Kept", write.Callback());
  Wait(write);
  EXPECT_TRUE(std::get<0>(*write.got).ok()) << std::get<0>(*write.got).message;
  // One entry only: the call made on adding the listener. Using the restored session must not be
  // reported as a change of user.
  EXPECT_EQ(heard, std::vector<std::string>{uid});

  Waiter<BackendResult> out;
  restored->SignOut(out.Callback());
  Wait(out);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(BackendClientTest, AnUnreadableSessionFileIsIgnored) {
  TempFolder data;
  // The temporary stream is closed at the end of this statement, so the broken text is on disk
  // before the client looks for it.
  std::ofstream(data.path() + "/" + BackendClient::SessionFileName()) << "{not json";
  auto c = Client(data.path());
  EXPECT_FALSE(c->CurrentUser().SignedIn());
  // The bad file must not block later use either: a new sign-up on the same client goes through.
  EXPECT_TRUE(SignUp(*c, "fresh@example.com").ok());
}

TEST_F(BackendClientTest, OfflineIsAFailedResultWithItsOwnMessage) {
  // Port 1 on loopback is used as an address where nothing listens, so connecting fails. The
  // fixture's nodes are running but this client never talks to them.
  BackendClient c(ClientConfig("http://127.0.0.1:1", queue_));
  Waiter<BackendResult, BackendUser> in;
  c.SignIn("a@example.com", "secret-1", in.Callback());
  Waiter<BackendResult, Json> read;
  c.Get("UserAnonymousCount", read.Callback());
  Wait(in);
  Wait(read);
  // An account request and a tree read must report the lost connection in the same way, so both
  // results go through the same checks.
  for (const BackendResult& r : {std::get<0>(*in.got), std::get<0>(*read.got)}) {
    EXPECT_EQ(r.outcome, Outcome::Failed);
    EXPECT_TRUE(r.offline);
    EXPECT_EQ(r.message, engine::kOfflineMessage);
  }
}

TEST_F(BackendClientTest, PendingCallbacksRunOnceAsCancelledWhenTheClientGoes) {
  // A server that accepts and never answers.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which makes bind pick a free one. getsockname reads
  // the choice back below, and ntohs turns it into host order for the URL.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // accept is never called. The kernel completes connections into the backlog by itself, so the
  // clients connect, send their requests and then wait.
  listen(fd, 8);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  // Declared outside the inner scope because the callbacks may run while the clients are being
  // destroyed or after that, and they write into these.
  Waiter<BackendResult, Json> read, afterRefresh;
  int listened = 0;
  // A restored session whose ID token has run out: a read waits for a refresh that never answers.
  TempFolder data;
  std::ofstream(data.path() + "/" + BackendClient::SessionFileName())
      << R"({"uid":"u1","refreshToken":"r","idToken":"i","idExpires":0})";
  {
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    BackendClient c(ClientConfig(url, queue_));
    // The two clients are caught at different stages: c has its read in flight, while restored
    // still holds its read back behind the token refresh. Both must end in the same way.
    BackendClient restored(ClientConfig(url, queue_, data.path()));
    c.Get("UserAnonymousCount", read.Callback());
    restored.Get("u1/UserName", afterRefresh.Callback());
    c.Listen("UserAnonymousCount", [&](BackendResult, const Json&) { ++listened; });
    // Gives the requests time to leave, so that destruction meets work already under way.
    queue_.RunFor(0.2);
    EXPECT_FALSE(read.got.has_value());
  }
  // Both clients are gone by now. The wait holds whether the destructor ran the callbacks itself
  // or left them on the queue.
  Wait(read);
  Wait(afterRefresh);
  EXPECT_EQ(std::get<0>(*read.got).outcome, Outcome::Cancelled);
  EXPECT_EQ(std::get<0>(*afterRefresh.got).outcome, Outcome::Cancelled);
  queue_.RunFor(0.1);
  EXPECT_EQ(read.calls, 1);
  EXPECT_EQ(afterRefresh.calls, 1);
  // A listener is treated differently from a single request: it is dropped silently and gets no
  // cancelled call.
  EXPECT_EQ(listened, 0);
  close(fd);
}

TEST_F(BackendClientTest, AvatarsBoardsAndMessagesThroughTheClient) {
  auto a = Client(), b = Client();
  ASSERT_TRUE(SignUp(*a, "a@example.com").ok());
  ASSERT_TRUE(SignUp(*b, "b@example.com").ok());
  std::string uidA = a->CurrentUser().uid, uidB = b->CurrentUser().uid;

  std::string png("\x89PNG\r\n\x1a\n", 8);
  // The eight signature bytes are filled up to exactly 1000, which makes the limit of 999 below
  // one byte too small and the larger limit ample.
  png.resize(1000, 'p');
  Waiter<BackendResult, std::string> put;
  a->PutFile("usersAvatar/" + uidA + ".jpg", png, put.Callback());
  Wait(put);
  ASSERT_TRUE(std::get<0>(*put.got).ok()) << std::get<0>(*put.got).message;
  EXPECT_EQ(std::get<1>(*put.got), "usersAvatar/" + uidA + ".jpg");
  Waiter<BackendResult, std::string> got, tooBig;
  b->GetFile("usersAvatar/" + uidA + ".jpg", 240746, got.Callback());
  b->GetFile("usersAvatar/" + uidA + ".jpg", 999, tooBig.Callback());
  Wait(got);
  Wait(tooBig);
  EXPECT_EQ(std::get<1>(*got.got), png);
  EXPECT_EQ(std::get<0>(*tooBig.got).outcome, Outcome::Failed);

  Waiter<BackendResult, int64_t> score;
  // The score is beyond the 32-bit range, which ends at 2147483647, so a narrowing anywhere on the
  // way there or back would change it.
  a->PostScore("topScore", 1234567890123LL, score.Callback());
  Wait(score);
  EXPECT_EQ(std::get<1>(*score.got), 1234567890123LL);
  Waiter<BackendResult> named;
  a->SetGamesPlayer("Tabby", "https://img.example/t.png", named.Callback());
  Wait(named);
  Waiter<BackendResult, engine::Board> board;
  b->GetBoard("topScore", 10, board.Callback());
  Wait(board);
  auto& rows = std::get<1>(*board.got).entries;
  ASSERT_EQ(rows.size(), 1u);
  // The score was posted before the player had a name, yet the row shows it, so naming a player
  // must also reach scores already on the board.
  EXPECT_EQ(rows[0].playerName, "Tabby");
  // The board was asked for by b, who has posted nothing: a's row is listed but there is no own
  // entry.
  EXPECT_FALSE(std::get<1>(*board.got).own.has_value());
  Waiter<BackendResult, std::string, std::string> me;
  a->GetGamesPlayer(me.Callback());
  Wait(me);
  EXPECT_EQ(std::get<2>(*me.got), "https://img.example/t.png");

  std::vector<engine::BackendMessage> inbox;
  b->ListenMessages([&](const engine::BackendMessage& m) { inbox.push_back(m); });
  Waiter<BackendResult> sent;
  a->SendMessage(uidB, {{"Title", "test title"}, {"Body", "Test body"}}, sent.Callback());
  Wait(sent);
  // The acknowledgement above belongs to the sender. Delivery to b is a separate event and needs
  // its own wait.
  ASSERT_TRUE(queue_.RunUntil([&] { return !inbox.empty(); }));
  EXPECT_EQ(inbox[0].from, uidA);
  EXPECT_EQ(inbox[0].data["Title"], "test title");
}

// The browser's part is played with curl: open the page, pick a test user,
// follow the redirect back to the game.
bool ActAsBrowser(const std::string& loginUrl, const std::string& user) {
  std::string page;
  CURL* curl = curl_easy_init();
  // The plus sign turns the lambda into a plain function pointer, which the variadic
  // curl_easy_setopt needs. Returning anything but the full byte count would make curl abort the
  // transfer.
  auto collect = +[](char* d, size_t s, size_t n, void* out) {
    static_cast<std::string*>(out)->append(d, s * n);
    return s * n;
  };
  curl_easy_setopt(curl, CURLOPT_URL, loginUrl.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &page);
  bool ok = curl_easy_perform(curl) == CURLE_OK;
  // The page's form for this user, posted as the browser would.
  std::string marker = "name=\"redirect_uri\" value=\"";
  size_t at = page.find(marker);
  if (!ok || at == std::string::npos) return false;
  // substr takes a length, so the start of the value is subtracted from the position of its
  // closing quote. With a value starting at 130 and the quote at 160, 30 characters are taken.
  std::string redirect = page.substr(at + marker.size(), page.find('"', at + marker.size()) - at - marker.size());
  std::string stateMarker = "name=\"state\" value=\"";
  size_t st = page.find(stateMarker);
  std::string state = page.substr(st + stateMarker.size(), page.find('"', st + stateMarker.size()) - st - stateMarker.size());
  // The redirect address is itself a URL, so it is escaped to travel as one form field. Length 0
  // tells curl to measure the string itself.
  char* r = curl_easy_escape(curl, redirect.c_str(), 0);
  std::string form = "user=" + user + "&redirect_uri=" + r + "&state=" + state;
  curl_free(r);
  std::string base = loginUrl.substr(0, loginUrl.find("/facebook/"));
  std::string choose = base + "/facebook/dialog/choose";
  // collect appends, so the login page has to be cleared or it would be searched together with the
  // final one.
  page.clear();
  curl_easy_setopt(curl, CURLOPT_URL, choose.c_str());
  // Setting the fields turns the request into a POST. curl keeps only the pointer, so form must
  // live until the transfer is done.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  // With 0 the POST becomes a GET when a 301, 302 or 303 is followed, as browsers do, so the
  // game's loopback address is fetched with a GET.
  curl_easy_setopt(curl, CURLOPT_POSTREDIR, 0L);
  ok = curl_easy_perform(curl) == CURLE_OK;
  curl_easy_cleanup(curl);
  return ok && page.find("Signed in") != std::string::npos;
}

TEST_F(BackendClientTest, FacebookLoginThroughTheStandInAndTheLoopbackRedirect) {
  auto c = Client();
  std::string opened;
  Waiter<BackendResult, std::string, std::string> login;
  // The opener runs before FacebookLogin returns, since opened is read on the next line without
  // running the queue. Returning true reports that the browser was started.
  c->FacebookLogin([&](const std::string& url) { opened = url; return true; }, 10, login.Callback());
  // rfind with position 0 and a result of 0 is a test for a prefix. The prefix stops at the
  // escaped colon because the loopback port differs from run to run.
  ASSERT_EQ(opened.rfind(nodes_.Url(0) + "/facebook/dialog/oauth?redirect_uri=http%3A%2F%2F127.0.0.1%3A", 0), 0u);
  // The browser's part blocks on its transfers while this thread must keep running the queue, so
  // it gets a thread of its own. It reads opened by reference and is joined before the test goes
  // on.
  std::thread browser([&] { EXPECT_TRUE(ActAsBrowser(opened, "100002")); });
  Wait(login);
  browser.join();
  auto [result, token, userId] = *login.got;
  ASSERT_TRUE(result.ok()) << result.message;
  EXPECT_EQ(userId, "100002");

  Waiter<BackendResult, std::string> me;
  c->GraphGet("me?fields=id,first_name", token, me.Callback());
  Wait(me);
  // Comparing parsed values keeps the order of the keys and the spacing out of the test.
  EXPECT_EQ(Json::parse(std::get<1>(*me.got)), (Json{{"id", "100002"}, {"first_name", "Munch"}}));
  Waiter<BackendResult, std::string> picture;
  c->GraphGet("me/picture?type=square&height=128&width=128", token, picture.Callback());
  Wait(picture);
  // The first byte of a PNG signature is not a letter, so the three letters are taken from
  // position 1.
  EXPECT_EQ(std::get<1>(*picture.got).substr(1, 3), "PNG");
  Waiter<BackendResult, BackendUser> in;
  c->SignInWithFacebook(token, in.Callback());
  Wait(in);
  EXPECT_TRUE(std::get<0>(*in.got).ok());
  EXPECT_EQ(std::get<1>(*in.got).displayName, "Munch Tester");

  Waiter<BackendResult, std::string> refused;
  c->GraphGet("me?fields=id", "not-a-token", refused.Callback());
  Wait(refused);
  // The text of the service's refusal must reach the caller unchanged.
  EXPECT_EQ(std::get<0>(*refused.got).message, "Invalid OAuth access token.");
}

TEST_F(BackendClientTest, AFacebookLoginThatNeverReturnsEndsCancelled) {
  auto c = Client();
  Waiter<BackendResult, std::string, std::string> login;
  // The opener claims success but nobody follows the address, so the 0.3 seconds run out and the
  // login counts as cancelled.
  c->FacebookLogin([](const std::string&) { return true; }, 0.3, login.Callback());
  Wait(login);
  EXPECT_EQ(std::get<0>(*login.got).outcome, Outcome::Cancelled);
  Waiter<BackendResult, std::string, std::string> unopened;
  // An opener that returns false is a failure and not a cancellation, so callers can tell a
  // browser that did not start from a player who gave up.
  c->FacebookLogin([](const std::string&) { return false; }, 5, unopened.Callback());
  Wait(unopened);
  EXPECT_EQ(std::get<0>(*unopened.got).outcome, Outcome::Failed);
}

}  // namespace
}  // namespace backend_client_test
