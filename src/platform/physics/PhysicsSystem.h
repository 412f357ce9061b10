#pragma once
// The engine subsystem that owns the 2D physics world: it keeps bodies and
// transforms in step both ways, runs the fixed steps, and delivers the contacts
// of each step after it. Made on first use by any physics component.
#include <cstdint>
#include <memory>

#include "platform/core/Engine.h"

namespace engine {

namespace physics_detail {
struct Impl;
}

class PhysicsSystem final : public EngineSystem {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  // The engine's physics, made if it has none yet.
  static PhysicsSystem& Of(Engine& engine);
  static PhysicsSystem& Current() { return Of(Engine::Current()); }

  void FixedStep(float step) override;
  void OnObjectChanged(GameObject& object) override;

  int64_t stepCount() const;
  physics_detail::Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<physics_detail::Impl> impl_;
};

}  // namespace engine
