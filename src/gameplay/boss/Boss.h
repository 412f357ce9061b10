#pragma once
// A boss: takes stuck weapons instead of losing pieces, and breaks when its health is gone.
#include <vector>

#include "platform/Engine.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"

namespace engine {
class AudioSource;
namespace ui {
class Slider;
}
}  // namespace engine

class Boss : public engine::Component {
 public:
  engine::Ref<engine::GameObject> items;
  float health = 300;
  float maxHealth = 300;
  float damage = 100;
  float timeForSmoothUpdateSlider = 0.3f;
  engine::Ref<engine::AudioSource> soundSource, deathSound;
  std::vector<engine::PrefabRef> bossDeathTemplates;
  std::vector<engine::PrefabRef> brokenDishes;
  engine::RoutineHandle healthBarRoutine;
  engine::Ref<engine::ui::Slider> healhtbar;
  // Where the boss's own bar floats, above its middle (world units); the bar is made at start.
  engine::Vector2 healthBarOffset{0, 2.6f};
  // The bar's value, 0..1, also when no bar is drawn.
  float healthBarValue = 1;

  void OnTakeDamage();
  void CatchWeapon(engine::GameObject& collisionObject);
  void OnDeath();

  void Start() override;
  // Makes its health bar now, switched off until it starts (for a boss made ahead).
  void PrepareHealthBar();
  void LateUpdate() override;
  void OnDestroy() override;

  static void Describe(engine::Fields<Boss>& f);

 private:
  engine::Routine GlideHealthBar(float to);
  void ShowHealth(float value);
  engine::Routine Death();
  bool dying_ = false;
  engine::Ref<engine::GameObject> healthBarObject_;
};

// A shard of a broken boss: pushed away, spins, gone after 3 s.
class BrokenDishes : public engine::Component {
 public:
  float rotationSpeed = 4;
  engine::Vector2 forceDirection{0, 0};
  void Start() override;
  void Update() override;
  static void Describe(engine::Fields<BrokenDishes>& f) {
    f.Field("rotationSpeed", &BrokenDishes::rotationSpeed).Field("forceDirection", &BrokenDishes::forceDirection);
  }
};

// The holder of a boss challenge's two boss positions.
class BossChallangeParents : public engine::Component {
 public:
  engine::Ref<engine::Transform> _challangeBossParent1, _challangeBossParent2;
  engine::Transform* ChallangeBossParent1() const { return _challangeBossParent1.Get(); }
  engine::Transform* ChallangeBossParent2() const { return _challangeBossParent2.Get(); }
  static void Describe(engine::Fields<BossChallangeParents>& f) {
    f.Field("_challangeBossParent1", &BossChallangeParents::_challangeBossParent1)
        .Field("_challangeBossParent2", &BossChallangeParents::_challangeBossParent2);
  }
};
