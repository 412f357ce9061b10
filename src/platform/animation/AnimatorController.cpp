#include "platform/animation/AnimatorController.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace engine {

using nlohmann::json;

namespace {
bool Fail(const std::string& source, const std::string& where, const std::string& what) {
  Log::Error("Animator controller '" + source + "' at '" + where + "': " + what);
  return false;
}
}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, const std::string& source) {
  if (!j.is_object()) {
    Fail(source, "/", "a controller must be an object");
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  std::map<std::string, int> clipByName;
  if (j.contains("clips")) {
    const json& clips = j["clips"];
    if (!clips.is_object()) {
      Fail(source, "/clips", "an object of named clips is expected");
      return nullptr;
    }
    for (auto it = clips.begin(); it != clips.end(); ++it) {
      std::shared_ptr<AnimationClip> clip;
      if (it.value().is_string()) {
        clip = AnimationClip::Load(it.value().get<std::string>());
      } else {
        clip = AnimationClip::FromJson(it.value(), source + "#/clips/" + it.key());
      }
      if (!clip) return nullptr;  // the clip's own error is logged
      clipByName[it.key()] = c->AddClip(clip);
    }
  }
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
    Fail(source, "/states", "a non-empty array of states is expected");
    return nullptr;
  }
  const json& states = j["states"];
  for (size_t i = 0; i < states.size(); ++i) {
    std::string at = "/states/" + std::to_string(i);
    const json& s = states[i];
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      Fail(source, at, "a state needs a \"name\"");
      return nullptr;
    }
    std::string name = s["name"].get<std::string>();
    if (c->FindState(name) >= 0) {
      Fail(source, at + "/name", "the state '" + name + "' is defined twice");
      return nullptr;
    }
    int clip = -1;
    if (s.contains("clip")) {
      auto found = s["clip"].is_string() ? clipByName.find(s["clip"].get<std::string>()) : clipByName.end();
      if (found == clipByName.end()) {
        Fail(source, at + "/clip", "no clip of that name in \"clips\"");
        return nullptr;
      }
      clip = found->second;
    }
    float speed = 1;
    if (s.contains("speed")) {
      if (!s["speed"].is_number()) {
        Fail(source, at + "/speed", "a number is expected");
        return nullptr;
      }
      speed = s["speed"].get<float>();
    }
    bool loop = s.contains("loop") && s["loop"].is_boolean() && s["loop"].get<bool>();
    std::string next = s.contains("next") && s["next"].is_string() ? s["next"].get<std::string>() : "";
    c->AddState(name, clip, loop, next, speed);
  }
  if (j.contains("transitions")) {
    const json& ts = j["transitions"];
    if (!ts.is_array()) {
      Fail(source, "/transitions", "an array is expected");
      return nullptr;
    }
    for (size_t i = 0; i < ts.size(); ++i) {
      std::string at = "/transitions/" + std::to_string(i);
      const json& t = ts[i];
      if (!t.is_object() || !t.contains("from") || !t.contains("to") || !t.contains("trigger") ||
          !t["from"].is_string() || !t["to"].is_string() || !t["trigger"].is_string()) {
        Fail(source, at, "a transition needs \"from\", \"to\" and \"trigger\"");
        return nullptr;
      }
      float exitTime = t.contains("exitTime") && t["exitTime"].is_number() ? t["exitTime"].get<float>() : -1.0f;
      if (!c->AddTransition(t["from"].get<std::string>(), t["to"].get<std::string>(), t["trigger"].get<std::string>(),
                            exitTime)) {
        Fail(source, at, "the transition names a state that does not exist");
        return nullptr;
      }
    }
  }
  if (j.contains("defaultState")) {
    if (!j["defaultState"].is_string() || c->FindState(j["defaultState"].get<std::string>()) < 0) {
      Fail(source, "/defaultState", "the default state does not exist");
      return nullptr;
    }
    c->SetDefaultState(j["defaultState"].get<std::string>());
  }
  c->Link(source);
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path full = fs::path(path).is_absolute() ? fs::path(path) : fs::path(Application::assetsPath()) / path;
  std::ifstream in(full);
  if (!in) {
    Log::Error("Animator controller '" + path + "' cannot be read");
    return nullptr;
  }
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    Log::Error("Animator controller '" + path + "' is not valid JSON");
    return nullptr;
  }
  return FromJson(j, path);
}

int AnimatorController::AddClip(std::shared_ptr<const AnimationClip> clip) {
  clips_.push_back(std::move(clip));
  return int(clips_.size()) - 1;
}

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

bool AnimatorController::AddTransition(std::string_view from, std::string_view to, std::string_view trigger,
                                       float exitTime) {
  int f = from == "*" ? -1 : FindState(from);
  int t = FindState(to);
  if ((from != "*" && f < 0) || t < 0 || trigger.empty()) return false;
  transitions_.push_back({f, t, TriggerIndex(trigger), exitTime});
  return true;
}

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

int AnimatorController::TriggerIndex(std::string_view name) {
  int i = FindTrigger(name);
  if (i >= 0) return i;
  triggers_.emplace_back(name);
  return int(triggers_.size()) - 1;
}

int AnimatorController::defaultState() const {
  if (states_.empty()) return -1;
  int d = defaultState_.empty() ? 0 : FindState(defaultState_);
  return d < 0 ? 0 : d;
}

const AnimationClip* AnimatorController::ClipOf(int state) const {
  if (state < 0 || size_t(state) >= states_.size()) return nullptr;
  int c = states_[size_t(state)].clip;
  return c >= 0 ? clips_[size_t(c)].get() : nullptr;
}

}  // namespace engine
