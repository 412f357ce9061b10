/*
 * Plays one state of a shared controller at a time on transforms found by path from this object.
 * Each frame runs Advance, which moves the clip time, fires the events it passes, follows on from
 * ended clips, takes at most one triggered transition and writes the pose. State changes go
 * through Enter, which poses only what Bind has already resolved. Bindings, trigger flags and
 * state indices belong to the current controller, so they are reset together when it changes.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationTargets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

namespace {
const std::string kNoState;
// State changes at the end of zero-length clips could chain for ever.
constexpr int kMaxHopsPerAdvance = 16;
}  // namespace

// Drops a state requested while the animator was off, since its index belongs to the old
// controller. On an inactive object nothing is entered here; OnEnable does that later.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  bindings_.clear();
  bound_ = false;
  state_ = -1;
  pendingState_ = -1;
  triggers_.assign(controller_ ? controller_->triggers().size() : 0, 0);
  if (controller_ && isActiveAndEnabled()) {
    Bind(missingReported_);
    Enter(controller_->defaultState(), 0);
  }
}

bool Animator::LoadController(const std::string& path) {
  auto c = AnimatorController::Load(path);
  if (!c) return false;
  SetController(std::move(c));
  return true;
}

void Animator::Awake() { LoadControllerFile(); }

// Tries the file once, even if loading fails, and leaves a controller that is already set alone.
void Animator::LoadControllerFile() {
  if (controller_ || controllerFile.empty() || controllerFileTried_) return;
  controllerFileTried_ = true;
  LoadController(controllerFile.path);
}

void Animator::OnEnable() {
  if (!controller_) return;
  if (!bound_) Bind(false);
  // Like the usual engines, an animator starts over in its default state when it comes back,
  // unless a state was asked for while it was off.
  int state = pendingState_ >= 0 ? pendingState_ : controller_->defaultState();
  // Must be read before pendingState_ is cleared, because the choice depends on it.
  float time = pendingState_ >= 0 ? pendingTime_ : 0;
  pendingState_ = -1;
  Enter(state, time);
}

void Animator::Update() {
  // By the first frame a figure on this object has built its parts: what is still missing is a mistake.
  if (!missingReported_ && controller_) {
    // Binding again also picks up targets created since the first Bind.
    missingReported_ = true;
    Bind(true);
  }
  float dt = updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  Advance(dt);
}

// Lets a const query do the work of OnEnable on demand. While inactive it leaves state_ at -1, so
// queries report no state.
void Animator::EnsureState() const {
  if (state_ >= 0 || !isActiveAndEnabled()) return;
  auto* self = const_cast<Animator*>(this);
  // Another component of the object may ask before this one has woken.
  self->LoadControllerFile();
  if (!controller_) return;
  if (!self->bound_) self->Bind(false);
  int state = pendingState_ >= 0 ? pendingState_ : controller_->defaultState();
  float time = pendingState_ >= 0 ? pendingTime_ : 0;
  self->pendingState_ = -1;
  self->Enter(state, time);
}

void Animator::Play(std::string_view name, int /*layer*/, float normalizedTime) {
  LoadControllerFile();
  if (!controller_) {
    Log::Warning("Animator on '" + this->name() + "' has no controller; cannot play '" + std::string(name) + "'");
    return;
  }
  int s = controller_->FindState(name);
  if (s < 0) {
    Log::Warning("Animator on '" + this->name() + "': state '" + std::string(name) + "' could not be found");
    return;
  }
  const AnimationClip* clip = controller_->ClipOf(s);
  // Turns the share into clip seconds: 0.5 of a 2 second clip starts at 1.0. Negative shares count
  // as 0.
  float time = std::max(0.0f, normalizedTime) * (clip ? clip->length() : 0.0f);
  if (!isActiveAndEnabled()) {
    pendingState_ = s;
    pendingTime_ = time;
    return;
  }
  if (!bound_) Bind(false);
  Enter(s, time);
}

