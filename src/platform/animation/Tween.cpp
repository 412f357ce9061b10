/*
 * Steps timed changes of transforms, colours and caller-supplied values once per frame, from
 * records held in one engine system. The makers at the end take a slot with Add and fill in its
 * goal; the handle they return names that slot by index and generation, so its setters can still
 * adjust the running record. BeforeUpdate passes active records to Step, which counts down the
 * delay, lets Begin read the start value and has Apply write the eased value. Finishing, a kill, a
 * lost target and a failing setter in Step all lead to Release, which makes older handles stop
 * matching.
 */
#include "platform/animation/Tween.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/animation/AnimationTargets.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

class TweenSystem final : public EngineSystem {
 public:
  enum class Kind : uint8_t { Move, MoveLocal, MoveLocalX, Rotate, Scale, Fade, Value1, Value4 };

  struct Record {
    // Starts at 1, so the zero generation of a default-made handle matches no record.
    uint32_t generation = 1;
    bool active = false;
    bool started = false;
    bool unscaled = false;
    bool yoyo = false;
    Kind kind = Kind::Value1;
    Ease ease = Tween::kDefaultEase;
    int loops = 1;  // -1: for ever
    int loopsDone = 0;
    // `elapsed` is the time within the current pass, not since the tween was made.
    float delay = 0, duration = 0, elapsed = 0;
    // Vectors use x, y and z, single numbers only x, and colours all four.
    glm::vec4 from{0.0f}, to{0.0f};
    bool fromGiven = false;
    Ref<Transform> transform;
    Ref<GameObject> object;
    Ref<Object> target;  // optional extra owner
    // Tells "no extra owner was set" from "the extra owner is gone"; an empty `target` alone could
    // mean either.
    bool hasTarget = false;
    std::function<void(float)> set1;
    std::function<void(const glm::vec4&)> set4;
    std::function<void()> onComplete;
  };

  static TweenSystem& Get() {
    Engine& e = Engine::Current();
    if (auto* s = e.GetSystem<TweenSystem>()) return *s;
    return e.AddSystem<TweenSystem>();
  }

