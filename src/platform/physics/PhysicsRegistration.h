#pragma once
// Makes the physics components nameable in scene and prefab files.
namespace engine {
void RegisterPhysicsComponents();
}
