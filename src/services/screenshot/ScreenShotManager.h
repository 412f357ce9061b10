#pragma once
// Sharing a screenshot: the screen is captured into the data folder, and once the
// picture is there it is handed to the desktop's share with the localised text.
// The caller hears true when it was shared, false when no picture came within
// 5 seconds or it could not be shared.
#include <functional>
#include <string>

#include "foundation/Singelton.h"

class ScreenShotManager : public Singelton<ScreenShotManager> {
 public:
  static constexpr const char* screenshotName = "screenshot.png";
  static constexpr float kLongestWait = 5.0f;

  // `text` is not used: the shared text is the language's own.
  void ShareScreenshotWithText(const std::string& text, std::function<void(bool)> onShareComplete);
  // The language's sharing text, each "@" a line break.
  std::string GerShareText() const;

  // Where the last share put its copy (empty before one).
  const std::string& lastSharedCopy() const { return _lastSharedCopy; }

 private:
  engine::Routine WaitForPicture(std::string path, std::string text, std::function<void(bool)> onShareComplete);

  std::string _shareKey = "shareText";
  std::string _lastSharedCopy;
};
