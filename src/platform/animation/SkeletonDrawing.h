#pragma once
// How a figure's attachment object shows its picture.
#include <glm/vec4.hpp>

#include "platform/animation/SkeletonData.h"

namespace engine {

class GameObject;

// `attachment` null: the slot is empty.
void ShowAttachmentPicture(GameObject& picture, const SkeletonAttachment* attachment, const glm::vec4& tint,
                           int sortingOrder);

}  // namespace engine
