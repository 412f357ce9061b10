/*
 * Gives callers accounts, a JSON tree, files, messages, leaderboards and a Facebook login over
 * HTTP. Public calls mostly queue a closure on the HttpWorker, whose thread owns the session and
 * the listeners, and results go back through config.post. Ordinary requests pass through Send,
 * which adds the ID token and refreshes it when needed. Live listeners circle through Reconnect,
 * Connect, OnEvent and OnStreamEnd until they are stopped. SetSession is the one place where a
 * running client changes its session, so that the saved file, the public user, the auth listeners
 * and the open streams follow it.
 */
#include "platform/backend/BackendClient.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>

#include "platform/backend/EventStreamParser.h"
#include "platform/backend/HttpWorker.h"
#include "platform/backend/LoopbackRedirect.h"
#include "platform/backend/SessionFile.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string Escape(const std::string& s, bool keepSlash) { return PercentEncode(s, keepSlash); }

// The order of the tests matters: a cancelled transfer counts as cancelled whatever else is set,
// and an oversized answer fails even with status 200. Failures other than cancellation leave the
// outcome at its default.
BackendResult ToResult(const HttpAnswer& a) {
  BackendResult r;
  r.httpStatus = a.status;
  if (a.cancelled) {
    r.outcome = Outcome::Cancelled;
    r.message = "Canceled";
    return r;
  }
  if (!a.connected) {
    r.offline = true;
    r.message = kOfflineMessage;
    return r;
  }
  if (a.tooLarge) {
    r.message = "the answer is larger than allowed";
    return r;
  }
  if (a.status >= 200 && a.status < 300 && a.error.empty()) {
    r.outcome = Outcome::Completed;
    return r;
  }
  // Parsing without exceptions lets an error page that is not JSON fall through. A 503 with an
  // HTML body and no transfer error ends up with the message "HTTP 503".
  Json j = Json::parse(a.body, nullptr, false);
  if (j.is_object() && j.contains("error") && j["error"].is_object()) {
    r.code = j["error"].value("code", 0);
    r.message = j["error"].value("message", "");
  }
  if (r.message.empty()) r.message = a.error.empty() ? "HTTP " + std::to_string(a.status) : a.error;
  return r;
}

// Bad JSON gives a discarded value instead of an exception; Get turns that into a failed result.
Json JsonBody(const HttpAnswer& a) { return Json::parse(a.body, nullptr, false); }

BackendUser UserFrom(const Json& j) {
  BackendUser u;
  if (!j.is_object()) return u;
  u.uid = j.value("uid", "");
  u.email = j.value("email", "");
  u.displayName = j.value("displayName", "");
  u.photoUrl = j.value("photoUrl", "");
  return u;
}

}  // namespace

// Worker closures hold a plain pointer to this object, which holds because the destructor shuts
// the worker down before letting go of it. Closures that can outlive the worker, such as posted
// auth states, hold a weak pointer instead.
struct BackendClient::Impl : std::enable_shared_from_this<BackendClient::Impl> {
  struct Listener {
    std::string path;  // tree path; empty for the message box
    bool messages = false;
    Callback<BackendResult, const Json&> onValue;
    Callback<const BackendMessage&> onMessage;
    // Shared with closures already handed to config.post. StopListening clears it, so a value that
    // was posted but has not run yet is dropped.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    std::optional<std::string> lastDelivered;  // compact JSON of the value last heard
    // Highest message id seen. It filters out repeats and is sent as Last-Event-ID when the stream
    // is opened again; 0 means none yet.
    int64_t lastMessageId = 0;
    std::optional<HttpWorker::CallId> call;
    std::unique_ptr<EventStreamParser> parser;
    double backoff = 0;
    // Belongs to the current connection: Connect clears it, and OnStreamEnd reads it to tell a
    // stream that worked from one that never delivered.
    bool heardEvent = false;
    // Keeps a refused listener, which goes on retrying, from reporting the same refusal each time.
    // The next event clears it.
    bool refusalReported = false;
    bool revoked = false;
    int authRetries = 0;  // refusals of the token since the last event
    uint64_t generation = 0;  // a newer connection makes callbacks of older ones stale
  };

  BackendConfig config;
  std::string sessionFile;

  mutable std::mutex userLock;
  BackendUser publicUser;  // under userLock, for CurrentUser from any thread

  std::mutex authListenersLock;
  std::map<int, Callback<const BackendUser&>> authListeners;
  int nextAuthListener = 1;

  std::atomic<int> nextListener{1};

  std::mutex facebookLock;
  std::unique_ptr<LoopbackRedirect> facebookRedirect;

