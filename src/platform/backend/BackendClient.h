#pragma once
// The game's door to its backend: accounts, the realtime tree and its value
// listeners, avatar storage, messages, leaderboards and the Facebook Graph
// stand-in. Requests run on a worker thread; every completion is handed to the
// `post` queue the owner gives (the game's main-thread queue) and runs exactly
// once, also when the client goes away (then as Cancelled). The session lives
// in a file of its own in the data folder (mode 0600) and is restored at start.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

using Json = nlohmann::json;

enum class Outcome { Completed, Failed, Cancelled };

// What the player sees when the backend cannot be reached at all.
inline constexpr const char* kOfflineMessage = "No connection to the online service.";

struct BackendResult {
  Outcome outcome = Outcome::Failed;
  int code = 0;         // the service's error code (8 address in use, 11 bad address, 23 weak password, ...)
  long httpStatus = 0;  // 0: no answer
  bool offline = false;
  std::string message;  // the service's own text, or kOfflineMessage
  bool ok() const { return outcome == Outcome::Completed; }
};

struct BackendUser {
  std::string uid;  // empty: nobody signed in
  std::string email;
  std::string displayName;
  std::string photoUrl;
  bool SignedIn() const { return !uid.empty(); }
  bool operator==(const BackendUser&) const = default;
};

struct BoardEntry {
  int64_t rank = 0;
  std::string uid;
  std::string playerName;
  int64_t value = 0;
};

struct Board {
  std::vector<BoardEntry> entries;
  std::optional<BoardEntry> own;  // rank and value of the caller, when it has posted
};

struct BackendMessage {
  int64_t id = 0;
  std::string from;
  Json data;
};

struct BackendConfig {
  std::string baseUrl;  // "http://127.0.0.1:8710"
  std::string dataDir;  // holds the session file; empty: the session is not kept
  std::function<void(std::function<void()>)> post;  // the main-thread queue
  std::string graphUrl;  // Facebook Graph; empty: the backend's own stand-in
  long requestTimeoutSeconds = 15;
  long streamSilenceSeconds = 45;  // a listener's stream with no bytes for this long reconnects
  double reconnectMinSeconds = 0.2;
  double reconnectMaxSeconds = 10;
};

class BackendClient {
 public:
  using ListenerId = int;
  template <class... A>
  using Callback = std::function<void(A...)>;

  explicit BackendClient(BackendConfig config);
  ~BackendClient();
  BackendClient(const BackendClient&) = delete;

  static const char* SessionFileName() { return "backend-session.json"; }

  // Accounts. The state listener hears the current user when added and after
  // every change (sign-in, sign-out, a session that could not be refreshed).
  BackendUser CurrentUser() const;
  int AddAuthStateListener(Callback<const BackendUser&> listener);
  void RemoveAuthStateListener(int id);
  void SignUp(const std::string& email, const std::string& password, Callback<BackendResult, BackendUser> done);
  void SignIn(const std::string& email, const std::string& password, Callback<BackendResult, BackendUser> done);
  void SignInWithFacebook(const std::string& accessToken, Callback<BackendResult, BackendUser> done);
  void SignOut(Callback<BackendResult> done);
  // The signed-in user's ID token, refreshed first when it is about to expire, for a
  // service that checks it with the backend (the room service at connect). Fails
  // with nobody signed in. The token is a secret: never log it.
  void GetIdToken(Callback<BackendResult, std::string> done);
  void UpdateProfile(std::optional<std::string> displayName, std::optional<std::string> photoUrl,
                     Callback<BackendResult, BackendUser> done);

  // The realtime tree. Paths are "a/b/c".
  void Get(const std::string& path, Callback<BackendResult, Json> done);
  void Set(const std::string& path, const Json& value, Callback<BackendResult> done);
  void Update(const std::string& path, const Json& members, Callback<BackendResult> done);
  void Remove(const std::string& path, Callback<BackendResult> done);
  // Hears the current value, then every change, for the rest of the run: the
  // stream reconnects (refreshing the token) and an unchanged value is never
  // heard twice. A refusal (no right to read) is heard once as a failed result.
  ListenerId Listen(const std::string& path, Callback<BackendResult, const Json&> onValue);
  void StopListening(ListenerId id);

  // Storage: "usersAvatar/{uid}.jpg".
  void PutFile(const std::string& path, std::string bytes, Callback<BackendResult, std::string> done);
  // Fails when the file holds more than `maxBytes`.
  void GetFile(const std::string& path, size_t maxBytes, Callback<BackendResult, std::string> done);

  // Messages to a user, and the signed-in user's own incoming messages.
  void SendMessage(const std::string& to, const Json& data, Callback<BackendResult> done);
  ListenerId ListenMessages(Callback<const BackendMessage&> onMessage);

  // Leaderboards and the games-service identity.
  void PostScore(const std::string& board, int64_t value, Callback<BackendResult, int64_t> done);
  void GetBoard(const std::string& board, int top, Callback<BackendResult, Board> done);
  void GetGamesPlayer(Callback<BackendResult, std::string, std::string> done);  // name, picture address
  void SetGamesPlayer(const std::string& displayName, const std::string& imageUrl, Callback<BackendResult> done);

  // Facebook: the login page to open in the browser, and a Graph request
  // ("me?fields=id,first_name", "me/picture?type=square&height=128&width=128").
  std::string FacebookLoginUrl(const std::string& redirectUri, const std::string& state) const;
  // The whole desktop login: opens the login page with `openLink` (the engine's
  // link opener) and waits for its redirect to a loopback address of ours;
  // `done(result, accessToken, userId)`. A new login replaces one still waiting.
  void FacebookLogin(const std::function<bool(const std::string&)>& openLink, double timeoutSeconds,
                     Callback<BackendResult, std::string, std::string> done);
  void GraphGet(const std::string& pathAndQuery, const std::string& accessToken,
                Callback<BackendResult, std::string> done);

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine
