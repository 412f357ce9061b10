/*
 * Turns each analytics event into one JSON object and appends it as a line to a file in the data
 * folder. Both event forms start from the skeleton that Line builds, fill in the part that is
 * theirs and hand the dumped text to Append, which alone writes the file. Append's two flags keep
 * a lasting problem from being logged again for every event.
 */
#include "services/analytics/AnalyticsJournal.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"

namespace {

// UTC wall-clock time with milliseconds: "2026-12-24T03:17:07.123Z".
std::string Now() {
  using namespace std::chrono;
  // One clock reading feeds both the seconds and the milliseconds, so the two parts describe the
  // same instant.
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  int millis = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
  return text;
}

nlohmann::ordered_json ToJson(const AnalyticsValue& value) {
  return std::visit(
      [](const auto& v) -> nlohmann::ordered_json {
        using V = std::decay_t<decltype(v)>;
        // JSON has no NaN or infinity: such a value is written as null.
        if constexpr (std::is_same_v<V, float>)
          return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json();
        else
          return nlohmann::ordered_json(v);
      },
      value);
}

// The ordered JSON type keeps this field order in the output. Parameters start as an empty object
// and the value as null, so an event that fills only one of them still carries both.
nlohmann::ordered_json Line(const char* service, const std::string& name) {
  return {{"service", service},
          {"name", name},
          {"parameters", nlohmann::ordered_json::object()},
          {"value", nullptr},
          {"time", Now()}};
}

}  // namespace

std::string AnalyticsJournal::Path() {
  return (std::filesystem::path(engine::Application::persistentDataPath()) / kFileName).string();
}

void AnalyticsJournal::CustomEvent(const std::string& name, const AnalyticsParameters& parameters) {
  nlohmann::ordered_json line = Line(kCustomService, name);
  // Values are assigned by key, so a key given twice keeps its last value.
  for (const auto& [key, value] : parameters) line["parameters"][key] = ToJson(value);
  // An indent of -1 keeps the object on one line, and line breaks inside strings are escaped. With
  // the replace handler, invalid UTF-8 becomes a replacement character instead of an exception.
  Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void AnalyticsJournal::NewDesignEvent(const std::string& name, std::optional<float> value) {
  nlohmann::ordered_json line = Line(kDesignService, name);
  // This tests whether a number was given, not whether it is nonzero: 0 is written as a number,
  // and only a missing value stays null.
  if (value) line["value"] = ToJson(*value);
  Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void AnalyticsJournal::Append(const std::string& line) {
  if (engine::Application::dataFolderReadOnly()) {
    if (!toldReadOnly_) engine::Log::Warning("Analytics events are not kept: the data folder is read-only");
    toldReadOnly_ = true;
    return;
  }
  std::ofstream out(Path(), std::ios::app | std::ios::binary);
  if (out) out << line << '\n';
  // Flushing now brings a write error into the stream state before the check below; otherwise it
  // could surface only when the stream closes.
  if (out) out.flush();
  if (!out) {
    if (!failing_) engine::Log::Error(engine::Format("Analytics events cannot be written to '{0}'", Path()));
    failing_ = true;
    return;
  }
  // A successful write re-arms the error message, so the next run of failures is logged once
  // again.
  failing_ = false;
}
