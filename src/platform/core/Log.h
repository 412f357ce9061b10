#pragma once
// The engine's log: levels, the console, an optional file, and listeners
// (tests read what was logged through a listener).
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/core/Format.h"

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

const char* LogLevelName(LogLevel level);

class Log {
 public:
  using Listener = std::function<void(LogLevel, const std::string&)>;

  static void Write(LogLevel level, std::string_view text);
  static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }

  // The line Format(pattern, args...) would give, put together in a kept buffer:
  // lines logged in play cost no heap once the game is warm.
  template <typename A, typename... More>
  static void Debug(std::string_view pattern, const A& a, const More&... more) {
    Formatted(LogLevel::Debug, pattern, a, more...);
  }
  template <typename A, typename... More>
  static void Info(std::string_view pattern, const A& a, const More&... more) {
    Formatted(LogLevel::Info, pattern, a, more...);
  }
  template <typename A, typename... More>
  static void Warning(std::string_view pattern, const A& a, const More&... more) {
    Formatted(LogLevel::Warning, pattern, a, more...);
  }
  template <typename A, typename... More>
  static void Error(std::string_view pattern, const A& a, const More&... more) {
    Formatted(LogLevel::Error, pattern, a, more...);
  }
  template <typename... Args>
  static void Formatted(LogLevel level, std::string_view pattern, const Args&... args) {
    WriteFormatted(level, pattern, {std::string_view(detail::TextArg(args))...});
  }
  static void WriteFormatted(LogLevel level, std::string_view pattern, std::initializer_list<std::string_view> args);

  // Lowest level printed on the console (listeners and the file see everything).
  static void SetConsoleLevel(LogLevel level);
  // Appends every line to this file; an empty path closes it. False when it cannot be opened.
  static bool SetFile(const std::string& path);

  static int AddListener(Listener listener);
  static void RemoveListener(int id);
};

}  // namespace engine
