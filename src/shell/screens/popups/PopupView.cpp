/*
 * Assembles the common popup layout and hands back references to the parts its callers fill or
 * wire up; no click handler is attached here.
 */
#include "shell/screens/popups/PopupView.h"

#include "shell/screens/startup/CatLogo.h"
#include "shell/ui/UiText.h"

using namespace engine;
using namespace engine::ui;

PopupView BuildPopupView(GameObject& popup, int sortingOrder, bool withClose) {
  // An object that already has a RectTransform or Canvas keeps it; only the sorting order is
  // overwritten.
  if (!popup.GetComponent<RectTransform>()) popup.AddComponent<RectTransform>();
  Canvas* canvas = popup.GetComponent<Canvas>();
  if (!canvas) canvas = popup.AddComponent<Canvas>();
  canvas->sortingOrder = sortingOrder;
  Transform& root = popup.transform();

  // The blocker is created before the panel, so it lies behind the panel and its buttons.
  CreateBlocker(root, "Dim");
  PopupView view;
  Image* panel = CreatePanel(root, "Panel", {0, 40}, {860, 560});
  panel->color.a = 1;  // the message reads alone, not over the screen behind it
  view.panel = panel;
  // The cat peeks over the panel's top edge.
  CreateCatFace(panel->transform(), "Cat", LogoCostume::None, {0, 300}, 0.75f);
  Text* message = CreateText(panel->transform(), "Message", "", 56, theme::kText, {0, 20}, {760, 240});
  message->bold = true;
  view.message = message;
  // The message spans y -100 to 140 and this button -255 to -105, which leaves 5 units between
  // them.
  view.ok = CreateButton(panel->transform(), "OK", "OK", {0, -180}, {420, 150});
  // Without the cross, view.close stays empty.
  if (withClose) {
    Button* close = CreateButton(panel->transform(), "Close", "X", {370, 240}, {110, 110}, theme::kSecondary);
    view.close = close;
  }
  return view;
}

void SetButtonLabel(Button* button, const std::string& label) {
  if (!button) return;
  if (Text* t = button->gameObject().GetComponentInChildren<Text>(true)) t->text = label;
}

void SetButtonLabel(Button* button, const std::string& key, const std::string& english) {
  if (!button) return;
  FollowLanguage(button->gameObject().GetComponentInChildren<Text>(true), key, english);
}
