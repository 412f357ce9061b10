#pragma once
// A coloured rectangle (rounded, outlined) or an SVG picture filling the
// element's rectangle, optionally filled only in part (bars, timers). A picture
// turns about its centre with its element's z rotation.
#include <memory>
#include <string>

#include "platform/render/PixelImage.h"
#include "platform/ui/Graphic.h"

namespace engine {
struct SpriteAsset;
}

namespace engine::ui {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  // For plain rectangles (no picture), in canvas units.
  float cornerRadius = 0;
  float outlineWidth = 0;
  Color outlineColor = Color::Hex(0x2B2118);
  // Pictures keep their proportions inside the rectangle.
  bool preserveAspect = false;

  const std::string& sprite() const { return sprite_; }
  void SetSprite(const std::string& path);
  // A picture made at run time (a downloaded avatar), drawn instead of the sprite;
  // null goes back to the sprite.
  void SetPicture(std::shared_ptr<const PixelImage> picture);
  const std::shared_ptr<const PixelImage>& picture() const { return picture_; }

  void OnDestroy() override;

  void DrawGraphic(RenderContext& context, const RectF& pixels, float scale) override;

 private:
  void DrawBase(RenderContext& context, const RectF& r, float scale, const Color& tint);
  void DrawRadial(RenderContext& context, const RectF& r, float amount, const Color& tint);
  void DropPictureTexture();
  std::string sprite_;
  SpriteAsset* asset_ = nullptr;
  std::shared_ptr<const PixelImage> picture_;
  Texture* pictureTexture_ = nullptr;
};

}  // namespace engine::ui
