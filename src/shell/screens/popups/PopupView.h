#pragma once
// The look every popup shares, built on the popup's own object: its canvas
// above the screens, a dim backdrop that takes every tap, a rounded panel with
// the message and the buttons under it.
#include <string>

#include "platform/Engine.h"
#include "platform/ui/UI.h"

struct PopupView {
  engine::Ref<engine::ui::Image> panel;
  engine::Ref<engine::ui::Text> message;
  engine::Ref<engine::ui::Button> ok;
  engine::Ref<engine::ui::Button> close;  // the corner cross, when asked for
};

// Canvas sorting orders: screens below, the start-up and online popups above them.
inline constexpr int kScreenOrder = 10;
inline constexpr int kPanelOrder = 90;
inline constexpr int kPopupOrder = 100;

PopupView BuildPopupView(engine::GameObject& popup, int sortingOrder, bool withClose);

// Sets the words on a button made by engine::ui::CreateButton.
void SetButtonLabel(engine::ui::Button* button, const std::string& label);
// The label of `key` in the current language, following every change.
void SetButtonLabel(engine::ui::Button* button, const std::string& key, const std::string& english);
