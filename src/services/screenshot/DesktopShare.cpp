/*
 * Shares a screenshot by copying it under a time-stamped name. Share asks PicturesFolder for the
 * place, picks a free name there and copies the file; the text goes to the log and is not stored
 * with the picture.
 */
#include "services/screenshot/DesktopShare.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/Engine.h"
#include "platform/device/Device.h"

namespace fs = std::filesystem;

namespace {
constexpr double kLookupSeconds = 2.0;

// "Tabbymunch 2026-12-24 03-17-07.png", with " (2)" and up when that is taken.
fs::path FreeName(const fs::path& folder) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
  std::string base = std::string("Tabbymunch ") + stamp;
  fs::path candidate = folder / (base + ".png");
  std::error_code ec;
  // A second picture in the same second gets " (2)", and so on up to " (999)". If even that is
  // taken, the name is returned as it is and the copy fails.
  for (int n = 2; fs::exists(candidate, ec) && n < 1000; ++n)
    candidate = folder / (base + " (" + std::to_string(n) + ").png");
  return candidate;
}
}  // namespace

std::string DesktopShare::PicturesFolder() {
  std::string printed, error;
  // The program ends its output with a newline, which has to go before the path is tested.
  if (engine::RunForOutput({"xdg-user-dir", "PICTURES"}, kLookupSeconds, &printed, &error)) {
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    std::error_code ec;
    // Refuses empty or relative output, which would otherwise be resolved against the working
    // directory.
    if (fs::path(printed).is_absolute() && fs::is_directory(printed, ec)) return printed;
    engine::Log::Warning(
        engine::Format("The pictures folder '{0}' is not there: sharing into the data folder", printed));
  } else {
    engine::Log::Info(engine::Format("No pictures folder ({0}): sharing into the data folder", error));
  }
  return engine::Application::persistentDataPath();
}

bool DesktopShare::Share(const std::string& picture, const std::string& text, std::string* savedAs) {
  fs::path target = FreeName(PicturesFolder());
  std::error_code ec;
  // With `none` an existing target is an error, so a file that appeared after the name was chosen
  // is not overwritten.
  fs::copy_file(picture, target, fs::copy_options::none, ec);
  if (ec) {
    engine::Log::Error(
        engine::Format("The screenshot could not be shared to '{0}': {1}", target.string(), ec.message()));
    return false;
  }
  engine::Log::Info(engine::Format("Shared the screenshot as '{0}' with the text: {1}", target.string(), text));
  // Written on success only; after a failure the caller's string is unchanged.
  if (savedAs) *savedAs = target.string();
  return true;
}
