/*
 * Builds the state machine that animators play, either from JSON or through the Add calls, and
 * answers their lookups. Names are turned into indices along the way: clips come first, then the
 * states that use them, then the transitions between states. Following states are resolved last,
 * by Link, because a state may name one defined after it. Reading stops at the first error and
 * gives no controller, except that an unknown following state only brings a warning.
 */
#include "platform/animation/AnimatorController.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/data/AssetFiles.h"
#include "platform/data/Members.h"

namespace engine {

namespace {

// Fills byName with the index of each clip so that ReadState can resolve clip names. One clip that
// fails makes the whole read fail.
bool ReadClips(const Json& clips, AnimatorController& c, std::map<std::string, int>& byName, ReadContext& context) {
  if (!clips.is_object()) {
    context.Fail("expected an object of named clips");
    return false;
  }
  for (auto it = clips.begin(); it != clips.end(); ++it) {
    ReadContext::Scope scope(context, it.key());
    std::shared_ptr<AnimationClip> clip;
    if (it.value().is_string()) {
      // A clip file reports its own problems; this file says which member named it.
      clip = AnimationClip::Load(it.value().get<std::string>());
      if (!clip) context.Fail("the clip '" + it.value().get<std::string>() + "' did not load");
    } else {
      clip = AnimationClip::Read(it.value(), context);
    }
    if (!clip) return false;
    byName[it.key()] = c.AddClip(clip);
  }
  return true;
}

// Rejects a repeated name because FindState would only ever reach the first state that has it.
bool ReadState(const Json& s, AnimatorController& c, const std::map<std::string, int>& clips, ReadContext& context) {
  std::string name, clipName, next;
  float speed = 1;
  bool loop = false;
  if (!ExpectObject(s, context) || !ReadRequiredMember(s, "name", name, context) ||
      !ReadMember(s, "clip", clipName, context) || !ReadMember(s, "speed", speed, context) ||
      !ReadMember(s, "loop", loop, context) || !ReadMember(s, "next", next, context))
    return false;
  if (c.FindState(name) >= 0) {
    context.Fail("name", "the state '" + name + "' is defined twice");
    return false;
  }
  int clip = -1;
  // Tells a state without a clip, which is allowed and keeps -1, from one that names an unknown
  // clip, which is an error.
  if (FindMember(s, "clip")) {
    auto found = clips.find(clipName);
    if (found == clips.end()) {
      context.Fail("clip", "no clip '" + clipName + "' in \"clips\"");
      return false;
    }
    clip = found->second;
  }
  c.AddState(name, clip, loop, next, speed);
  return true;
}

bool ReadTransition(const Json& t, AnimatorController& c, ReadContext& context) {
  std::string from, to, trigger;
  // A negative exit time lets the transition go as soon as its trigger is set.
  float exitTime = -1;
  if (!ExpectObject(t, context) || !ReadRequiredMember(t, "from", from, context) ||
      !ReadRequiredMember(t, "to", to, context) || !ReadRequiredMember(t, "trigger", trigger, context) ||
      !ReadMember(t, "exitTime", exitTime, context))
    return false;
  if (!c.AddTransition(from, to, trigger, exitTime)) {
    context.Fail("the transition names a state that does not exist, or no trigger");
    return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Read(const Json& j, ReadContext& context) {
  if (!ExpectObject(j, context)) return nullptr;
  auto c = std::make_shared<AnimatorController>();
  std::map<std::string, int> clipByName;
  if (const Json* clips = FindMember(j, "clips")) {
    ReadContext::Scope scope(context, "clips");
    if (!ReadClips(*clips, *c, clipByName, context)) return nullptr;
  }
  // States must be read before transitions, since AddTransition looks both ends up by name and
  // refuses unknown ones.
  if (!ReadEach(j, "states", Need::NonEmpty, context,
                [&](const Json& s, ReadContext& context) { return ReadState(s, *c, clipByName, context); }) ||
      !ReadEach(j, "transitions", Need::Optional, context,
                [&](const Json& t, ReadContext& context) { return ReadTransition(t, *c, context); }))
    return nullptr;
  std::string defaultState;
  if (!ReadMember(j, "defaultState", defaultState, context)) return nullptr;
  if (FindMember(j, "defaultState")) {
    if (c->FindState(defaultState) < 0) {
      context.Fail("defaultState", "no state '" + defaultState + "'");
      return nullptr;
    }
    c->SetDefaultState(defaultState);
  }
  // A following state that does not exist is not fatal: the state holds its last frame.
  for (size_t i = 0; i < c->states_.size(); ++i) {
    AnimatorState& s = c->states_[i];
    if (s.next.empty() || c->FindState(s.next) >= 0) continue;
    ReadContext::Scope inStates(context, "states");
    ReadContext::Scope inState(context, i);
    context.Warn("next", "no state '" + s.next + "' to go on to; the state holds its last frame instead");
    s.next.clear();
  }
  c->Link(context.file());
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& source) {
  return AssetFiles::Read(j, source, [](const Json& doc, ReadContext& c) { return Read(doc, c); });
}

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& path) {
  return AssetFiles::Load(path, [](const Json& doc, ReadContext& c) { return Read(doc, c); });
}

// The returned index is what AddState expects, so a clip has to be added before the states that
// use it.
int AnimatorController::AddClip(std::shared_ptr<const AnimationClip> clip) {
  clips_.push_back(std::move(clip));
  return int(clips_.size()) - 1;
}

// An index outside the clips added so far becomes -1, an empty state; ClipOf relies on this and
// checks no upper bound. The following state stays unresolved until Link runs. Repeated names are
// not refused here.
int AnimatorController::AddState(std::string name, int clip, bool loop, std::string next, float speed) {
  AnimatorState s;
  s.name = std::move(name);
  s.clip = clip >= 0 && size_t(clip) < clips_.size() ? clip : -1;
  s.loop = loop;
  s.next = std::move(next);
  s.speed = speed;
  states_.push_back(std::move(s));
  return int(states_.size()) - 1;
}

// "*" stands for any state and is stored as -1. The order of calls matters, because an animator
// takes the first transition that fits.
bool AnimatorController::AddTransition(std::string_view from, std::string_view to, std::string_view trigger,
                                       float exitTime) {
  int f = from == "*" ? -1 : FindState(from);
  int t = FindState(to);
  if ((from != "*" && f < 0) || t < 0 || trigger.empty()) return false;
  // The trigger is registered only after the checks, so a refused transition leaves no unused
  // trigger behind.
  transitions_.push_back({f, t, TriggerIndex(trigger), exitTime});
  return true;
}

// Call it after the last AddState; a state that still has nextIndex -1 holds its end even if
// `next` names a state.
void AnimatorController::Link(const std::string& source) {
  for (auto& s : states_) {
    s.nextIndex = s.next.empty() ? -1 : FindState(s.next);
    if (!s.next.empty() && s.nextIndex < 0)
      Log::Error("Animator controller '" + source + "': state '" + s.name + "' goes on to '" + s.next +
                 "', which does not exist; it holds its last frame instead");
  }
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return int(i);
  return -1;
}

int AnimatorController::FindTrigger(std::string_view name) const {
  for (size_t i = 0; i < triggers_.size(); ++i)
    if (triggers_[i] == name) return int(i);
  return -1;
}

// Transitions with the same trigger name share one index, and so one flag in each animator: two
// that use "wave" compete for a single SetTrigger.
int AnimatorController::TriggerIndex(std::string_view name) {
  int i = FindTrigger(name);
  if (i >= 0) return i;
  triggers_.emplace_back(name);
  return int(triggers_.size()) - 1;
}

// The name is looked up on each call, so it may be set before its state is added. No name or an
// unknown one gives the first state, and no states gives -1.
int AnimatorController::defaultState() const {
  if (states_.empty()) return -1;
  int d = defaultState_.empty() ? 0 : FindState(defaultState_);
  return d < 0 ? 0 : d;
}

// Null for an empty state or an index out of range, including the -1 of an animator with no
// current state. Animators treat null as length 0.
const AnimationClip* AnimatorController::ClipOf(int state) const {
  if (state < 0 || size_t(state) >= states_.size()) return nullptr;
  int c = states_[size_t(state)].clip;
  return c >= 0 ? clips_[size_t(c)].get() : nullptr;
}

}  // namespace engine
