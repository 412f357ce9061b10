#include "gameplay/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gameplay/boss/Boss.h"
#include "gameplay/cat/CurvedPaths.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/Food.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace engine;

enum class Kind { Plain, Danger };

// Something the player sees: where it is, how big, and how it moves (turning with
// the holder, or flying with a velocity of its own).
struct AutoPlayer::Seen {
  Vector2 position;
  float radius;
  Kind kind;
  bool flying = false;
  Vector2 velocity{0, 0};
};

namespace {
// How far from its middle a boss of a simple level takes weapons (its outline, roughly).
constexpr float kBossReach = 1.75f;
// The two bosses of a challenge turn far from the middle: their stuck weapons sweep
// wide and fast, so the player leaves them this much room.
constexpr float kBossChallengeRoom = 0.3f;

// Where a point turning with the holder will be `t` seconds from now.
Vector2 Turned(Vector2 p, Vector2 centre, float degreesPerSecond, float t) {
  float a = glm::radians(degreesPerSecond * t);
  Vector2 d = p - centre;
  return centre + Vector2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
}

// How far the boss's outline reaches from its middle, as drawn now.
float ReachOf(const Boss& boss) {
  const PolygonCollider2D* outline = boss.GetComponent<PolygonCollider2D>();
  if (!outline || !outline->enabled()) return 0;
  Vector2 middle(boss.transform().position());
  std::vector<Vector2> corners;
  float reach = 0;
  for (int i = 0; i < outline->pieceCount(); ++i) {
    outline->GetWorldPiece(i, corners);
    for (const Vector2& c : corners) reach = std::max(reach, glm::length(c - middle));
  }
  return reach;
}
}  // namespace

