/*
 * Tells the component registry which names the sprite, world text and camera components go by, and
 * which of their members data can set. Plain members are bound as fields; members whose change
 * needs further work are bound together with a setter.
 */
#include "platform/render/RenderRegistration.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"

namespace engine {

void RegisterRenderComponents() {
  // The picture goes through SetSprite, which loads it and tells outline colliders.
  ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer")
      .Property("sprite", &SpriteRenderer::sprite, &SpriteRenderer::SetSprite)
      .Field("color", &SpriteRenderer::color)
      .Field("sortingOrder", &SpriteRenderer::sortingOrder)
      .Field("sortingLayer", &SpriteRenderer::sortingLayer)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY)
      .Property("pivot", &SpriteRenderer::pivot, &SpriteRenderer::SetPivot)
      .Property("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit, &SpriteRenderer::SetPixelsPerUnit);

  // No setters here, so nothing in WorldText is called on a write; it has to work from the current
  // member values.
  ComponentRegistry::Register<WorldText>("WorldText")
      .Field("text", &WorldText::text)
      .Field("fontSize", &WorldText::fontSize)
      .Field("bold", &WorldText::bold)
      .Field("color", &WorldText::color)
      .Field("outlineWidth", &WorldText::outlineWidth)
      .Field("outlineColor", &WorldText::outlineColor)
      .Field("sortingOrder", &WorldText::sortingOrder);

  ComponentRegistry::Register<Camera>("Camera").Field("orthographicSize", &Camera::orthographicSize);
}

}  // namespace engine
