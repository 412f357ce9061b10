#pragma once
// The backend's view of HTTP: a decoded request, the answer a handler gives, and
// the sink of an event stream (server-sent events) that a handler may open.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace backend {

struct Request {
  std::string method;
  std::string path;  // decoded, without the query
  std::map<std::string, std::string> query;  // decoded
  std::string authorization;
  std::string contentType;
  std::string accept;
  std::string lastEventId;
  std::string body;
};

// One open event stream. Safe to use from any thread; sends after Close are dropped.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // `text` is one or more complete events ("event: value\ndata: 1\n\n").
  virtual void Send(std::string text) = 0;
  // The same, for one event that many streams send: the text is shared, not copied.
  virtual void SendShared(std::shared_ptr<const std::string> text) { Send(*text); }
  virtual void Close() = 0;
  // Sends `text` as the last event, then closes.
  virtual void End(std::string text) = 0;
  virtual bool IsOpen() const = 0;
  // After this time (seconds since the epoch) the stream tells the client its
  // token ran out and ends; 0 never.
  virtual void SetExpiry(int64_t when) = 0;
};

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Set: the answer is an event stream; this runs once its headers are out.
  std::function<void(std::shared_ptr<EventSink>)> stream;
};

using Handler = std::function<Response(const Request&)>;

// One server-sent event.
std::string SseEvent(const std::string& event, const std::string& data, const std::string& id = "");

}  // namespace backend
