#pragma once
// The backend's request handling, one file per kind of route. Runs on the HTTP
// server's worker threads; the store and the listener lists are shared behind locks.
#include <atomic>
#include <condition_variable>
#include <future>
#include <map>
#include <thread>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "backend/Http.h"
#include "backend/Rules.h"
#include "backend/Secrets.h"
#include "backend/Settings.h"
#include "backend/Store.h"

namespace backend {

// Error codes of the account service; 8, 11 and 23 are the ones the game tells apart.
enum AuthCode {
  kFailure = 1,
  kInvalidCredential = 4,
  kEmailAlreadyInUse = 8,
  kInvalidEmail = 11,
  kWrongPassword = 12,
  kTooManyRequests = 13,
  kUserNotFound = 14,
  kInvalidToken = 15,
  kTokenExpired = 16,
  kWeakPassword = 23,
};

Response JsonAnswer(int status, const Json& body);
// {"error": {"code": code, "message": message}}; logged with the route, never with secrets.
Response ErrorAnswer(const Request& req, int status, int code, const std::string& message);

class Service {
 public:
  Service(const BackendSettings& settings, std::unique_ptr<Store> store, Rules rules);
  ~Service();
  Response Handle(const Request& req);
  void SetBaseUrl(const std::string& url) { baseUrl_ = url; }
  // A shared store's tree changes, in commit order (and perhaps messages).
  void OnExternalChange(const std::vector<TreeChange>& changes, bool messages);
  void StopWatching() { store_->StopWatching(); }

 private:
  // Who is asking: nobody (no token), a user, or an error answer (bad token).
  struct Auth {
    std::optional<Caller> caller;
    std::optional<Response> refusal;
    TokenRecord token;
  };
  Auth Authenticate(const Request& req);
  std::optional<Json> Body(const Request& req, Response& refusal);

  Response Accounts(const Request& req, const std::string& action);
  Response SignUp(const Request& req, const Json& body);
  Response SignIn(const Request& req, const Json& body);
  Response SignInFacebook(const Request& req, const Json& body);
  Response Refresh(const Request& req, const Json& body);
  // A fresh token pair for `session`; a refresh names the refresh token it uses up.
  Response SessionAnswer(const Request& req, const UserRecord& user, const std::string& session,
                         const std::string& usedRefreshHash = "");
  Response VerifyToken(const Request& req);
  Response RoomNodes(const Request& req);

  Response Tree(const Request& req, const std::string& pathText);
  Response TreeListen(const Request& req, const TreePath& path, const Auth& auth);
  // Works out the events of the writes; SendNotified sends them, one text per stream
  // for everything a batch of writes changed.
  // `seq`: the change log entry the writes came from, skipped by values read after it.
  void Notify(std::span<const TreeWrite> writes, int64_t seq = 0);
  void SendNotified();
  void ApplyLogged(const std::vector<TreeChange>& changes);
  void Refresh(const std::string& path);
  void CommitLoop();
  bool Pending(const std::string& challenger, const std::string& challenged);

  Response Storage(const Request& req, const std::string& path);
  Response Messages(const Request& req, const std::string& rest);
  Response Leaderboards(const Request& req, const std::string& rest);
  Response GamesPlayerRoute(const Request& req);

  Response Facebook(const Request& req, const std::string& rest);
  std::optional<std::pair<std::string, std::string>> FacebookUser(const std::string& accessToken,
                                                                  std::string& error);

  BackendSettings settings_;
  std::unique_ptr<Store> store_;
  Rules rules_;
  PasswordHasher hasher_;
  std::string baseUrl_;
  std::atomic<uint64_t> sessionsIssued_{0};

  // Writes and listener changes of the tree go one at a time, so every listener
  // sees the changes in the order they were acknowledged.
  std::mutex treeLock_;
  struct ListenGroup {
    TreePath path;
    Json value;        // the value last sent
    std::string last;  // the same as compact JSON
    int64_t position = 0;  // the change log entry the value was read at
    std::vector<std::weak_ptr<EventSink>> sinks;
    std::string unsent;  // events worked out and not sent yet
  };
  std::map<std::string, ListenGroup> listeners_;
  std::vector<ListenGroup*> unsent_;  // the groups with unsent events

  // Tree writes wait here for the committer, which makes many of them durable
  // with one commit and then tells the listeners, in order.
  struct WriteJob {
    std::vector<TreeWrite> writes;
    std::string caller;
    std::vector<std::string> challenged;
    std::promise<std::string> done;  // "" or why the store failed
  };
  std::mutex writeQueueLock_;
  std::condition_variable writeQueueReady_;
  std::vector<std::shared_ptr<WriteJob>> writeQueue_;
  bool stopping_ = false;
  std::thread committer_;

  // Open streams by the session of their token, so that a sign-out ends them.
  std::mutex streamsLock_;
  std::map<std::string, std::vector<std::weak_ptr<EventSink>>> streamsBySession_;
  void TrackStream(const std::string& session, const std::shared_ptr<EventSink>& sink);
  void EndStreams(const std::string& session);

  std::mutex messagesLock_;
  struct InboxSink {
    std::weak_ptr<EventSink> sink;
    int64_t lastId = 0;  // the last message it was sent
  };
  std::map<std::string, std::vector<InboxSink>> inboxes_;
  void DeliverInbox(const std::string& uid);
};

int64_t NowSeconds();

}  // namespace backend
