/*
 * Reads particle templates from JSON and runs one burst from them. Awake copies a template into
 * settings, Play fills particles_ with random picks from its ranges, and Simulate ages and moves
 * the living ones until none is left. After each change particles_ goes to DrawParticles, which
 * brings the pictures into line. alive_ counts the living particles and lets Simulate return early
 * once the burst is over.
 */
#include "platform/animation/ParticleBurst.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/animation/ParticleDrawing.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/data/AssetFiles.h"
#include "platform/data/Members.h"

namespace engine {

namespace {

// A member that is a number or [min, max]; absent leaves `out` as it is.
bool ReadRange(const Json& object, const char* key, glm::vec2& out, ReadContext& c) {
  float range[2] = {out.x, out.y};
  if (!ReadNumberOrPair(object, key, range, c)) return false;
  if (range[0] > range[1]) {
    c.Fail(key, "min is above max");
    return false;
  }
  out = {range[0], range[1]};
  return true;
}

bool ReadColorKey(const Json& k, ParticleColorKey& key, ReadContext& c) {
  // Alpha starts at 1, so a colour given as three numbers is opaque.
  float colour[4] = {1, 1, 1, 1};
  if (!ExpectObject(k, c) || !ReadRequiredMember(k, "t", key.t, c)) return false;
  const Json* v = FindMember(k, "color");
  if (!v) {
    c.Fail("missing field 'color'");
    return false;
  }
  ReadContext::Scope scope(c, "color");
  if (!ReadFloats(*v, colour, 3, 4, c)) return false;
  key.t = std::clamp(key.t, 0.0f, 1.0f);
  key.color = glm::vec4(colour[0], colour[1], colour[2], colour[3]);
  return true;
}

// Equal ends give the value itself without drawing a random number, so a fixed setting stays
// exact.
float Pick(glm::vec2 range) { return range.x == range.y ? range.x : Random::Range(range.x, range.y); }

}  // namespace

std::optional<ParticleTemplate> ParticleTemplate::Read(const Json& j, ReadContext& c) {
  ParticleTemplate t;
  if (!ExpectObject(j, c) || !ReadMember(j, "count", t.count, c)) return std::nullopt;
  if (t.count < 0 || t.count > 1000) {
    c.Fail("count", "expected a whole number from 0 to 1000");
    return std::nullopt;
  }
  if (!ReadRange(j, "lifetime", t.lifetime, c)) return std::nullopt;
  // Checking the lower end is enough, because ReadRange refuses a pair whose min is above its max.
  if (t.lifetime.x <= 0) {
    c.Fail("lifetime", "lifetimes must be above 0");
    return std::nullopt;
  }
  std::string sprite;
  if (!ReadRange(j, "speed", t.speed, c) || !ReadRange(j, "angle", t.angle, c) || !ReadRange(j, "size", t.size, c) ||
      !ReadRange(j, "spin", t.spin, c) || !ReadMember(j, "gravity", t.gravity, c) ||
      !ReadMember(j, "endSize", t.endSize, c) || !ReadMember(j, "sprite", sprite, c) ||
      !ReadMember(j, "sprites", t.sprites, c))
    return std::nullopt;
  // A lone "sprite" becomes a list of one; when both keys are given, "sprites" wins.
  if (FindMember(j, "sprite") && !FindMember(j, "sprites")) t.sprites = {sprite};
  if (FindMember(j, "colorOverLife")) {
    // Without clearing, the file's keys would be added to the default white fade.
    t.colorOverLife.clear();
    if (!ReadEach(j, "colorOverLife", Need::NonEmpty, c, [&](const Json& k, ReadContext& c) {
          ParticleColorKey key;
          if (!ReadColorKey(k, key, c)) return false;
          t.colorOverLife.push_back(key);
          return true;
        }))
      return std::nullopt;
    // ColorAt needs the keys in rising order. The sort is stable, so two keys at the same t keep
    // their file order and make a hard step: with red then blue at 0.5, a share of 0.5 gives red
    // and anything just above it blends onwards from blue.
    std::stable_sort(t.colorOverLife.begin(), t.colorOverLife.end(), [](auto& a, auto& b) { return a.t < b.t; });
  }
  return t;
}

std::optional<ParticleTemplate> ParticleTemplate::FromJson(const Json& j, const std::string& source) {
  return AssetFiles::Read(j, source, [](const Json& doc, ReadContext& c) { return Read(doc, c); });
}

std::optional<ParticleTemplate> ParticleTemplate::Load(const std::string& path) {
  return AssetFiles::Load(path, [](const Json& doc, ReadContext& c) { return Read(doc, c); });
}

// Finds the first key at or after the share and blends from the key before it; outside the keys
// the nearest end colour holds. With the default fade, a share of 0.25 gives white with alpha
// 0.75.
glm::vec4 ParticleTemplate::ColorAt(float share) const {
  if (colorOverLife.empty()) return glm::vec4(1.0f);
  if (share <= colorOverLife.front().t) return colorOverLife.front().color;
  for (size_t i = 1; i < colorOverLife.size(); ++i) {
    const auto& a = colorOverLife[i - 1];
    const auto& b = colorOverLife[i];
    if (share <= b.t) {
      float span = b.t - a.t;
      float u = span > 0 ? (share - a.t) / span : 1.0f;
      return a.color + (b.color - a.color) * u;
    }
  }
  return colorOverLife.back().color;
}

namespace {
// Templates an engine has read, by path: an effect made again reads its file once.
struct ReadTemplates {
  std::mutex mutex;
  std::map<std::string, ParticleTemplate, std::less<>> byPath;
};
}  // namespace

void ParticleBurst::Awake() {
  if (templateFile.empty()) return;
  auto& read = Engine::Current().instances().Own<ReadTemplates>([] { return std::make_unique<ReadTemplates>(); });
  {
    // The lock covers only the lookup and is released before the file is read. If two bursts read
    // the same file at once, the emplace below keeps the entry that came first.
    std::lock_guard lock(read.mutex);
    if (auto it = read.byPath.find(templateFile.path); it != read.byPath.end()) {
      settings = it->second;
      return;
    }
  }
  // A file that cannot be read is not kept: it is tried (and reported) again next time.
  if (auto t = ParticleTemplate::Load(templateFile.path)) {
    settings = *t;
    std::lock_guard lock(read.mutex);
    read.byPath.emplace(templateFile.path, *t);
  }
}

void ParticleBurst::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleBurst::OnDisable() { Stop(); }

void ParticleBurst::Play() {
  // Code can set settings directly, past the checks in Read, so the limits are applied again here
  // and below.
  int count = std::clamp(settings.count, 0, 1000);
  particles_.resize(size_t(count));
  glm::vec3 origin = transform().position();
  float baseAngle = transform().eulerAngles().z;
  for (Particle& p : particles_) {
    // The object's own turn is added to the launch angle: at 90 degrees, a picked angle of 0 sends
    // the particle straight up.
    float angle = glm::radians(Pick(settings.angle) + baseAngle);
    float speed = Pick(settings.speed);
    p.position = origin;
    p.velocity = glm::vec3(std::cos(angle), std::sin(angle), 0) * speed;
    p.age = 0;
    // Simulate divides by the lifetime, so it must stay above 0.
    p.lifetime = std::max(0.001f, Pick(settings.lifetime));
    p.rotation = Random::Range(0.0f, 360.0f);
    p.spin = Pick(settings.spin);
    p.startSize = p.size = std::max(0.0f, Pick(settings.size));
    p.color = settings.ColorAt(0);
    p.sprite = settings.sprites.size() > 1 ? Random::Range(0, int(settings.sprites.size())) : 0;
    p.alive = true;
  }
  alive_ = count;
  Draw();
}

// Ends the burst without destroying the object: destroyWhenDone acts only when the last particle
// ages out in Simulate.
void ParticleBurst::Stop() {
  for (Particle& p : particles_) p.alive = false;
  alive_ = 0;
  Draw();
}

void ParticleBurst::Update() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleBurst::Simulate(float dt) {
  if (alive_ == 0 || dt <= 0) return;
  int alive = 0;
  for (Particle& p : particles_) {
    if (!p.alive) continue;
    p.age += dt;
    // A particle that reaches its lifetime dies before it is moved, so the share below stays under
    // 1.
    if (p.age >= p.lifetime) {
      p.alive = false;
      continue;
    }
    // Velocity changes before position, so this step already falls at the new speed: with gravity
    // 9.8, an upward speed of 2 and a step of 0.1, the speed becomes 1.02 and the particle rises
    // 0.102.
    p.velocity.y -= settings.gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    float share = p.age / p.lifetime;
    // Size runs in a straight line from startSize to startSize times endSize: 0.3 with an endSize
    // of 0.5 is 0.225 at half life.
    p.size = p.startSize * (1.0f + (settings.endSize - 1.0f) * share);
    p.color = settings.ColorAt(share);
    ++alive;
  }
  alive_ = alive;
  Draw();
  if (alive_ == 0 && destroyWhenDone) Engine::Current().Destroy(&gameObject());
}

void ParticleBurst::Draw() { DrawParticles(*this, particles_, pictures_); }

}  // namespace engine
