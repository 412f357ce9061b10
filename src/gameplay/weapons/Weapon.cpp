/*
 * Takes a weapon from waiting through a throw to its outcome: a hold in the boss, an explosion, a
 * bounce or a settled throw at a wall. Awake records the starting values, and ReadyForNextThrow
 * puts them back so that the same object can be thrown again. In between, the physics callbacks
 * decide the outcome, using latch flags so that one throw isn't counted twice when several
 * contacts arrive. A bounce runs on as the Ricochet routine, which reports the miss and retires
 * the weapon.
 */
#include "gameplay/weapons/Weapon.h"

#include <cmath>

#include "gameplay/level/LevelEvents.h"
#include "gameplay/boss/Boss.h"
#include "gameplay/level/GamePlayManager.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "shell/player/SettingsManager.h"
#include "shell/ui/FloatingTextController.h"

using namespace engine;

namespace {
// The level controller, or in an online race the race controller.
ThrowSettlement* RunningLevel() {
  // The level manager wins when both exist. The result can still be null, so callers test it
  // before use.
  if (GamePlayManager* gm = GamePlayManager::Instance()) return gm;
  return Provided<ThrowSettlement>::Find();
}

// Compared with the percentage from GetIntersect: a body of area 2.0 holds once 0.3 of it lies
// inside, since 0.3 * 100 / 2.0 = 15.
constexpr float kOverlapNeeded = 15.0f;  // per cent of the body inside the boss
constexpr int kOverlapSteps = 40;
constexpr float kStep = 0.05f;
const Vector2 kBounceForce{500, -150};
}  // namespace

void Weapon::Describe(Fields<Weapon>& f) {
  f.Field("_collider", &Weapon::_collider)
      .Field("_rigidBody", &Weapon::_rigidBody)
      .Field("_bladeCollider", &Weapon::_bladeCollider)
      .Field("_handleCollider", &Weapon::_handleCollider)
      .Field("_shootAudioClip", &Weapon::_shootAudioClip)
      .Field("_useShine", &Weapon::_useShine)
      .Field("weaponAnimator", &Weapon::weaponAnimator)
      .Field("rikochetSound", &Weapon::rikochetSound)
      .Field("desiredRotation", &Weapon::desiredRotation)
      .Field("rotate", &Weapon::rotate)
      .Field("_useOwnRotate", &Weapon::_useOwnRotate)
      .Field("_rotation", &Weapon::_rotation)
      .Field("speed", &Weapon::speed);
}

// Sums 0 to countOfPiece, so each further piece is worth one point more than the last: 3 pieces
// give 0+1+2+3 = 6. Zero or a negative count gives 0.
int Weapon::GetReceivedPoints(int countOfPiece) {
  int points = 0;
  for (int i = 0; i <= countOfPiece; ++i) points += i;
  return points;
}

void Weapon::OnGetRotate() { _rotation = transform().eulerAngles(); }

// Missing references are looked up first, because the snapshot below reads the collider's enabled
// state. A collider that is absent is recorded as on, which has no effect later, since
// ReadyForNextThrow skips null colliders.
void Weapon::Awake() {
  if (!_rigidBody) _rigidBody = GetComponent<Rigidbody2D>();
  if (!_collider) _collider = GetComponent<PolygonCollider2D>();
  fresh_.desiredRotation = desiredRotation;
  fresh_.rotate = rotate;
  fresh_.speed = speed;
  fresh_.localScale = transform().localScale();
  fresh_._rotation = _rotation;
  fresh_.colliderOn = !_collider || _collider->enabled();
  fresh_.bladeOn = !_bladeCollider || _bladeCollider->enabled();
  fresh_.handleOn = !_handleCollider || _handleCollider->enabled();
  fresh_.tag = gameObject().tag();
  fresh_.layer = gameObject().layer();
}

void Weapon::Start() {
  // Thrown before its first frame, it flies on as thrown.
  if (!startedWaiting_ && !isFired) StartWaiting();
}