  // Takes the slot freed last, or grows the deque when none is free. The caller must still fill in
  // the target and the end value, which are blank after the reset.
  TweenHandle Add(Kind kind, float duration, Ease ease) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = uint32_t(records_.size());
      records_.emplace_back();
    }
    Record& r = records_[index];
    // The generation must outlive the reset: starting again from 1 could make a handle to an
    // earlier tween in this slot match the new one.
    uint32_t gen = r.generation;
    r = Record{};
    r.generation = gen;
    r.active = true;
    r.kind = kind;
    r.duration = std::max(0.0f, duration);
    r.ease = ease;
    ++active_;
    return TweenHandle(this, index, gen);
  }

  Record* Of(const TweenHandle& h) { return Find(h.index_, h.generation_); }

  // Null for a finished tween, and also when its slot has since gone to another one, because the
  // generations then differ.
  Record* Find(uint32_t index, uint32_t generation) {
    if (index >= records_.size()) return nullptr;
    Record& r = records_[index];
    return r.active && r.generation == generation ? &r : nullptr;
  }

  void BeforeUpdate() override {
    size_t count = records_.size();  // tweens made by completions start next frame
    for (size_t i = 0; i < count; ++i) {
      if (!records_[i].active) continue;
      Step(uint32_t(i));
    }
  }

  // Stops a tween; with `complete`, at its end value and with its completion.
  void Kill(uint32_t index, bool complete) {
    Record& r = records_[index];
    if (!r.active) return;
    if (complete && Alive(r)) {
      // A tween killed during its delay has not read its start yet. A fade needs this most, since
      // Begin also replaces the placeholder colour in `to`.
      if (!r.started) Begin(r);
      // With an even number of yoyo passes the last one runs backwards, so the end is the start
      // value: 2 loops go there and back and finish at progress 0. Endless tweens finish at 1.
      bool backwards = r.yoyo && r.loops > 0 && r.loops % 2 == 0;
      Apply(r, backwards ? 0.0f : 1.0f);
    }
    // Taken out before Release clears it, and run after, so the completion already sees this tween
    // as inactive and may reuse its slot.
    std::function<void()> done = complete ? std::move(r.onComplete) : nullptr;
    Release(index);
    if (done) RunCompletion(done);
  }

  // A null target matches every active tween. Otherwise a tween matches by its transform, its
  // object or its extra owner.
  int KillMatching(const Object* target, bool complete) {
    int n = 0;
    for (size_t i = 0; i < records_.size(); ++i) {
      Record& r = records_[i];
      if (!r.active) continue;
      if (target) {
        const Object* t = r.transform.Get();
        const Object* o = r.object.Get();
        // A transform tween stores no object, so its transform's object stands in. This works one
        // way only: killing by a Transform does not reach the fades of its object.
        if (!o && r.transform) o = &r.transform->gameObject();
        const Object* extra = r.target.Get();
        if (t != target && o != target && extra != target) continue;
      }
      Kill(uint32_t(i), complete);
      ++n;
    }
    return n;
  }

  int active() const { return active_; }

 private:
  // Must hold before Begin or Apply runs, as both dereference the target of the record's kind.
  // Value tweens depend only on the extra owner, if one was set.
  bool Alive(const Record& r) const {
    if (r.hasTarget && !r.target) return false;
    switch (r.kind) {
      case Kind::Move:
      case Kind::MoveLocal:
      case Kind::MoveLocalX:
      case Kind::Rotate:
      case Kind::Scale: return bool(r.transform);
      case Kind::Fade: return bool(r.object);
      default: return true;
    }
  }

  // Runs at the first step after the delay rather than at creation, so the tween starts from
  // wherever the target is by then.
  void Begin(Record& r) {
    r.started = true;
    if (r.fromGiven) return;
    switch (r.kind) {
      case Kind::Move: r.from = glm::vec4(r.transform->position(), 0); break;
      case Kind::MoveLocal: r.from = glm::vec4(r.transform->localPosition(), 0); break;
      case Kind::MoveLocalX: r.from = glm::vec4(r.transform->localPosition().x, 0, 0, 0); break;
      case Kind::Rotate: r.from = glm::vec4(r.transform->localEulerAngles(), 0); break;
      case Kind::Scale: r.from = glm::vec4(r.transform->localScale(), 0); break;
      case Kind::Fade: {
        // Only the alpha should change, so the end takes its red, green and blue from the current
        // colour. Something without a readable colour counts as opaque white.
        glm::vec4 c = ReadAnimatedColor(*r.object).value_or(glm::vec4(1.0f));
        r.from = c;
        r.to = glm::vec4(c.x, c.y, c.z, r.to.w);
        break;
      }
      default: break;
    }
  }

  // `progress` is 0 to 1 before easing. The eased factor is not clamped here, so an easing that
  // overshoots carries the value past `to`.
  void Apply(Record& r, float progress) {
    float e = Evaluate(r.ease, progress);
    glm::vec4 v = r.from + (r.to - r.from) * e;
    switch (r.kind) {
      case Kind::Move: r.transform->SetPosition(glm::vec3(v)); break;
      case Kind::MoveLocal: r.transform->SetLocalPosition(glm::vec3(v)); break;
      case Kind::MoveLocalX: {
        // Reads the position afresh and replaces only x, leaving y and z free to be changed by
        // others while this runs.
        glm::vec3 p = r.transform->localPosition();
        p.x = v.x;
        r.transform->SetLocalPosition(p);
        break;
      }
      case Kind::Rotate: r.transform->SetLocalEulerAngles(glm::vec3(v)); break;
      case Kind::Scale: r.transform->SetLocalScale(glm::vec3(v)); break;
      case Kind::Fade: ApplyAnimatedColor(*r.object, v); break;
      case Kind::Value1:
        if (r.set1) r.set1(v.x);
        break;
      case Kind::Value4:
        if (r.set4) r.set4(v);
        break;
    }
  }

  void Step(uint32_t index) {
    Record* r = &records_[index];
    if (!Alive(*r)) {
      Release(index);
      return;
    }
    float dt = r->unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (r->delay > 0) {
      r->delay -= dt;
      if (r->delay > 0) return;
      // The part of the frame beyond the delay counts towards the tween: 0.1 s of delay left in a
      // 0.25 s frame gives a first step of 0.15 s.
      dt = -r->delay;
      r->delay = 0;
    }
    if (!r->started) Begin(*r);
    r->elapsed += dt;
    // Remembered because Apply can run caller code that ends this tween and lets another take the
    // slot.
    uint32_t gen = r->generation;
    // Each turn plays one pass, so a long frame can finish several.
    for (;;) {
      // Passes count from 0, so the odd ones run backwards.
      bool backwards = r->yoyo && (r->loopsDone % 2 == 1);
      // A zero duration counts as finished at once, which also avoids dividing by zero.
      float progress = r->duration > 0 ? std::min(1.0f, r->elapsed / r->duration) : 1.0f;
      try {
        Apply(*r, backwards ? 1.0f - progress : progress);
      } catch (const std::exception& ex) {
        Log::Error(std::string("A tween failed and was stopped: ") + ex.what());
        Release(index);
        return;
      }
      // A setter may have killed or replaced this tween.
      if (!r->active || r->generation != gen) return;
      if (progress < 1.0f) return;
      ++r->loopsDone;
      if (r->loops < 0 || r->loopsDone < r->loops) {
        // Time left over goes to the next pass: with 0.5 s passes and 1.2 s elapsed, two passes
        // end in this frame and the third stands at 0.2 s.
        r->elapsed = r->duration > 0 ? r->elapsed - r->duration : 0.0f;
        if (r->duration <= 0 && r->loops < 0) return;  // one pass per frame for endless zero-length loops
        continue;
      }
      // Same order as in Kill: take the call, free the slot, then run it.
      std::function<void()> done = std::move(r->onComplete);
      Release(index);
      if (done) RunCompletion(done);
      return;
    }
  }

  // An exception from a completion is logged and stops here, so the remaining tweens still get
  // their step.
  static void RunCompletion(const std::function<void()>& done) {
    try {
      done();
    } catch (const std::exception& ex) {
      Log::Error(std::string("Error in a tween's completion: ") + ex.what());
    }
  }

  // Raising the generation cuts off the old handles, and clearing the functions frees whatever
  // they captured. The check for an active record keeps an index from entering the free list
  // twice, which would hand one slot to two tweens.
  void Release(uint32_t index) {
    Record& r = records_[index];
    if (!r.active) return;
    r.active = false;
    ++r.generation;
    r.set1 = nullptr;
    r.set4 = nullptr;
    r.onComplete = nullptr;
    free_.push_back(index);
    --active_;
  }

  std::deque<Record> records_;  // stable while a setter makes new tweens
  std::vector<uint32_t> free_;
  int active_ = 0;
};

