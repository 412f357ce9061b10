#pragma once
// Gives its object a PolygonCollider2D shaped like the SpriteRenderer's picture,
// and shapes it again whenever the picture (or its pivot or scale) changes.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/render/Outline.h"

namespace engine {

class PolygonCollider2D;
class SpriteRenderer;

class OutlineCollider : public Component {
 public:
  OutlineOptions options;

  // Traces the picture now; false (logged) when there is no usable picture.
  bool Rebuild();
  PolygonCollider2D* collider() const;

  void Awake() override;
  void LateUpdate() override;

 private:
  uint64_t builtVersion_ = 0;
};

}  // namespace engine
