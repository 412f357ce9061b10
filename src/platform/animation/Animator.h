#pragma once
// Plays an AnimatorController on its object: one state at a time on the base
// layer, entered by name (Play), by a trigger's transition, or when the previous
// state's clip ends. Sampling a frame touches no heap once the clips are bound.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/data/DataTypes.h"

namespace engine {

struct AnimatorStateInfo {
  const std::string* name = nullptr;
  float length = 0;          // seconds of one play at the state's speed
  float normalizedTime = 0;  // plays so far: 1.5 is halfway through the second loop
  bool loop = false;
  bool IsName(std::string_view n) const { return name && *name == n; }
};

class Animator : public Component {
 public:
  enum class UpdateMode { Normal, UnscaledTime };
  using EventListener = std::function<void(const AnimationEvent&)>;

  void SetController(std::shared_ptr<const AnimatorController> controller);
  // Reads a controller file; on failure the animator keeps its controller.
  bool LoadController(const std::string& path);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

  // Enters `state` from its start (or at a share of its clip), also when it is already playing.
  // An unknown name logs and changes nothing. Layer is accepted for the familiar call shape; only 0 exists.
  void Play(std::string_view state, int layer = 0, float normalizedTime = 0);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // The state on the base layer ("" when none); ready as soon as the animator is active.
  const std::string& currentStateName() const;
  bool IsInState(std::string_view name) const { return currentStateName() == name; }
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  // Length in seconds of the current state's clip (0 with no clip).
  float currentClipLength() const;
  bool HasState(std::string_view name) const;

  float speed = 1;
  UpdateMode updateMode = UpdateMode::Normal;
  // Read when the animator wakes, for animators made from data.
  AssetPath controllerFile;
  template <typename F>
  static void Describe(F& f) {
    f.Field("controller", &Animator::controllerFile).Field("speed", &Animator::speed);
  }

  int AddEventListener(EventListener listener);
  void RemoveEventListener(int id);

  // Looks the animated paths up again (after the hierarchy below changed).
  void Rebind();
  // Advances by `seconds` now (tests, and the frame update).
  void Advance(float seconds);

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  struct Binding {
    const AnimationTrack* track = nullptr;
    Ref<Transform> target;
    int lastStep = -2;  // the step key applied last (sprite, active)
  };
  void EnsureState() const;
  void LoadControllerFile();
  void Enter(int state, float time);
  void ApplyPose();
  void Bind(bool reportMissing);
  void FireEvents(float from, float to, bool includeFrom);
  void TakeTransitions();

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<std::vector<Binding>> bindings_;  // per clip of the controller
  bool bound_ = false;
  bool missingReported_ = false;
  bool controllerFileTried_ = false;  // paths not found are told once, after the first frame
  std::vector<unsigned char> triggers_;
  std::vector<std::pair<int, EventListener>> listeners_;
  int nextListenerId_ = 1;
  int state_ = -1;
  int pendingState_ = -1;
  float pendingTime_ = 0;
  float time_ = 0;       // seconds into the current play of the clip
  float loops_ = 0;      // completed loops of a looping state
  bool freshState_ = false;  // events at the entry time still to fire
  uint32_t serial_ = 0;      // grows on every state entry
};

}  // namespace engine
