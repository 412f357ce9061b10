/*
 * Mirrors a burst's particles onto a pool of child objects, matching them by index. The pool grows
 * to the largest burst so far and does not shrink; pictures without a living particle are switched
 * off. Each call rewrites sprite, colour, order and placement from the particle, so nothing
 * carries over from an earlier burst.
 */
#include "platform/animation/ParticleDrawing.h"

#include <algorithm>

#include "platform/animation/ParticleBurst.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

// One picture object per particle, made the first time and reused by every later burst.
void DrawParticles(ParticleBurst& burst, const std::vector<Particle>& particles, std::vector<Ref<GameObject>>& pictures) {
  const std::vector<std::string>& sprites = burst.settings.sprites;
  if (sprites.empty()) return;
  // A copy of a burst arrives with the original's pictures: take them over.
  if (pictures.empty()) {
    for (Transform* child : burst.transform().children()) {
      if (child->name() != "particle") continue;
      GameObject& o = child->gameObject();
      if (!o.GetComponent<SpriteRenderer>()) o.AddComponent<SpriteRenderer>();
      pictures.emplace_back(&o);
    }
  }
  while (pictures.size() < particles.size()) {
    GameObject* o = GameObject::Create("particle", &burst.transform());
    o->AddComponent<SpriteRenderer>();
    o->SetActive(false);
    pictures.emplace_back(o);
  }
  // Runs over the pool, not the particles, so pictures left from a larger burst are hidden too.
  for (size_t i = 0; i < pictures.size(); ++i) {
    GameObject* o = pictures[i].Get();
    if (!o) continue;
    bool alive = i < particles.size() && particles[i].alive;
    if (!alive) {
      if (o->activeSelf()) o->SetActive(false);
      continue;
    }
    const Particle& p = particles[i];
    auto* r = o->GetComponent<SpriteRenderer>();
    if (!r) continue;
    // An index past the end of the list, possible when the sprites changed after Play, falls back
    // to the first picture.
    r->SetSprite(sprites[size_t(p.sprite) < sprites.size() ? size_t(p.sprite) : 0]);
    r->sortingOrder = burst.sortingOrder;
    r->color = Color(p.color.r, p.color.g, p.color.b, p.color.a);
    if (!o->activeSelf()) o->SetActive(true);
    // Must follow SetSprite, since the size is that of the picture now shown. The longer side is
    // scaled to the particle's size: a 2 by 1 picture at size 0.3 gets scale 0.15.
    Vector2 natural = r->size();
    float across = std::max(natural.x, natural.y);
    float scale = across > 1e-4f ? p.size / across : 0.0f;
    Transform& t = o->transform();
    t.SetPosition(p.position);
    t.SetRotation(QuaternionFromEuler({0, 0, p.rotation}));
    // The burst's own scale does not shrink its particles twice.
    Vector3 parentScale = burst.transform().lossyScale();
    // A parent scale of nearly 0 counts as 1, which avoids dividing by it.
    auto safe = [](float s) { return std::abs(s) > 1e-6f ? s : 1.0f; };
    t.SetLocalScale({scale / safe(parentScale.x), scale / safe(parentScale.y), 1});
  }
}

}  // namespace engine
