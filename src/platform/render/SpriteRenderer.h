#pragma once
// Draws an SVG picture at its object's placement: the pivot sits on the object's
// position, the picture measures its natural size / pixelsPerUnit world units
// (times the object's scale), tinted by `color`, sorted by layer and order.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/render/Color.h"
#include "platform/render/RenderSystem.h"

namespace engine {

struct SpriteAsset;

class SpriteRenderer : public Component, public Drawable {
 public:
  Color color = Color::White();
  int sortingOrder = 0;
  int sortingLayer = 0;
  bool flipX = false;
  bool flipY = false;

  // The picture's path, relative to the assets folder ("art/food/pizza_slice.svg").
  const std::string& sprite() const { return sprite_; }
  void SetSprite(const std::string& path);
  bool hasSprite() const { return !sprite_.empty(); }

  // Where the object's position sits on the picture: (0, 0) bottom left, (1, 1) top right.
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 pivot);
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  void SetPixelsPerUnit(float ppu);

  // Natural size in world units, before the object's scale.
  Vector2 size();
  // False when the picture is missing or broken (a placeholder is drawn).
  bool loaded();
  // Changes whenever the picture, pivot or pixels per unit change (outline colliders follow it).
  uint64_t pictureVersion() const { return pictureVersion_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Draw(RenderContext& context) override;
  int DrawLayer() const override { return sortingLayer; }
  int DrawOrder() const override { return sortingOrder; }
  float DrawDepth() const override;

 private:
  SpriteAsset* Asset();
  std::string sprite_;
  SpriteAsset* asset_ = nullptr;
  RenderSystem* system_ = nullptr;
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100.0f;
  uint64_t pictureVersion_ = 1;
};

}  // namespace engine