  // Worker-thread state.
  StoredSession session;
  bool refreshing = false;
  // Work waiting for the one refresh in flight; requests that find the token stale meanwhile join
  // this list instead of starting another refresh.
  std::vector<std::function<void()>> afterRefresh;
  std::map<int, Listener> listeners;

  // Last, so that it stops first: its cancelled transfers still reach the state above.
  std::unique_ptr<HttpWorker> worker;

  // With no config.post the closure is dropped. The function must queue and not run the closure on
  // the spot: NotifyAuth calls it while holding authListenersLock, which the posted closure takes
  // again.
  template <class F>
  void Post(F&& f) {
    if (config.post) config.post(std::forward<F>(f));
  }

  // Arguments are taken by value and moved into the closure, so the callback never refers to
  // worker-thread state that may have changed by the time it runs.
  template <class... A>
  void Deliver(Callback<A...> cb, A... args) {
    if (!cb) return;
    Post([cb = std::move(cb), ... args = std::move(args)]() mutable { cb(std::move(args)...); });
  }

  // Runs on the worker thread. The session is replaced before anyone is told, because Reconnect
  // and Connect read the new token from it.
  void SetSession(StoredSession s) {
    std::string before = session.user.uid;
    session = std::move(s);
    if (!sessionFile.empty()) {
      if (session.user.SignedIn()) {
        if (!SaveSession(sessionFile, session)) Log::Warning("backend client: could not save the session to " + sessionFile);
      } else {
        DeleteSession(sessionFile);
      }
    }
    {
      std::lock_guard lock(userLock);
      publicUser = session.user;
    }
    // Only a change of user matters here. A token refresh or a profile edit keeps the uid, so open
    // streams stay up and auth listeners hear nothing; signing out or switching accounts reopens
    // every stream under the new identity.
    if (before != session.user.uid) {
      NotifyAuth();
      for (auto& [id, l] : listeners) Reconnect(id, 0);
    }
  }

  void NotifyAuth() {
    std::lock_guard lock(authListenersLock);
    for (auto& [id, cb] : authListeners) PostAuthState(id, session.user);
  }

  // Tells one state listener about `user` on the main thread, unless it was removed by then.
  void PostAuthState(int id, BackendUser user) {
    // The closure may run after the client is gone, hence the weak pointer.
    Post([self = weak_from_this(), id, user = std::move(user)] {
      auto impl = self.lock();
      if (!impl) return;
      Callback<const BackendUser&> cb;
      {
        std::lock_guard lock(impl->authListenersLock);
        auto it = impl->authListeners.find(id);
        if (it == impl->authListeners.end()) return;
        // The callback is copied out and called after the lock is released, so it may add or
        // remove auth listeners itself without deadlocking.
        cb = it->second;
      }
      cb(user);
    });
  }

  // Runs `then` once the ID token is fresh, or once a refresh has failed.
  void WithFreshToken(std::function<void()> then) {
    // Without a refresh token there is nothing to renew, so the work runs at once with whatever
    // token there is.
    if (session.refreshToken.empty()) {
      then();
      return;
    }
    afterRefresh.push_back(std::move(then));
    if (refreshing) return;
    refreshing = true;
    HttpCall call;
    call.method = "POST";
    call.url = config.baseUrl + "/v1/accounts/refresh";
    call.body = Json{{"refreshToken", session.refreshToken}}.dump();
    call.headers = {"Content-Type: application/json"};
    call.timeoutSeconds = config.requestTimeoutSeconds;
    worker->Start(call, [this](HttpAnswer a) {
      refreshing = false;
      if (a.cancelled) {
        // Shutting down: the waiting requests end as cancelled through their own transfers.
      } else if (a.status == 200) {
        Json j = JsonBody(a);
        // Starting from a copy keeps the user, so SetSession sees the same uid and only stores the
        // new tokens.
        StoredSession s = session;
        s.idToken = j.value("idToken", "");
        s.refreshToken = j.value("refreshToken", "");
        s.idExpires = NowSeconds() + j.value("expiresIn", 0);
        SetSession(std::move(s));
      } else if (a.connected && a.status == 401) {
        Log::Warning("backend client: the session could not be refreshed; signed out");
        SetSession(StoredSession{});
      }
      // The list is emptied before the work runs, since that work may call WithFreshToken again.
      // With `refreshing` already false, such a call starts a new refresh.
      auto waiting = std::move(afterRefresh);
      afterRefresh.clear();
      for (auto& w : waiting) w();
    });
  }

  // The token counts as stale 5 seconds early, so that it does not run out on the way: one
  // expiring at 1000 is stale from 995. An empty token is never stale, which lets signed-out
  // requests go straight through.
  bool TokenStale() const { return !session.idToken.empty() && NowSeconds() >= session.idExpires - 5; }

