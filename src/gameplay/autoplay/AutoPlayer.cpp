#include "gameplay/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gameplay/boss/Boss.h"
#include "gameplay/food/Food.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "platform/physics/Rigidbody2D.h"

using namespace engine;

namespace {
enum class Kind { Plain, Danger };

// How far from its middle a boss takes weapons (its outline, roughly).
constexpr float kBossReach = 1.75f;

struct Seen {
  Vector2 position;
  float radius;
  Kind kind;
};

// Where a point turning with the holder will be `t` seconds from now.
Vector2 Turned(Vector2 p, Vector2 centre, float degreesPerSecond, float t) {
  float a = glm::radians(degreesPerSecond * t);
  Vector2 d = p - centre;
  return centre + Vector2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
}
}  // namespace

void AutoPlayer::Start() {
  GamePlayManager* gm = GamePlayManager::Instance();
  level_ = gm ? gm->activeLevel : 0;
  startFrame_ = Time::frameCount();
  skill = std::clamp(skill, 0.0f, 1.0f);
  // At full skill nothing is drawn, so the game's own random sequence is today's.
  if (skill < 1) hand_ = std::make_unique<RandomGenerator>();
  delayFrames_ = int(std::lround(ReactionDelay() * 60));
}

float AutoPlayer::ReactionDelay(float skill) { return (1 - std::clamp(skill, 0.0f, 1.0f)) * kDelayAtSkill0; }
float AutoPlayer::TimingError(float skill) { return (1 - std::clamp(skill, 0.0f, 1.0f)) * kTimingErrorAtSkill0; }

float AutoPlayer::Gaussian() {
  // Box-Muller from the player's own generator.
  double u = std::max(1e-12, hand_->NextDouble()), v = hand_->NextDouble();
  return float(std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.14159265358979 * v));
}

void AutoPlayer::Tap() {
  // A finger on the tap surface: it throws only while the surface takes taps.
  GamePlayManager* gm = GamePlayManager::Instance();
  cooldown_ = cooldownFrames;
  waitedFrames_ = 0;
  bestMargin_ = -1e9f;
  bestMarginAge_ = 0;
  if (!gm || !gm->shootPanel || !gm->shootPanel->activeInHierarchy()) return;
  ++taps_;
  if (Shooter* s = Shooter::Instance()) s->Shoot();
}

bool AutoPlayer::ShouldThrow() const {
  std::optional<Chance> chance = ChanceNow();
  return chance && chance->Safe();
}

std::optional<AutoPlayer::Chance> AutoPlayer::ChanceAt(float after) const {
  GamePlayManager* gm = GamePlayManager::Instance();
  Shooter* shooter = Shooter::Instance();
  if (!gm || !shooter || !gm->food || !gm->foodTweener) return std::nullopt;
  if (!gm->shootPanel || !gm->shootPanel->activeInHierarchy()) return std::nullopt;
  Weapon* waiting = shooter->weapon ? shooter->weapon->GetComponent<Weapon>() : nullptr;
  if (!waiting || waiting->isFired) return std::nullopt;

  std::vector<Seen> seen;
  GameObject& target = *gm->food;
  if (Food* food = target.GetComponent<Food>()) {
    for (auto& piece : food->foodsPieces) {
      if (!piece || !piece->activeInHierarchy()) continue;
      bool bomb = piece->CompareTag("Bomb");
      seen.push_back({Vector2(piece->transform().position()), bomb ? 0.66f : 0.35f, bomb ? Kind::Danger : Kind::Plain});
    }
  } else if (Boss* boss = target.GetComponent<Boss>()) {
    Vector2 middle(boss->transform().position());
    if (boss->health > 0) seen.push_back({middle, 1.2f, Kind::Plain});
    for (Transform* child : boss->transform().children()) {
      if (Weapon* stuck = child->gameObject().GetComponent<Weapon>(); stuck && stuck->isInBoss) {
        // The part of a stuck weapon that sticks out of the boss is in the way;
        // a new weapon sticks in the boss before it could reach the rest.
        Vector3 base = child->position();
        Vector3 up = child->up();
        for (float s : {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f, 1.2f}) {
          Vector2 p(base + up * s);
          if (glm::length(p - middle) > kBossReach) seen.push_back({p, 0.5f, Kind::Danger});
        }
      }
    }
  }
  if (seen.empty()) return std::nullopt;

  const Vector2 start(shooter->transform().position());
  const float speed = shooter->accelerationOfShooting /
                      std::max(0.01f, waiting->_rigidBody ? waiting->_rigidBody->mass() : 1.0f);
  const float halfWidth = 0.25f;
  const float tipAhead = 1.76f;
  const Vector2 centre(gm->foodTweener->transform().position());
  // Throw only while the turn is steady (a reversal would spoil the aim) and the target has settled.
  if (perceivedSteady_ < 12 || targetFrames_ < 30 + delayFrames_) return std::nullopt;
  const float omega = perceivedSpeed_;

  Chance chance;
  for (const Seen& s : seen) {
    // When the tip reaches the object's height, then a little later (the body is long).
    float t = std::max(0.0f, (s.position.y - (start.y + tipAhead)) / speed);
    Vector2 at = Turned(s.position, centre, omega, t + after);
    t = std::max(0.0f, (at.y - (start.y + tipAhead)) / speed) + after;
    for (float extra : {0.0f, 0.04f, 0.08f}) {
      Vector2 p = Turned(s.position, centre, omega, t + extra);
      float gap = std::fabs(p.x - start.x) - (halfWidth + s.radius);
      if (s.kind == Kind::Danger) {
        // A person who knows their taps land off by the timing error keeps that much clear.
        gap -= std::fabs(glm::radians(omega)) * glm::length(p - centre) * 2 * TimingError();
        chance.dangerMargin = std::min(chance.dangerMargin, gap);
      } else if (gap < 0) {
        chance.plainHit = true;
      }
    }
  }
  return chance;
}

