#pragma once
// The engine of one game run: owns the scene's objects and drives the frame:
//   input -> fixed physics steps -> Update -> timed calls and routines ->
//   LateUpdate -> render -> end-of-frame routines -> deferred destroys.
// While the application is paused (window minimised or unfocused) none of that runs:
// game time stands still and only the while-paused services run, a few times a second.
// Subsystems (physics, rendering, audio, ...) plug in as EngineSystems.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Instances.h"
#include "platform/core/Invoker.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Time.h"

namespace engine {

class Object;
class GameObject;
class Component;
class Transform;

// A subsystem's entry points into the frame. Each is optional.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void FixedStep(float /*step*/) {}
  virtual void BeforeUpdate() {}
  virtual void Render() {}
  virtual void EndOfFrame() {}
  // An object's layer, tag or parent changed.
  virtual void OnObjectChanged(GameObject& /*object*/) {}
  // The application was paused or resumed (before the components hear of it).
  virtual void OnApplicationPause(bool /*paused*/) {}
  // A few times a second while the application is paused (network clients, queues).
  virtual void WhilePaused() {}
  // The application quits (after every component's OnApplicationQuit).
  virtual void OnQuit() {}
};

struct EngineOptions {
  bool headless = true;
  double frameTime = 1.0 / 60.0;  // the fixed frame step of headless runs
  std::optional<uint64_t> seed;
  std::string dataDir;
  std::string assetsDir;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  const EngineOptions& options() const { return options_; }

  // --- objects ---
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Objects and components go at the end of the frame (or the first frame `delay` seconds later).
  void Destroy(Object* target, float delay = 0.0f);
  void DestroyImmediate(Object* target);
  void DontDestroyOnLoad(GameObject& object);
  GameObject* Find(std::string_view nameOrPath) const;  // active objects only
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  const std::vector<GameObject*>& Roots() const { return roots_; }
  size_t ObjectCount() const;
  // Destroys every root object not marked to survive (a scene change).
  void DestroySceneObjects();

  // Lifecycle calls made while a batch is open wait for its end, so a tree can be
  // built with all its fields before any Awake runs.
  void BeginLifecycleBatch();
  void EndLifecycleBatch();

  // --- frame ---
  void Frame();                  // one frame with the fixed frame step
  void Frame(double realDelta);  // one frame of `realDelta` real seconds
  void RunFrames(int64_t count);
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Ends the run as failed: the program exits non-zero with this line (the first one given).
  void RequestQuitWithFailure(std::string line) {
    if (failure_.empty()) failure_ = std::move(line);
    quitRequested_ = true;
  }
  const std::string& failure() const { return failure_; }
  // True while the engine itself is going: every object is destroyed, nothing waits for answers.
  bool tearingDown() const { return tearingDown_; }
  // Paused, a frame runs only the while-paused services (when they are due) and game
  // time stands still; the first frame after resuming is one ordinary frame step long.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }
  // How often the while-paused services run, in real seconds.
  static constexpr double kPausedServiceInterval = 0.25;
  // Real seconds until the while-paused services are due again (0: due now).
  double SecondsToPausedService() const;
  // `owner.*service()` runs while paused, in the owner's guard, as long as the owner is
  // alive, active and enabled. Returns an id for RemovePausedService.
  template <typename T>
  int AddPausedService(T& owner, void (T::*service)()) {
    return AddPausedService(owner, [service](Component& c) { (static_cast<T&>(c).*service)(); });
  }
  int AddPausedService(Component& owner, std::function<void(Component&)> service);
  void RemovePausedService(int id);
  // OnApplicationQuit to every component (once).
  void NotifyQuit();

  // --- parts ---
  TimeState& TimeData() { return time_; }
  RoutineScheduler& Routines() { return routines_; }
  Invoker& TimedCalls() { return invoker_; }
  Input& input() { return input_; }
  // The single instances of this run (see Instances.h).
  Instances& instances() { return instances_; }

  // Systems may be added from inside a frame (made on first use): the frame's
  // loops over them go by index.
  template <typename T, typename... Args>
  T& AddSystem(Args&&... args) {
    auto sys = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *sys;
    systems_.push_back({std::type_index(typeid(T)), std::move(sys)});
    return ref;
  }
  template <typename T>
  T* GetSystem() const {
    for (auto& [type, sys] : systems_) {
      if (type == std::type_index(typeid(T))) return static_cast<T*>(sys.get());
    }
    return nullptr;
  }

