#pragma once
// A burst of particles thrown out at once from the object's position (explosions,
// confetti, shards): each flies at a random speed and angle, falls with gravity,
// spins, and changes colour and size over its life. Particles live in world space.
//   {"count": 24, "lifetime": [0.6, 1.0], "speed": [2, 5], "angle": [0, 360], "gravity": 9.8,
//    "size": [0.15, 0.3], "endSize": 0.5, "spin": [-360, 360], "sprites": ["art/bomb/explosion_puff.svg"],
//    "colorOverLife": [{"t": 0, "color": [1, 0.8, 0.2, 1]}, {"t": 1, "color": [1, 0.3, 0, 0]}]}
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/data/DataTypes.h"

namespace engine {

class ReadContext;

struct ParticleColorKey {
  float t = 0;
  glm::vec4 color{1.0f};
};

struct ParticleTemplate {
  int count = 16;
  glm::vec2 lifetime{0.6f, 1.0f};  // seconds, drawn per particle
  glm::vec2 speed{2.0f, 5.0f};     // units per second
  glm::vec2 angle{0.0f, 360.0f};   // launch direction in degrees (90: up), in the object's frame
  float gravity = 9.8f;            // units per second squared, downwards
  glm::vec2 size{0.15f, 0.3f};     // world units across
  float endSize = 1.0f;            // share of the size left at the end of life
  glm::vec2 spin{0.0f, 0.0f};      // degrees per second
  // Each particle shows one of these, drawn at random ("sprite": one picture for all).
  std::vector<std::string> sprites;
  std::vector<ParticleColorKey> colorOverLife{{0.0f, glm::vec4(1.0f)}, {1.0f, glm::vec4(1, 1, 1, 0)}};

  // Bad input is logged as "source at /json/path: reason" and gives nothing.
  static std::optional<ParticleTemplate> FromJson(const nlohmann::json& json, const std::string& source);
  static std::optional<ParticleTemplate> Read(const nlohmann::json& json, ReadContext& context);
  // Reads a template file relative to the assets folder.
  static std::optional<ParticleTemplate> Load(const std::string& path);
  glm::vec4 ColorAt(float lifeShare) const;
};

struct Particle {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float age = 0, lifetime = 1;
  float rotation = 0, spin = 0;
  float size = 0, startSize = 0;
  glm::vec4 color{1.0f};
  int sprite = 0;  // index into the template's sprites
  bool alive = false;
};

class ParticleBurst : public Component {
 public:
  ParticleTemplate settings;
  bool playOnEnable = true;
  // Destroys the object once the last particle is gone (a one-off effect).
  bool destroyWhenDone = false;
  bool useUnscaledTime = false;
  // Drawing order of the particles.
  int sortingOrder = 0;
  // A template file read when the burst wakes, for bursts made from data.
  AssetPath templateFile;
  template <typename F>
  static void Describe(F& f) {
    f.Field("template", &ParticleBurst::templateFile)
        .Field("playOnEnable", &ParticleBurst::playOnEnable)
        .Field("destroyWhenDone", &ParticleBurst::destroyWhenDone)
        .Field("useUnscaledTime", &ParticleBurst::useUnscaledTime)
        .Field("sortingOrder", &ParticleBurst::sortingOrder);
  }

  void Play();
  void Stop();  // every particle gone at once
  bool isPlaying() const { return alive_ > 0; }
  int aliveCount() const { return alive_; }
  const std::vector<Particle>& particles() const { return particles_; }
  // Moves the particles on by `seconds` (the frame update does this).
  void Simulate(float seconds);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Draw();
  std::vector<Particle> particles_;
  std::vector<Ref<GameObject>> pictures_;
  int alive_ = 0;
};

}  // namespace engine
