#pragma once
// Sharing a picture on the desktop: a copy goes into the user's pictures folder
// (the one `xdg-user-dir PICTURES` names, or the data folder when there is none)
// under a name of its own, so no earlier picture is overwritten.
#include <string>

class DesktopShare {
 public:
  // The folder copies go to.
  static std::string PicturesFolder();
  // True when the copy was saved; its path in `savedAs`.
  static bool Share(const std::string& picture, const std::string& text, std::string* savedAs = nullptr);
};
