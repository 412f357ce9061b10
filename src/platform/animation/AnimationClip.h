#pragma once
// One animation clip: keyframe tracks on the animated object or its children
// (named by a '/' path), plus events at given times. Read from JSON:
//   {"name": "Idle", "length": 1.0,
//    "tracks": [{"path": "body/head", "property": "position", "keys": [{"t": 0, "v": [0, 1]}, ...]},
//               {"path": "flash", "property": "color", "interpolation": "step", "keys": [...]}],
//    "events": [{"t": 0.3, "name": "Chomp"}]}
// Properties: position ([x, y] or [x, y, z]), rotation (degrees about z), scale (a number or
// [x, y] / [x, y, z]), color ([r, g, b] or [r, g, b, a], 0..1), sprite (a text), active (a bool).
#include <glm/vec4.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ReadContext;

enum class AnimatedProperty : uint8_t { Position, Rotation, Scale, Color, Sprite, Active };
enum class Interpolation : uint8_t { Linear, Step, Smooth };

struct AnimationKey {
  float time = 0;
  glm::vec4 value{0.0f};  // numbers; for active, 0 or 1
  int text = -1;          // index into the clip's texts, for sprite keys
};

struct AnimationTrack {
  std::string path;  // "" is the animated object itself
  AnimatedProperty property = AnimatedProperty::Position;
  Interpolation interpolation = Interpolation::Linear;
  int components = 3;  // how many of x, y, z (w) the keys set
  std::vector<AnimationKey> keys;  // sorted by time, at least one
};

struct AnimationEvent {
  float time = 0;
  std::string name;
};

class AnimationClip {
 public:
  // Parses a clip; on bad input logs "source at /json/path: reason" and gives nothing.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, const std::string& source);
  // The same, with the problems left in `context` (a clip inside another file).
  static std::shared_ptr<AnimationClip> Read(const nlohmann::json& json, ReadContext& context);
  // Reads a clip file relative to the assets folder.
  static std::shared_ptr<AnimationClip> Load(const std::string& path);

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  const std::vector<AnimationTrack>& tracks() const { return tracks_; }
  const std::vector<AnimationEvent>& events() const { return events_; }  // sorted by time
  const std::string& Text(int index) const;

  // The value of a numeric track at `time` (clamped to its keys).
  static glm::vec4 Sample(const AnimationTrack& track, float time);
  // The key in force at `time` for step tracks (sprite, active): the last key at or before it.
  static const AnimationKey& KeyAt(const AnimationTrack& track, float time);

  // Builders for code-made clips (demo scenes, tests).
  AnimationClip(std::string name, float length);
  // Returns the track's index for AddKey. Keys may come in any order.
  int AddTrack(std::string path, AnimatedProperty property, int components = 3,
               Interpolation interpolation = Interpolation::Linear);
  void AddKey(int track, float time, glm::vec4 value);
  void AddSpriteKey(int track, float time, const std::string& sprite);
  void AddEvent(float time, std::string name);
  // Length from the last key or event when the clip was made with length 0.
  void FitLength();

 private:
  std::string name_;
  float length_ = 0;
  std::vector<AnimationTrack> tracks_;
  std::vector<AnimationEvent> events_;
  std::vector<std::string> texts_;
};

std::optional<AnimatedProperty> AnimatedPropertyFromName(const std::string& name);

}  // namespace engine
