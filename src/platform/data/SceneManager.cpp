/*
 * Loads scenes by name, at once or spread over frames, from a JSON file or through SceneRegistry.
 * LoadSceneAsync queues a job, and SceneLoader advances the front job by one step in each
 * BeforeUpdate: read the file, create the roots held inactive, then swap scenes. On this route the
 * old scene goes only in the last step, so a file that fails to read leaves it in place. LoadScene
 * does all its work within the call.
 */
#include "platform/data/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/SceneRegistry.h"
#include "platform/data/AssetFiles.h"
#include "platform/data/Prefab.h"

namespace engine {

namespace {
int g_objectsPerFrame = 32;

std::string SceneResource(const std::string& name) { return "scenes/" + name; }

// A name with a slash is refused, since scene files sit directly in the scenes folder and a name
// is never a path.
bool SceneFileExists(const std::string& name) {
  return AssetFiles::IsSafeRelativePath(name) && name.find('/') == std::string::npos &&
         AssetFiles::Exists(SceneResource(name) + ".json");
}

// Every root object of the scene now, except survivors and those in `keep`.
void DestroyOldScene(Engine& engine, const std::vector<Ref<GameObject>>& keep) {
  // The roots to destroy are gathered as handles first, because destroying one may run code that
  // destroys another; a handle that has become null is skipped.
  std::vector<GameObject*> roots = engine.Roots();
  std::vector<Ref<GameObject>> doomed;
  for (GameObject* r : roots) {
    if (r->survivesSceneChange()) continue;
    if (std::find_if(keep.begin(), keep.end(), [r](const Ref<GameObject>& k) { return k.Get() == r; }) != keep.end())
      continue;
    doomed.emplace_back(r);
  }
  for (auto& d : doomed) {
    if (GameObject* o = d.Get()) engine.DestroyImmediate(o);
  }
}
}  // namespace

// An empty callback is ignored. On a finished load the callback runs inside this call, outside the
// guard in Complete, so an exception it throws reaches the caller.
void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
  if (!callback) return;
  if (done_) {
    callback(*this);
  } else {
    callbacks_.push_back(std::move(callback));
  }
}

// Drives asynchronous loads, one at a time in the order asked, from BeforeUpdate.
class SceneLoader final : public EngineSystem {
 public:
  struct Job {
    std::shared_ptr<AsyncOperation> op;
    enum class Phase { Read, Build, Finish } phase = Phase::Read;
    std::shared_ptr<const Prefab> scene;  // null: a scene built by code
    std::vector<GameObject*> built;
    std::vector<Ref<GameObject>> roots;
    std::vector<Ref<GameObject>> alive;  // the same objects as `built`, as handles
    size_t nextRoot = 0;
    size_t builtObjects = 0;
  };

  void Queue(std::shared_ptr<AsyncOperation> op) { jobs_.push_back(Job{std::move(op)}); }

  void BeforeUpdate() override {
    if (jobs_.empty() || busy_) return;
    busy_ = true;
    Step(jobs_.front());
    if (jobs_.front().op->done_) {
      // The job leaves the queue before its callbacks run, so a callback can ask for another load
      // without disturbing this one.
      Job job = std::move(jobs_.front());
      jobs_.erase(jobs_.begin());
      Complete(*job.op);
    }
    busy_ = false;
  }

 private:
  void Step(Job& job) {
    AsyncOperation& op = *job.op;
    switch (job.phase) {
      case Job::Phase::Read:
        // The file is looked for before the registry, so a scene file is built over several frames
        // even when RegisterSceneFiles has registered its name. With no file, job.scene stays null
        // and the last phase turns to SceneRegistry.
        if (SceneFileExists(op.scene_)) {
          job.scene = Prefab::LoadScene(SceneResource(op.scene_));
          if (!job.scene) {
            Log::Error(Format("Scene '{0}' could not be loaded; the current scene stays", op.scene_));
            // The load ends with progress still at 0, so code that waits should test isDone rather
            // than wait for progress to reach 1.
            op.done_ = true;
            return;
          }
        }
        op.progress_ = 0.1f;
        // A file with no roots has nothing to build and goes straight to the swap.
        job.phase = job.scene && job.scene->rootCount() > 0 ? Job::Phase::Build : Job::Phase::Finish;
        return;
      case Job::Phase::Build: {
        const Prefab& scene = *job.scene;
        size_t budget = size_t(std::max(1, g_objectsPerFrame));
        size_t start = job.builtObjects;
        // The budget is tested between roots, and a root is never split. With a budget of 32 and
        // roots of 20, 20 and 5 objects, the first frame builds two roots (40 objects) and the
        // next builds the last. As the budget is at least 1, each frame builds at least one root.
        while (job.nextRoot < scene.rootCount() && job.builtObjects - start < budget) {
          scene.CreateRoot(job.nextRoot, job.built, true);
          job.roots.emplace_back(job.built[scene.rootSlot(job.nextRoot)]);
          job.builtObjects += scene.rootObjectCount(job.nextRoot);
          ++job.nextRoot;
        }
        job.alive.resize(job.built.size());
        for (size_t i = 0; i < job.built.size(); ++i)
          if (job.built[i] && !job.alive[i].Get()) job.alive[i].Reset(job.built[i]);
        // Reading accounts for the first tenth and building for the next eight: 40 of 80 objects
        // gives 0.1 + 0.8 * 0.5 = 0.5.
        op.progress_ = 0.1f + 0.8f * float(job.builtObjects) / float(std::max<size_t>(1, scene.objectCount()));
        if (job.nextRoot >= scene.rootCount()) job.phase = Job::Phase::Finish;
        return;
      }
      case Job::Phase::Finish: {
        Engine& engine = Engine::Current();
        if (!job.scene) {
          // Built by code: SceneRegistry clears the old scene and builds the new one.
          op.succeeded_ = SceneRegistry::Load(op.scene_);
        } else {
          // The new roots are already among the engine's roots, so they are passed in to be
          // spared. The old scene goes before Finish activates them, so that their hooks do not
          // run beside the old objects.
          DestroyOldScene(engine, job.roots);
          // Objects destroyed while they waited are left out.
          for (size_t i = 0; i < job.built.size(); ++i) job.built[i] = job.alive[i].Get();
          job.scene->Finish(job.built, true);
          SceneRegistry::SetActiveSceneName(op.scene_);
          op.succeeded_ = true;
        }
        op.progress_ = 1.0f;
        op.done_ = true;
        return;
      }
    }
  }

