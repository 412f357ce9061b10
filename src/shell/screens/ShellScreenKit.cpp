/*
 * Assembles the common parts of the menu screens from the sizes that callers pass in. FullScreen
 * prepares the canvas and its background first; the purse and the titles are then placed on top by
 * the screen itself.
 */
#include "shell/screens/ShellScreenKit.h"

using namespace engine;
using namespace engine::ui;

namespace shellscreens {

// Call it once, before adding controls: each call creates another backdrop and pattern, and later
// children lie above them. An existing canvas is reused, but its order is overwritten.
Transform& FullScreen(Component& screen, int order) {
  GameObject& o = screen.gameObject();
  if (!o.GetComponent<RectTransform>()) o.AddComponent<RectTransform>();
  Canvas* canvas = o.GetComponent<Canvas>();
  if (!canvas) canvas = o.AddComponent<Canvas>();
  canvas->sortingOrder = order;
  Transform& root = o.transform();
  CreateBlocker(root, "Backdrop", Color::Hex(0xFFF3DD));
  CreatePicture(root, "Pattern", "art/backgrounds/pattern_simple.svg", {0, 0}, {1080, 1920});
  return root;
}

Text* GoldPurse(Transform& parent, Vector2 at, Vector2 size, int fontSize) {
  Image* purse = CreateImage(parent, "Purse", Color::White(), at, size);
  purse->cornerRadius = size.y * 0.5f;
  purse->outlineWidth = theme::kOutlineWidth;
  purse->raycastTarget = false;
  float coin = size.y * 0.76f;
  // For a purse of 480 by 160 the coin is 121.6 wide and starts 14 from the left edge. The count
  // gets the remaining 328.4, beginning just right of the coin.
  CreatePicture(purse->transform(), "Coin", "art/ui/coin.svg", {-size.x * 0.5f + coin * 0.5f + 14, 0}, {coin, coin});
  Text* gold = CreateText(purse->transform(), "Gold", "0", fontSize, theme::kText, {coin * 0.5f, 0},
                          {size.x - coin - 30, size.y});
  gold->bold = true;
  gold->alignment = TextAnchor::MiddleLeft;
  gold->raycastTarget = false;
  return gold;
}

Text* Outlined(Transform& parent, const std::string& name, const std::string& text, int size, Vector2 at, Vector2 box) {
  Text* t = CreateText(parent, name, text, size, Color::White(), at, box);
  t->bold = true;
  t->wrap = false;
  // Large titles get the thicker outline: size 96 takes 6, size 34 takes 4.
  t->outlineWidth = size >= 80 ? 6 : 4;
  t->outlineColor = theme::kOutline;
  t->raycastTarget = false;
  return t;
}

}  // namespace shellscreens
