#pragma once
// Settings of the 2D physics of the running engine: gravity, the fixed step and
// the collision matrix of the 32 layers (every pair collides until told otherwise).
#include <cstdint>

#include "platform/core/Transform.h"

namespace engine {

class Physics2D {
 public:
  static constexpr int kLayerCount = 32;

  static Vector2 gravity();
  static void SetGravity(const Vector2& gravity);

  // Seconds per physics step (0.02 by default); steps run from an accumulator.
  static float fixedStep();
  static void SetFixedStep(float seconds);

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // Bit b of a layer's mask: does this layer meet layer b.
  static uint32_t GetLayerCollisionMask(int layer);
  static void SetLayerCollisionMask(int layer, uint32_t mask);

  // Steps run so far in the running engine.
  static int64_t stepCount();

  // Readies the bookkeeping for this many more bodies and colliders, for objects
  // made ahead of play and switched off: their first wake takes no heap.
  static void Reserve(int bodies, int colliders);
};

}  // namespace engine