  static void Complete(AsyncOperation& op) {
    // The list is moved out so each callback runs once. done_ is already true, so an OnCompleted
    // call made from a callback runs at once and does not add to this list. Each callback has its
    // own guard, so a standard exception in one does not stop the rest.
    auto callbacks = std::move(op.callbacks_);
    for (auto& cb : callbacks) {
      try {
        cb(op);
      } catch (const std::exception& e) {
        Log::Error(Format("Error in a scene load callback of '{0}': {1}", op.scene_, e.what()));
      }
    }
  }

  std::vector<Job> jobs_;
  bool busy_ = false;
};

bool SceneManager::Exists(const std::string& name) { return SceneRegistry::Has(name) || SceneFileExists(name); }

bool SceneManager::BuildSceneFile(const std::string& name) {
  if (!SceneFileExists(name)) {
    Log::Error(Format("Scene '{0}' has no file scenes/{0}.json", name));
    return false;
  }
  std::shared_ptr<const Prefab> scene = Prefab::LoadScene(SceneResource(name));
  if (!scene) return false;
  Engine& engine = Engine::Current();
  std::vector<GameObject*> built;
  // Roots are not held here as they are in SceneLoader; the batch spans creation and field setting
  // instead. Every root is created before Finish, so a field can refer to an object of a later
  // root. The failure returns come before the batch opens, so it is not left open by them.
  engine.BeginLifecycleBatch();
  for (size_t i = 0; i < scene->rootCount(); ++i) scene->CreateRoot(i, built, false);
  scene->Finish(built, false);
  engine.EndLifecycleBatch();
  return true;
}

bool SceneManager::LoadScene(const std::string& name) {
  // The registry comes first, so a scene file registered by RegisterSceneFiles is also loaded
  // through it. The code below serves files that were not registered.
  if (SceneRegistry::Has(name)) return SceneRegistry::Load(name);
  if (!SceneFileExists(name)) {
    Log::Error(Format("Scene '{0}' is not known", name));
    return false;
  }
  Engine::Current().DestroySceneObjects();
  SceneRegistry::SetActiveSceneName(name);
  return BuildSceneFile(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  if (!Exists(name)) {
    Log::Error(Format("Scene '{0}' is not known", name));
    return nullptr;
  }
  Engine& engine = Engine::Current();
  SceneLoader* loader = engine.GetSystem<SceneLoader>();
  if (!loader) loader = &engine.AddSystem<SceneLoader>();
  auto op = std::make_shared<AsyncOperation>();
  op->scene_ = name;
  loader->Queue(op);
  return op;
}

const std::string& SceneManager::ActiveSceneName() { return SceneRegistry::ActiveSceneName(); }

void SceneManager::RegisterSceneFiles(const std::string& assetsDir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::path(assetsDir) / "scenes";
  // Errors go to ec instead of being thrown: a missing scenes folder registers nothing, and an
  // error midway ends the loop with the earlier names kept.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    std::string name = it->path().stem().string();
    if (!AssetFiles::IsSafeRelativePath(name)) continue;
    // The name is captured by value because the builder is called long after this loop's variable
    // is gone.
    SceneRegistry::Register(name, [name] { return BuildSceneFile(name); });
  }
}

void SceneManager::SetObjectsPerFrame(int count) { g_objectsPerFrame = std::max(1, count); }

}  // namespace engine
