#pragma once
// Shows a burst's particles, one pooled picture object per particle.
#include <vector>

#include "platform/core/Object.h"

namespace engine {

class GameObject;
class ParticleBurst;
struct Particle;

void DrawParticles(ParticleBurst& burst, const std::vector<Particle>& particles, std::vector<Ref<GameObject>>& pictures);

}  // namespace engine
