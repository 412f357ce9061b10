#pragma once
// The launcher: keeps one weapon waiting at the launch point and throws it on a tap.
#include <vector>

#include "foundation/SingleInstance.h"
#include "gameplay/weapons/WeaponData.h"
#include "platform/Engine.h"

namespace engine {
class AudioSource;
class Rigidbody2D;
}

class Weapon;

class Shooter : public SingleInstance<Shooter> {
 public:
  enum class WeaponState { idle = 0, fly = 1, entering = 2, inBoss = 3 };

  static Shooter* Instance() { return Find(); }

  engine::Ref<engine::AudioSource> weponShootingSoundSource;
  engine::Ref<engine::GameObject> weaponsShadow;
  engine::PrefabRef weaponTemplate;
  engine::Vector2 shootDirection{0, 1};
  float accelerationOfShooting = 30;
  float accelerationOfRotation = 1;
  // The catalogue, handed over by the weapons screen; the choice is held by id only.
  std::vector<WeaponData> allWeapons;
  engine::Ref<engine::GameObject> weapon;
  int activeWeaponID = 1;
  engine::Vector3 offset{0, 0.3f, 0};
  bool _allowShoot = true;
  bool _gameIsOver = false;

  void Shoot();
  void CreateNewWeapon();
  // A thrown weapon that is done (settled, blown up, bounced away): kept
  // switched off among the launcher's spares, or destroyed with no launcher.
  static void Retire(Weapon& weapon);
  // Makes spares of the chosen weapon until `count` wait (before play: a boss holds one per hit).
  void PrepareSpares(int count);
  void DeleteWeapon();
  void SelectWeapon();
  void SelectWeaponData(const WeaponData& wd);
  // The catalogue entry of activeWeaponID; nullptr while it is not in the catalogue.
  const WeaponData* activeWeaponData() const;
  void AllowShoot(bool allow) { _allowShoot = allow; }
  void AllowSpawn() { _gameIsOver = false; }
  void DeniedSpawn() { _gameIsOver = true; }

  void Start() override;
  void OnDisable() override;

  static void Describe(engine::Fields<Shooter>& f);

  // The farthest a thrown weapon may move in one physics step (the physics
  // engine's per-step limit): farther, it could pass a thin piece unseen.
  static constexpr float kMaxStepTravel = 2.0f;
  // The throw's impulse for this body: accelerationOfShooting, or less for a
  // weapon so light that it would pass kMaxStepTravel (said once per weapon).
  float LaunchImpulse(const engine::Rigidbody2D& body) const;

 private:
  // A spare of weaponTemplate made ready to wait at the launch point, or nullptr.
  engine::GameObject* TakeSpare();
  mutable engine::Ref<engine::GameObject> warnedLightWeapon_;
  std::vector<engine::Ref<Weapon>> spares_;
};
