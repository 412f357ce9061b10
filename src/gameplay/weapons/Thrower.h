#pragma once
// The tap-to-aim thrower: a press sends an axe from the side of the screen to the
// pressed point, where it cuts for a tenth of a second.
#include <vector>

#include "foundation/SingleInstance.h"
#include "platform/Engine.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"
#include "platform/physics/PolygonCollider2D.h"

class Thrower : public SingleInstance<Thrower> {
 public:
  static constexpr float kPressDepth = 10;

  static Thrower* Instance() { return Find(); }

  engine::PrefabRef weaponTemplate;  // the axe holder; its first child carries the AxeWaepon
  std::vector<engine::Ref<engine::GameObject>> weapons;

  // `pos` is a screen point; its z is the depth in front of the camera.
  void Shoot(const engine::Vector3& pos);
  // A press on the thrower's panel at a screen point.
  void OnPress(engine::Vector2 screen) { Shoot({screen.x, screen.y, kPressDepth}); }
  void DeleteAllWeapons();


  static void Describe(engine::Fields<Thrower>& f) { f.Field("weaponTemplate", &Thrower::weaponTemplate); }

 private:
};

class AxeWaepon : public engine::Component {
 public:
  static constexpr float kFlightTime = 0.3f;
  static constexpr float kCutTime = 0.1f;
  static constexpr float kSpinPerFrame = 8;

  int pieceCount = 0;
  bool hitBoss = false;
  engine::Ref<engine::GameObject> wrapper;
  engine::Vector3 pos{2, -1, 0};
  engine::RoutineHandle shooting;
  engine::Ref<engine::PolygonCollider2D> collid;

  // Starts the flight towards a world point.
  void Shootin(const engine::Vector3& target);

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnCollisionEnter2D(engine::Collision2D& collision) override;

  static void Describe(engine::Fields<AxeWaepon>& f) {
    f.Field("pieceCount", &AxeWaepon::pieceCount)
        .Field("hitBoss", &AxeWaepon::hitBoss)
        .Field("pos", &AxeWaepon::pos)
        .Field("collid", &AxeWaepon::collid);
  }

 private:
  engine::Routine Flight(engine::Vector3 target, float duration);
  void FindParts();
};
