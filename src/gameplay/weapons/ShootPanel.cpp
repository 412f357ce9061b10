#include "gameplay/weapons/ShootPanel.h"

#include "gameplay/weapons/Shooter.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;

void ShootPanel::Awake() {
  // A canvas of its own under this object, below every screen: switching this
  // object off takes the panel out of the pointer's way.
  Canvas* canvas = CreateCanvas("ShootCanvas", RenderMode::ScreenSpaceOverlay, -10);
  canvas->transform().SetParent(&transform(), false);
  Image* surface = CreateBlocker(canvas->transform(), "Tap", Color::Clear());
  auto* listener = surface->gameObject().AddComponent<PointerListener>();
  listener->onDown = [](const PointerEvent&) {
    if (Shooter* shooter = Shooter::Instance()) shooter->Shoot();
  };
}
