/*
 * Passes a component's calls on to its GameObject or to the services of the current Engine. Name,
 * tag and activity are read through `gameObject_`, so these calls need a component that is already
 * attached. Routines and timed calls are filed under `this` as owner, which lets the engine stop
 * them all when the component goes.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

// The flag changes before the engine is told, because Wake reads `enabled_` to decide whether
// OnEnable runs. On an inactive object only the flag changes, and the hook follows once the object
// becomes active.
void Component::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Engine& e = Engine::Current();
  if (value) {
    e.Wake(*this);
  } else {
    e.DisableComponent(*this);
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!routine) return {};
  // Only the object's activity counts here: a disabled component on an active object can still
  // start a routine.
  if (!gameObject_->activeInHierarchy()) {
    Log::Error(Format("Routine couldn't be started because the game object '{0}' is inactive", name()));
    return {};
  }
  return Engine::Current().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { Engine::Current().Routines().Stop(handle); }
void Component::StopAllRoutines() { Engine::Current().Routines().StopAll(this); }

void Component::Invoke(std::string_view methodName, float delay, std::function<void()> call) {
  // A negative delay counts as 0. The 0 after the due time is the repeat rate, so the call runs
  // once.
  Engine::Current().TimedCalls().Add(this, methodName, Time::timeAsDouble() + std::max(0.0f, delay), 0,
                                     std::move(call));
}

void Component::InvokeRepeating(std::string_view methodName, float delay, float rate, std::function<void()> call) {
  // Written as a negated comparison so that NaN is refused along with 0 and negative rates.
  if (!(rate > 0)) {
    Log::Error(Format("InvokeRepeating of '{0}' needs a rate above 0", methodName));
    return;
  }
  Engine::Current().TimedCalls().Add(this, methodName, Time::timeAsDouble() + std::max(0.0f, delay), rate,
                                     std::move(call));
}

void Component::CancelInvoke(std::string_view methodName) {
  // An empty name is how the overload without arguments asks for all calls of this component, so
  // it must not get through from here.
  if (methodName.empty()) return;
  Engine::Current().TimedCalls().Cancel(this, methodName);
}
void Component::CancelInvoke() { Engine::Current().TimedCalls().Cancel(this, {}); }
bool Component::IsInvoking(std::string_view methodName) const {
  return !methodName.empty() && Engine::Current().TimedCalls().IsInvoking(this, methodName);
}
bool Component::IsInvoking() const { return Engine::Current().TimedCalls().IsInvoking(this, {}); }

}  // namespace engine