  // One request; with `auth` the ID token goes along and an expired one is
  // refreshed and the request sent once more.
  void Send(HttpCall call, bool auth, std::function<void(const HttpAnswer&)> handle, bool retried = false) {
    // Passing `retried` as true means that even a failed refresh cannot loop. The request then
    // goes out with the token at hand, and the server's answer reaches `handle`.
    if (auth && !retried && TokenStale()) {
      WithFreshToken([this, call, handle] { Send(call, true, handle, true); });
      return;
    }
    // The header goes on a copy. The captured `call` stays without it, so a second attempt picks
    // up the new token rather than carrying both.
    HttpCall actual = call;
    if (auth && !session.idToken.empty()) actual.headers.push_back("Authorization: Bearer " + session.idToken);
    worker->Start(actual, [this, call, auth, handle, retried](HttpAnswer a) {
      // Catches a token the server refuses although the local clock still thought it good. Other
      // 401 answers go to `handle` unchanged.
      if (auth && !retried && a.status == 401 && ToResult(a).code == 16 && !session.refreshToken.empty()) {
        WithFreshToken([this, call, handle] { Send(call, true, handle, true); });
        return;
      }
      handle(a);
    });
  }

  // The body is serialized right here, so `body` only has to live for the duration of this call.
  // Null means no body and no content type.
  HttpCall Json_(const std::string& method, const std::string& path, const Json* body) {
    HttpCall call;
    call.method = method;
    call.url = config.baseUrl + path;
    if (body) {
      // The replace handler swaps invalid UTF-8 for a replacement character; the default one would
      // throw on the worker thread.
      call.body = body->dump(-1, ' ', false, Json::error_handler_t::replace);
      call.headers.push_back("Content-Type: application/json");
    }
    call.timeoutSeconds = config.requestTimeoutSeconds;
    return call;
  }

  void SessionRequest(const std::string& action, Json body, Callback<BackendResult, BackendUser> done) {
    worker->RunOnWorker([this, action, body = std::move(body), done = std::move(done)]() mutable {
      // Sent without the ID token, as these calls establish a session and must not depend on the
      // previous one.
      Send(Json_("POST", "/v1/accounts/" + action, &body), false, [this, done](const HttpAnswer& a) {
        BackendResult r = ToResult(a);
        BackendUser user;
        if (r.ok()) {
          Json j = JsonBody(a);
          StoredSession s;
          s.user = UserFrom(j);
          s.idToken = j.value("idToken", "");
          s.refreshToken = j.value("refreshToken", "");
          s.idExpires = NowSeconds() + j.value("expiresIn", 0);
          user = s.user;
          // Comes before Deliver, so auth listeners are posted the new user ahead of `done`, and
          // CurrentUser already returns it when `done` runs.
          SetSession(std::move(s));
        }
        Deliver(done, r, user);
      });
    });
  }

  // ---- listeners ----

  void Reconnect(int id, double delay) {
    auto it = listeners.find(id);
    if (it == listeners.end()) return;
    Listener& l = it->second;
    // Raised before the abort, so the old transfer's last data and its end no longer match.
    // Otherwise OnStreamEnd would take the abort for a lost stream.
    ++l.generation;
    if (l.call) {
      auto call = *l.call;
      l.call.reset();
      worker->Abort(call);
    }
    uint64_t generation = l.generation;
    auto connect = [this, id, generation] {
      auto it = listeners.find(id);
      // A delayed attempt may fire after the listener was stopped or reconnected for another
      // reason; the newer generation then wins.
      if (it == listeners.end() || it->second.generation != generation) return;
      if (TokenStale()) {
        // Goes on to Connect even when the refresh failed. Checking for staleness again would
        // repeat the refresh without any delay.
        WithFreshToken([this, id, generation] { Connect(id, generation); });
      } else {
        Connect(id, generation);
      }
    };
    if (delay <= 0) connect();
    else worker->After(delay, connect);
  }

