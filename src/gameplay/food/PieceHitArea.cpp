/*
 * Gives a piece a trigger collider shaped like the picture it shows. Adding and refitting both end
 * in the same fitting step, which first looks for ready shapes in a shared cache, then traces the
 * picture's outline, and at last falls back to a box. A full fit removes the old colliders before
 * adding one, while a refit keeps the collider and changes only its shape.
 */
#include "gameplay/food/PieceHitArea.h"

#include <set>
#include <string>

#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/PolygonShapeCache.h"
#include "platform/render/Outline.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

namespace {
// The picture's outline, traced and split once per picture and shared by every
// piece showing it; the picture's box when it has no outline.
void FitShapes(PolygonCollider2D& col, SpriteRenderer& sprite) {
  PolygonShapeCache& shapes = PolygonShapeCache::Current();
  PolygonShapeCache::Key key{sprite.sprite(), sprite.pivot(), sprite.pixelsPerUnit()};
  std::shared_ptr<const PolygonShapes> split = shapes.Find(key);
  std::string error;
  if (!split) {
    std::vector<std::vector<Vector2>> paths;
    // May fail in the tracing or in the splitting. Either way split stays null and the box below
    // is used, with error telling why.
    if (SpriteOutline(sprite.sprite(), sprite.pivot(), sprite.pixelsPerUnit(), paths, &error) && !paths.empty())
      split = shapes.Make(key, paths, error);
  }
  if (split) {
    col.UseShapes(std::move(split));
    return;
  }
  // Said once per picture: every piece of a food shares it.
  struct Warned {
    std::set<std::string> pictures;
  };
  Warned& warned = engine::Engine::Current().instances().Own<Warned>([] { return std::make_unique<Warned>(); });
  if (warned.pictures.insert(sprite.sprite()).second) {
    Log::Warning(Format("No outline for '{0}' ({1}); its box is used", sprite.sprite(), error));
  }
  Vector2 size = sprite.size();
  Vector2 pivot = sprite.pivot();
  // The corners are measured from the pivot: a picture 2 wide with pivot.x 0.25 runs from -0.5 to
  // 1.5.
  float x0 = -pivot.x * size.x, x1 = (1 - pivot.x) * size.x;
  float y0 = -pivot.y * size.y, y1 = (1 - pivot.y) * size.y;
  Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  col.SetPoints(corners);
}
}  // namespace

void RemoveHitArea(GameObject& object) {
  for (PolygonCollider2D* c : object.GetComponents<PolygonCollider2D>()) {
    // Switched off first, since a destroyed component can stay pending for a while and would still
    // be hit beside its replacement.
    c->SetEnabled(false);
    Destroy(c);
  }
}

PolygonCollider2D* FitHitArea(GameObject& object) {
  RemoveHitArea(object);
  return AddHitArea(object);
}

PolygonCollider2D* AddHitArea(GameObject& object) {
  SpriteRenderer* sprite = object.GetComponent<SpriteRenderer>();
  if (!sprite || !sprite->hasSprite()) return nullptr;
  PolygonCollider2D* col = object.AddComponent<PolygonCollider2D>();
  col->SetIsTrigger(true);
  FitShapes(*col, *sprite);
  return col;
}

bool RefitHitArea(PolygonCollider2D& area) {
  SpriteRenderer* sprite = area.GetComponent<SpriteRenderer>();
  if (!sprite || !sprite->hasSprite()) return false;
  FitShapes(area, *sprite);
  return true;
}
