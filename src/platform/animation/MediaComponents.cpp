#include "platform/animation/MediaComponents.h"

#include "platform/animation/Animator.h"
#include "platform/animation/ParticleBurst.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/ComponentRegistry.h"

namespace engine {

void RegisterMediaComponents() {
  ComponentRegistry::Register<Animator>("Animator");
  ComponentRegistry::Register<SkeletonAnimation>("SkeletonAnimation");
  // Slots are made by their figure; registered so that copying a figure's parts is quiet.
  ComponentRegistry::Register<SkeletonSlot>("SkeletonSlot");
  ComponentRegistry::Register<ParticleBurst>("ParticleBurst");
  ComponentRegistry::Register<AudioSource>("AudioSource");
}

}  // namespace engine