void AutoPlayer::Start() {
  GamePlayManager* gm = GamePlayManager::Instance();
  level_ = gm ? gm->activeLevel : 0;
  if (gm && gm->IsTimeGame()) what_ = Format("time challenge {0}", gm->GetCurrentLevelTimeData() + 1);
  else if (gm && gm->IsBossGame()) what_ = Format("boss challenge {0}", gm->GetCurrentLevelBossData() + 1);
  else what_ = Format("level {0}", level_);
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

void AutoPlayer::SeeFood(GameObject& target, std::vector<Seen>& seen) const {
  Food* food = target.GetComponent<Food>();
  if (!food) return;
  for (auto& piece : food->foodsPieces) {
    if (!piece || !piece->activeInHierarchy()) continue;
    bool bomb = piece->CompareTag("Bomb");
    seen.push_back({Vector2(piece->transform().position()), bomb ? 0.66f : 0.35f, bomb ? Kind::Danger : Kind::Plain});
  }
}

void AutoPlayer::SeeBoss(GameObject& target, std::vector<Seen>& seen) const {
  Boss* boss = target.GetComponent<Boss>();
  if (!boss) return;
  float reach = ReachOf(*boss);
  if (reach <= 0) return;  // breaking: it takes no more weapons
  float scale = reach / kBossReach;
  Vector2 middle(boss->transform().position());
  if (boss->health > 0) seen.push_back({middle, 1.2f * scale, Kind::Plain});
  for (Transform* child : boss->transform().children()) {
    if (Weapon* stuck = child->gameObject().GetComponent<Weapon>(); stuck && stuck->isInBoss) {
      // The part of a stuck weapon that sticks out of the boss is in the way;
      // a new weapon sticks in the boss before it could reach the rest.
      Vector3 base = child->position();
      Vector3 up = child->up();
      for (float s : {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f, 1.2f}) {
        Vector2 p(base + up * s);
        if (glm::length(p - middle) > reach) seen.push_back({p, 0.5f, Kind::Danger});
      }
    }
  }
}

void AutoPlayer::SeeFlyingPieces(std::vector<Seen>& seen) const {
  for (const Track& t : tracks_) {
    if (t.frames < 4) continue;  // not watched long enough to tell its way
    const GameObject* piece = static_cast<const GameObject*>(t.piece);
    bool bomb = piece->CompareTag("Bomb");
    seen.push_back({t.position, bomb ? 0.9f : 0.45f, bomb ? Kind::Danger : Kind::Plain, true, t.velocity});
  }
}

void AutoPlayer::TrackFlyingPieces() {
  GamePlayManager* gm = GamePlayManager::Instance();
  std::vector<Track> next;
  if (gm && gm->IsTimeGame()) {
    for (auto& mover : gm->_curvedPiace) {
      if (!mover || !mover->foodPiece) continue;
      GameObject& piece = mover->foodPiece->gameObject();
      if (!piece.activeInHierarchy()) continue;  // cut
      Vector2 at(piece.transform().position());
      Track track{&piece, at, {0, 0}, 1};
      for (const Track& old : tracks_) {
        if (old.piece != &piece) continue;
        Vector2 v = Time::deltaTime() > 0 ? (at - old.position) / Time::deltaTime() : old.velocity;
        // Smoothed: a piece chases a point ahead on its curve in small steps.
        track.velocity = old.frames > 1 ? old.velocity * 0.6f + v * 0.4f : v;
        track.frames = old.frames + 1;
      }
      next.push_back(track);
    }
  }
  tracks_.swap(next);
}

std::optional<AutoPlayer::Chance> AutoPlayer::ChanceAt(float after) const {
  GamePlayManager* gm = GamePlayManager::Instance();
  Shooter* shooter = Shooter::Instance();
  if (!gm || !shooter || !gm->foodTweener) return std::nullopt;
  if (!gm->shootPanel || !gm->shootPanel->activeInHierarchy()) return std::nullopt;
  Weapon* waiting = shooter->weapon ? shooter->weapon->GetComponent<Weapon>() : nullptr;
  if (!waiting || waiting->isFired) return std::nullopt;

  std::vector<Seen> seen;
  if (gm->IsTimeGame()) {
    SeeFlyingPieces(seen);
  } else {
    for (GameObject* target : {gm->food.Get(), gm->food1.Get()}) {
      if (!target) continue;
      SeeFood(*target, seen);
      SeeBoss(*target, seen);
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
  if (!gm->IsTimeGame() && (perceivedSteady_ < 12 || targetFrames_ < 30 + delayFrames_)) return std::nullopt;
  const float omega = perceivedSpeed_;

  auto at = [&](const Seen& s, float t) {
    return s.flying ? s.position + s.velocity * t : Turned(s.position, centre, omega, t);
  };
  Chance chance;
  if (gm->IsBossGame()) chance.neededMargin = kBossChallengeRoom;
  for (const Seen& s : seen) {
    // When the tip reaches the object's height, then a little later (the body is long).
    float t = std::max(0.0f, (s.position.y - (start.y + tipAhead)) / speed);
    t = std::max(0.0f, (at(s, t + after).y - (start.y + tipAhead)) / speed) + after;
    for (float extra : {0.0f, 0.04f, 0.08f}) {
      Vector2 p = at(s, t + extra);
      float gap = std::fabs(p.x - start.x) - (halfWidth + s.radius);
      if (s.kind == Kind::Danger) {
        // A person who knows their taps land off by the timing error keeps that much clear.
        float drift = s.flying ? glm::length(s.velocity) : std::fabs(glm::radians(omega)) * glm::length(p - centre);
        gap -= drift * 2 * TimingError();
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
    std::printf("autoplay: %s %s score %d gold %d lives %d frames %lld\n", what_.c_str(), won ? "won" : "lost",
                p.score, p.gold, p.lifeCount, static_cast<long long>(Time::frameCount() - startFrame_));
    std::fflush(stdout);
    if (!endsRun) return;
    // In a window the end screen stays up a moment for whoever watches.
    if (engine::Engine::Current().options().headless) Application::Quit();
    else StartRoutine(QuitSoon());
    return;
  }
  TrackFlyingPieces();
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
  const Object* target = gm->food ? gm->food.Get() : gm->food1.Get();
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
  // No patience in a time challenge: new pieces keep coming, a miss costs a life.
  bool impatient = !gm->IsTimeGame() && float(waitedFrames_) * Time::deltaTime() >= patienceSeconds;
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

Routine AutoPlayer::QuitSoon() {
  co_await WaitForSeconds(3);
  Application::Quit();
}
