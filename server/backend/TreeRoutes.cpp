// The realtime tree: read, set, merge update, delete, and value listeners as
// event streams (the current value first, then each change).
#include <algorithm>
#include <tuple>

#include "backend/Service.h"
#include "backend/TreeCodec.h"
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

  auto job = std::make_shared<WriteJob>();
  auto pending = [this](const std::string& a, const std::string& b) { return Pending(a, b); };
  for (auto& w : writes) {
    WriteVerdict verdict = rules_.CheckWrite(w.path, w.value, caller, pending);
    if (!verdict.allowed) {
      return ErrorAnswer(req, 403, 0, "permission denied at \"" + w.path.Text().substr(0, 128) + "\": " + verdict.reason);
    }
    if (verdict.recordsChallenge) job->challenged.push_back(verdict.owner);
  }
  job->writes = std::move(writes);
  job->caller = caller.uid;
  auto done = job->done.get_future();
  {
    std::lock_guard lock(writeQueueLock_);
    writeQueue_.push_back(job);
  }
  writeQueueReady_.notify_one();
  std::string failure = done.get();
  if (!failure.empty()) {
    engine::Log::Error("backend: 503 " + req.method + " " + req.path.substr(0, 200) + ": " + failure);
    return JsonAnswer(503, {{"error", {{"code", kFailure}, {"message", "the store is not available"}}}});
  }
  return JsonAnswer(200, Json::object());
}

void Service::CommitLoop() {
  while (true) {
    std::vector<std::shared_ptr<WriteJob>> batch;
    {
      std::unique_lock lock(writeQueueLock_);
      writeQueueReady_.wait(lock, [this] { return stopping_ || !writeQueue_.empty(); });
      if (writeQueue_.empty()) return;
      batch.swap(writeQueue_);
    }
    std::vector<std::vector<TreeWrite>> groups;
    for (auto& job : batch) groups.push_back(job->writes);
    // On a shared store the listeners hear the writes from the change log, with
    // every other node's, in the order of commits. Otherwise a listener joins
    // before the commit or after its changes are heard, never between.
    bool fromLog = store_->SharedByNodes();
    std::unique_lock tree(treeLock_, std::defer_lock);
    if (!fromLog) tree.lock();
    std::vector<std::string> failures;
    try {
      failures = store_->WriteTreeGroups(groups);
    } catch (const StoreError& e) {
      failures.assign(batch.size(), e.what());
    }
    {
      if (!tree.owns_lock()) tree.lock();
      for (size_t i = 0; i < batch.size(); ++i) {
        if (!failures[i].empty()) continue;
        try {
          for (auto& owner : batch[i]->challenged) store_->SetChallenge(batch[i]->caller, owner, NowSeconds());
          if (!fromLog) Notify(batch[i]->writes);
        } catch (const std::exception& e) {
          // The write is durable and is acknowledged; only its followers missed out.
          engine::Log::Error(std::string("backend: after a write: ") + e.what());
        }
      }
      SendNotified();
      tree.unlock();
    }
    for (size_t i = 0; i < batch.size(); ++i) batch[i]->done.set_value(failures[i]);
  }
}

namespace {
// One shared text for every stream; closed streams leave the list on the way.
void Send(std::vector<std::weak_ptr<EventSink>>& sinks, const std::string& event) {
  auto text = std::make_shared<const std::string>(event);
  std::erase_if(sinks, [&text](auto& weak) {
    auto sink = weak.lock();
    if (!sink || !sink->IsOpen()) return true;
    sink->SendShared(text);
    return false;
  });
}
}  // namespace

// With treeLock_ held, after the writes are durable: each listened value that
// changes is worked out in memory, one event per change.
void Service::Notify(std::span<const TreeWrite> writes, int64_t seq) {
  auto update = [this, seq](ListenGroup& group, const TreeWrite& w, const Json& value) {
    if (seq && seq <= group.position) return;  // already in the value it read
    Json now = ApplyWrite(group.path, group.value, w.path, value);
    std::string text = Compact(now);
    if (text == group.last) return;
    group.value = std::move(now);
    group.last = std::move(text);
    if (group.unsent.empty()) unsent_.push_back(&group);
    group.unsent += SseEvent("value", group.last);
  };
  for (auto& w : writes) {
    std::string written = w.path.Text();
    Json value = NormalizeTree(w.value);
    // The listened paths a write can change: itself, its ancestors, and below it.
    std::vector<std::string> keys = {""};
    for (size_t i = 0; i < w.path.segments.size(); ++i) keys.push_back((i ? keys.back() + "/" : "") + w.path.segments[i]);
    for (auto& key : keys) {
      auto it = listeners_.find(key);
      if (it != listeners_.end()) update(it->second, w, value);
    }
    auto below = written.empty() ? listeners_.upper_bound("") : listeners_.lower_bound(written + "/");
    auto end = written.empty() ? listeners_.end() : listeners_.lower_bound(written + "0");
    for (auto it = below; it != end; ++it) update(it->second, w, value);
  }
}

// With treeLock_ held: under many writers a commit holds several changes of one
// value, and each stream gets them in one text, in order.
void Service::SendNotified() {
  try {
    for (ListenGroup* group : unsent_) Send(group->sinks, group->unsent);
  } catch (const std::exception& e) {
    // The writes are durable and are acknowledged; only their followers missed out.
    engine::Log::Error(std::string("backend: after a write: ") + e.what());
  }
  for (ListenGroup* group : unsent_) group->unsent.clear();
  unsent_.clear();
  std::erase_if(listeners_, [](auto& entry) { return entry.second.sinks.empty(); });
}

// Every tree change of a shared store, this node's own included, in commit order.
void Service::ApplyLogged(const std::vector<TreeChange>& changes) {
  std::lock_guard lock(treeLock_);
  try {
    for (auto& change : changes) {
      if (change.write) {
        Notify(std::span(&*change.write, 1), change.seq);
      } else {
        SendNotified();  // what came before goes first
        Refresh(change.path);
      }
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("backend: following the change log: ") + e.what());
  }
  SendNotified();
}

// With treeLock_ held: a change known only by its path; the listened values
// around it are read again.
void Service::Refresh(const std::string& path) {
  for (auto it = listeners_.begin(); it != listeners_.end();) {
    auto& [listened, group] = *it;
    if (Related(listened, path)) {
      auto [now, position] = store_->ReadTreeAt(group.path);
      group.position = std::max(group.position, position);
      std::string text = Compact(now);
      if (text != group.last) {
        group.value = std::move(now);
        group.last = std::move(text);
        Send(group.sinks, SseEvent("value", group.last));
      }
    }
    it = group.sinks.empty() ? listeners_.erase(it) : std::next(it);
  }
}

Response Service::TreeListen(const Request&, const TreePath& path, const Auth& auth) {
  Response r;
  int64_t expiry = auth.caller->signedIn ? auth.token.expires : 0;
  r.stream = [this, path, expiry, session = auth.token.session](std::shared_ptr<EventSink> sink) {
    sink->SetExpiry(expiry);
    TrackStream(session, sink);
    std::lock_guard lock(treeLock_);
    std::string key = path.Text();
    auto& group = listeners_[key];
    if (group.sinks.empty()) {
      group.path = path;
      std::tie(group.value, group.position) = store_->ReadTreeAt(path);
      group.last = Compact(group.value);
    }
    group.sinks.push_back(sink);
    sink->Send(SseEvent("value", group.last));
  };
  return r;
}

}  // namespace backend
