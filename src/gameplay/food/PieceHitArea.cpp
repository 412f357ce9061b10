#include "gameplay/food/PieceHitArea.h"

#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

void RemoveHitArea(GameObject& object) {
  for (PolygonCollider2D* c : object.GetComponents<PolygonCollider2D>()) {
    c->SetEnabled(false);
    Destroy(c);
  }
}

PolygonCollider2D* FitHitArea(GameObject& object) {
  RemoveHitArea(object);
  SpriteRenderer* sprite = object.GetComponent<SpriteRenderer>();
  if (!sprite || !sprite->hasSprite()) return nullptr;
  // The picture's box, inset a little: the pieces meet with small gaps.
  Vector2 size = sprite->size();
  Vector2 pivot = sprite->pivot();
  float inset = 0.04f;
  float x0 = -pivot.x * size.x + inset, x1 = (1 - pivot.x) * size.x - inset;
  float y0 = -pivot.y * size.y + inset, y1 = (1 - pivot.y) * size.y - inset;
  PolygonCollider2D* col = object.AddComponent<PolygonCollider2D>();
  col->SetIsTrigger(true);
  Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  col->SetPoints(corners);
  return col;
}
