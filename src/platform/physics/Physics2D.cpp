/*
 * Passes the physics settings through to the running engine's world and clock. The collision
 * matrix is one 32-bit mask per layer, and both setters write a pair into both layers' masks, so
 * either row gives the same answer. After a change every fixture is filtered again, so that
 * contacts already there follow the new matrix. Layers outside the range are logged and the call
 * has no effect.
 */
#include "platform/physics/Physics2D.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsSystem.h"

namespace engine {

using namespace physics_detail;

namespace {
bool ValidLayer(int layer) {
  if (layer >= 0 && layer < Physics2D::kLayerCount) return true;
  Log::Error(Format("Physics2D: layer {0} is outside 0..31", layer));
  return false;
}
}  // namespace

Vector2 Physics2D::gravity() { return FromB2(CurrentImpl().world.GetGravity()); }

void Physics2D::SetGravity(const Vector2& gravity) {
  if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y)) return;
  CurrentImpl().world.SetGravity(ToB2(gravity));
}

float Physics2D::fixedStep() { return Time::fixedDeltaTime(); }
void Physics2D::SetFixedStep(float seconds) { Time::SetFixedDeltaTime(seconds); }

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return;
  Impl& impl = CurrentImpl();
  // Layers 3 and 5: bit 5 changes in row 3 and bit 3 in row 5.
  uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
  if (ignore) {
    impl.masks[layerA] &= ~bitB;
    impl.masks[layerB] &= ~bitA;
  } else {
    impl.masks[layerA] |= bitB;
    impl.masks[layerB] |= bitA;
  }
  impl.RefilterAll();
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
  return ((CurrentImpl().masks[layerA] >> layerB) & 1u) == 0;
}

uint32_t Physics2D::GetLayerCollisionMask(int layer) {
  // The same 0 as for a layer that meets nothing; only the log tells them apart.
  if (!ValidLayer(layer)) return 0;
  return CurrentImpl().masks[layer];
}

void Physics2D::SetLayerCollisionMask(int layer, uint32_t mask) {
  if (!ValidLayer(layer)) return;
  Impl& impl = CurrentImpl();
  // The matrix is symmetric: a row also sets the matching column.
  for (int other = 0; other < kLayerCount; ++other) {
    // Mask 1 for layer 2 leaves it meeting layer 0 alone: row 0 gains bit 2 and every other row
    // loses it. When `other` is the layer itself, both writes touch the same bit.
    bool meets = (mask >> other) & 1u;
    if (meets) {
      impl.masks[layer] |= 1u << other;
      impl.masks[other] |= 1u << layer;
    } else {
      impl.masks[layer] &= ~(1u << other);
      impl.masks[other] &= ~(1u << layer);
    }
  }
  impl.RefilterAll();
}

int64_t Physics2D::stepCount() { return CurrentImpl().steps; }

void Physics2D::Reserve(int bodies, int colliders) { CurrentImpl().Reserve(bodies, colliders); }

}  // namespace engine