  void Connect(int id, uint64_t generation) {
    auto it = listeners.find(id);
    // Checked again because a token refresh may have taken place since Reconnect, and a change of
    // user in it restarts the listeners.
    if (it == listeners.end() || it->second.generation != generation) return;
    Listener& l = it->second;
    HttpCall call;
    call.stream = true;
    call.silenceSeconds = config.streamSilenceSeconds;
    call.url = config.baseUrl + (l.messages ? "/v1/messages/stream" : "/v1/db/" + Escape(l.path, true));
    call.headers = {"Accept: text/event-stream"};
    if (!session.idToken.empty()) call.headers.push_back("Authorization: Bearer " + session.idToken);
    if (l.messages && l.lastMessageId) call.headers.push_back("Last-Event-ID: " + std::to_string(l.lastMessageId));
    l.heardEvent = false;
    l.revoked = false;
    // A new parser for each connection, so half an event left by a broken stream cannot run into
    // the first bytes of the next.
    l.parser = std::make_unique<EventStreamParser>([this, id, generation](const StreamEvent& e) {
      OnEvent(id, generation, e);
    });
    call.onData = [this, id, generation](const char* data, size_t size) {
      // Looked up by id for each chunk, since the entry may be erased while the transfer is still
      // running.
      auto it = listeners.find(id);
      if (it == listeners.end() || it->second.generation != generation) return;
      it->second.parser->Feed(data, size);
    };
    l.call = worker->Start(call, [this, id, generation](HttpAnswer a) { OnStreamEnd(id, generation, a); });
  }

  void OnEvent(int id, uint64_t generation, const StreamEvent& e) {
    auto it = listeners.find(id);
    if (it == listeners.end() || it->second.generation != generation) return;
    Listener& l = it->second;
    // Any event proves that the connection works, so the delays and the refusal state start over.
    l.heardEvent = true;
    l.backoff = 0;
    l.authRetries = 0;
    l.refusalReported = false;
    // Handled before the JSON parsing, so its data need not be JSON. The refresh itself waits for
    // OnStreamEnd.
    if (e.event == "auth_revoked") {
      l.revoked = true;
      return;
    }
    Json value = Json::parse(e.data, nullptr, false);
    if (value.is_discarded()) {
      Log::Warning("backend client: an event that is not JSON was ignored");
      return;
    }
    if (l.messages && e.event == "message") {
      int64_t mid = value.value("id", int64_t(0));
      // Drops messages that are sent again after a reconnect. A message without an id counts as 0
      // and is dropped as well.
      if (mid <= l.lastMessageId) return;
      l.lastMessageId = mid;
      BackendMessage m{mid, value.value("from", ""), value.value("data", Json::object())};
      auto alive = l.alive;
      auto cb = l.onMessage;
      Post([alive, cb, m] {
        // Tested when the closure runs and not when it is posted, as StopListening may come in
        // between.
        if (*alive && cb) cb(m);
      });
      return;
    }
    if (e.event != "value") return;
    std::string text = value.dump();
    if (l.lastDelivered && *l.lastDelivered == text) return;  // the same value again after a reconnect
    l.lastDelivered = text;
    auto alive = l.alive;
    auto cb = l.onValue;
    BackendResult ok;
    ok.outcome = Outcome::Completed;
    Post([alive, cb, ok, value = std::move(value)] {
      if (*alive && cb) cb(ok, value);
    });
  }

  // Chooses how long to wait before listening again. Each way out reconnects, except for a stale
  // generation or a cancelled transfer.
  void OnStreamEnd(int id, uint64_t generation, const HttpAnswer& a) {
    auto it = listeners.find(id);
    if (it == listeners.end() || it->second.generation != generation) return;
    Listener& l = it->second;
    l.call.reset();
    if (a.cancelled) return;
    BackendResult r = ToResult(a);
    if (l.revoked || (a.status == 401 && !session.refreshToken.empty())) {
      // The token ran out while listening: refresh and come back at once (then
      // more slowly, should the fresh token be refused too).
      session.idExpires = 0;
      // Expiry 0 makes TokenStale true, so Reconnect refreshes first. With a minimum of 1 second,
      // successive 401 answers without an event between them wait 0, 1, 2 and 4 seconds; the
      // maximum is applied on the next line.
      l.backoff = l.authRetries++ == 0 ? 0 : std::max(config.reconnectMinSeconds, l.backoff * 2);
      Reconnect(id, std::min(l.backoff, config.reconnectMaxSeconds));
      return;
    }
    // A refusal such as 403 or 404 is unlikely to pass soon, so it is retried at the longest
    // delay. Status 429 and server errors count as passing trouble and take the growing delay
    // below.
    if (a.status >= 400 && a.status != 429 && a.status < 500) {
      if (!l.refusalReported) {
        l.refusalReported = true;
        auto alive = l.alive;
        auto cb = l.onValue;
        // Message listeners have no way to receive a result, so for them a refusal is only logged.
        if (!l.messages) {
          Post([alive, cb, r] {
            if (*alive && cb) cb(r, Json());
          });
        }
        Log::Warning("backend client: listening refused: " + r.message);
      }
      l.backoff = config.reconnectMaxSeconds;
    } else if (l.heardEvent) {
      l.backoff = config.reconnectMinSeconds;
    } else {
      // With limits of 1 and 30 seconds, streams that end without an event wait 1, 2, 4, 8, 16 and
      // then 30 seconds.
      l.backoff = std::min(config.reconnectMaxSeconds, std::max(config.reconnectMinSeconds, l.backoff * 2));
    }
    Reconnect(id, l.backoff);
  }

