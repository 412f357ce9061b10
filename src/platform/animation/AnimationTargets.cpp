#include "platform/animation/AnimationTargets.h"

#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonDrawing.h"
#include "platform/core/GameObject.h"

namespace engine {

void ApplyAnimatedColor(GameObject& target, const glm::vec4& color) {
  if (auto* slot = target.GetComponent<SkeletonSlot>()) {
    slot->SetColor(color);
    return;
  }
  if (auto* figure = target.GetComponent<SkeletonAnimation>()) {
    figure->SetColor(color);
    return;
  }
}

std::optional<glm::vec4> ReadAnimatedColor(const GameObject& target) {
  if (auto* slot = target.GetComponent<SkeletonSlot>()) return slot->color();
  if (auto* figure = target.GetComponent<SkeletonAnimation>()) return figure->color();
  return std::nullopt;
}

void ApplyAnimatedSprite(GameObject& target, const std::string& sprite) {
  if (auto* slot = target.GetComponent<SkeletonSlot>()) {
    slot->SetAttachment(sprite);
    return;
  }
}

// Drawing comes with the sprite renderer; until then the attachment object only carries placement.
void ShowAttachmentPicture(GameObject&, const SkeletonAttachment*, const glm::vec4&, int) {}

}  // namespace engine
