#pragma once
// What the game asks of the application: its version, where its data and
// assets live, and how to quit.
#include <string>

namespace engine {

class Application {
 public:
  static std::string version();
  // The user data folder: $XDG_DATA_HOME/tabbymunch (or ~/.local/share/tabbymunch),
  // unless the engine was given a data folder of its own.
  static std::string persistentDataPath();
  // True when this run must not change what is in that folder: it cannot be written,
  // or another game has it. Everything that keeps files there asks this first.
  static bool dataFolderReadOnly();
  // The folder with catalogues, scenes and art.
  static std::string assetsPath();
  static std::string DefaultDataPath();
  static std::string DefaultAssetsPath();
  // Ends the run after the current frame.
  static void Quit();
  // Ends the run after the current frame as failed: the program prints `line` and exits non-zero.
  static void Fail(const std::string& line);
  static bool isPaused();
};

}  // namespace engine
