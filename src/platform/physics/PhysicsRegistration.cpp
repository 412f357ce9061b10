/*
 * Ties a type name to each physics component class in ComponentRegistry, so that data can name the
 * component; the strings are what files must spell, so changing one breaks files that use the old
 * name.
 */
#include "platform/physics/PhysicsRegistration.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsSettings2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace engine {

void RegisterPhysicsComponents() {
  ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D");
  ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
  ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
  ComponentRegistry::Register<PolygonCollider2D>("PolygonCollider2D");
  ComponentRegistry::Register<PhysicsSettings2D>("PhysicsSettings2D");
}

}  // namespace engine
