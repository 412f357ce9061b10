/*
 * Sends each line to the console, the file and the listeners. One mutex guards the shared state,
 * and the output is written under it, so lines from different threads do not mix. Listeners are
 * copied into a per-thread Scratch and called after the lock is released. WriteFormatted builds
 * its text in the same Scratch before passing it to Write.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace {
struct LogState {
  std::mutex mutex;
  LogLevel consoleLevel = LogLevel::Info;
  FILE* file = nullptr;
  std::vector<std::pair<int, std::shared_ptr<const Log::Listener>>> listeners;
  int nextId = 1;
};
LogState& State() {
  static LogState state;
  return state;
}
// What one line hands its listeners, kept per thread and per nesting depth (a
// listener may log) so that a line costs no heap once the game is warm.
struct Scratch {
  std::vector<std::shared_ptr<const Log::Listener>> listeners;
  std::string line;
  std::string formatted;
};
// Held by pointer, so growing the vector for a deeper level leaves the outer levels' Scratch
// references valid.
thread_local std::vector<std::unique_ptr<Scratch>> t_scratch;
thread_local size_t t_depth = 0;

struct Nested {
  Nested() { ++t_depth; }
  ~Nested() { --t_depth; }
};

Scratch& ScratchHere() {
  // One push is enough, because depth rises by one at a time and each outer Write has already made
  // its own level.
  if (t_scratch.size() <= t_depth) t_scratch.push_back(std::make_unique<Scratch>());
  return *t_scratch[t_depth];
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::WriteFormatted(LogLevel level, std::string_view pattern, std::initializer_list<std::string_view> args) {
  // Write receives a view of this buffer and uses the Scratch's other fields, so the text is not
  // overwritten while in use.
  std::string& line = ScratchHere().formatted;
  line.clear();
  detail::AppendIndexed(line, pattern, args);
  Write(level, line);
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  Scratch& scratch = ScratchHere();
  {
    std::lock_guard lock(s.mutex);
    if (level >= s.consoleLevel) {
      std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file) {
      std::fprintf(s.file, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
      // Flushed per line so that what was logged reaches the system even if the process then
      // crashes.
      std::fflush(s.file);
    }
    if (s.listeners.empty()) return;
    scratch.listeners.clear();
    // The shared pointers keep a listener alive if it is removed meanwhile; it may still get this
    // one line after RemoveListener returns.
    for (auto& [id, l] : s.listeners) scratch.listeners.push_back(l);
  }
  // Listeners run outside the lock so they may log themselves.
  scratch.line.assign(text);
  {
    // A listener that logs gets the next level's Scratch, leaving the list being walked untouched;
    // the destructor restores the depth even if a listener throws.
    Nested nested;
    for (auto& l : scratch.listeners) (*l)(level, scratch.line);
  }
  scratch.listeners.clear();  // a removed listener goes now, not at the next line
}

void Log::SetConsoleLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().consoleLevel = level;
}

bool Log::SetFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is closed first, so if the new one cannot be opened, no file is written at all.
  if (s.file) {
    std::fclose(s.file);
    s.file = nullptr;
  }
  if (path.empty()) return true;
  s.file = std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

int Log::AddListener(Listener listener) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.listeners.emplace_back(id, std::make_shared<const Listener>(std::move(listener)));
  return id;
}

void Log::RemoveListener(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // An unknown id removes nothing.
  std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

}  // namespace engine
