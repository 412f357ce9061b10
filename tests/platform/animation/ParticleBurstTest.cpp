/*
 * Checks particle bursts from the JSON template to the pictures on screen. A template is parsed
 * into settings, which are given to a burst component; playing it spawns the particles, and each
 * frame then ages, moves and recolours them. The tests drive this with counted frames at 60 per
 * second and compare them with the lifetimes in the template. Settings have to be in place before
 * the burst plays, so the tests either turn off playing on enable or keep the object inactive
 * until then.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "fixtures/TestSupport.h"
#include "platform/animation/ParticleBurst.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::LogCapture;

namespace {

class ParticleBurstTest : public EngineTest {};

TEST_F(ParticleBurstTest, BurstFliesFallsFadesAndEnds) {
  GameObject* o = Make("Explosion");
  o->transform().SetPosition({1, 2, 0});
  // Pairs are lowest and highest values, and angles from 0 to 180 degrees point upwards. Green and
  // alpha both run from 1 to 0 over a life, so one formula checks both.
  auto t = ParticleTemplate::FromJson(nlohmann::json::parse(R"({
      "count": 30, "lifetime": [0.5, 1.0], "speed": [2, 4], "angle": [0, 180], "gravity": 10,
      "colorOverLife": [{"t": 0, "color": [1, 1, 0, 1]}, {"t": 1, "color": [1, 0, 0, 0]}]})"),
                                      "boom");
  ASSERT_TRUE(t.has_value());
  auto* burst = o->AddComponent<ParticleBurst>();
  burst->playOnEnable = false;
  burst->settings = *t;
  burst->destroyWhenDone = true;
  // Notices when the object is destroyed. The plain pointers to the object and the burst must not
  // be used once the effect has ended.
  Ref<GameObject> ref(o);
  burst->Play();
  EXPECT_EQ(burst->aliveCount(), 30);
  for (const Particle& p : burst->particles()) {
    EXPECT_EQ(p.position, glm::vec3(1, 2, 0));
    float speed = glm::length(p.velocity);
    EXPECT_GE(speed, 2.0f - 1e-4f);
    EXPECT_LE(speed, 4.0f + 1e-4f);
    EXPECT_GE(p.velocity.y, -1e-4f);  // upper half
    EXPECT_GE(p.lifetime, 0.5f);
    EXPECT_LE(p.lifetime, 1.0f);
  }
  Frames(24);  // 0.4 s: all alive, slower upwards, fading
  EXPECT_EQ(burst->aliveCount(), 30);
  for (const Particle& p : burst->particles()) {
    // With a lifetime of 0.8 s, an age of 0.4 s gives a share of 0.5, so alpha and green are both
    // 0.5.
    float share = p.age / p.lifetime;
    EXPECT_NEAR(p.color.a, 1.0f - share, 1e-4);
    EXPECT_NEAR(p.color.g, 1.0f - share, 1e-4);
  }
  Frames(40);  // past every lifetime
  EXPECT_FALSE(ref);  // the one-off effect went with its last particle
}

TEST_F(ParticleBurstTest, PlaysWhenEnabledAndStops) {
  GameObject* o = Make("Confetti");
  // Inactive first, because the burst plays as soon as it is enabled and would otherwise start
  // before its count is set to 12.
  o->SetActive(false);
  auto* burst = o->AddComponent<ParticleBurst>();
  burst->settings.count = 12;
  EXPECT_EQ(burst->aliveCount(), 0);
  o->SetActive(true);
  EXPECT_EQ(burst->aliveCount(), 12);
  EXPECT_TRUE(burst->isPlaying());
  o->SetActive(false);
  EXPECT_FALSE(burst->isPlaying());
}

TEST(ParticleTemplateTest, BadTemplatesAreReported) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"count": -1})", "p at /count: expected a whole number from 0 to 1000"},
      {R"({"count": 1e10})", "p at /count: expected a whole number"},
      {R"({"speed": [5, 1]})", "p at /speed: min is above max"},
      {R"({"lifetime": 0})", "p at /lifetime: lifetimes must be above 0"},
      {R"({"colorOverLife": [{"t": 0}]})", "p at /colorOverLife/0: missing field 'color'"},
      {R"({"sprites": ["a.svg", 3]})", "p at /sprites/1: expected a string"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps an earlier case's errors out of the count of exactly one.
    LogCapture log;
    EXPECT_FALSE(ParticleTemplate::FromJson(nlohmann::json::parse(c.json), "p").has_value()) << c.json;
    EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1) << c.json;
  }
}

}  // namespace

namespace {

TEST_F(ParticleBurstTest, PicturesFollowTheParticles) {
  auto t = ParticleTemplate::Load("animations/fx/explosion.json");
  ASSERT_TRUE(t.has_value());
  ASSERT_EQ(t->sprites.size(), 3u);
  GameObject* o = Make("Blast");
  o->transform().SetPosition({2, 1, 0});
  // Scale and offset make the check below meaningful: the pictures are children of this object, so
  // a particle at world (4, 3) needs its picture at local (1, 1).
  o->transform().SetLocalScale({2, 2, 1});
  auto* burst = o->AddComponent<ParticleBurst>();
  burst->playOnEnable = false;
  burst->settings = *t;
  burst->Play();
  Frames(10);
  std::set<int> kinds;
  int shown = 0;
  for (size_t i = 0; i < burst->particles().size(); ++i) {
    const Particle& p = burst->particles()[i];
    // Taken before the alive check, so particles that have already died still count towards the
    // three kinds.
    kinds.insert(p.sprite);
    // Child i belongs to particle i, which holds only while the object has no other children ahead
    // of the pictures.
    Transform* picture = o->transform().GetChild(int(i));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->gameObject().activeSelf(), p.alive);
    if (!p.alive) continue;
    ++shown;
    EXPECT_NEAR(picture->position().x, p.position.x, 1e-4);
    EXPECT_NEAR(picture->position().y, p.position.y, 1e-4);
  }
  EXPECT_EQ(shown, burst->aliveCount());
  EXPECT_EQ(kinds.size(), 3u);
  Frames(70);
  EXPECT_EQ(burst->aliveCount(), 0);
  // Pictures of dead particles are switched off and stay as children.
  for (Transform* c : o->transform().children()) EXPECT_FALSE(c->gameObject().activeSelf());
}

}  // namespace
