/*
 * Collects the errors and warnings met while reading, each stored with the file and the JSON path
 * held at that moment. Nested Scope objects lengthen one shared path and cut it back as they end,
 * so they must end in reverse order.
 */
#include "platform/data/ReadContext.h"

#include "platform/core/Log.h"

namespace engine {

namespace {
// JSON pointer escaping of one member name.
void AppendEscaped(std::string& out, std::string_view key) {
  // Going one character at a time keeps the '~' written for a slash from being escaped again:
  // a/b~c becomes a~1b~0c.
  for (char ch : key) {
    if (ch == '~') {
      out += "~0";
    } else if (ch == '/') {
      out += "~1";
    } else {
      out += ch;
    }
  }
}
}  // namespace

std::string DataError::Text() const { return file + " at " + jsonPath + ": " + reason; }

void ReadContext::Fail(std::string reason) { errors_.push_back({file_, path(), std::move(reason)}); }

void ReadContext::Fail(std::string_view child, std::string reason) {
  Scope scope(*this, child);
  Fail(std::move(reason));
}

void ReadContext::Warn(std::string reason) { warnings_.push_back({file_, path(), std::move(reason)}); }

void ReadContext::Warn(std::string_view child, std::string reason) {
  Scope scope(*this, child);
  Warn(std::move(reason));
}

void ReadContext::LogErrors() const {
  for (const DataError& e : errors_) Log::Error(e.Text());
  for (const DataError& w : warnings_) Log::Warning(w.Text());
}

// The length is taken before the slash is added, so cutting back to it removes both slash and key.
ReadContext::Scope::Scope(ReadContext& context, std::string_view key)
    : context_(context), length_(context.path_.size()) {
  context_.path_ += '/';
  AppendEscaped(context_.path_, key);
}

ReadContext::Scope::Scope(ReadContext& context, size_t index) : context_(context), length_(context.path_.size()) {
  context_.path_ += '/';
  context_.path_ += std::to_string(index);
}

}  // namespace engine
