/*
 * Builds a ribbon banner with a wheel picture, a star and a pulsing title, then leaves its object
 * inactive until other code activates it. The title is read from the language table once, in
 * Awake, so nothing here updates it afterwards.
 */
#include "shell/screens/popups/BeforeFortuneWheelPopup.h"

#include "platform/animation/Animator.h"
#include "platform/ui/UI.h"
#include "services/localisation/Texts.h"

using namespace engine;
using namespace engine::ui;

void BeforeFortuneWheelPopup::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas) canvas = gameObject().AddComponent<Canvas>();
  // 60 lies above kScreenOrder (10) and below kPanelOrder (90) and kPopupOrder (100), so notices
  // and message popups cover the banner.
  canvas->sortingOrder = 60;
  Transform& root = transform();
  Image* ribbon = CreateImage(root, "Ribbon", Color::Hex(0xF0435B), {0, -250}, {1000, 190});
  ribbon->cornerRadius = 40;
  ribbon->outlineWidth = theme::kOutlineWidth;
  ribbon->raycastTarget = false;
  CreatePicture(ribbon->transform(), "Wheel", "art/ui/wheel.svg", {-390, 0}, {150, 150})->raycastTarget = false;
  CreatePicture(ribbon->transform(), "Star", "art/ui/star.svg", {400, 0}, {110, 110})->raycastTarget = false;
  Text* title = CreateText(ribbon->transform(), "Title", Texts::Of("fortuneWheel"), 84, Color::White(), {20, 0},
                           {640, 150});
  title->bold = true;
  title->wrap = false;
  title->outlineWidth = 6;
  title->outlineColor = theme::kOutline;
  title->raycastTarget = false;
  ribbon->gameObject().AddComponent<Animator>()->LoadController("animations/ui/pulse.json");
  // Hidden only after the ribbon and its Animator are in place.
  gameObject().SetActive(false);
}
