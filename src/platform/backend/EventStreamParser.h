#pragma once
// Decodes a server-sent event stream as bytes arrive: "event:", "data:" and
// "id:" lines, a blank line ends an event, ":" lines are keep-alives. Lines
// longer than the limit end the stream as broken.
#include <functional>
#include <string>

namespace engine {

struct StreamEvent {
  std::string event = "message";
  std::string data;
  std::string id;
};

class EventStreamParser {
 public:
  explicit EventStreamParser(std::function<void(const StreamEvent&)> onEvent, size_t maxLine = 1024 * 1024)
      : onEvent_(std::move(onEvent)), maxLine_(maxLine) {}
  // False once the stream is broken (a line over the limit); later bytes are ignored.
  bool Feed(const char* data, size_t size);

 private:
  void Line(const std::string& line);
  std::function<void(const StreamEvent&)> onEvent_;
  size_t maxLine_;
  std::string line_;
  StreamEvent current_;
  bool hasData_ = false;
  bool broken_ = false;
  bool lastWasCr_ = false;
};

}  // namespace engine
