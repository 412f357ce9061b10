#pragma once
// Scenes by name. A scene stored as data is assets/scenes/NAME.json ({"objects":
// [...]}, the prefab format with several roots); scenes built by code come from
// SceneRegistry. Loading a scene destroys the objects of the old one, except those
// marked to survive (DontDestroyOnLoad).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The progress of an asynchronous load: progress() rises from 0 to 1 over frames.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // False when the scene could not be built (the old scene then stays).
  bool succeeded() const { return succeeded_; }
  const std::string& sceneName() const { return scene_; }
  // Runs once the load is done (at once when it is done already).
  void OnCompleted(std::function<void(AsyncOperation&)> callback);

 private:
  friend class SceneLoader;
  friend class SceneManager;
  std::string scene_;
  float progress_ = 0.0f;
  bool done_ = false;
  bool succeeded_ = false;
  std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

class SceneManager {
 public:
  // Loads now: the old scene goes and the new one is built before this returns.
  static bool LoadScene(const std::string& name);
  // Loads over the next frames; the old scene goes in the frame the new one is
  // ready. Null (and logged) for a scene that does not exist.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  static const std::string& ActiveSceneName();
  static bool Exists(const std::string& name);
  // Makes every assets/scenes/*.json known to SceneRegistry under its file name.
  static void RegisterSceneFiles(const std::string& assetsDir);
  // How many objects an asynchronous load builds per frame (at least 1).
  static void SetObjectsPerFrame(int count);
  // Builds assets/scenes/NAME.json into the current scene (no objects are destroyed).
  static bool BuildSceneFile(const std::string& name);
};

}  // namespace engine