void AutoPlayer::Update() {
  GamePlayManager* gm = GamePlayManager::Instance();
  if (!gm || reported_) return;
  const TBM::Player& p = TBM::Player::Instance();
  bool won = gm->state() == LevelState::won;
  bool lost = gm->state() == LevelState::lost;
  if (won || lost) {
    reported_ = true;
    std::printf("autoplay: level %d %s score %d gold %d lives %d frames %lld\n", level_, won ? "won" : "lost", p.score,
                p.gold, p.lifeCount, static_cast<long long>(Time::frameCount() - startFrame_));
    std::fflush(stdout);
    Application::Quit();
    return;
  }
  if (gm->foodTweener && Time::deltaTime() > 0) {
    float angle = gm->foodTweener->transform().eulerAngles().z;
    if (haveAngle_) {
      float delta = std::remainder(angle - lastAngle_, 360.0f);
      float speed = delta / Time::deltaTime();
      steadyFrames_ = std::fabs(speed - seenSpeed_) < 8.0f ? steadyFrames_ + 1 : 0;
      seenSpeed_ = speed;
    }
    lastAngle_ = angle;
    haveAngle_ = true;
  }
  // What the eye reports now is what was there a reaction delay ago.
  seen_.push_back({seenSpeed_, steadyFrames_});
  while (int(seen_.size()) > delayFrames_ + 1) seen_.pop_front();
  perceivedSpeed_ = seen_.front().speed;
  perceivedSteady_ = seen_.front().steady;
  // A stage that takes the same shape again is a new target too.
  const Object* target = gm->food.Get();
  if (target != target_ || gm->activeStage != targetStage_) {
    target_ = target;
    targetStage_ = gm->activeStage;
    targetFrames_ = 0;
  }
  ++targetFrames_;
  if (tapInFrames_ >= 0) {
    if (tapInFrames_-- == 0) Tap();
    return;
  }
  if (cooldown_ > 0) {
    --cooldown_;
    return;
  }
  // Below full skill the player aims for a moment a little ahead and its finger
  // lands around it: early or late by the timing error.
  const float error = TimingError();
  const float lead = 2 * error;
  std::optional<Chance> chance = ChanceAt(lead);
  if (!chance) return;
  ++waitedFrames_;
  bool impatient = float(waitedFrames_) * Time::deltaTime() >= patienceSeconds;
  // The widest miss of the dangers over about one turn of the plate.
  if (chance->plainHit && (chance->dangerMargin >= bestMargin_ || ++bestMarginAge_ > 120)) {
    bestMargin_ = chance->dangerMargin;
    bestMarginAge_ = 0;
  }
  bool bestChance = impatient && chance->plainHit && chance->dangerMargin >= bestMargin_ - 0.02f;
  if (chance->Safe() || bestChance) {
    if (!hand_) {
      Tap();
      return;
    }
    float landsIn = std::clamp(lead + error * Gaussian(), 0.0f, 2 * lead);
    tapInFrames_ = int(std::lround(landsIn * 60));
    if (tapInFrames_ == 0) {
      tapInFrames_ = -1;
      Tap();
    }
  }
}