// Only raises a flag; a later Advance acts on it. The flag outlives state changes until a
// transition uses it, ResetTrigger clears it or the controller is replaced.
void Animator::SetTrigger(std::string_view name) {
  int t = controller_ ? controller_->FindTrigger(name) : -1;
  if (t < 0) {
    Log::Warning("Animator on '" + this->name() + "': trigger '" + std::string(name) + "' does not exist");
    return;
  }
  triggers_[size_t(t)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  int t = controller_ ? controller_->FindTrigger(name) : -1;
  if (t >= 0) triggers_[size_t(t)] = 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  int t = controller_ ? controller_->FindTrigger(name) : -1;
  return t >= 0 && triggers_[size_t(t)] != 0;
}

const std::string& Animator::currentStateName() const {
  EnsureState();
  return state_ >= 0 ? controller_->states()[size_t(state_)].name : kNoState;
}

bool Animator::HasState(std::string_view name) const { return controller_ && controller_->FindState(name) >= 0; }

float Animator::currentClipLength() const {
  EnsureState();
  const AnimationClip* clip = controller_ ? controller_->ClipOf(state_) : nullptr;
  return clip ? clip->length() : 0.0f;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
  EnsureState();
  AnimatorStateInfo info;
  if (state_ < 0) return info;
  const AnimatorState& s = controller_->states()[size_t(state_)];
  float len = currentClipLength();
  float rate = std::fabs(s.speed * speed);
  info.name = &s.name;
  // A 3 second clip with state speed 1.5 and animator speed 2 has rate 3 and reports 1 second. At
  // rate 0 the plain clip length is given.
  info.length = rate > 0 ? len / rate : len;
  info.normalizedTime = len > 0 ? loops_ + time_ / len : 1.0f;
  info.loop = s.loop;
  return info;
}

// Ids start at 1, which leaves 0 free to mark a removed listener.
int Animator::AddEventListener(EventListener listener) {
  listeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

// Empties the entry instead of erasing it, because FireEvents may be walking the list by index.
void Animator::RemoveEventListener(int id) {
  for (auto& l : listeners_) {
    if (l.first == id) {
      l.first = 0;  // dropped when no event is being delivered
      l.second = nullptr;
    }
  }
}

// Keeps the state and its time. New bindings remember no applied step, so sprites and active flags
// are written again too.
void Animator::Rebind() {
  bound_ = false;
  if (controller_) Bind(missingReported_);
  ApplyPose();
}

// Resolves the tracks of all clips up front. The outer index matches clips(), and the track
// pointers stay valid because controller_ keeps the clips alive. An empty path means this object's
// own transform; a track without a target gets no binding, so ApplyPose never sees it.
void Animator::Bind(bool reportMissing) {
  bindings_.clear();
  bound_ = true;
  if (!controller_) return;
  bindings_.resize(controller_->clips().size());
  for (size_t c = 0; c < controller_->clips().size(); ++c) {
    const AnimationClip& clip = *controller_->clips()[c];
    for (const AnimationTrack& track : clip.tracks()) {
      Transform* target = track.path.empty() ? &transform() : transform().Find(track.path);
      if (!target) {
        if (reportMissing)
          Log::Warning("Animator on '" + name() + "': clip '" + clip.name() + "' animates '" + track.path +
                     "', which is not there");
        continue;
      }
      Binding b;
      b.track = &track;
      b.target = target;
      bindings_[c].push_back(b);
    }
  }
}

// Restarts the state even if it is already playing, and poses it at once. Raising serial_ tells a
// running FireEvents or Advance that its state has been left. An index out of range, such as -1
// from a controller without states, changes nothing.
void Animator::Enter(int state, float time) {
  if (!controller_ || state < 0 || size_t(state) >= controller_->states().size()) return;
  state_ = state;
  time_ = time;
  loops_ = 0;
  freshState_ = true;
  ++serial_;
  int clip = controller_->states()[size_t(state)].clip;
  if (clip >= 0 && size_t(clip) < bindings_.size())
    for (Binding& b : bindings_[size_t(clip)]) b.lastStep = -2;
  ApplyPose();
}

// Covers times after `from` up to and including `to`, so an event at 0.5 fires once across the
// steps 0 to 0.5 and 0.5 to 1. includeFrom adds the start itself. The early break relies on events
// sorted by time.
void Animator::FireEvents(float from, float to, bool includeFrom) {
  const AnimationClip* clip = controller_->ClipOf(state_);
  if (!clip || clip->events().empty() || listeners_.empty()) return;
  uint32_t serial = serial_;
  for (const AnimationEvent& e : clip->events()) {
    if (e.time > to) break;
    if (e.time < from || (e.time == from && !includeFrom)) continue;
    // Index loop: a listener may add listeners.
    for (size_t i = 0; i < listeners_.size(); ++i) {
      if (listeners_[i].first == 0 || !listeners_[i].second) continue;
      listeners_[i].second(e);
      if (serial != serial_) return;  // a listener changed the state
    }
  }
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](auto& l) { return l.first == 0; }),
                   listeners_.end());
}

