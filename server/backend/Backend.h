#pragma once
// The backend service: accounts, the realtime tree with listeners, avatar
// storage, messages, leaderboards and the Facebook stand-in, over HTTP + JSON.
// Tests and the game start it in-process on loopback; tabbymunch-server runs it.
#include <cstdint>
#include <memory>
#include <string>

#include "backend/Settings.h"

namespace backend {

class Service;
class HttpServer;

class Backend {
 public:
  // Opens the store and the rules; raises std::runtime_error with one clear line.
  explicit Backend(BackendSettings settings);
  ~Backend();
  Backend(const Backend&) = delete;

  // Starts listening; returns the port.
  uint16_t Start();
  void Stop();
  uint16_t Port() const { return port_; }
  std::string BaseUrl() const;

 private:
  BackendSettings settings_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<HttpServer> http_;
  uint16_t port_ = 0;
};

}  // namespace backend