  // The id is returned before the worker has stored the listener. That is why the counter is
  // atomic while the map belongs to the worker alone.
  int AddListener(Listener l) {
    int id = nextListener++;
    // Listener holds a unique_ptr and cannot be copied; wrapping it in a shared_ptr keeps the
    // closure copyable.
    worker->RunOnWorker([this, id, l = std::make_shared<Listener>(std::move(l))]() mutable {
      listeners.emplace(id, std::move(*l));
      Reconnect(id, 0);
    });
    return id;
  }
};

BackendClient::BackendClient(BackendConfig config) : impl_(std::make_shared<Impl>()) {
  impl_->config = std::move(config);
  while (!impl_->config.baseUrl.empty() && impl_->config.baseUrl.back() == '/') impl_->config.baseUrl.pop_back();
  if (impl_->config.graphUrl.empty()) impl_->config.graphUrl = impl_->config.baseUrl + "/facebook/graph";
  if (!impl_->config.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(impl_->config.dataDir, ec);
    impl_->sessionFile = (std::filesystem::path(impl_->config.dataDir) / SessionFileName()).string();
    // The stored session is put in place before the worker exists, so no lock is needed yet.
    if (auto s = LoadSession(impl_->sessionFile)) {
      impl_->session = *s;
      impl_->publicUser = s->user;
    }
  }
  impl_->worker = std::make_unique<HttpWorker>();
}

BackendClient::~BackendClient() {
  // Streams end; transfers still running complete as Cancelled through `post`.
  impl_->worker->Shutdown();
  // A login still waiting ends here while impl_ is alive, so its callback can still report the
  // cancellation.
  std::lock_guard lock(impl_->facebookLock);
  impl_->facebookRedirect.reset();
}

BackendUser BackendClient::CurrentUser() const {
  std::lock_guard lock(impl_->userLock);
  return impl_->publicUser;
}

int BackendClient::AddAuthStateListener(Callback<const BackendUser&> listener) {
  int id;
  {
    std::lock_guard lock(impl_->authListenersLock);
    id = impl_->nextAuthListener++;
    impl_->authListeners[id] = listener;
  }
  // A new listener is told the present user straight away, without waiting for the next change.
  impl_->PostAuthState(id, CurrentUser());
  return id;
}

void BackendClient::RemoveAuthStateListener(int id) {
  std::lock_guard lock(impl_->authListenersLock);
  impl_->authListeners.erase(id);
}

void BackendClient::SignUp(const std::string& email, const std::string& password,
                           Callback<BackendResult, BackendUser> done) {
  impl_->SessionRequest("signUp", {{"email", email}, {"password", password}}, std::move(done));
}

void BackendClient::SignIn(const std::string& email, const std::string& password,
                           Callback<BackendResult, BackendUser> done) {
  impl_->SessionRequest("signIn", {{"email", email}, {"password", password}}, std::move(done));
}

void BackendClient::SignInWithFacebook(const std::string& accessToken, Callback<BackendResult, BackendUser> done) {
  impl_->SessionRequest("facebook", {{"accessToken", accessToken}}, std::move(done));
}

// Always reports Completed, even when nobody is signed in or the server cannot be reached, because
// the local session is gone either way.
void BackendClient::SignOut(Callback<BackendResult> done) {
  Impl* impl = impl_.get();
  impl->worker->RunOnWorker([impl, done = std::move(done)] {
    BackendResult ok;
    ok.outcome = Outcome::Completed;
    if (!impl->session.user.SignedIn()) {
      impl->Deliver(done, ok);
      return;
    }
    // The server forgets the session when it can; the device forgets it anyway.
    Json empty = Json::object();
    // Built before SetSession clears the token it needs. It goes straight to the worker and not
    // through Send, so a refused token does not set off a refresh for a session that is being
    // dropped.
    HttpCall call = impl->Json_("POST", "/v1/accounts/signOut", &empty);
    call.headers.push_back("Authorization: Bearer " + impl->session.idToken);
    impl->worker->Start(call, [](HttpAnswer) {});
    impl->SetSession(StoredSession{});
    impl->Deliver(done, ok);
  });
}

