#pragma once
// Registers the animation and audio components (Animator, SkeletonAnimation,
// SkeletonSlot, ParticleBurst, AudioSource) so scenes and prefabs can name them.
namespace engine {

void RegisterMediaComponents();

}  // namespace engine
