/*
 * Copies one component's settings into the global Physics2D state. Apply opens every layer pair
 * before it closes the listed ones, so pairs ignored earlier do not linger, and a malformed pair
 * is logged and skipped while the rest still apply.
 */
#include "platform/physics/PhysicsSettings2D.h"

#include <cmath>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics2D.h"

namespace engine {

void PhysicsSettings2D::Apply() const {
  Physics2D::SetGravity(gravity);
  // Zero, negative, infinite and NaN steps leave the current one alone.
  if (fixedStep > 0 && std::isfinite(fixedStep)) Physics2D::SetFixedStep(fixedStep);
  for (int layer = 0; layer < Physics2D::kLayerCount; ++layer) Physics2D::SetLayerCollisionMask(layer, ~0u);
  for (size_t i = 0; i < ignoreLayerCollisions.size(); ++i) {
    const std::vector<int>& pair = ignoreLayerCollisions[i];
    bool valid = pair.size() == 2;
    for (int layer : pair) valid = valid && layer >= 0 && layer < Physics2D::kLayerCount;
    if (!valid) {
      Log::Error(Format("PhysicsSettings2D on '{0}': ignoreLayerCollisions[{1}] is not a pair of layers 0..31",
                        name(), i));
      continue;
    }
    Physics2D::IgnoreLayerCollision(pair[0], pair[1]);
  }
}

}  // namespace engine
