#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/animation/JsonReading.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

using nlohmann::json;

using json_reading::Number;
using json_reading::ParseError;

std::string PropertyName(AnimatedProperty p) {
  switch (p) {
    case AnimatedProperty::Position: return "position";
    case AnimatedProperty::Rotation: return "rotation";
    case AnimatedProperty::Scale: return "scale";
    case AnimatedProperty::Color: return "color";
    case AnimatedProperty::Sprite: return "sprite";
    case AnimatedProperty::Active: return "active";
  }
  return "?";
}


// Reads a key value; returns how many components it held.
int ReadValue(const json& v, AnimatedProperty p, AnimationKey& key, std::vector<std::string>& texts,
              const std::string& where) {
  switch (p) {
    case AnimatedProperty::Rotation:
      key.value = glm::vec4(0, 0, Number(v, where), 0);
      return 1;
    case AnimatedProperty::Active:
      if (!v.is_boolean()) throw ParseError{where, "true or false is expected"};
      key.value = glm::vec4(v.get<bool>() ? 1.0f : 0.0f);
      return 1;
    case AnimatedProperty::Sprite:
      if (!v.is_string()) throw ParseError{where, "a sprite name is expected"};
      key.text = int(texts.size());
      texts.push_back(v.get<std::string>());
      return 1;
    case AnimatedProperty::Scale:
      if (v.is_number()) {
        float s = Number(v, where);
        key.value = glm::vec4(s, s, s, 0);
        return 3;
      }
      [[fallthrough]];
    case AnimatedProperty::Position:
    case AnimatedProperty::Color: {
      size_t lo = 2, hi = p == AnimatedProperty::Color ? 4 : 3;
      if (p == AnimatedProperty::Color) lo = 3;
      if (!v.is_array() || v.size() < lo || v.size() > hi)
        throw ParseError{where, "an array of " + std::to_string(lo) + " to " + std::to_string(hi) + " numbers is expected"};
      glm::vec4 out(0.0f);
      if (p == AnimatedProperty::Color) out.w = 1.0f;
      for (size_t i = 0; i < v.size(); ++i) out[int(i)] = Number(v[i], where + "/" + std::to_string(i));
      key.value = out;
      // Colour keys always set all four channels (alpha defaults to opaque).
      return p == AnimatedProperty::Color ? 4 : int(v.size());
    }
  }
  return 0;
}

void SortKeys(AnimationTrack& t) {
  std::stable_sort(t.keys.begin(), t.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

}  // namespace

std::optional<AnimatedProperty> AnimatedPropertyFromName(const std::string& name) {
  for (auto p : {AnimatedProperty::Position, AnimatedProperty::Rotation, AnimatedProperty::Scale,
                 AnimatedProperty::Color, AnimatedProperty::Sprite, AnimatedProperty::Active}) {
    if (PropertyName(p) == name) return p;
  }
  if (name == "colour") return AnimatedProperty::Color;
  return std::nullopt;
}

AnimationClip::AnimationClip(std::string name, float length) : name_(std::move(name)), length_(std::max(0.0f, length)) {}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const json& j, const std::string& source) {
  try {
    if (!j.is_object()) throw ParseError{"", "a clip must be an object"};
    std::string name = j.value("name", std::string());
    if (j.contains("name") && !j["name"].is_string()) throw ParseError{"/name", "a text is expected"};
    float length = j.contains("length") ? Number(j["length"], "/length") : 0.0f;
    if (length < 0) throw ParseError{"/length", "the length cannot be negative"};
    auto clip = std::make_shared<AnimationClip>(name, length);
    if (j.contains("tracks")) {
      const json& tracks = j["tracks"];
      if (!tracks.is_array()) throw ParseError{"/tracks", "an array is expected"};
      for (size_t i = 0; i < tracks.size(); ++i) {
        std::string at = "/tracks/" + std::to_string(i);
        const json& t = tracks[i];
        if (!t.is_object()) throw ParseError{at, "a track must be an object"};
        AnimationTrack track;
        if (t.contains("path")) {
          if (!t["path"].is_string()) throw ParseError{at + "/path", "a text is expected"};
          track.path = t["path"].get<std::string>();
        }
        if (!t.contains("property") || !t["property"].is_string())
          throw ParseError{at + "/property", "a property name is expected"};
        auto prop = AnimatedPropertyFromName(t["property"].get<std::string>());
        if (!prop) throw ParseError{at + "/property", "unknown property '" + t["property"].get<std::string>() + "'"};
        track.property = *prop;
        bool stepOnly = track.property == AnimatedProperty::Sprite || track.property == AnimatedProperty::Active;
        track.interpolation = stepOnly ? Interpolation::Step : Interpolation::Linear;
        if (t.contains("interpolation")) {
          std::string mode = t["interpolation"].is_string() ? t["interpolation"].get<std::string>() : "";
          if (mode == "linear") track.interpolation = stepOnly ? Interpolation::Step : Interpolation::Linear;
          else if (mode == "step") track.interpolation = Interpolation::Step;
          else if (mode == "smooth") track.interpolation = stepOnly ? Interpolation::Step : Interpolation::Smooth;
          else throw ParseError{at + "/interpolation", "linear, step or smooth is expected"};
        }
        if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty())
          throw ParseError{at + "/keys", "a non-empty array of keys is expected"};
        const json& keys = t["keys"];
        track.components = 0;
        for (size_t k = 0; k < keys.size(); ++k) {
          std::string kat = at + "/keys/" + std::to_string(k);
          const json& kj = keys[k];
          if (!kj.is_object() || !kj.contains("t") || !kj.contains("v"))
            throw ParseError{kat, "a key needs \"t\" and \"v\""};
          AnimationKey key;
          key.time = Number(kj["t"], kat + "/t");
          if (key.time < 0) throw ParseError{kat + "/t", "the time cannot be negative"};
          int n = ReadValue(kj["v"], track.property, key, clip->texts_, kat + "/v");
          if (track.components != 0 && n != track.components)
            throw ParseError{kat + "/v", "every key of a track needs the same number of values"};
          track.components = n;
          track.keys.push_back(key);
        }
        SortKeys(track);
        clip->tracks_.push_back(std::move(track));
      }
    }
    if (j.contains("events")) {
      const json& events = j["events"];
      if (!events.is_array()) throw ParseError{"/events", "an array is expected"};
      for (size_t i = 0; i < events.size(); ++i) {
        std::string at = "/events/" + std::to_string(i);
        const json& e = events[i];
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("t"))
          throw ParseError{at, "an event needs \"t\" and a \"name\""};
        float t = Number(e["t"], at + "/t");
        if (t < 0) throw ParseError{at + "/t", "the time cannot be negative"};
        clip->events_.push_back({t, e["name"].get<std::string>()});
      }
      std::stable_sort(clip->events_.begin(), clip->events_.end(),
                       [](auto& a, auto& b) { return a.time < b.time; });
    }
    if (length == 0) clip->FitLength();
    return clip;
  } catch (const ParseError& e) {
    Log::Error("Animation clip '" + source + "' at '" + (e.where.empty() ? "/" : e.where) + "': " + e.what);
  } catch (const std::exception& e) {
    Log::Error("Animation clip '" + source + "': " + e.what());
  }
  return nullptr;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path full = fs::path(path).is_absolute() ? fs::path(path) : fs::path(Application::assetsPath()) / path;
  std::ifstream in(full);
  if (!in) {
    Log::Error("Animation clip '" + path + "' cannot be read");
    return nullptr;
  }
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    Log::Error("Animation clip '" + path + "' is not valid JSON");
    return nullptr;
  }
  auto clip = FromJson(j, path);
  if (clip && clip->name_.empty()) clip->name_ = fs::path(path).stem().string();
  return clip;
}

