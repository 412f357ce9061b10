#pragma once
// The root of a UI tree. A screen-space canvas spans the 1080 × 1920 reference
// screen and is drawn over the world; a world-space canvas is a rectangle of its
// own size placed by its object's transform (a boss's health bar, floating texts).
// Children are drawn in hierarchy order, later siblings on top.
#include <glm/vec2.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

// Clips the drawing (and the pointer) of an element's children to its rectangle.
class RectMask2D : public Component {};

class Canvas : public Component, public Drawable {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  int sortingLayer = 0;
  Vector2 referenceResolution{1080.0f, 1920.0f};

  // The root rectangle's size in canvas units.
  Vector2 RootSize() const;
  // Canvas units (relative to the root's pivot, y up) to target pixels.
  glm::vec2 ToPixel(glm::vec2 canvasPoint) const;

  // Places every element (RectTransform::screenRect) and lists the raycast targets.
  void Layout();
  // The top-most raycast target under `pixel` (top-left origin), or null.
  Graphic* Raycast(glm::vec2 pixel) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Draw(RenderContext& context) override;
  bool IsOverlay() const override { return renderMode == RenderMode::ScreenSpaceOverlay; }
  int DrawLayer() const override { return sortingLayer; }
  int DrawOrder() const override { return sortingOrder; }
  float DrawDepth() const override;

 private:
  struct Mapping {
    glm::vec2 origin{0.0f};
    glm::vec2 scale{1.0f};
  };
  struct Hit {
    Graphic* graphic;
    RectF rect;
    RectF clip;
    bool clipped;
  };
  void Walk(Transform& node, const Mapping& parent, Vector2 parentSize, Vector2 parentPivot, bool isRoot,
            RenderContext* draw, bool clipped, RectF clip);
  RectF PixelRect(const Mapping& m, Vector2 size, Vector2 pivot) const;
  float PixelScale() const;

  std::vector<Hit> hits_;
  RenderSystem* system_ = nullptr;
  bool registered_ = false;
  float pixelScale_ = 1.0f;
};

}  // namespace engine::ui
