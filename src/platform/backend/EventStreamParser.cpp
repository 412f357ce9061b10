/*
 * Cuts incoming bytes into lines and gathers lines into events. The partial line, the half-built
 * event and the last-was-CR flag outlive each Feed call, so a chunk may end anywhere, even between
 * "\r" and "\n". The callback runs inside Feed, at the blank line that ends an event.
 */
#include "platform/backend/EventStreamParser.h"

namespace engine {

bool EventStreamParser::Feed(const char* data, size_t size) {
  for (size_t i = 0; i < size && !broken_; ++i) {
    char c = data[i];
    if (c == '\n' && lastWasCr_) {  // the second half of "\r\n"
      lastWasCr_ = false;
      continue;
    }
    lastWasCr_ = c == '\r';
    if (c == '\n' || c == '\r') {
      Line(line_);
      line_.clear();
    } else if (line_.size() >= maxLine_) {
      broken_ = true;
    } else {
      line_ += c;
    }
  }
  return !broken_;
}

void EventStreamParser::Line(const std::string& line) {
  if (line.empty()) {
    // An event without a data line is dropped, along with its name and id.
    if (hasData_ && onEvent_) onEvent_(current_);
    current_ = StreamEvent{};
    hasData_ = false;
    return;
  }
  if (line[0] == ':') return;
  size_t colon = line.find(':');
  std::string field = line.substr(0, colon);
  std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
  if (!value.empty() && value[0] == ' ') value.erase(0, 1);
  if (field == "event") {
    current_.event = value;
  } else if (field == "data") {
    // Data lines are joined by a newline: "data: a" then "data: b" gives "a\nb".
    if (hasData_) current_.data += '\n';
    current_.data += value;
    hasData_ = true;
  } else if (field == "id") {
    current_.id = value;
  }
}

}  // namespace engine
