/*
 * Gives its object a canvas at the panel order with a fully transparent blocker on it, which stops
 * taps without hiding the picture below.
 */
#include "shell/screens/InputBlocker.h"

#include "platform/ui/UI.h"
#include "shell/screens/popups/PopupView.h"

using namespace engine;
using namespace engine::ui;

void InputBlocker::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas) canvas = gameObject().AddComponent<Canvas>();
  canvas->sortingOrder = kPanelOrder;
  CreateBlocker(transform(), "Blocker", Color::Clear());
}