// Setting startedWaiting_ here keeps Start from launching a second Shine loop when the launcher
// has already put the weapon in waiting.
void Weapon::StartWaiting() {
  startedWaiting_ = true;
  state = WeaponState::idle;
  if (_useShine) StartRoutine(Shine());
  if (_useOwnRotate) transform().SetEulerAngles(_rotation);
}

// Undoes whatever the last throw changed. Routines stop first, so a Ricochet still under way can't
// go on shrinking the weapon or retire it again. The state stays as it was until StartWaiting sets
// it to idle. A new field that changes during a throw needs its reset here too.
void Weapon::ReadyForNextThrow() {
  StopAllRoutines();
  ricoshet = {};
  transform().SetParent(nullptr, false);
  transform().SetLocalScale(fresh_.localScale);
  desiredRotation = fresh_.desiredRotation;
  rotate = fresh_.rotate;
  speed = fresh_.speed;
  _rotation = fresh_._rotation;
  isFired = isInBoss = false;
  _bombTriggered = _bossTriggered = _collisionExist = _rikoshet = false;
  boss = nullptr;
  _polygonCollider2D = nullptr;
  forwardTest = Vector3(0.0f);
  gameObject().SetTag(fresh_.tag);
  gameObject().SetLayer(fresh_.layer);
  if (_collider) _collider->SetEnabled(fresh_.colliderOn);
  if (_bladeCollider) _bladeCollider->SetEnabled(fresh_.bladeOn);
  if (_handleCollider) _handleCollider->SetEnabled(fresh_.handleOn);
  if (_rigidBody) {
    _rigidBody->SetBodyType(RigidbodyType2D::Dynamic);
    _rigidBody->SetVelocity({0, 0});
    _rigidBody->SetAngularVelocity(0);
  }
  if (weaponAnimator) {
    weaponAnimator->SetEnabled(true);
    weaponAnimator->Rebind();
  }
}

// Loops without an exit of its own; it ends when its routines are stopped from outside, as
// ReadyForNextThrow does.
Routine Weapon::Shine() {
  for (;;) {
    co_await WaitForSeconds(float(Random::Range(2, 6)));
    if (weaponAnimator) weaponAnimator->SetTrigger("shine");
  }
}

void Weapon::Update() {
  // Speed is a rate per second: -50 over a 0.02 s frame adds -1 to the z angle, whatever the frame
  // rate.
  if (state == WeaponState::fly && rotate) transform().Rotate({0, 0, speed * Time::deltaTime()});
}

void Weapon::OnTriggerEnter2D(Collider2D& other) {
  if (state != WeaponState::fly) return;
  GamePlayManager* gm = GamePlayManager::Instance();
  if (other.CompareTag("BOSS") && !isInBoss) {
    // The boss may have several colliders; the latch lets only the first contact of a throw count.
    if (_bossTriggered) return;
    _bossTriggered = true;
    // The collider can sit on a child object, so the parents are searched when the object itself
    // has no Boss.
    boss = other.GetComponent<Boss>();
    if (!boss) boss = other.gameObject().GetComponentInParent<Boss>();
    if (gm && gm->IsSimpleGame()) {
      // The blade collider stays off while the weapon is shifted by the shooter's offset and
      // attached to the boss, and comes back on once the state is inBoss.
      if (_bladeCollider) _bladeCollider->SetEnabled(false);
      Shooter* shooter = Shooter::Instance();
      transform().SetPosition(transform().position() + (shooter ? shooter->offset : Vector3(0)));
      if (boss) transform().SetParent(&boss->transform(), true);
      OnHitInTheBoss();
      if (FloatingTextController* texts = FloatingTextController::Instance()) texts->CreateFloatingText("+1", transform());
      if (boss) boss->OnTakeDamage();
      state = WeaponState::inBoss;
      if (_bladeCollider) _bladeCollider->SetEnabled(true);
    } else if (boss) {
      // Any other collider shape leaves this null; GetIntersect then returns 0 and FixCollision
      // ends in a bounce.
      _polygonCollider2D = dynamic_cast<PolygonCollider2D*>(&other);
      Vector3 toBoss = boss->transform().position() - transform().position();
      // Normalizing a zero vector would divide by zero, so straight up stands in when both
      // positions coincide.
      FixCollision(glm::length(toBoss) > 0 ? glm::normalize(toBoss) : Vector3(0, 1, 0));
    }
    return;
  }
  if (other.CompareTag("Bomb") && !_bombTriggered) {
    _bombTriggered = true;
    // With all three colliders off, the weapon can't touch anything else while the explosion is
    // handled.
    if (_collider) _collider->SetEnabled(false);
    if (_bladeCollider) _bladeCollider->SetEnabled(false);
    if (_handleCollider) _handleCollider->SetEnabled(false);
    if (ThrowSettlement* level = RunningLevel()) level->OnBombExplosion(other.gameObject());
    Shooter::Retire(*this);
  }
}

