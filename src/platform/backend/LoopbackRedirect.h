#pragma once
// The desktop end of a browser sign-in: a one-shot HTTP listener on 127.0.0.1
// that the login page redirects to, handing back the query it carries.
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace engine {

class LoopbackRedirect {
 public:
  using Query = std::map<std::string, std::string>;
  LoopbackRedirect();
  ~LoopbackRedirect();  // stops waiting; `done` then runs with nothing
  LoopbackRedirect(const LoopbackRedirect&) = delete;

  bool Listening() const { return fd_ >= 0; }
  std::string RedirectUri() const;  // "http://127.0.0.1:PORT/signed-in"
  // Waits on its own thread for one request to the redirect address and calls
  // `done` there once: with its query, or nullopt-like empty map and false after
  // `timeoutSeconds` or when stopped.
  void Await(double timeoutSeconds, std::function<void(bool arrived, Query query)> done);

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace engine