void BackendClient::GetIdToken(Callback<BackendResult, std::string> done) {
  Impl* impl = impl_.get();
  impl->worker->RunOnWorker([impl, done = std::move(done)] {
    // Runs after the refresh attempt and judges by the session it finds. A refused refresh has
    // emptied the session and reads as "nobody is signed in"; a failed connection leaves the stale
    // token and reads as "could not be refreshed".
    auto deliver = [impl, done] {
      BackendResult r;
      if (impl->session.user.SignedIn() && !impl->session.idToken.empty() && !impl->TokenStale()) {
        r.outcome = Outcome::Completed;
        impl->Deliver(done, r, impl->session.idToken);
      } else {
        r.message = impl->session.user.SignedIn() ? "the session could not be refreshed" : "nobody is signed in";
        impl->Deliver(done, r, std::string());
      }
    };
    if (impl->TokenStale()) impl->WithFreshToken(deliver);
    else deliver();
  });
}

void BackendClient::UpdateProfile(std::optional<std::string> displayName, std::optional<std::string> photoUrl,
                                  Callback<BackendResult, BackendUser> done) {
  Json body = Json::object();
  // Only the members given are sent; an empty string is still sent, unlike nullopt.
  if (displayName) body["displayName"] = *displayName;
  if (photoUrl) body["photoUrl"] = *photoUrl;
  Impl* impl = impl_.get();
  impl->worker->RunOnWorker([impl, body, done = std::move(done)] {
    impl->Send(impl->Json_("POST", "/v1/accounts/profile", &body), true, [impl, done](const HttpAnswer& a) {
      BackendResult r = ToResult(a);
      BackendUser user;
      if (r.ok()) {
        user = UserFrom(JsonBody(a));
        StoredSession s = impl->session;
        // Someone else may have signed in while the request was under way; their session must not
        // receive this profile.
        if (s.user.uid == user.uid) {
          s.user = user;
          impl->SetSession(std::move(s));
        }
      }
      impl->Deliver(done, r, user);
    });
  });
}

void BackendClient::Get(const std::string& path, Callback<BackendResult, Json> done) {
  Impl* impl = impl_.get();
  impl->worker->RunOnWorker([impl, path, done = std::move(done)] {
    impl->Send(impl->Json_("GET", "/v1/db/" + Escape(path, true), nullptr), true, [impl, done](const HttpAnswer& a) {
      BackendResult r = ToResult(a);
      Json value;
      if (r.ok()) {
        value = JsonBody(a);
        // A successful status with a broken body is turned into a failure, and the caller gets a
        // null value rather than a discarded one.
        if (value.is_discarded()) {
          r.outcome = Outcome::Failed;
          r.message = "the answer is not JSON";
          value = Json();
        }
      }
      impl->Deliver(done, r, value);
    });
  });
}

namespace {
// Shared by Set, Update and Remove. `method` is captured as a bare pointer, so it must be a string
// literal or live as long as the request.
void Write(BackendClient::Impl* impl, const char* method, const std::string& path, const Json* value,
           BackendClient::Callback<BackendResult> done) {
  // Copied because `value` points to the caller's object, which may be gone when the worker runs.
  std::optional<Json> body;
  if (value) body = *value;
  impl->worker->RunOnWorker([impl, method, path, body, done = std::move(done)] {
    impl->Send(impl->Json_(method, "/v1/db/" + Escape(path, true), body ? &*body : nullptr), true,
               [impl, done](const HttpAnswer& a) { impl->Deliver(done, ToResult(a)); });
  });
}
}  // namespace

void BackendClient::Set(const std::string& path, const Json& value, Callback<BackendResult> done) {
  Write(impl_.get(), "PUT", path, &value, std::move(done));
}

void BackendClient::Update(const std::string& path, const Json& members, Callback<BackendResult> done) {
  Write(impl_.get(), "PATCH", path, &members, std::move(done));
}

void BackendClient::Remove(const std::string& path, Callback<BackendResult> done) {
  Write(impl_.get(), "DELETE", path, nullptr, std::move(done));
}

BackendClient::ListenerId BackendClient::Listen(const std::string& path, Callback<BackendResult, const Json&> onValue) {
  Impl::Listener l;
  l.path = path;
  l.onValue = std::move(onValue);
  return impl_->AddListener(std::move(l));
}

void BackendClient::StopListening(ListenerId id) {
  Impl* impl = impl_.get();
  impl->worker->RunOnWorker([impl, id] {
    auto it = impl->listeners.find(id);
    if (it == impl->listeners.end()) return;
    *it->second.alive = false;
    // Copied out before the erase destroys it. With the entry gone, the callbacks of the aborted
    // transfer find no listener and return.
    auto call = it->second.call;
    impl->listeners.erase(it);
    if (call) impl->worker->Abort(*call);
  });
}

