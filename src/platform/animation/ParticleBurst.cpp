#include "platform/animation/ParticleBurst.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/animation/JsonReading.h"
#include "platform/animation/ParticleDrawing.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine {

using nlohmann::json;

namespace {

using json_reading::Number;
using json_reading::ParseError;

// A number or [min, max].
glm::vec2 Range(const json& j, const char* key, glm::vec2 fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  std::string where = std::string("/") + key;
  if (it->is_number()) {
    float f = Number(*it, where);
    return {f, f};
  }
  if (!it->is_array() || it->size() != 2) throw ParseError{where, "a number or [min, max] is expected"};
  glm::vec2 r{Number((*it)[0], where + "/0"), Number((*it)[1], where + "/1")};
  if (r.x > r.y) throw ParseError{where, "min is above max"};
  return r;
}

float Pick(glm::vec2 range) { return range.x == range.y ? range.x : Random::Range(range.x, range.y); }

}  // namespace

std::optional<ParticleTemplate> ParticleTemplate::FromJson(const json& j, const std::string& source) {
  try {
    if (!j.is_object()) throw ParseError{"", "a particle template must be an object"};
    ParticleTemplate t;
    if (j.contains("count")) {
      if (!j["count"].is_number_integer() || j["count"].get<int>() < 0 || j["count"].get<int>() > 1000)
        throw ParseError{"/count", "a whole number from 0 to 1000 is expected"};
      t.count = j["count"].get<int>();
    }
    t.lifetime = Range(j, "lifetime", t.lifetime);
    if (t.lifetime.x <= 0) throw ParseError{"/lifetime", "lifetimes must be above 0"};
    t.speed = Range(j, "speed", t.speed);
    t.angle = Range(j, "angle", t.angle);
    t.size = Range(j, "size", t.size);
    t.spin = Range(j, "spin", t.spin);
    if (j.contains("gravity")) t.gravity = Number(j["gravity"], "/gravity");
    if (j.contains("endSize")) t.endSize = Number(j["endSize"], "/endSize");
    if (j.contains("sprite")) {
      if (!j["sprite"].is_string()) throw ParseError{"/sprite", "a text is expected"};
      t.sprites = {j["sprite"].get<std::string>()};
    }
    if (j.contains("sprites")) {
      const json& list = j["sprites"];
      if (!list.is_array()) throw ParseError{"/sprites", "an array of pictures is expected"};
      t.sprites.clear();
      for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) throw ParseError{"/sprites/" + std::to_string(i), "a text is expected"};
        t.sprites.push_back(list[i].get<std::string>());
      }
    }
    if (j.contains("colorOverLife")) {
      const json& keys = j["colorOverLife"];
      if (!keys.is_array() || keys.empty()) throw ParseError{"/colorOverLife", "a non-empty array is expected"};
      t.colorOverLife.clear();
      for (size_t i = 0; i < keys.size(); ++i) {
        std::string at = "/colorOverLife/" + std::to_string(i);
        const json& k = keys[i];
        if (!k.is_object() || !k.contains("t") || !k.contains("color") || !k["color"].is_array() ||
            k["color"].size() < 3 || k["color"].size() > 4)
          throw ParseError{at, "{\"t\": share of life, \"color\": [r, g, b, a]} is expected"};
        ParticleColorKey key;
        key.t = std::clamp(Number(k["t"], at + "/t"), 0.0f, 1.0f);
        for (size_t c = 0; c < k["color"].size(); ++c)
          key.color[int(c)] = Number(k["color"][c], at + "/color/" + std::to_string(c));
        t.colorOverLife.push_back(key);
      }
      std::stable_sort(t.colorOverLife.begin(), t.colorOverLife.end(), [](auto& a, auto& b) { return a.t < b.t; });
    }
    return t;
  } catch (const ParseError& e) {
    Log::Error("Particle template '" + source + "' at '" + (e.where.empty() ? "/" : e.where) + "': " + e.what);
  } catch (const std::exception& e) {
    Log::Error("Particle template '" + source + "': " + e.what());
  }
  return std::nullopt;
}

std::optional<ParticleTemplate> ParticleTemplate::Load(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path full = fs::path(path).is_absolute() ? fs::path(path) : fs::path(Application::assetsPath()) / path;
  std::ifstream in(full);
  if (!in) {
    Log::Error("Particle template '" + path + "' cannot be read");
    return std::nullopt;
  }
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    Log::Error("Particle template '" + path + "' is not valid JSON");
    return std::nullopt;
  }
  return FromJson(j, path);
}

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

void ParticleBurst::Awake() {
  if (!templateFile.empty())
    if (auto t = ParticleTemplate::Load(templateFile.path)) settings = *t;
}

void ParticleBurst::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleBurst::OnDisable() { Stop(); }

void ParticleBurst::Play() {
  int count = std::clamp(settings.count, 0, 1000);
  particles_.resize(size_t(count));
  glm::vec3 origin = transform().position();
  float baseAngle = transform().eulerAngles().z;
  for (Particle& p : particles_) {
    float angle = glm::radians(Pick(settings.angle) + baseAngle);
    float speed = Pick(settings.speed);
    p.position = origin;
    p.velocity = glm::vec3(std::cos(angle), std::sin(angle), 0) * speed;
    p.age = 0;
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
    if (p.age >= p.lifetime) {
      p.alive = false;
      continue;
    }
    p.velocity.y -= settings.gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
    float share = p.age / p.lifetime;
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
