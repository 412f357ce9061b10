// Messages to a user: stored, then streamed to the addressee's open inboxes;
// an inbox opened later gets what came after the last id it saw.
#include <algorithm>

#include "backend/Service.h"

namespace backend {

namespace {
// The id goes into the JSON and to SseEvent as well, so a client can name it when it reconnects.
// Invalid UTF-8 is replaced, because dump would otherwise throw in the middle of a delivery.
std::string MessageEvent(const StoredMessage& m) {
  Json j = {{"id", m.id}, {"from", m.sender}, {"data", m.data}};
  return SseEvent("message", j.dump(-1, ' ', false, Json::error_handler_t::replace), std::to_string(m.id));
}
}  // namespace

Response Service::Messages(const Request& req, const std::string& rest) {
  Auth auth = Authenticate(req);
  if (auth.refusal) return *auth.refusal;
  if (!auth.caller->signedIn) return ErrorAnswer(req, 401, kInvalidToken, "sign in first");
  std::string uid = auth.caller->uid;

  if (rest == "stream" && req.method == "GET") {
    int64_t after = 0;
    // The last event id wins over the "after" parameter; with neither, `after` stays 0.
    const std::string& from = !req.lastEventId.empty() ? req.lastEventId
                              : req.query.count("after") ? req.query.at("after") : std::string();
    if (!from.empty()) {
      try {
        after = std::stoll(from);
      } catch (...) {
        return ErrorAnswer(req, 400, 0, "the last event id must be a number");
      }
    }
    Response r;
    // The lambda outlives this call, so it takes copies of the uid and token data and nothing from
    // `req`.
    r.stream = [this, uid, after, expiry = auth.token.expires, session = auth.token.session](std::shared_ptr<EventSink> sink) {
      sink->SetExpiry(expiry);
      TrackStream(session, sink);
      // Held over both registration and first delivery, so a message posted here meanwhile is
      // either read by this delivery or finds the inbox registered.
      std::lock_guard lock(messagesLock_);
      auto& inbox = inboxes_[uid];
      std::erase_if(inbox, [](auto& w) { return w.sink.expired(); });
      inbox.push_back({sink, after});
      DeliverInbox(uid);
    };
    return r;
  }
  if (!rest.empty() || req.method != "POST") return ErrorAnswer(req, 404, 0, "POST /v1/messages or GET /v1/messages/stream");

  Response refusal;
  auto body = Body(req, refusal);
  if (!body) return refusal;
  std::string error;
  if (!OnlyMembers(*body, {"to", "data"}, error)) return ErrorAnswer(req, 400, 0, error);
  if (!body->contains("to") || !(*body)["to"].is_string()) return ErrorAnswer(req, 400, 0, "\"to\" must be a user id");
  // A message without "data" counts as one with an empty object.
  const Json data = body->value("data", Json::object());
  if (!data.is_object() || data.size() > 16) return ErrorAnswer(req, 400, 0, "\"data\" must be an object of at most 16 texts");
  for (auto& [key, value] : data.items()) {
    if (key.size() > 64 || !value.is_string() || value.get_ref<const std::string&>().size() > 1024)
      return ErrorAnswer(req, 400, 0, "\"data\" members are texts of at most 1024 bytes");
  }
  std::string to = (*body)["to"];
  if (!store_->FindUser(to)) return ErrorAnswer(req, 404, kUserNotFound, "no such addressee");
  // Storing and delivering under one lock keeps two posts from delivering in the wrong order,
  // which matters because lastId only moves forward.
  std::lock_guard lock(messagesLock_);
  int64_t id = store_->AddMessage(to, uid, data);
  DeliverInbox(to);
  return JsonAnswer(200, {{"id", id}});
}

// With messagesLock_ held: sends each open inbox of `uid` what it has not had yet.
void Service::DeliverInbox(const std::string& uid) {
  auto it = inboxes_.find(uid);
  if (it == inboxes_.end()) return;
  auto& inbox = it->second;
  std::erase_if(inbox, [](auto& w) {
    auto s = w.sink.lock();
    return !s || !s->IsOpen();
  });
  if (inbox.empty()) {
    inboxes_.erase(it);
    return;
  }
  // One read from the lowest position serves all inboxes. With inboxes at 5 and 9, messages after
  // 5 are read, and 6 to 9 go only to the first.
  int64_t from = inbox.front().lastId;
  for (auto& w : inbox) from = std::min(from, w.lastId);
  for (auto& m : store_->MessagesAfter(uid, from, 100)) {
    std::string event = MessageEvent(m);
    for (auto& w : inbox) {
      if (m.id <= w.lastId) continue;
      if (auto sink = w.sink.lock()) sink->Send(event);
      w.lastId = m.id;
    }
  }
}

void Service::OnExternalChange(const std::vector<TreeChange>& changes, bool messages) {
  if (!changes.empty()) ApplyLogged(changes);
  // The wake-up does not say whose message arrived, so each user with an open inbox is checked.
  if (messages) {
    std::lock_guard lock(messagesLock_);
    // The names are copied first because DeliverInbox may erase the map entry being visited.
    std::vector<std::string> open;
    for (auto& [uid, sinks] : inboxes_) open.push_back(uid);
    for (auto& uid : open) DeliverInbox(uid);
  }
}

}  // namespace backend
