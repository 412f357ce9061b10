/*
 * Turns input events into calls on UI components. A press looks up separate handlers for press,
 * click and drag from the graphic it hit and keeps them per pointer id; later moves and the
 * release go to those, wherever the pointer is by then. A click alone tests the release point
 * again. Text and keys go to the one focused field. Callbacks run through Engine::Guard, and
 * targets are held as Ref and tested before use.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"

namespace engine::ui {

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
  subscription_ = engine_.input().Subscribe([this](const InputEvent& e) { OnInput(e); });
}

// The subscribed callback captures this, so it must not outlive the system.
UiSystem::~UiSystem() { engine_.input().Unsubscribe(subscription_); }

UiSystem& UiSystem::Of(Engine& engine) {
  if (auto* s = engine.GetSystem<UiSystem>()) return *s;
  return engine.AddSystem<UiSystem>(engine);
}

// Unlike Of, this does not create the system; it returns null when there is no current engine or
// no UI system yet.
UiSystem* UiSystem::Find() {
  if (!Engine::HasCurrent()) return nullptr;
  return Engine::Current().GetSystem<UiSystem>();
}

// The list holds plain pointers and owns nothing, so a canvas must be taken out with Remove before
// it is destroyed.
void UiSystem::Add(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void UiSystem::Remove(Canvas& canvas) { std::erase(canvases_, &canvas); }

void UiSystem::LayoutAll() {
  for (Canvas* c : canvases_) c->Layout();
}

Graphic* UiSystem::Raycast(glm::vec2 pixel) {
  LayoutAll();
  // Overlays above the world; higher sorting first; among equals the later canvas is on top.
  Canvas* best = nullptr;
  Graphic* hit = nullptr;
  for (Canvas* c : canvases_) {
    Graphic* g = c->Raycast(pixel);
    if (!g) continue;
    if (best) {
      // Tuples compare from left to right: an overlay of order 0 beats a world canvas of order 50.
      // The depth is negated so that the smaller one wins.
      auto key = [](Canvas* k) { return std::tuple(k->IsOverlay(), k->sortingLayer, k->sortingOrder, -k->DrawDepth()); };
      if (key(c) < key(best)) continue;
    }
    best = c;
    hit = g;
  }
  return hit;
}

Component* UiSystem::Handler(Graphic* hit, bool (PointerHandler::*takes)() const) {
  if (!hit) return nullptr;
  // Inactive components are passed over, and on one object the first matching component in the
  // list wins.
  for (Transform* t = &hit->transform(); t; t = t->parent()) {
    GameObject& go = t->gameObject();
    for (auto& c : go.components()) {
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h && c->isActiveAndEnabled() && (h->*takes)()) return c.get();
    }
    if (go.GetComponent<Canvas>()) break;  // events do not leave their canvas
  }
  return nullptr;
}

// The reference points into a vector, so it holds only until a new id is added.
UiSystem::Pointer& UiSystem::PointerFor(int id) {
  for (auto& p : pointers_) {
    if (p.id == id) return p;
  }
  pointers_.push_back({});
  pointers_.back().id = id;
  return pointers_.back();
}

PointerEvent UiSystem::MakeEvent(const Pointer& p, glm::vec2 pixel) {
  PointerEvent e;
  float h = float(RenderSystem::kDesignHeight);
  e.pixel = pixel;
  e.position = {pixel.x, h - pixel.y};
  e.pressPosition = {p.pressPixel.x, h - p.pressPixel.y};
  // Must be read before lastPixel is moved on. Going up the screen from pixel y 100 to 90 gives a
  // delta y of +10.
  e.delta = {pixel.x - p.lastPixel.x, p.lastPixel.y - pixel.y};
  e.pointer = p.id;
  return e;
}

InputField* UiSystem::focused() const { return dynamic_cast<InputField*>(focused_.Get()); }

void UiSystem::Focus(InputField* field) {
  InputField* old = focused();
  if (old == field) return;
  // Set before the old field's EndEdit, which then finds it has lost the focus and does not call
  // back here.
  focused_ = field;
  if (old) Engine::Guard(old, "OnFocusLost", [old] { old->EndEdit(); });
}

void UiSystem::OnInput(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::Press: {
      Pointer& p = PointerFor(e.pointer);
      Graphic* hit = Raycast(e.screen);
      p.down = true;
      p.dragging = false;
      p.pressPixel = p.lastPixel = e.screen;
      p.press = Handler(hit, &PointerHandler::TakesPress);
      p.click = Handler(hit, &PointerHandler::TakesClick);
      p.drag = Handler(hit, &PointerHandler::TakesDrag);
      p.eligibleForClick = bool(p.click);
      // A press anywhere but on the focused field ends its editing.
      if (InputField* f = focused(); f && p.click.Get() != f && p.press.Get() != f) Focus(nullptr);
      PointerEvent ev = MakeEvent(p, e.screen);
      if (Component* c = p.press.Get())
        Engine::Guard(c, "OnPointerDown", [c, &ev] { dynamic_cast<PointerHandler*>(c)->OnPointerDown(ev); });
      break;
    }
    case InputEvent::Type::Move: {
      Pointer& p = PointerFor(e.pointer);
      if (!p.down) break;
      PointerEvent ev = MakeEvent(p, e.screen);
      p.lastPixel = e.screen;
      Component* d = p.drag.Get();
      if (!d) break;
      if (!p.dragging && glm::length(e.screen - p.pressPixel) >= dragThreshold) {
        p.dragging = true;
        // A component that takes both click and drag keeps its click; a button inside a scroll
        // view loses it once the drag begins.
        if (p.drag.Get() != p.click.Get()) p.eligibleForClick = false;
        Engine::Guard(d, "OnBeginDrag", [d, &ev] { dynamic_cast<PointerHandler*>(d)->OnBeginDrag(ev); });
        // OnBeginDrag may have destroyed the target, so the Ref is read again.
        if (!p.drag.Get()) break;
      }
      // A target taking both press and drag, such as a slider, follows at once; others wait for
      // the threshold.
      if (p.dragging || p.drag.Get() == p.press.Get())
        Engine::Guard(d, "OnDrag", [d, &ev] { dynamic_cast<PointerHandler*>(d)->OnDrag(ev); });
      break;
    }
    case InputEvent::Type::Release: {
      Pointer& p = PointerFor(e.pointer);
      if (!p.down) break;
      p.down = false;
      PointerEvent ev = MakeEvent(p, e.screen);
      p.lastPixel = e.screen;
      if (Component* c = p.press.Get())
        Engine::Guard(c, "OnPointerUp", [c, &ev] { dynamic_cast<PointerHandler*>(c)->OnPointerUp(ev); });
      if (Component* c = p.click.Get(); c && p.eligibleForClick) {
        // A click needs the release over the same element that took the press.
        if (Handler(Raycast(e.screen), &PointerHandler::TakesClick) == c)
          Engine::Guard(c, "OnPointerClick", [c, &ev] { dynamic_cast<PointerHandler*>(c)->OnPointerClick(ev); });
      }
      if (Component* d = p.drag.Get(); d && p.dragging)
        Engine::Guard(d, "OnEndDrag", [d, &ev] { dynamic_cast<PointerHandler*>(d)->OnEndDrag(ev); });
      p.press = nullptr;
      p.click = nullptr;
      p.drag = nullptr;
      break;
    }
    case InputEvent::Type::Text:
      if (InputField* f = focused()) Engine::Guard(f, "OnText", [f, &e] { f->Type(e.character); });
      break;
    case InputEvent::Type::Key:
      if (InputField* f = focused()) Engine::Guard(f, "OnKey", [f, &e] { f->Key(e.key); });
      break;
  }
}

}  // namespace engine::ui