void BackendClient::PutFile(const std::string& path, std::string bytes, Callback<BackendResult, std::string> done) {
  Impl* impl = impl_.get();
  impl->worker->RunOnWorker([impl, path, bytes = std::move(bytes), done = std::move(done)] {
    // The null body keeps Json_ from adding a JSON content type; the raw bytes and their own type
    // are set below.
    HttpCall call = impl->Json_("PUT", "/v1/storage/" + Escape(path, true), nullptr);
    call.body = bytes;
    call.headers.push_back("Content-Type: application/octet-stream");
    impl->Send(call, true, [impl, done](const HttpAnswer& a) {
      BackendResult r = ToResult(a);
      std::string stored = r.ok() ? JsonBody(a).value("path", "") : "";
      impl->Deliver(done, r, stored);
    });
  });
}

void BackendClient::GetFile(const std::string& path, size_t maxBytes, Callback<BackendResult, std::string> done) {
  Impl* impl = impl_.get();
  impl->worker->RunOnWorker([impl, path, maxBytes, done = std::move(done)] {
    HttpCall call = impl->Json_("GET", "/v1/storage/" + Escape(path, true), nullptr);
    call.maxResponseBytes = maxBytes;
    impl->Send(call, true, [impl, done, maxBytes](const HttpAnswer& a) {
      BackendResult r = ToResult(a);
      // Replaces the general text from ToResult with one that names the limit the caller set.
      if (a.tooLarge) r.message = "the file is larger than " + std::to_string(maxBytes) + " bytes";
      impl->Deliver(done, r, r.ok() ? a.body : std::string());
    });
  });
}

void BackendClient::SendMessage(const std::string& to, const Json& data, Callback<BackendResult> done) {
  Impl* impl = impl_.get();
  Json body = {{"to", to}, {"data", data}};
  impl->worker->RunOnWorker([impl, body, done = std::move(done)] {
    impl->Send(impl->Json_("POST", "/v1/messages", &body), true,
               [impl, done](const HttpAnswer& a) { impl->Deliver(done, ToResult(a)); });
  });
}

BackendClient::ListenerId BackendClient::ListenMessages(Callback<const BackendMessage&> onMessage) {
  Impl::Listener l;
  l.messages = true;
  l.onMessage = std::move(onMessage);
  return impl_->AddListener(std::move(l));
}

void BackendClient::PostScore(const std::string& board, int64_t value, Callback<BackendResult, int64_t> done) {
  Impl* impl = impl_.get();
  Json body = {{"value", value}};
  impl->worker->RunOnWorker([impl, board, body, done = std::move(done)] {
    impl->Send(impl->Json_("POST", "/v1/leaderboards/" + Escape(board, false) + "/scores", &body), true,
               [impl, done](const HttpAnswer& a) {
                 BackendResult r = ToResult(a);
                 impl->Deliver(done, r, r.ok() ? JsonBody(a).value("best", int64_t(0)) : int64_t(0));
               });
  });
}

void BackendClient::GetBoard(const std::string& board, int top, Callback<BackendResult, Board> done) {
  Impl* impl = impl_.get();
  impl->worker->RunOnWorker([impl, board, top, done = std::move(done)] {
    // Slashes in the board name are escaped too, so the name stays a single path segment; tree and
    // storage paths keep theirs.
    std::string path = "/v1/leaderboards/" + Escape(board, false) + "?top=" + std::to_string(top);
    impl->Send(impl->Json_("GET", path, nullptr), true, [impl, done](const HttpAnswer& a) {
      BackendResult r = ToResult(a);
      Board b;
      Json j = r.ok() ? JsonBody(a) : Json();
      if (j.is_object()) {
        for (auto& e : j.value("entries", Json::array())) {
          b.entries.push_back({e.value("rank", int64_t(0)), e.value("uid", ""), e.value("playerName", ""),
                               e.value("value", int64_t(0))});
        }
        // Only rank and value are read from the player's own entry. The uid is filled in from the
        // session, and the player name stays empty.
        if (j.contains("own") && j["own"].is_object())
          b.own = BoardEntry{j["own"].value("rank", int64_t(0)), impl->session.user.uid, "",
                             j["own"].value("value", int64_t(0))};
      }
      impl->Deliver(done, r, b);
    });
  });
}

void BackendClient::GetGamesPlayer(Callback<BackendResult, std::string, std::string> done) {
  Impl* impl = impl_.get();
  impl->worker->RunOnWorker([impl, done = std::move(done)] {
    impl->Send(impl->Json_("GET", "/v1/games/player", nullptr), true, [impl, done](const HttpAnswer& a) {
      BackendResult r = ToResult(a);
      // A failed request leaves a null value here, so both strings come out empty.
      Json j = r.ok() ? JsonBody(a) : Json();
      std::string name = j.is_object() ? j.value("displayName", "") : "";
      std::string image = j.is_object() ? j.value("imageUrl", "") : "";
      impl->Deliver(done, r, name, image);
    });
  });
}