// --- handle ---------------------------------------------------------------------

bool TweenHandle::IsActive() const {
  // The pointer is only compared until the current engine is known to own that very system, so a
  // handle that outlives its engine does not dereference it.
  return system_ && Engine::HasCurrent() && Engine::Current().GetSystem<TweenSystem>() == system_ &&
         system_->Find(index_, generation_);
}

void TweenHandle::Kill(bool complete) {
  if (IsActive()) system_->Kill(index_, complete);
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> call) {
  if (IsActive()) system_->Find(index_, generation_)->onComplete = std::move(call);
  return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (IsActive()) system_->Find(index_, generation_)->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  // Step looks at the delay first, so setting one on a running tween holds it in place for that
  // long and then lets it go on from there.
  if (IsActive()) system_->Find(index_, generation_)->delay = std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
  if (IsActive()) system_->Find(index_, generation_)->unscaled = unscaled;
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, bool yoyo) {
  if (IsActive()) {
    auto* r = system_->Find(index_, generation_);
    // Any negative count means endless, and 0 becomes 1 because a tween plays at least once.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->yoyo = yoyo;
  }
  return *this;
}

TweenHandle& TweenHandle::SetTarget(const Object& target) {
  if (IsActive()) {
    auto* r = system_->Find(index_, generation_);
    // Ref holds a non-const pointer; the system only compares the target and checks that it still
    // exists.
    r->target = const_cast<Object*>(&target);
    r->hasTarget = true;
  }
  return *this;
}