// Shared ending for both boss paths: freezes the body, stops the spin and asks for the next
// weapon. The callers set the state to inBoss themselves afterwards.
void Weapon::OnHitInTheBoss() {
  if (_rigidBody) {
    _rigidBody->Sleep();
    _rigidBody->SetBodyType(RigidbodyType2D::Kinematic);
  }
  rotate = false;
  if (Shooter* s = Shooter::Instance()) s->CreateNewWeapon();
  isInBoss = true;
}

// Returns how much of the body lies inside the boss collider, in per cent. Zero also stands for a
// missing collider or a body without positive area, which avoids dividing by zero.
float Weapon::GetIntersect() {
  if (!_collider || !_polygonCollider2D) return 0;
  // Both outlines may be split into convex pieces: the overlap is the sum over
  // every pair, the body's area the sum of its own pieces.
  std::vector<Vector2> corners;
  // The member vector is cleared rather than recreated, so its storage is reused across the many
  // calls FixCollision makes.
  std::vector<ConvexPolygon2D>& body = _bodyPieces;
  body.clear();
  float area = 0;
  for (int i = 0; i < _collider->pieceCount(); ++i) {
    _collider->GetWorldPiece(i, corners);
    body.emplace_back(corners);
    area += body.back().SignedPolygonArea();
  }
  if (area <= 0) return 0;
  float overlap = 0;
  for (int j = 0; j < _polygonCollider2D->pieceCount(); ++j) {
    _polygonCollider2D->GetWorldPiece(j, corners);
    ConvexPolygon2D bossPiece(corners);
    for (const ConvexPolygon2D& piece : body) {
      _intersecRegion = _geometryHelper.GetIntersectionOfPolygons(piece, bossPiece);
      overlap += _intersecRegion.SignedPolygonArea();
    }
  }
  return overlap * 100.0f / area;
}

