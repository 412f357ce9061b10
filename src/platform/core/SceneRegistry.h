#pragma once
// Scenes known by name. A scene is built by a function; scenes stored as data
// register a builder that reads their file.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class SceneRegistry {
 public:
  using Builder = std::function<bool()>;  // false: the scene could not be built

  static void Register(const std::string& name, Builder builder);
  static bool Has(const std::string& name);
  static std::vector<std::string> Names();
  // Destroys the current scene's objects (except survivors) and builds `name`.
  static bool Load(const std::string& name);
  static const std::string& ActiveSceneName();
  // For loaders that build a scene themselves (asynchronous loading).
  static void SetActiveSceneName(const std::string& name);
};

}  // namespace engine
