#include "shell/screens/VersionController.h"

using namespace engine;
using namespace engine::ui;

void VersionController::Awake() {
  if (appVersionText) return;
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>()->Stretch();
  // Without a text of its own it puts a small label at the bottom of its canvas.
  Text* t = CreateText(transform(), "VersionText", "", 34, theme::kText, {0, 0}, {600, 60});
  RectTransform* rt = t->GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0.5f, 0.0f};
  rt->anchoredPosition = {0, 50};
  appVersionText = t;
}