void Weapon::FixCollision(const Vector3& forward) {
  forwardTest = forward;
  if (_rigidBody) {
    // The body becomes kinematic with no velocity, so that physics doesn't move it while the loop
    // below sets its position by hand.
    _rigidBody->SetBodyType(RigidbodyType2D::Kinematic);
    _rigidBody->SetVelocity({0, 0});
  }
  if (boss) transform().SetParent(&boss->transform(), true);
  transform().SetPosition(transform().position() + Vector3(0, 0.1f, 0));
  // The overlap is tested before each step, so a weapon already deep enough doesn't move. The
  // bounce comes when moves reaches 40, after the 41st step, or about 2.05 units of travel at 0.05
  // each.
  for (int moves = 0;; ++moves) {
    if (GetIntersect() >= kOverlapNeeded) break;
    Vector3 here = transform().position();
    // The direction is worked out anew from the current position; z is dropped so the creep stays
    // in the plane.
    Vector3 towards = boss ? boss->transform().position() - here : forward;
    towards.z = 0;
    if (glm::length(towards) > 0) towards = glm::normalize(towards);
    transform().SetPosition(here + towards * kStep);
    if (moves + 1 > kOverlapSteps) {
      // No hold found: it bounces off.
      std::string_view in = boss ? std::string_view(boss->gameObject().name()) : "?";
      Log::Debug("{0} found no hold in {1}", gameObject().name(), in);
      transform().SetParent(nullptr, true);
      // Forces act on dynamic bodies only, so the type changes back before kBounceForce is added.
      if (_rigidBody) _rigidBody->SetBodyType(RigidbodyType2D::Dynamic);
      if (!ricoshet.IsRunning()) ricoshet = StartRoutine(Ricochet());
      if (_rigidBody) _rigidBody->AddForce(kBounceForce);
      return;
    }
  }
  OnHitInTheBoss();
  if (FloatingTextController* texts = FloatingTextController::Instance()) texts->CreateFloatingText("+1", transform());
  if (boss) boss->OnTakeDamage();
  state = WeaponState::inBoss;
  if (_bladeCollider) _bladeCollider->SetEnabled(true);
}

void Weapon::OnCollisionEnter2D(Collision2D& collision) {
  GameObject* other = collision.gameObject;
  if (!other) return;
  if (!other->CompareTag("Wall")) {
    if (state == WeaponState::inBoss) {
      // A stuck weapon that is struck drops its main collider, while the flying one handles the
      // bounce in its own callback.
      if (_collider) _collider->SetEnabled(false);
      return;
    }
    Weapon* otherWeapon = other->GetComponent<Weapon>();
    bool bothStuck = otherWeapon && isInBoss && otherWeapon->isInBoss;
    // Only a flying weapon that hasn't reached the boss or a wall can bounce off another weapon.
    if (state == WeaponState::fly && otherWeapon && !bothStuck && !_collisionExist && !_bossTriggered) {
      if (SettingsManager::Instance().isSoundTurnedOn && rikochetSound) rikochetSound->Play();
      _rikoshet = true;
      Log::Debug("{0} bounced off {1}", gameObject().name(), other->name());
      if (_collider) _collider->SetEnabled(false);
      if (_bladeCollider) _bladeCollider->SetEnabled(false);
      if (_handleCollider) _handleCollider->SetEnabled(false);
      if (!ricoshet.IsRunning()) ricoshet = StartRoutine(Ricochet());
    }
    return;
  }
  // A weapon that bounced off another is already reported by Ricochet, so touching a wall must not
  // settle the throw as well.
  if (_collisionExist || _rikoshet) return;
  _collisionExist = true;
  if (ThrowSettlement* level = RunningLevel()) level->SettleThrow(*this);
}

// Runs about 2.5 s: half a second until the miss is reported, one second of falling, one second of
// shrinking.
Routine Weapon::Ricochet() {
  if (ThrowSettlement* level = RunningLevel()) level->SetPiecesOnKnife(0);
  if (!isInBoss && _rigidBody) _rigidBody->AddForce(kBounceForce);
  SettingsManager::Instance().PlayPopVibration();
  co_await WaitForSeconds(0.5f);
  if (Shooter* s = Shooter::Instance()) s->CreateNewWeapon();
  // The level is looked up again because it may have changed during the wait.
  if (ThrowSettlement* level = RunningLevel()) level->OnMishit(1);
  LevelEvents::Of().updateUI.Raise();
  co_await WaitForSeconds(1.0f);
  // The starting scale is kept so the shrink is linear: at 0.25 s the weapon has 75 % of it.
  // Scaling the current value each frame would compound.
  Vector3 from = transform().localScale();
  for (float elapsed = 0; elapsed < 1.0f; elapsed += Time::deltaTime()) {
    transform().SetLocalScale(from * (1.0f - elapsed));
    co_await NextFrame();
  }
  Shooter::Retire(*this);
}