// --- makers ---------------------------------------------------------------------

namespace {
// Leaves `from` unset for Begin to read. Nothing moves until the system's next step, so calls
// chained on the handle take effect first.
TweenHandle TransformTween(TweenSystem::Kind kind, Transform& t, glm::vec4 to, float duration, Ease ease) {
  TweenSystem& s = TweenSystem::Get();
  TweenHandle h = s.Add(kind, duration, ease);
  auto* r = s.Of(h);
  r->transform = &t;
  r->to = to;
  return h;
}
}  // namespace

TweenHandle Tween::Move(Transform& t, glm::vec3 to, float duration, Ease ease) {
  return TransformTween(TweenSystem::Kind::Move, t, glm::vec4(to, 0), duration, ease);
}
TweenHandle Tween::MoveLocal(Transform& t, glm::vec3 to, float duration, Ease ease) {
  return TransformTween(TweenSystem::Kind::MoveLocal, t, glm::vec4(to, 0), duration, ease);
}
TweenHandle Tween::MoveLocalX(Transform& t, float x, float duration, Ease ease) {
  return TransformTween(TweenSystem::Kind::MoveLocalX, t, glm::vec4(x, 0, 0, 0), duration, ease);
}
TweenHandle Tween::Rotate(Transform& t, glm::vec3 euler, float duration, Ease ease) {
  return TransformTween(TweenSystem::Kind::Rotate, t, glm::vec4(euler, 0), duration, ease);
}
TweenHandle Tween::Scale(Transform& t, glm::vec3 to, float duration, Ease ease) {
  return TransformTween(TweenSystem::Kind::Scale, t, glm::vec4(to, 0), duration, ease);
}

TweenHandle Tween::Fade(GameObject& target, float alpha, float duration, Ease ease) {
  TweenSystem& s = TweenSystem::Get();
  TweenHandle h = s.Add(TweenSystem::Kind::Fade, duration, ease);
  auto* r = s.Of(h);
  r->object = &target;
  // The white is a placeholder that Begin overwrites; only the alpha is meant.
  r->to = glm::vec4(1, 1, 1, alpha);
  return h;
}

TweenHandle Tween::Value(float from, float to, float duration, std::function<void(float)> setter, Ease ease) {
  TweenSystem& s = TweenSystem::Get();
  TweenHandle h = s.Add(TweenSystem::Kind::Value1, duration, ease);
  auto* r = s.Of(h);
  r->from = glm::vec4(from, 0, 0, 0);
  r->to = glm::vec4(to, 0, 0, 0);
  // Keeps the given start value. The setter is first called by a step, not here.
  r->fromGiven = true;
  r->set1 = std::move(setter);
  return h;
}

TweenHandle Tween::Value(glm::vec4 from, glm::vec4 to, float duration, std::function<void(const glm::vec4&)> setter,
                         Ease ease) {
  TweenSystem& s = TweenSystem::Get();
  TweenHandle h = s.Add(TweenSystem::Kind::Value4, duration, ease);
  auto* r = s.Of(h);
  r->from = from;
  r->to = to;
  r->fromGiven = true;
  r->set4 = std::move(setter);
  return h;
}

int Tween::Kill(const Object& target, bool complete) { return TweenSystem::Get().KillMatching(&target, complete); }
int Tween::KillAll(bool complete) { return TweenSystem::Get().KillMatching(nullptr, complete); }
// Asks without creating the system, unlike the kills above, which go through Get.
int Tween::ActiveCount() {
  if (!Engine::HasCurrent()) return 0;
  auto* s = Engine::Current().GetSystem<TweenSystem>();
  return s ? s->active() : 0;
}

}  // namespace engine
