/*
 * Carries animated colours and sprite names to whichever drawing component an object has. Colour
 * is written and read by the same order of search, slot, then whole figure, then sprite renderer,
 * so a colour read comes from the component that a write would reach. An object with none of these
 * is left as it is.
 */
#include "platform/animation/AnimationTargets.h"

#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonDrawing.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

void ApplyAnimatedColor(GameObject& target, const glm::vec4& color) {
  if (auto* slot = target.GetComponent<SkeletonSlot>()) {
    slot->SetColor(color);
  } else if (auto* figure = target.GetComponent<SkeletonAnimation>()) {
    figure->SetColor(color);
  } else if (auto* sprite = target.GetComponent<SpriteRenderer>()) {
    sprite->color = Color(color.r, color.g, color.b, color.a);
  }
}

std::optional<glm::vec4> ReadAnimatedColor(const GameObject& target) {
  if (auto* slot = target.GetComponent<SkeletonSlot>()) return slot->color();
  if (auto* figure = target.GetComponent<SkeletonAnimation>()) return figure->color();
  if (auto* sprite = target.GetComponent<SpriteRenderer>()) {
    const Color& c = sprite->color;
    return glm::vec4(c.r, c.g, c.b, c.a);
  }
  // No value, rather than a black one, tells the caller that there is no colour here.
  return std::nullopt;
}

// A whole figure is not looked for here; without a slot the name goes to the sprite renderer.
void ApplyAnimatedSprite(GameObject& target, const std::string& sprite) {
  if (auto* slot = target.GetComponent<SkeletonSlot>()) {
    slot->SetAttachment(sprite);
  } else if (auto* renderer = target.GetComponent<SpriteRenderer>()) {
    renderer->SetSprite(sprite);
  }
}

void ShowAttachmentPicture(GameObject& picture, const SkeletonAttachment* attachment, const glm::vec4& tint,
                           int sortingOrder) {
  auto* renderer = picture.GetComponent<SpriteRenderer>();
  if (!attachment) return;  // the caller hides the object
  // The renderer is added with the first attachment shown and reused after that.
  if (!renderer) renderer = picture.AddComponent<SpriteRenderer>();
  renderer->SetSprite(attachment->sprite);
  renderer->SetPivot(attachment->pivot);
  renderer->color = Color(tint.r, tint.g, tint.b, tint.a);
  renderer->sortingOrder = sortingOrder;
}

}  // namespace engine
