#include "platform/animation/ParticleDrawing.h"

#include "platform/animation/ParticleBurst.h"

namespace engine {

// Drawing comes with the sprite renderer.
void DrawParticles(ParticleBurst&, const std::vector<Particle>&, std::vector<Ref<GameObject>>&) {}

}  // namespace engine
