#pragma once
// Base of all behaviour attached to a GameObject. The engine calls the hooks:
// Awake and OnEnable when the component comes alive in an active hierarchy,
// Start before its first Update, Update / LateUpdate once per frame,
// OnDisable / OnDestroy on the way out, and the physics and application events.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // The component's class name as logs show it.
  const char* TypeName() const { return typeName_; }

  template <typename T> T* GetComponent() const;
  template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T> std::vector<T*> GetComponents() const;
  template <typename T> T* AddComponent();

  // Routines: the first step runs inside StartRoutine. The routine belongs to this
  // component and ends when it finishes, is stopped, or this object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Timed calls by name, in scaled time.
  void Invoke(std::string_view methodName, float delay, std::function<void()> call);
  void InvokeRepeating(std::string_view methodName, float delay, float rate, std::function<void()> call);
  void CancelInvoke(std::string_view methodName);
  void CancelInvoke();
  bool IsInvoking(std::string_view methodName) const;
  bool IsInvoking() const;

  // Hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnCollisionEnter2D(Collision2D& /*collision*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Called by the engine when the object's parent, layer or active state changes;
  // engine subsystems (physics, rendering) override it, game code has no need to.
  virtual void OnTransformParentChanged() {}

 protected:
  // For the single-instance base only: the engine calls RegisterInstance just
  // before Awake (false: this component stands down and is not woken) and
  // UnregisterInstance just after OnDestroy.
  virtual bool RegisterInstance() { return true; }
  virtual void UnregisterInstance() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class RoutineScheduler;

  GameObject* gameObject_ = nullptr;
  const char* typeName_ = "Component";
  bool enabled_ = true;
  bool awoken_ = false;
  bool standsDown_ = false;  // a second single instance that did not register
  bool started_ = false;
  bool startQueued_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
  bool hasUpdate_ = false;
  bool hasLateUpdate_ = false;
  int routineCount_ = 0;
  int updaterIndex_ = -1;
};

}  // namespace engine
