/*
 * Captures the next rendered frame to one fixed path in the data folder, then a routine polls for
 * the file and hands it to the desktop share with the localised text. The callback gets false at
 * once for a read-only folder, false when the wait runs out, and otherwise the share's own result.
 */
#include "services/screenshot/ScreenShotManager.h"

#include <filesystem>

#include "foundation/ActionExecute.h"
#include "platform/render/RenderSystem.h"
#include "services/localisation/Texts.h"
#include "services/screenshot/DesktopShare.h"

namespace fs = std::filesystem;

std::string ScreenShotManager::GerShareText() const {
  std::string text = Texts::Of(_shareKey);
  for (char& c : text)
    if (c == '@') c = '\n';
  return text;
}

void ScreenShotManager::ShareScreenshotWithText(const std::string&, std::function<void(bool)> onShareComplete) {
  std::string path = (fs::path(engine::Application::persistentDataPath()) / screenshotName).string();
  if (engine::Application::dataFolderReadOnly()) {
    engine::Log::Warning("No screenshot to share: the data folder is read-only");
    ActionExecute::Execute(onShareComplete, false);
    return;
  }
  // A picture of an earlier share must not stand in for this one.
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing.
  fs::remove(path, ec);
  engine::RenderSystem::Current().CaptureNextFrame(path);
  StartRoutine(WaitForPicture(path, GerShareText(), std::move(onShareComplete)));
}

// The strings and the callback come by value: the routine outlives its caller, so references would
// dangle after the first wait.
engine::Routine ScreenShotManager::WaitForPicture(std::string path, std::string text,
                                                  std::function<void(bool)> onShareComplete) {
  const double start = engine::Time::realtimeAsDouble();
  std::error_code ec;
  while (!fs::is_regular_file(path, ec)) {
    if (engine::Time::realtimeAsDouble() - start >= kLongestWait) {
      engine::Log::Error(
          engine::Format("The screenshot '{0}' was not written in {1} s: nothing shared", path, kLongestWait));
      ActionExecute::Execute(onShareComplete, false);
      co_return;
    }
    co_await engine::WaitForSecondsRealtime(0.05f);
  }
  // The check above proves only that the file exists; the extra second gives its writer time to
  // finish.
  co_await engine::WaitForSecondsRealtime(1.0f);
  std::string copy;
  bool shared = DesktopShare::Share(path, text, &copy);
  if (shared) _lastSharedCopy = copy;
  ActionExecute::Execute(onShareComplete, shared);
}