void BackendClient::SetGamesPlayer(const std::string& displayName, const std::string& imageUrl,
                                   Callback<BackendResult> done) {
  Impl* impl = impl_.get();
  Json body = {{"displayName", displayName}, {"imageUrl", imageUrl}};
  impl->worker->RunOnWorker([impl, body, done = std::move(done)] {
    impl->Send(impl->Json_("PUT", "/v1/games/player", &body), true,
               [impl, done](const HttpAnswer& a) { impl->Deliver(done, ToResult(a)); });
  });
}

// Both values are escaped in full, so a "/" or "&" inside the redirect address cannot break up the
// query.
std::string BackendClient::FacebookLoginUrl(const std::string& redirectUri, const std::string& state) const {
  return impl_->config.baseUrl + "/facebook/dialog/oauth?redirect_uri=" + Escape(redirectUri, false) +
         "&state=" + Escape(state, false);
}

void BackendClient::FacebookLogin(const std::function<bool(const std::string&)>& openLink, double timeoutSeconds,
                                  Callback<BackendResult, std::string, std::string> done) {
  auto fail = [this](Callback<BackendResult, std::string, std::string>& cb, Outcome outcome, const std::string& why) {
    BackendResult r;
    r.outcome = outcome;
    r.message = why;
    impl_->Deliver(cb, r, std::string(), std::string());
  };
  auto redirect = std::make_unique<LoopbackRedirect>();
  // The redirect has to be listening before the page is opened, because its address is part of the
  // login URL.
  if (!redirect->Listening()) {
    fail(done, Outcome::Failed, "no loopback port for the login redirect");
    return;
  }
  std::random_device random;
  // A fresh random value for each login. It travels in the URL and has to come back with the
  // answer, which ties the two together.
  std::string state = std::to_string(random()) + std::to_string(random());
  std::string url = FacebookLoginUrl(redirect->RedirectUri(), state);
  if (!openLink || !openLink(url)) {
    fail(done, Outcome::Failed, "the login page could not be opened");
    return;
  }
  // Impl owns the redirect, so a shared pointer in the redirect's callback would form a cycle and
  // keep both alive.
  std::weak_ptr<Impl> weak = impl_;
  redirect->Await(timeoutSeconds, [weak, state, done](bool arrived, LoopbackRedirect::Query q) {
    auto impl = weak.lock();
    if (!impl) return;
    BackendResult r;
    std::string token = q["access_token"], userId = q["user_id"];
    if (!arrived) {
      r.outcome = Outcome::Cancelled;
      r.message = "Canceled";
    } else if (q["state"] != state) {
      r.message = "the login answer does not belong to this login";  // another page's redirect
      token.clear();
      userId.clear();
    } else if (token.empty()) {
      // The right state but no token: the page's own error text is passed on when it gave one.
      r.message = q.count("error") ? q["error"] : "the login was cancelled";
    } else {
      r.outcome = Outcome::Completed;
    }
    impl->Deliver(done, r, token, userId);
  });
  // Only one login waits at a time, so a new one replaces the last. The old redirect is moved out
  // and destroyed after the lock is released, because ending its wait may run its callback.
  std::unique_ptr<LoopbackRedirect> previous;
  {
    std::lock_guard lock(impl_->facebookLock);
    previous = std::move(impl_->facebookRedirect);
    impl_->facebookRedirect = std::move(redirect);
  }
  previous.reset();  // its wait ends as cancelled
}

void BackendClient::GraphGet(const std::string& pathAndQuery, const std::string& accessToken,
                             Callback<BackendResult, std::string> done) {
  Impl* impl = impl_.get();
  std::string rest = pathAndQuery;
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  impl->worker->RunOnWorker([impl, rest, accessToken, done = std::move(done)] {
    HttpCall call;
    // The token joins an existing query: "me?fields=name" gets "&access_token=", plain "me" gets
    // "?access_token=". Send is not used, so the backend's ID token does not go along.
    call.url = impl->config.graphUrl + "/" + rest + (rest.find('?') == std::string::npos ? "?" : "&") +
               "access_token=" + Escape(accessToken, false);
    call.timeoutSeconds = impl->config.requestTimeoutSeconds;
    impl->worker->Start(call, [impl, done](HttpAnswer a) {
      BackendResult r = ToResult(a);
      if (!r.ok() && r.message.rfind("HTTP ", 0) == 0) {
        Json j = JsonBody(a);  // Graph's own error shape
        if (j.is_object() && j.contains("error")) r.message = j["error"].value("message", r.message);
      }
      impl->Deliver(done, r, r.ok() ? a.body : std::string());
    });
  });
}

}  // namespace engine
