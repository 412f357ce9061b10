#pragma once
// A throwable weapon: cuts pieces on its way (they react themselves), blows up
// a bomb it touches, sticks into a boss, bounces off a stuck weapon and settles
// the throw at the wall above the food.
#include "gameplay/weapons/ConvexPolygon2D.h"
#include "gameplay/weapons/Shooter.h"
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class PolygonCollider2D;
class Rigidbody2D;
}  // namespace engine
class Boss;

class Weapon : public engine::Component {
 public:
  using WeaponState = Shooter::WeaponState;

  engine::Ref<engine::PolygonCollider2D> _collider;
  engine::Ref<engine::Rigidbody2D> _rigidBody;
  engine::Ref<engine::PolygonCollider2D> _bladeCollider;
  engine::Ref<engine::PolygonCollider2D> _handleCollider;
  engine::AssetPath _shootAudioClip;
  bool _useShine = false;
  engine::Ref<engine::Animator> weaponAnimator;
  engine::Ref<engine::AudioSource> rikochetSound;
  ConvexPolygon2D _intersecRegion;
  float desiredRotation = 0;
  bool isFired = false;
  bool isInBoss = false;
  bool rotate = false;
  WeaponState state = WeaponState::idle;
  bool _bombTriggered = false;
  bool _bossTriggered = false;
  engine::Ref<engine::PolygonCollider2D> _polygonCollider2D;
  engine::Ref<Boss> boss;
  bool _collisionExist = false;
  GeometryHelper _geometryHelper;
  bool _useOwnRotate = false;
  engine::Vector3 _rotation{0.0f};
  engine::RoutineHandle ricoshet;
  bool _rikoshet = false;
  engine::Vector3 forwardTest{0.0f};
  float speed = -50;

  const engine::AssetPath& ShootAudioClip() const { return _shootAudioClip; }
  static int GetReceivedPoints(int countOfPiece);
  void OnGetRotate();
  void OnHitInTheBoss();
  // Creeps towards the boss until 15 % of the body overlaps it, or bounces.
  void FixCollision(const engine::Vector3& forward);
  float GetIntersect();

  // A thrown weapon that is done goes back to its launcher's spares; taken
  // again it is as fresh from its prefab: waiting, unparented, whole colliders.
  void ReadyForNextThrow();
  // Waiting at the launch point (shine, own rotation); again after each ReadyForNextThrow.
  void StartWaiting();
  engine::PrefabRef madeFrom;  // the prefab it was made from, for the launcher's spares

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnCollisionEnter2D(engine::Collision2D& collision) override;

  static void Describe(engine::Fields<Weapon>& f);

 private:
  engine::Routine Shine();
  engine::Routine Ricochet();
  struct Fresh {
    float desiredRotation = 0;
    bool rotate = false;
    float speed = 0;
    engine::Vector3 localScale{1.0f};
    engine::Vector3 _rotation{0.0f};
    bool colliderOn = true, bladeOn = true, handleOn = true;
    std::string tag;
    int layer = 0;
  } fresh_;
  bool startedWaiting_ = false;  // a spare made ahead waits from its first take, not again at Start
  std::vector<ConvexPolygon2D> _bodyPieces;  // the body's outline in world space, kept between steps
};
