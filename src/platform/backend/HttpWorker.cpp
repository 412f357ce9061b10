/*
 * Drives every transfer from one thread through a curl multi handle. Other threads reach it
 * through an inbox under a lock; the loop swaps the inbox out, runs its tasks, then the due
 * timers, then lets curl move bytes and finishes what curl reports as done. Timers, the transfer
 * map and the id counter have no lock, so After, Start and Abort must be called from such a task,
 * timer or callback. Completion, abort and shutdown all leave the map through Finish, which is why
 * an onDone runs once.
 */
#include "platform/backend/HttpWorker.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace engine {

namespace {
using Clock = std::chrono::steady_clock;

// Curl keeps raw pointers into this object (error buffer, body, write target), so it lives on the
// heap at a fixed address until its easy handle is cleaned up.
struct Transfer {
  HttpWorker::CallId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpCall call;
  HttpAnswer answer;
  std::function<void(HttpAnswer)> onDone;
  char error[CURL_ERROR_SIZE] = {};
};

// Curl calls this from curl_multi_perform. A stream's bytes go to onData only under status 200;
// any other reply to a stream is collected in the body like a plain answer, so the caller can read
// the error text.
size_t OnBytes(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t bytes = size * n;
  t->answer.connected = true;
  if (t->call.stream) {
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    if (status == 200) {
      if (t->call.onData) t->call.onData(data, bytes);
      return bytes;
    }
  }
  // With a limit of 100 and 90 bytes held, a chunk of 10 still fits and one of 11 ends the
  // transfer; tooLarge tells Finish not to report it as a curl error.
  if (t->answer.body.size() + bytes > t->call.maxResponseBytes) {
    t->answer.tooLarge = true;
    return 0;  // ends the transfer
  }
  t->answer.body.append(data, bytes);
  return bytes;
}
}  // namespace

struct HttpWorker::Impl {
  CURLM* multi = nullptr;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::mutex lock;
  std::vector<std::function<void()>> inbox;  // under lock
  std::multimap<Clock::time_point, std::function<void()>> timers;
  std::map<CallId, std::unique_ptr<Transfer>> transfers;
  CallId nextId = 1;

  void Loop();
  void Finish(CallId id, bool cancelled, CURLcode code);
};

HttpWorker::HttpWorker() : impl_(std::make_unique<Impl>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  impl_->multi = curl_multi_init();
  impl_->thread = std::thread([this] { impl_->Loop(); });
}

HttpWorker::~HttpWorker() {
  Shutdown();
  curl_multi_cleanup(impl_->multi);
}

// The wakeup cuts short a poll in progress. A second call finds nothing to join, so the destructor
// may follow an explicit Shutdown.
void HttpWorker::Shutdown() {
  impl_->stopping = true;
  curl_multi_wakeup(impl_->multi);
  if (impl_->thread.joinable()) impl_->thread.join();
}

void HttpWorker::RunOnWorker(std::function<void()> task) {
  {
    std::lock_guard guard(impl_->lock);
    impl_->inbox.push_back(std::move(task));
  }
  // This curl_multi call is allowed from other threads; without it the task could wait up to 200
  // ms for the poll to end.
  curl_multi_wakeup(impl_->multi);
}

void HttpWorker::After(double seconds, std::function<void()> task) {
  auto when = Clock::now() + std::chrono::microseconds(int64_t(seconds * 1e6));
  impl_->timers.emplace(when, std::move(task));
}

