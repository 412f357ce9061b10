#pragma once
// Text placed in the world (floating scores, labels on things): drawn at the
// object's position, `fontSize` design pixels tall at scale 1, sorted like sprites.
#include <string>

#include "platform/core/Component.h"
#include "platform/render/Fonts.h"
#include "platform/render/RenderSystem.h"

namespace engine {

class WorldText : public Component, public Drawable {
 public:
  std::string text;
  int fontSize = 44;
  std::string font = kLatinFont;
  bool bold = false;
  Color color = Color::White();
  // Where the object's position sits on the text block, and how lines align.
  TextAnchor anchor = TextAnchor::MiddleCenter;
  int outlineWidth = 0;
  Color outlineColor = Color::Hex(0x2B2118);
  int sortingOrder = 0;
  int sortingLayer = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Draw(RenderContext& context) override;
  int DrawLayer() const override { return sortingLayer; }
  int DrawOrder() const override { return sortingOrder; }
  float DrawDepth() const override;

 private:
  TextImage image_;
  RenderSystem* system_ = nullptr;
};

}  // namespace engine
