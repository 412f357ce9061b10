#pragma once
// A main-thread queue for the backend client's completions, drained by the test
// while it waits, and a backend started in-process with cheap hashing.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <string>
#include <functional>
#include <mutex>

#include "server/backend/Backend.h"
#include "fixtures/BackendNodes.h"
#include "platform/backend/BackendClient.h"

namespace backend_client_test {

// A temporary folder removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/tbm-client-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class MainQueue {
 public:
  std::function<void(std::function<void()>)> Poster() {
    return [this](std::function<void()> f) {
      std::lock_guard lock(lock_);
      queue_.push_back(std::move(f));
    };
  }
  // Runs queued work on this thread until `done` holds or the time is up.
  bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::deque<std::function<void()>> work;
      {
        std::lock_guard lock(lock_);
        work.swap(queue_);
      }
      for (auto& f : work) f();
      if (work.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  void RunFor(double seconds) {
    RunUntil([] { return false; }, seconds);
  }

 private:
  std::mutex lock_;
  std::deque<std::function<void()>> queue_;
};

inline backend::BackendSettings CheapBackend(const std::string& dataDir = "") {
  backend::BackendSettings s;
  s.dataDir = dataDir;
  s.hashOpsLimit = 1;
  s.hashMemLimit = 8192;
  s.keepAliveSeconds = 1;
  return s;
}

inline engine::BackendConfig ClientConfig(const std::string& url, MainQueue& queue, const std::string& dataDir = "") {
  engine::BackendConfig c;
  c.baseUrl = url;
  c.dataDir = dataDir;
  c.post = queue.Poster();
  c.reconnectMinSeconds = 0.05;
  c.reconnectMaxSeconds = 0.5;
  return c;
}

}  // namespace backend_client_test