HttpWorker::CallId HttpWorker::Start(HttpCall call, std::function<void(HttpAnswer)> onDone) {
  auto t = std::make_unique<Transfer>();
  t->id = impl_->nextId++;
  t->call = std::move(call);
  t->onDone = std::move(onDone);
  CURL* e = t->easy = curl_easy_init();
  curl_easy_setopt(e, CURLOPT_URL, t->call.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBytes);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 10L);
  // Keeps curl from folding "/../" and "/./" in the path before sending it.
  curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
  if (t->call.stream) {
    // A stream has no total time limit, as it is meant to stay open; it ends after silenceSeconds
    // at under one byte a second.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, t->call.silenceSeconds);
  } else {
    curl_easy_setopt(e, CURLOPT_TIMEOUT, t->call.timeoutSeconds);
  }
  if (t->call.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->call.method.c_str());
    if (t->call.method != "DELETE" || !t->call.body.empty()) {
      // Curl does not copy these bytes, so the body must stay in the Transfer unchanged while the
      // request runs.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->call.body.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->call.body.size()));
    }
  }
  // An empty "Expect:" removes curl's own "Expect: 100-continue", which can hold a larger body
  // back while it waits for the server's go-ahead.
  t->headers = curl_slist_append(t->headers, "Expect:");
  for (auto& h : t->call.headers) t->headers = curl_slist_append(t->headers, h.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(uintptr_t(t->id)));
  curl_multi_add_handle(impl_->multi, e);
  CallId id = t->id;
  impl_->transfers.emplace(id, std::move(t));
  return id;
}

void HttpWorker::Abort(CallId id) { impl_->Finish(id, true, CURLE_OK); }

// Takes the transfer out of the map before anything else, so onDone may start or abort other
// calls, and aborting an id that has already ended does nothing.
void HttpWorker::Impl::Finish(CallId id, bool cancelled, CURLcode code) {
  auto it = transfers.find(id);
  if (it == transfers.end()) return;
  std::unique_ptr<Transfer> t = std::move(it->second);
  transfers.erase(it);
  curl_multi_remove_handle(multi, t->easy);
  HttpAnswer answer = std::move(t->answer);
  answer.cancelled = cancelled;
  if (!cancelled) {
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &answer.status);
    if (answer.status > 0) answer.connected = true;
    if (code != CURLE_OK && !answer.tooLarge) answer.error = t->error[0] ? t->error : curl_easy_strerror(code);
    // A stream that was cut off or went silent did answer; a transfer that got
    // no status line did not.
    if (code != CURLE_OK && answer.status == 0) answer.connected = false;
  }
  curl_easy_cleanup(t->easy);
  curl_slist_free_all(t->headers);
  if (t->onDone) t->onDone(std::move(answer));
}

void HttpWorker::Impl::Loop() {
  while (!stopping) {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard guard(lock);
      // Tasks run after the lock is released, because a task may call RunOnWorker, which takes the
      // same lock.
      tasks.swap(inbox);
    }
    for (auto& task : tasks) task();
    while (!timers.empty() && timers.begin()->first <= Clock::now()) {
      // Moved out and erased before it runs, since the task may add timers of its own.
      auto task = std::move(timers.begin()->second);
      timers.erase(timers.begin());
      task();
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      void* priv = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
      Finish(CallId(reinterpret_cast<uintptr_t>(priv)), false, msg->data.result);
    }
    // Sleeps until the next timer, 200 ms at most: one due in 50 ms gives 50, one due in 3 s gives
    // 200, an overdue one gives 0 and skips the poll.
    int waitMs = 200;
    if (!timers.empty()) {
      auto until = std::chrono::duration_cast<std::chrono::milliseconds>(timers.begin()->first - Clock::now()).count();
      waitMs = int(std::clamp<int64_t>(until, 0, 200));
    }
    {
      std::lock_guard guard(lock);
      if (!inbox.empty()) waitMs = 0;
    }
    if (waitMs > 0) curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
  }
  // Whatever is still running, or is started by a callback meanwhile, ends
  // cancelled, so each callback runs once.
  timers.clear();
  // Goes round again after cancelling, because those callbacks may have queued tasks, and those
  // tasks may start transfers; it ends when a round of tasks leaves no transfer.
  while (true) {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard guard(lock);
      tasks.swap(inbox);
    }
    for (auto& task : tasks) task();
    if (transfers.empty()) break;
    while (!transfers.empty()) Finish(transfers.begin()->first, true, CURLE_OK);
  }
  timers.clear();
}

}  // namespace engine
