/*
 * Turns a request into an answer: the path picks a route handler, and a store failure in one
 * becomes a 503. Helpers shared by the routes identify the caller from the Bearer token and parse
 * the body, handing back a ready refusal when that fails. Open event streams are remembered by
 * session so that they can be ended together. A committer thread runs from construction until the
 * destructor joins it.
 */
#include "backend/Service.h"

#include <chrono>

#include "platform/core/Log.h"

namespace backend {

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Invalid UTF-8 in a string is replaced in the output; with the default handler, dump would throw.
Response JsonAnswer(int status, const Json& body) {
  Response r;
  r.status = status;
  r.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  return r;
}

Response ErrorAnswer(const Request& req, int status, int code, const std::string& message) {
  engine::Log::Warning("backend: " + std::to_string(status) + " " + req.method + " " + req.path.substr(0, 200) +
                       ": " + message);
  return JsonAnswer(status, {{"error", {{"code", code}, {"message", message}}}});
}

// The thread starts in the body, when all members exist, because CommitLoop may use them at once.
Service::Service(const BackendSettings& settings, std::unique_ptr<Store> store, Rules rules)
    : settings_(settings),
      store_(std::move(store)),
      rules_(std::move(rules)),
      hasher_(settings.hashOpsLimit, settings.hashMemLimit, settings.maxConcurrentHashes, settings.hashQueueWaitMs) {
  committer_ = std::thread([this] { CommitLoop(); });
}

Service::~Service() {
  {
    // Set under the queue's lock, so a committer that checks the flag under it cannot miss the
    // wake-up between its check and its wait.
    std::lock_guard lock(writeQueueLock_);
    stopping_ = true;
  }
  writeQueueReady_.notify_all();
  committer_.join();
}

// Sets either caller or refusal. An absent header is no error: it gives a caller with signedIn
// false, while a bad token is refused and not treated as anonymous.
Service::Auth Service::Authenticate(const Request& req) {
  Auth auth;
  if (req.authorization.empty()) {
    auth.caller = Caller{};
    return auth;
  }
  const std::string prefix = "Bearer ";
  if (req.authorization.compare(0, prefix.size(), prefix) != 0) {
    auth.refusal = ErrorAnswer(req, 401, kInvalidToken, "expected a Bearer token");
    return auth;
  }
  auto token = store_->FindToken(TokenHash(req.authorization.substr(prefix.size())), TokenKind::Id);
  if (!token) {
    auth.refusal = ErrorAnswer(req, 401, kInvalidToken, "the ID token is not valid");
    return auth;
  }
  // The expiry second itself is too late: a token with expires 1000 is refused at 1000.
  if (token->expires <= NowSeconds()) {
    auth.refusal = ErrorAnswer(req, 401, kTokenExpired, "the ID token has expired");
    return auth;
  }
  auth.caller = Caller{true, token->subject};
  auth.token = *token;
  return auth;
}

// `refusal` is written only when the result is nullopt.
std::optional<Json> Service::Body(const Request& req, Response& refusal) {
  std::string error;
  auto body = ParseJson(req.body, settings_.maxJsonDepth, error);
  if (!body) refusal = ErrorAnswer(req, 400, 0, error);
  return body;
}

Response Service::Handle(const Request& req) {
  const std::string& p = req.path;
  // `rest` changes only on a match, so "/v1/db" reaches Tree with an empty path and "/v1/db/a/b"
  // with "a/b".
  auto under = [&](const std::string& prefix, std::string& rest) {
    if (p.compare(0, prefix.size(), prefix) != 0) return false;
    rest = p.substr(prefix.size());
    return true;
  };
  std::string rest;
  try {
    if (p == "/v1/token/verify") return VerifyToken(req);
    if (p == "/v1/rooms/nodes") return RoomNodes(req);
    if (under("/v1/accounts/", rest)) return Accounts(req, rest);
    if (p == "/v1/db" || under("/v1/db/", rest)) return Tree(req, rest);
    if (under("/v1/storage/", rest)) return Storage(req, rest);
    if (p == "/v1/messages" || under("/v1/messages/", rest)) return Messages(req, rest);
    if (under("/v1/leaderboards/", rest)) return Leaderboards(req, rest);
    if (p == "/v1/games/player") return GamesPlayerRoute(req);
    if (under("/facebook/", rest)) return Facebook(req, rest);
    if (p == "/health") return JsonAnswer(200, {{"ok", true}});
  } catch (const StoreError& e) {
    // The cause goes to the log only; the client gets a general message.
    engine::Log::Error("backend: 503 " + req.method + " " + req.path.substr(0, 200) + ": " + e.what());
    return JsonAnswer(503, {{"error", {{"code", kFailure}, {"message", "the store is not available"}}}});
  }
  return ErrorAnswer(req, 404, 0, "no such route");
}

void Service::TrackStream(const std::string& session, const std::shared_ptr<EventSink>& sink) {
  if (session.empty()) return;  // nobody signed in
  std::lock_guard lock(streamsLock_);
  auto& list = streamsBySession_[session];
  // The map holds weak pointers, so it keeps no stream alive; closed ones are dropped when the
  // session opens another.
  std::erase_if(list, [](auto& w) { return w.expired(); });
  list.push_back(sink);
}

void Service::EndStreams(const std::string& session) {
  std::vector<std::weak_ptr<EventSink>> list;
  {
    std::lock_guard lock(streamsLock_);
    auto it = streamsBySession_.find(session);
    if (it == streamsBySession_.end()) return;
    // The list is taken out under the lock and the sinks are ended after it is released, so End
    // never runs while streamsLock_ is held.
    list = std::move(it->second);
    streamsBySession_.erase(it);
  }
  for (auto& w : list) {
    if (auto sink = w.lock()) sink->End(SseEvent("auth_revoked", "null"));
  }
}

}  // namespace backend
