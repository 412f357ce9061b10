/*
 * Turns a tree of UI elements into pixel rectangles, draws them and finds the one under the
 * pointer. Layout and Draw share the recursive Walk, which places elements in canvas units and
 * converts them through ToPixel; Layout passes no render context, so it only measures. Both empty
 * hits_ and set pixelScale_ before walking, as Walk appends to the one and reads the other.
 * Raycast searches the list left by the latest walk, so it finds nothing before the first.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/UiSystem.h"

namespace engine::ui {

Canvas* Graphic::canvas() const {
  for (Transform* t = &transform(); t; t = t->parent()) {
    if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
  }
  return nullptr;
}

Vector2 Canvas::RootSize() const {
  if (renderMode == RenderMode::ScreenSpaceOverlay) return referenceResolution;
  if (auto* rt = gameObject().GetComponent<RectTransform>()) return rt->sizeDelta;
  return {100.0f, 100.0f};
}

glm::vec2 Canvas::ToPixel(glm::vec2 p) const {
  if (renderMode == RenderMode::ScreenSpaceOverlay) {
    // The reference screen matches the design screen's height.
    float f = float(RenderSystem::kDesignHeight) / std::max(1.0f, referenceResolution.y);
    // Moves the origin from the centre to the top-left and flips y: with a 1080 × 1920 reference,
    // (-540, 960) becomes pixel (0, 0).
    return {(p.x + referenceResolution.x * 0.5f) * f, float(RenderSystem::kDesignHeight) - (p.y + referenceResolution.y * 0.5f) * f};
  }
  RenderSystem& rs = system_ ? *system_ : RenderSystem::Current();
  return rs.context().WorldToPixel(transform().TransformPoint({p.x, p.y, 0.0f}));
}

float Canvas::PixelScale() const {
  glm::vec2 a = ToPixel({0, 0}), b = ToPixel({0, 100});
  float s = std::fabs(b.y - a.y) / 100.0f;
  return std::isfinite(s) ? s : 0.0f;
}

float Canvas::DrawDepth() const { return transform().position().z; }

void Canvas::OnEnable() {
  system_ = &RenderSystem::Current();
  system_->Add(*this);
  UiSystem::Current().Add(*this);
  registered_ = true;
}

void Canvas::OnDisable() {
  // OnDestroy comes through here too; the flag keeps a second call from removing the canvas twice.
  if (!registered_) return;
  registered_ = false;
  if (system_) system_->Remove(*this);
  if (auto* ui = UiSystem::Find()) ui->Remove(*this);
  hits_.clear();
}

void Canvas::OnDestroy() { OnDisable(); }

RectF Canvas::PixelRect(const Mapping& m, Vector2 size, Vector2 pivot) const {
  glm::vec2 lo = m.origin + m.scale * (-pivot * size);
  glm::vec2 hi = m.origin + m.scale * ((glm::vec2(1.0f) - pivot) * size);
  glm::vec2 a = ToPixel(lo), b = ToPixel(hi);
  float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

void Canvas::Walk(Transform& node, const Mapping& parent, Vector2 parentSize, Vector2 parentPivot, bool isRoot,
                  RenderContext* draw, bool clipped, RectF clip) {
  GameObject& go = node.gameObject();
  // An object without a RectTransform keeps these values, so its children are laid out in the
  // parent's rectangle.
  Mapping m = parent;
  Vector2 size = parentSize, pivot = parentPivot;
  RectTransform* rt = go.GetComponent<RectTransform>();
  if (isRoot) {
    size = RootSize();
    pivot = rt && renderMode == RenderMode::WorldSpace ? rt->pivot : Vector2{0.5f, 0.5f};
  } else if (rt) {
    // Positions here are relative to the parent's pivot. With equal anchors sizeDelta is the size
    // itself; with anchors 0 and 1 in a 1080-wide parent, a sizeDelta.x of -40 gives 1040.
    glm::vec2 parentMin = -parentPivot * parentSize;
    glm::vec2 amin = parentMin + rt->anchorMin * parentSize;
    glm::vec2 amax = parentMin + rt->anchorMax * parentSize;
    size = (amax - amin) + rt->sizeDelta;
    pivot = rt->pivot;
    glm::vec2 pivotPos = amin + (amax - amin) * rt->pivot + rt->anchoredPosition;
    glm::vec2 s{node.localScale().x, node.localScale().y};
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) s = {1, 1};
    m.origin = parent.origin + parent.scale * pivotPos;
    m.scale = parent.scale * s;
  }
  RectF px = PixelRect(m, size, pivot);
  if (rt) rt->screenRect_ = px;
  // A rectangle that is not finite drops the element and its whole subtree. This comes before
  // PushClip, so pushes and pops stay paired.
  if (!std::isfinite(px.x) || !std::isfinite(px.y) || !std::isfinite(px.w) || !std::isfinite(px.h)) return;

  float scale = pixelScale_ * std::fabs(m.scale.y);
  for (auto& c : go.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->enabled()) continue;
    // Listed in drawing order with the ancestors' clip only; the element's own mask, applied
    // below, limits just its children.
    if (g->raycastTarget) hits_.push_back({g, px, clip, clipped});
    if (draw) {
      Engine::Guard(g, "DrawGraphic", [&] { g->DrawGraphic(*draw, px, scale); });
    }
  }
  bool masks = go.GetComponent<RectMask2D>() != nullptr;
  if (masks) {
    if (clipped) {
      // Raycast runs without the context's clips, so each hit carries the overlap: x from 0 to 100
      // against 80 to 130 leaves 80 to 100. Rectangles that don't meet get size 0, not a negative
      // one.
      float x0 = std::max(px.x, clip.x), y0 = std::max(px.y, clip.y);
      float x1 = std::min(px.x + px.w, clip.x + clip.w), y1 = std::min(px.y + px.h, clip.y + clip.h);
      clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    } else {
      clip = px;
    }
    clipped = true;
    if (draw) draw->PushClip(px);
  }
  for (Transform* child : node.children()) {
    GameObject& cg = child->gameObject();
    if (!cg.activeSelf()) continue;
    if (cg.GetComponent<Canvas>()) continue;  // a nested canvas draws itself
    Walk(*child, m, size, pivot, false, draw, clipped, clip);
  }
  if (masks && draw) draw->PopClip();
}

void Canvas::Layout() {
  hits_.clear();
  pixelScale_ = PixelScale();
  Walk(transform(), Mapping{}, RootSize(), {0.5f, 0.5f}, true, nullptr, false, {});
}

void Canvas::Draw(RenderContext& context) {
  hits_.clear();
  pixelScale_ = PixelScale();
  Walk(transform(), Mapping{}, RootSize(), {0.5f, 0.5f}, true, &context, false, {});
}

Graphic* Canvas::Raycast(glm::vec2 pixel) const {
  // Backwards, because what was listed last is drawn on top.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    if (!it->rect.Contains(pixel)) continue;
    if (it->clipped && !it->clip.Contains(pixel)) continue;
    return it->graphic;
  }
  return nullptr;
}

}  // namespace engine::ui
