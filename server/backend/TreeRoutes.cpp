// The realtime tree: read, set, merge update, delete, and value listeners as
// event streams (the current value first, then each change).
#include "backend/Service.h"
#include "platform/core/Log.h"

namespace backend {

namespace {

bool Related(const std::string& listened, const std::string& written) {
  if (listened.empty() || written.empty() || listened == written) return true;
  auto below = [](const std::string& a, const std::string& b) {  // a is below b
    return a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/';
  };
  return below(listened, written) || below(written, listened);
}

std::string Compact(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

bool Service::Pending(const std::string& challenger, const std::string& challenged) {
  auto c = store_->GetChallenge(challenger);
  return c && c->first == challenged && NowSeconds() - c->second <= settings_.challengeSeconds;
}

Response Service::Tree(const Request& req, const std::string& pathText) {
  std::string error;
  auto path = ParseTreePath(pathText, error);
  if (!path) return ErrorAnswer(req, 400, 0, error);
  Auth auth = Authenticate(req);
  if (auth.refusal) return *auth.refusal;
  const Caller& caller = *auth.caller;

  if (req.method == "GET") {
    if (!rules_.CanRead(*path, caller)) return ErrorAnswer(req, 403, 0, "permission denied");
    if (req.accept.find("text/event-stream") != std::string::npos || req.query.count("listen"))
      return TreeListen(req, *path, auth);
    return JsonAnswer(200, store_->ReadTree(*path));
  }

  std::vector<TreeWrite> writes;
  if (req.method == "PUT" || req.method == "DELETE") {
    Json value;  // DELETE: null
    if (req.method == "PUT") {
      Response refusal;
      auto body = Body(req, refusal);
      if (!body) return refusal;
      value = std::move(*body);
    }
    writes.push_back({*path, std::move(value)});
  } else if (req.method == "PATCH") {
    Response refusal;
    auto body = Body(req, refusal);
    if (!body) return refusal;
    if (!body->is_object()) return ErrorAnswer(req, 400, 0, "an update takes an object of members");
    for (auto& [key, value] : body->items()) {
      if (!ValidSegment(key, error)) return ErrorAnswer(req, 400, 0, error);
      writes.push_back({path->Child(key), value});
    }
    if (path->segments.size() + 1 > kMaxPathSegments) return ErrorAnswer(req, 400, 0, "path too deep");
  } else {
    return ErrorAnswer(req, 405, 0, "use GET, PUT, PATCH or DELETE");
  }

  std::lock_guard lock(treeLock_);
  auto pending = [this](const std::string& a, const std::string& b) { return Pending(a, b); };
  std::vector<std::string> challenged;
  for (auto& w : writes) {
    WriteVerdict verdict = rules_.CheckWrite(w.path, w.value, caller, pending);
    if (!verdict.allowed) {
      return ErrorAnswer(req, 403, 0, "permission denied at \"" + w.path.Text().substr(0, 128) + "\": " + verdict.reason);
    }
    if (verdict.recordsChallenge) challenged.push_back(verdict.owner);
  }
  store_->WriteTree(writes);
  for (auto& owner : challenged) store_->SetChallenge(caller.uid, owner, NowSeconds());
  Notify(writes);
  return JsonAnswer(200, Json::object());
}

// Called with treeLock_ held, after the writes are durable.
void Service::Notify(const std::vector<TreeWrite>& writes) {
  for (auto it = listeners_.begin(); it != listeners_.end();) {
    auto& [listened, group] = *it;
    bool touched = false;
    for (auto& w : writes) touched = touched || Related(listened, w.path.Text());
    if (touched) {
      std::string error;
      TreePath path = *ParseTreePath(listened, error);
      std::string now = Compact(store_->ReadTree(path));
      if (now != group.last) {
        group.last = now;
        std::string event = SseEvent("value", now);
        for (auto& weak : group.sinks) {
          if (auto sink = weak.lock()) sink->Send(event);
        }
      }
    }
    std::erase_if(group.sinks, [](auto& w) {
      auto s = w.lock();
      return !s || !s->IsOpen();
    });
    it = group.sinks.empty() ? listeners_.erase(it) : std::next(it);
  }
}

Response Service::TreeListen(const Request&, const TreePath& path, const Auth& auth) {
  Response r;
  int64_t expiry = auth.caller->signedIn ? auth.token.expires : 0;
  r.stream = [this, path, expiry](std::shared_ptr<EventSink> sink) {
    sink->SetExpiry(expiry);
    std::lock_guard lock(treeLock_);
    std::string key = path.Text();
    auto& group = listeners_[key];
    if (group.sinks.empty()) group.last = Compact(store_->ReadTree(path));
    group.sinks.push_back(sink);
    sink->Send(SseEvent("value", group.last));
  };
  return r;
}

}  // namespace backend
