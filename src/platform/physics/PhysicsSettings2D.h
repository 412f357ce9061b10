#pragma once
// A scene's physics set-up, as data: gravity, the fixed step and the layer pairs
// that do not meet. Applied when the component wakes; the matrix it leaves has
// every other pair meeting.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/data/Fields.h"

namespace engine {

class PhysicsSettings2D final : public Component {
 public:
  static void Describe(Fields<PhysicsSettings2D>& f) {
    f.Field("gravity", &PhysicsSettings2D::gravity)
        .Field("fixedStep", &PhysicsSettings2D::fixedStep)
        .Field("ignoreLayerCollisions", &PhysicsSettings2D::ignoreLayerCollisions);
  }

  void Awake() override { Apply(); }
  void Apply() const;

  Vector2 gravity{0.0f, -9.81f};
  float fixedStep = 0;  // 0: keep the engine's
  std::vector<std::vector<int>> ignoreLayerCollisions;  // pairs [a, b]
};

}  // namespace engine