const std::string& AnimationClip::Text(int index) const {
  static const std::string empty;
  return index >= 0 && size_t(index) < texts_.size() ? texts_[size_t(index)] : empty;
}

const AnimationKey& AnimationClip::KeyAt(const AnimationTrack& track, float time) {
  auto it = std::upper_bound(track.keys.begin(), track.keys.end(), time,
                             [](float t, const AnimationKey& k) { return t < k.time; });
  if (it == track.keys.begin()) return track.keys.front();
  return *(it - 1);
}

glm::vec4 AnimationClip::Sample(const AnimationTrack& track, float time) {
  const auto& keys = track.keys;
  if (keys.empty()) return glm::vec4(0.0f);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& k) { return t < k.time; });
  const AnimationKey& b = *it;
  const AnimationKey& a = *(it - 1);
  if (track.interpolation == Interpolation::Step) return a.value;
  float span = b.time - a.time;
  float u = span > 0 ? (time - a.time) / span : 1.0f;
  if (track.interpolation == Interpolation::Smooth) u = u * u * (3.0f - 2.0f * u);
  return a.value + (b.value - a.value) * u;
}

int AnimationClip::AddTrack(std::string path, AnimatedProperty property, int components, Interpolation interpolation) {
  AnimationTrack t;
  t.path = std::move(path);
  t.property = property;
  t.components = std::clamp(components, 1, 4);
  t.interpolation = (property == AnimatedProperty::Sprite || property == AnimatedProperty::Active)
                        ? Interpolation::Step
                        : interpolation;
  tracks_.push_back(std::move(t));
  return int(tracks_.size()) - 1;
}

void AnimationClip::AddKey(int track, float time, glm::vec4 value) {
  if (track < 0 || size_t(track) >= tracks_.size()) return;
  AnimationKey k;
  k.time = std::max(0.0f, time);
  k.value = value;
  tracks_[size_t(track)].keys.push_back(k);
  SortKeys(tracks_[size_t(track)]);
}

void AnimationClip::AddSpriteKey(int track, float time, const std::string& sprite) {
  if (track < 0 || size_t(track) >= tracks_.size()) return;
  AnimationKey k;
  k.time = std::max(0.0f, time);
  k.text = int(texts_.size());
  texts_.push_back(sprite);
  tracks_[size_t(track)].keys.push_back(k);
  SortKeys(tracks_[size_t(track)]);
}

void AnimationClip::AddEvent(float time, std::string name) {
  events_.push_back({std::max(0.0f, time), std::move(name)});
  std::stable_sort(events_.begin(), events_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

void AnimationClip::FitLength() {
  float end = 0;
  for (auto& t : tracks_)
    if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
  for (auto& e : events_) end = std::max(end, e.time);
  length_ = end;
}

}  // namespace engine