  // Runs `call` for a component hook; an error is logged with the component and the frame goes on.
  template <typename F>
  static void Guard(const Component* c, const char* what, F&& call);
  static void ReportError(const Component* c, const char* what, const char* kind, const char* message);

  // --- used by GameObject and Component ---
  void OnComponentAttached(Component& c);
  void Wake(Component& c);         // Awake / OnEnable as the component's state allows
  void DisableComponent(Component& c);
  void ActivationChanged(GameObject& object, bool nowActive);
  void ObjectChanged(GameObject& object);
  void RootsChanged(GameObject& object, bool nowRoot);

 private:
  friend class GameObject;
  void AdvanceTime(double unscaledDelta);
  void PausedFrame(double realDelta);
  void RunPausedServices();
  double RealNow() const;
  void RunStarts();
  void RunUpdates(bool late);
  void ProcessDestroys(bool all);
  void DestroyObjectNow(GameObject* object);
  void DestroyComponentNow(Component* c);
  void CallDisable(GameObject& object);
  void CallOnDestroy(GameObject& object);
  void Unregister(GameObject* object);
  void ForgetComponent(Component* c);
  void CompactLists();

  EngineOptions options_;
  Engine* previous_ = nullptr;
  TimeState time_;
  double fixedAccumulator_ = 0;
  RoutineScheduler routines_;
  Invoker invoker_;
  Input input_;
  Instances instances_;
  std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems_;

  std::vector<GameObject*> objects_;  // every live object, in creation order (null: gone)
  std::vector<GameObject*> roots_;
  std::vector<Component*> updaters_;  // components with Update or LateUpdate (null: gone)
  std::vector<Component*> starts_;    // waiting for Start
  struct PendingDestroy {
    Object* target;
    uint32_t slot, generation;
    double due;
  };
  std::vector<PendingDestroy> destroys_;
  std::vector<Component*> batch_;
  // Reused lists for EndLifecycleBatch, one per nesting level (a hook may run a batch of its own).
  struct BatchScratch {
    std::vector<Component*> components;
    std::vector<std::pair<uint32_t, uint32_t>> ids;
  };
  std::vector<std::unique_ptr<BatchScratch>> batchScratch_;
  int batchRunDepth_ = 0;
  int batchDepth_ = 0;
  size_t deadObjects_ = 0;
  size_t deadUpdaters_ = 0;
  bool quitRequested_ = false;
  std::string failure_;
  bool quitNotified_ = false;
  bool paused_ = false;
  bool resumed_ = false;  // the next frame is the first after a pause
  double nextPausedService_ = 0;
  struct PausedService {
    int id;
    Ref<Component> owner;
    std::function<void(Component&)> service;
  };
  std::vector<PausedService> pausedServices_;
  int nextPausedServiceId_ = 1;
  bool tearingDown_ = false;
  std::chrono::steady_clock::time_point clockStart_;
  double lastRealtime_ = 0;
};

// Free helpers in the manner of the engine's scripting API.
void Destroy(Object* target, float delay = 0.0f);
template <typename T>
void Destroy(const Ref<T>& target, float delay = 0.0f) {
  if (T* t = target.Get()) Destroy(static_cast<Object*>(t), delay);
}
void DontDestroyOnLoad(GameObject& object);

template <typename F>
void Engine::Guard(const Component* c, const char* what, F&& call) {
  try {
    call();
  } catch (const MissingObjectError& e) {
    ReportError(c, what, "MissingObjectError", e.what());
  } catch (const std::exception& e) {
    ReportError(c, what, "Error", e.what());
  } catch (...) {
    ReportError(c, what, "Error", "unknown error");
  }
}

}  // namespace engine

#include "platform/core/GameObject.h"

namespace engine {

template <typename T>
T* Engine::FindObjectOfType(bool includeInactive) const {
  for (GameObject* o : objects_) {
    if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* o : objects_) {
    if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
    for (T* t : o->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

}  // namespace engine
