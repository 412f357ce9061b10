// Messages to a user: stored, then streamed to the addressee's open inboxes;
// an inbox opened later gets what came after the last id it saw.
#include "backend/Service.h"

namespace backend {

namespace {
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
    r.stream = [this, uid, after, expiry = auth.token.expires](std::shared_ptr<EventSink> sink) {
      sink->SetExpiry(expiry);
      std::lock_guard lock(messagesLock_);
      for (auto& m : store_->MessagesAfter(uid, after, 100)) sink->Send(MessageEvent(m));
      auto& inbox = inboxes_[uid];
      std::erase_if(inbox, [](auto& w) { return w.expired(); });
      inbox.push_back(sink);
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
  const Json data = body->value("data", Json::object());
  if (!data.is_object() || data.size() > 16) return ErrorAnswer(req, 400, 0, "\"data\" must be an object of at most 16 texts");
  for (auto& [key, value] : data.items()) {
    if (key.size() > 64 || !value.is_string() || value.get_ref<const std::string&>().size() > 1024)
      return ErrorAnswer(req, 400, 0, "\"data\" members are texts of at most 1024 bytes");
  }
  std::string to = (*body)["to"];
  if (!store_->FindUser(to)) return ErrorAnswer(req, 404, kUserNotFound, "no such addressee");
  std::lock_guard lock(messagesLock_);
  StoredMessage m{store_->AddMessage(to, uid, data), uid, data};
  auto it = inboxes_.find(to);
  if (it != inboxes_.end()) {
    std::string event = MessageEvent(m);
    for (auto& w : it->second) {
      if (auto sink = w.lock()) sink->Send(event);
    }
  }
  return JsonAnswer(200, {{"id", m.id}});
}

}  // namespace backend
