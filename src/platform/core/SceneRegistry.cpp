/*
 * Keeps a process-wide table of scene builders, sorted by name, and the name of the active scene.
 * Load checks the name first, so an unknown one leaves the current scene untouched. Otherwise it
 * destroys the scene's objects, then runs the builder.
 */
#include "platform/core/SceneRegistry.h"

#include <map>

#include "platform/core/Engine.h"

namespace engine {

namespace {
struct Registry {
  std::map<std::string, SceneRegistry::Builder> builders{{"Empty", [] { return true; }}};
  std::string active;
};
Registry& R() {
  static Registry r;
  return r;
}
}  // namespace

void SceneRegistry::Register(const std::string& name, Builder builder) { R().builders[name] = std::move(builder); }

bool SceneRegistry::Has(const std::string& name) { return R().builders.count(name) > 0; }

std::vector<std::string> SceneRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [name, b] : R().builders) out.push_back(name);
  return out;
}

bool SceneRegistry::Load(const std::string& name) {
  auto it = R().builders.find(name);
  if (it == R().builders.end()) {
    Log::Error(Format("Scene '{0}' is not known", name));
    return false;
  }
  Engine::Current().DestroySceneObjects();
  // Set before the builder runs, so the builder already sees its own scene as active; the name
  // stays even if the build fails.
  R().active = name;
  bool ok = false;
  try {
    ok = it->second();
  } catch (const std::exception& e) {
    Log::Error(Format("Scene '{0}' failed to build: {1}", name, e.what()));
  }
  return ok;
}

const std::string& SceneRegistry::ActiveSceneName() { return R().active; }

void SceneRegistry::SetActiveSceneName(const std::string& name) { R().active = name; }

}  // namespace engine
