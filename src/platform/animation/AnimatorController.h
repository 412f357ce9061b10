#pragma once
// The state machine an Animator plays: named states (a clip, a speed, a loop flag,
// the state that follows when the clip ends) and transitions taken on a trigger.
//   {"defaultState": "Idle",
//    "clips": {"Idle": {...clip...}, "Wave": "animations/cat/Wave.json"},
//    "states": [{"name": "Idle", "clip": "Idle", "loop": true},
//               {"name": "Wave", "clip": "Wave", "speed": 1.5, "next": "Idle"}],
//    "transitions": [{"from": "Idle", "to": "Wave", "trigger": "wave", "exitTime": 0.5},
//                    {"from": "*", "to": "Idle", "trigger": "reset"}]}
// A transition with an exitTime waits until the state has played that share of its clip.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"

namespace engine {

class ReadContext;

struct AnimatorState {
  std::string name;
  int clip = -1;  // index into clips(); -1: an empty state
  float speed = 1;
  bool loop = false;
  std::string next;  // "" : hold the last frame
  int nextIndex = -1;
};

struct AnimatorTransition {
  int from = -1;  // -1: from any state
  int to = 0;
  int trigger = 0;
  float exitTime = -1;  // share of the clip; < 0: at once
};

class AnimatorController {
 public:
  // Bad input is logged as "source at /json/path: reason" and gives nothing.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json, const std::string& source);
  static std::shared_ptr<AnimatorController> Read(const nlohmann::json& json, ReadContext& context);
  // Reads a controller file relative to the assets folder; its clips may name clip files.
  static std::shared_ptr<AnimatorController> Load(const std::string& path);

  // Builders for code-made controllers. States are found by name; `next` is resolved by Link().
  int AddClip(std::shared_ptr<const AnimationClip> clip);
  int AddState(std::string name, int clip, bool loop = false, std::string next = "", float speed = 1);
  // False when a state is unknown.
  bool AddTransition(std::string_view from, std::string_view to, std::string_view trigger, float exitTime = -1);
  void SetDefaultState(std::string name) { defaultState_ = std::move(name); }
  // Resolves the names of following states; logs those that do not exist.
  void Link(const std::string& source = "controller");

  int FindState(std::string_view name) const;
  int FindTrigger(std::string_view name) const;
  int defaultState() const;
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
  const std::vector<std::shared_ptr<const AnimationClip>>& clips() const { return clips_; }
  const std::vector<std::string>& triggers() const { return triggers_; }
  const AnimationClip* ClipOf(int state) const;

 private:
  int TriggerIndex(std::string_view name);

  std::vector<std::shared_ptr<const AnimationClip>> clips_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<std::string> triggers_;
  std::string defaultState_;
};

}  // namespace engine