void Animator::Advance(float seconds) {
  EnsureState();
  if (!controller_ || state_ < 0) return;
  // Negative seconds or speed count as 0, so time never runs backwards.
  float remaining = std::max(0.0f, seconds) * std::max(0.0f, speed);
  for (int hop = 0; hop < kMaxHopsPerAdvance; ++hop) {
    const AnimatorState& s = controller_->states()[size_t(state_)];
    const AnimationClip* clip = controller_->ClipOf(state_);
    float len = clip ? clip->length() : 0.0f;
    float rate = std::max(0.0f, s.speed);
    float to = time_ + remaining * rate;
    // Read and cleared before events fire, because a listener that enters a state sets the flag
    // again for that state.
    bool includeFrom = freshState_;
    freshState_ = false;
    uint32_t serial = serial_;
    if (s.loop && len > 0) {
      if (to >= len) {
        // Long steps skip whole loops instead of spinning through them.
        float whole = std::floor((to - len) / len);
        // With length 1, time_ 0.75 and 2.5 to add, `to` is 3.25 and whole is 2. Events fire up to
        // 1, the two whole loops pass silently, and the last play fires from 0 to 0.25 with loops_
        // raised by 3.
        FireEvents(time_, len, includeFrom);
        if (serial != serial_) return;
        to -= len * (whole + 1);
        loops_ += whole + 1;
        time_ = 0;
        FireEvents(0, to, true);
        if (serial != serial_) return;
      } else {
        FireEvents(time_, to, includeFrom);
        if (serial != serial_) return;
      }
      time_ = to;
      break;
    }
    // A looping state without clip length also comes here and counts as ended.
    if (to < len) {
      FireEvents(time_, to, includeFrom);
      if (serial != serial_) return;
      time_ = to;
      break;
    }
    // The clip has ended.
    FireEvents(time_, len, includeFrom);
    if (serial != serial_) return;
    if (s.nextIndex < 0) {
      // Holding exactly at the end makes later steps run from len to len, which fires nothing
      // again.
      time_ = len;
      break;
    }
    // Converts the excess back to unscaled time, since the next state has its own speed: 0.5 past
    // the end at rate 2 leaves 0.25.
    float overflow = rate > 0 ? (to - len) / rate : 0.0f;
    Enter(s.nextIndex, 0);
    remaining = overflow;
    if (remaining <= 0) break;
  }
  TakeTransitions();
  ApplyPose();
}

// The first match in the controller's order wins, and only its trigger is used up. A trigger whose
// exit time has not come stays set for a later Advance.
void Animator::TakeTransitions() {
  if (state_ < 0) return;
  const AnimationClip* clip = controller_->ClipOf(state_);
  float len = clip ? clip->length() : 0.0f;
  float normalized = len > 0 ? loops_ + time_ / len : 1.0f;
  for (const AnimatorTransition& t : controller_->transitions()) {
    if (t.from >= 0 && t.from != state_) continue;
    if (!triggers_[size_t(t.trigger)]) continue;
    // Completed loops count, so an exitTime of 0.5 is also met at 1.25. The small margin absorbs
    // rounding.
    if (t.exitTime >= 0 && normalized + 1e-6f < t.exitTime) continue;
    triggers_[size_t(t.trigger)] = 0;
    Enter(t.to, 0);
    return;
  }
}

void Animator::ApplyPose() {
  if (state_ < 0 || !controller_) return;
  int c = controller_->states()[size_t(state_)].clip;
  if (c < 0 || size_t(c) >= bindings_.size()) return;
  const AnimationClip& clip = *controller_->clips()[size_t(c)];
  for (Binding& b : bindings_[size_t(c)]) {
    Transform* t = b.target.Get();
    if (!t) continue;
    const AnimationTrack& track = *b.track;
    switch (track.property) {
      case AnimatedProperty::Position: {
        glm::vec4 v = AnimationClip::Sample(track, time_);
        // Starts from the current position so that a two-component track leaves z untouched.
        Vector3 p = t->localPosition();
        for (int i = 0; i < std::min(track.components, 3); ++i) p[i] = v[i];
        t->SetLocalPosition(p);
        break;
      }
      case AnimatedProperty::Scale: {
        glm::vec4 v = AnimationClip::Sample(track, time_);
        Vector3 s = t->localScale();
        for (int i = 0; i < std::min(track.components, 3); ++i) s[i] = v[i];
        t->SetLocalScale(s);
        break;
      }
      case AnimatedProperty::Rotation:
        // Only z comes from the track; the x and y angles become 0.
        t->SetLocalRotation(QuaternionFromEuler({0, 0, AnimationClip::Sample(track, time_).z}));
        break;
      case AnimatedProperty::Color:
        ApplyAnimatedColor(t->gameObject(), AnimationClip::Sample(track, time_));
        break;
      case AnimatedProperty::Sprite: {
        const AnimationKey& k = AnimationClip::KeyAt(track, time_);
        // Writes the sprite only when the key changes, not on every frame.
        if (k.text != b.lastStep) {
          b.lastStep = k.text;
          ApplyAnimatedSprite(t->gameObject(), clip.Text(k.text));
        }
        break;
      }
      case AnimatedProperty::Active: {
        int on = AnimationClip::KeyAt(track, time_).value.x > 0.5f ? 1 : 0;
        if (on != b.lastStep) {
          b.lastStep = on;
          t->gameObject().SetActive(on != 0);
        }
        break;
      }
    }
  }
}

}  // namespace engine
