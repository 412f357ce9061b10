#pragma once
// One worker thread that runs every HTTP transfer of the backend client through
// libcurl's multi interface, plus timers. Everything but RunOnWorker is called on
// the worker thread itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HttpCall {
  std::string method = "GET";
  std::string url;
  std::string body;
  std::vector<std::string> headers;  // "Name: value"
  long timeoutSeconds = 15;          // whole transfer; streams use silenceSeconds instead
  bool stream = false;
  long silenceSeconds = 45;          // a stream with no bytes for this long is dropped
  size_t maxResponseBytes = 4 * 1024 * 1024;
  // Streams: bytes as they come (worker thread).
  std::function<void(const char* data, size_t size)> onData;
};

struct HttpAnswer {
  bool cancelled = false;
  bool connected = false;  // false: no server answered (offline, refused, timed out before an answer)
  bool tooLarge = false;
  long status = 0;
  std::string body;
  std::string error;  // libcurl's text when the transfer failed
};

class HttpWorker {
 public:
  using CallId = uint64_t;
  HttpWorker();
  ~HttpWorker();
  // Stops the thread; transfers still running, and any started by their
  // callbacks, end with `cancelled`. Timers not yet due are dropped.
  void Shutdown();

  // Safe from any thread.
  void RunOnWorker(std::function<void()> task);

  // Worker thread only.
  void After(double seconds, std::function<void()> task);
  CallId Start(HttpCall call, std::function<void(HttpAnswer)> onDone);
  void Abort(CallId id);  // its onDone runs with `cancelled`

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
