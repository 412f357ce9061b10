/*
 * Keeps a PolygonCollider2D in step with the sprite on the same object. Awake and LateUpdate both
 * lead to Rebuild, which passes the renderer's picture, pivot and scale to SpriteOutline and hands
 * the paths to the collider, adding one if there is none.
 */
#include "platform/render/OutlineCollider.h"

#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

PolygonCollider2D* OutlineCollider::collider() const { return gameObject().GetComponent<PolygonCollider2D>(); }

void OutlineCollider::Awake() {
  // A SpriteRenderer added later is picked up in LateUpdate.
  if (GetComponent<SpriteRenderer>()) Rebuild();
}

// Only the picture version is compared, so a change to options alone needs a call to Rebuild.
void OutlineCollider::LateUpdate() {
  auto* sr = GetComponent<SpriteRenderer>();
  if (sr && sr->pictureVersion() != builtVersion_) Rebuild();
}

bool OutlineCollider::Rebuild() {
  auto* sr = GetComponent<SpriteRenderer>();
  if (!sr) {
    Log::Error(Format("'{0}' has an outline collider but no SpriteRenderer", gameObject().name()));
    return false;
  }
  // Recorded before anything can fail, so a broken picture is tried and logged once, not every
  // frame.
  builtVersion_ = sr->pictureVersion();
  if (!sr->hasSprite()) return false;
  std::vector<std::vector<Vector2>> paths;
  std::string error;
  if (!SpriteOutline(sr->sprite(), sr->pivot(), sr->pixelsPerUnit(), paths, &error, options)) {
    Log::Error(Format("Cannot trace the outline of '{0}' on '{1}': {2}", sr->sprite(), gameObject().name(), error));
    return false;
  }
  PolygonCollider2D* c = collider();
  if (!c) c = gameObject().AddComponent<PolygonCollider2D>();
  if (c->SetPaths(paths)) return true;
  // One bad path must not cost the others.
  std::vector<std::vector<Vector2>> good;
  for (auto& p : paths) {
    std::vector<ConvexPiece> pieces;
    std::string why;
    // The pieces are thrown away; decomposing serves only to test the path.
    if (DecomposePolygon(p, pieces, why)) good.push_back(std::move(p));
  }
  return !good.empty() && c->SetPaths(good);
}

}  // namespace engine
