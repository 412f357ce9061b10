#pragma once
// Boost.Beast HTTP/1.1 server: few network threads, handlers on a worker pool,
// event streams kept open with keep-alives. Bad requests, oversized bodies and
// too many connections get an answer and a log line; the server keeps running.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "backend/Http.h"

namespace backend {

struct HttpLimits {
  size_t maxBodyBytes = 256 * 1024;
  int maxConnections = 20000;
  int requestTimeoutSeconds = 30;
  int keepAliveSeconds = 15;
  int workerThreads = 4;
  int ioThreads = 2;  // network threads, at most one per processor the server may use; a connection keeps to one
};

class HttpServer {
 public:
  HttpServer(HttpLimits limits, Handler handler);
  ~HttpServer();
  // Binds and starts serving; returns the port (the chosen one when `port` is 0).
  // Raises std::runtime_error with one clear line when it cannot listen.
  uint16_t Start(const std::string& address, uint16_t port);
  void Stop();
  int OpenConnections() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend
