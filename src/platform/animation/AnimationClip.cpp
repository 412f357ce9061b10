/*
 * Turns clip JSON or builder calls into tracks of time-sorted keys, and works out a track's value
 * at a given time. Read passes each track to ReadTrack and each key's value to ReadValue, all
 * reporting into one ReadContext; a failure makes Read give null, so a half-read clip is not
 * handed out. Sprite names live in the clip's texts_ and keys hold an index into it, so such a key
 * means something only together with its own clip. Sampling uses a binary search, which relies on
 * the sort made after reading and after each added key.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/data/AssetFiles.h"
#include "platform/data/Members.h"

namespace engine {

namespace {

// AnimatedPropertyFromName compares against these names, so a new property needs a case here and
// an entry in that function's list.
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

// Reads a key value into `key`; `components` is how many it held.
bool ReadValue(const Json& v, AnimatedProperty p, AnimationKey& key, std::vector<std::string>& texts,
               int& components, ReadContext& c) {
  components = 1;
  switch (p) {
    case AnimatedProperty::Rotation: {
      float degrees = 0;
      if (!Codec<float>::Read(v, degrees, c)) return false;
      // The angle sits in z, although the key counts as a single component.
      key.value = glm::vec4(0, 0, degrees, 0);
      return true;
    }
    case AnimatedProperty::Active: {
      bool on = false;
      if (!Codec<bool>::Read(v, on, c)) return false;
      key.value = glm::vec4(on ? 1.0f : 0.0f);
      return true;
    }
    case AnimatedProperty::Sprite: {
      std::string sprite;
      if (!Codec<std::string>::Read(v, sprite, c)) return false;
      // The index is taken before the push, so it is the slot the name is about to fill. Names are
      // not shared: the same sprite in two keys takes two slots.
      key.text = int(texts.size());
      texts.push_back(std::move(sprite));
      return true;
    }
    case AnimatedProperty::Scale:
      // A plain number scales all axes alike: 2 gives (2, 2, 2) and three components. An array
      // falls through and is read as a position is.
      if (v.is_number()) {
        float s = 0;
        if (!Codec<float>::Read(v, s, c)) return false;
        key.value = glm::vec4(s, s, s, 0);
        components = 3;
        return true;
      }
      [[fallthrough]];
    case AnimatedProperty::Position:
    case AnimatedProperty::Color: {
      bool colour = p == AnimatedProperty::Color;
      // These defaults stand for what the key leaves out. A position [3, 4] becomes (3, 4, 0, 0)
      // with two components, the count showing that z was not given; a colour [1, 0, 0] becomes
      // (1, 0, 0, 1).
      float f[4] = {0, 0, 0, colour ? 1.0f : 0.0f};
      if (!ReadFloats(v, f, colour ? 3 : 2, colour ? 4 : 3, c)) return false;
      key.value = glm::vec4(f[0], f[1], f[2], f[3]);
      // Colour keys always set all four channels (alpha defaults to opaque).
      components = colour ? 4 : int(v.size());
      return true;
    }
  }
  return false;
}

bool ReadTime(const Json& object, float& out, ReadContext& c) {
  if (!ReadRequiredMember(object, "t", out, c)) return false;
  if (out >= 0) return true;
  c.Fail("t", "the time cannot be negative");
  return false;
}

bool ReadTrack(const Json& t, AnimationTrack& track, std::vector<std::string>& texts, ReadContext& c) {
  if (!ExpectObject(t, c) || !ReadMember(t, "path", track.path, c)) return false;
  std::string property;
  if (!ReadRequiredMember(t, "property", property, c)) return false;
  auto prop = AnimatedPropertyFromName(property);
  if (!prop) {
    c.Fail("property", "unknown property '" + property + "'");
    return false;
  }
  track.property = *prop;
  // A sprite name or an on/off state has nothing between two keys, so these tracks step whatever
  // valid mode the file asks for.
  bool stepOnly = track.property == AnimatedProperty::Sprite || track.property == AnimatedProperty::Active;
  std::string mode;
  if (!ReadMember(t, "interpolation", mode, c)) return false;
  if (!mode.empty() && mode != "linear" && mode != "step" && mode != "smooth") {
    c.Fail("interpolation", "expected linear, step or smooth");
    return false;
  }
  if (stepOnly || mode == "step") {
    track.interpolation = Interpolation::Step;
  } else {
    track.interpolation = mode == "smooth" ? Interpolation::Smooth : Interpolation::Linear;
  }
  // Zero means no key has been read yet. The first key sets the count and later ones must match
  // it, so [0, 1] followed by [0, 1, 2] fails the track.
  track.components = 0;
  return ReadEach(t, "keys", Need::NonEmpty, c, [&](const Json& kj, ReadContext& c) {
    AnimationKey key;
    if (!ExpectObject(kj, c) || !ReadTime(kj, key.time, c)) return false;
    const Json* v = FindMember(kj, "v");
    if (!v) {
      c.Fail("missing field 'v'");
      return false;
    }
    ReadContext::Scope inValue(c, "v");
    int n = 0;
    if (!ReadValue(*v, track.property, key, texts, n, c)) return false;
    if (track.components != 0 && n != track.components) {
      c.Fail("every key of a track needs the same number of values");
      return false;
    }
    track.components = n;
    track.keys.push_back(key);
    return true;
  });
}

// The sort is stable, so keys at the same time keep the order they were given in. Two keys at one
// time inside a track thus make a jump: the earlier one ends the blend before it and the later one
// starts the blend after it.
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

// A negative length becomes 0 here, whereas Read refuses it before getting this far.
AnimationClip::AnimationClip(std::string name, float length) : name_(std::move(name)), length_(std::max(0.0f, length)) {}

std::shared_ptr<AnimationClip> AnimationClip::Read(const Json& j, ReadContext& c) {
  std::string name;
  float length = 0;
  if (!ExpectObject(j, c) || !ReadMember(j, "name", name, c) || !ReadMember(j, "length", length, c)) return nullptr;
  if (length < 0) {
    c.Fail("length", "the length cannot be negative");
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>(name, length);
  bool ok = ReadEach(j, "tracks", Need::Optional, c, [&](const Json& t, ReadContext& c) {
    AnimationTrack track;
    if (!ReadTrack(t, track, clip->texts_, c)) return false;
    SortKeys(track);
    clip->tracks_.push_back(std::move(track));
    return true;
  });
  // Events are read only if every track was, as the clip is thrown away otherwise.
  ok = ok && ReadEach(j, "events", Need::Optional, c, [&](const Json& e, ReadContext& c) {
    AnimationEvent event;
    if (!ExpectObject(e, c) || !ReadTime(e, event.time, c) || !ReadRequiredMember(e, "name", event.name, c))
      return false;
    clip->events_.push_back(std::move(event));
    return true;
  });
  if (!ok) return nullptr;
  std::stable_sort(clip->events_.begin(), clip->events_.end(), [](auto& a, auto& b) { return a.time < b.time; });
  // A length of 0, or none given, is taken from the content. This has to follow the sorting of the
  // keys, because FitLength looks only at each track's last one.
  if (length == 0) clip->FitLength();
  return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const Json& j, const std::string& source) {
  return AssetFiles::Read(j, source, [](const Json& doc, ReadContext& c) { return Read(doc, c); });
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& path) {
  auto clip = AssetFiles::Load(path, [](const Json& doc, ReadContext& c) { return Read(doc, c); });
  // A clip without a name takes its file's: "anims/idle.json" gives "idle".
  if (clip && clip->name_.empty()) clip->name_ = std::filesystem::path(path).stem().string();
  return clip;
}

// An index out of range, such as the -1 of a key without text, gives the empty string. That string
// is static so the returned reference stays valid.
const std::string& AnimationClip::Text(int index) const {
  static const std::string empty;
  return index >= 0 && size_t(index) < texts_.size() ? texts_[size_t(index)] : empty;
}

// The track must have at least one key. A time before the first key gives the first. With keys at
// 0, 0.5 and 1, time 0.5 finds the key at 1 as the first later one and steps back to 0.5.
const AnimationKey& AnimationClip::KeyAt(const AnimationTrack& track, float time) {
  auto it = std::upper_bound(track.keys.begin(), track.keys.end(), time,
                             [](float t, const AnimationKey& k) { return t < k.time; });
  if (it == track.keys.begin()) return track.keys.front();
  return *(it - 1);
}

glm::vec4 AnimationClip::Sample(const AnimationTrack& track, float time) {
  const auto& keys = track.keys;
  if (keys.empty()) return glm::vec4(0.0f);
  // These two returns clamp to the ends and also guarantee that the search below finds a later key
  // with another before it, so both neighbours can be read.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& k) { return t < k.time; });
  const AnimationKey& b = *it;
  const AnimationKey& a = *(it - 1);
  if (track.interpolation == Interpolation::Step) return a.value;
  float span = b.time - a.time;
  float u = span > 0 ? (time - a.time) / span : 1.0f;
  // Eases in and out. Between 0 at time 0 and 10 at time 2, time 0.5 gives u = 0.25 and a linear
  // 2.5; smoothed, u is 0.0625 * 2.5 = 0.15625 and the value 1.5625.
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
  // An unknown track index is ignored without a message, and a negative time below is moved to 0.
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

// Replaces the length whatever it was; the check for 0 is made in Read. A last key at 0.8 and an
// event at 1.2 give 1.2, and a clip with neither gets 0.
void AnimationClip::FitLength() {
  float end = 0;
  for (auto& t : tracks_)
    if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
  for (auto& e : events_) end = std::max(end, e.time);
  length_ = end;
}

}  // namespace engine
