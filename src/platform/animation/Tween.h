#pragma once
// Moves, turns, scales or fades an object, or drives any value, over time with an
// easing. Tweens run before the frame's Update; one whose target is destroyed ends
// quietly. Killing a tween stops it where it is (or, asked to complete, at its end).
//   Tween::MoveLocalX(board, 3.2f, 0.6f, Ease::InOutElastic).OnComplete([] { ... });
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/animation/Easing.h"

namespace engine {

class Object;
class Transform;
class GameObject;
class TweenSystem;

class TweenHandle {
 public:
  TweenHandle() = default;
  bool IsActive() const;
  // Stops the tween; with `complete` it first jumps to its end value and runs its completion.
  void Kill(bool complete = false);
  TweenHandle& OnComplete(std::function<void()> call);
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float seconds);
  // Runs in unscaled time (menus while the game is paused).
  TweenHandle& SetUnscaled(bool unscaled = true);
  // `loops` plays in all (-1: for ever); yoyo plays every second one backwards.
  TweenHandle& SetLoops(int loops, bool yoyo = false);
  // Ends the tween with `target` as well (value tweens have no target of their own).
  TweenHandle& SetTarget(const Object& target);

 private:
  friend class TweenSystem;
  TweenHandle(TweenSystem* system, uint32_t index, uint32_t generation)
      : system_(system), index_(index), generation_(generation) {}
  TweenSystem* system_ = nullptr;
  uint32_t index_ = 0, generation_ = 0;
};

class Tween {
 public:
  static constexpr Ease kDefaultEase = Ease::OutQuad;
  static TweenHandle Move(Transform& t, glm::vec3 to, float duration, Ease ease = kDefaultEase);
  static TweenHandle MoveLocal(Transform& t, glm::vec3 to, float duration, Ease ease = kDefaultEase);
  static TweenHandle MoveLocalX(Transform& t, float x, float duration, Ease ease = kDefaultEase);
  // Local Euler angles in degrees, interpolated as numbers (so 0 -> 720 turns twice).
  static TweenHandle Rotate(Transform& t, glm::vec3 eulerDegrees, float duration, Ease ease = kDefaultEase);
  static TweenHandle Scale(Transform& t, glm::vec3 to, float duration, Ease ease = kDefaultEase);
  // The alpha of what draws the object (its sprite, or a figure's parts).
  static TweenHandle Fade(GameObject& target, float alpha, float duration, Ease ease = kDefaultEase);
  static TweenHandle Value(float from, float to, float duration, std::function<void(float)> setter,
                           Ease ease = kDefaultEase);
  static TweenHandle Value(glm::vec4 from, glm::vec4 to, float duration, std::function<void(const glm::vec4&)> setter,
                           Ease ease = kDefaultEase);

  // Kills every tween of `target` (a transform's tweens also count as its object's); returns how many.
  static int Kill(const Object& target, bool complete = false);
  static int KillAll(bool complete = false);
  static int ActiveCount();
};

}  // namespace engine
