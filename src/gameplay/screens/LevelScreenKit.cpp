/*
 * Builds the widgets the level screens are made of and lets those screens reach one another
 * through ScreenManager. The larger widgets are put together from the smaller ones: icon buttons
 * and gold counters from Icon and Label, life rows from Icon. The builders add children under the
 * given parent and hand back what the caller has to update later. The lookups give nullptr for a
 * screen that is not registered, and the calls built on the registry then do nothing or take a
 * fallback.
 */
#include "gameplay/screens/LevelScreenKit.h"

#include "foundation/NotYetInGame.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/screens/BossDefeatedScreen.h"
#include "gameplay/screens/ContinueScreen.h"
#include "gameplay/screens/GameOverScreen.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/PauseScreen.h"
#include "platform/animation/Animator.h"
#include "shell/map/MapController.h"

using namespace engine;
using namespace engine::ui;

namespace levelscreens {

// Parts the object already has are reused, so a second call only changes the order. A higher order
// draws over a lower one.
void MakeCanvas(GameObject& screen, int order) {
  if (!screen.GetComponent<RectTransform>()) screen.AddComponent<RectTransform>();
  Canvas* canvas = screen.GetComponent<Canvas>();
  if (!canvas) canvas = screen.AddComponent<Canvas>();
  canvas->sortingOrder = order;
}

Image* CoverLevel(Transform& root, const Color& backdrop) { return CreateBlocker(root, "Backdrop", backdrop); }

Image* Icon(Transform& parent, const std::string& name, const std::string& svg, Vector2 position, Vector2 size) {
  return CreatePicture(parent, name, svg, position, size);
}

Text* Label(Transform& parent, const std::string& name, int fontSize, Vector2 position, Vector2 size, bool outlined) {
  // The text starts empty and the caller fills it in; a plain label takes the theme's text colour.
  Text* t = CreateText(parent, name, "", fontSize, outlined ? Color::White() : theme::kText, position, size);
  t->bold = true;
  t->wrap = false;
  if (outlined) {
    // Large type gets the thicker outline: size 92 has 6, size 64 has 4.
    t->outlineWidth = fontSize >= 80 ? 6 : 4;
    t->outlineColor = theme::kOutline;
  }
  return t;
}

Image* Card(Transform& parent, const std::string& name, Vector2 position, Vector2 size, const Color& color) {
  Image* panel = CreatePanel(parent, name, position, size);
  panel->color = color;
  panel->raycastTarget = false;
  return panel;
}

Image* Bar(Transform& parent, const std::string& name, Vector2 position, Vector2 size, const Color& fill) {
  Image* track = CreateImage(parent, name, Color::Hex(0xF7E3C0), position, size);
  track->cornerRadius = size.y * 0.5f;
  track->outlineWidth = theme::kOutlineWidth;
  track->raycastTarget = false;
  // The fill is smaller by the outline's width on each side, so a full bar does not cover the
  // track's outline.
  Vector2 inner{size.x - 2 * theme::kOutlineWidth, size.y - 2 * theme::kOutlineWidth};
  Image* f = CreateImage(track->transform(), "Fill", fill, {0, 0}, inner);
  // Half the height as radius gives round ends; the track does the same with its own height.
  f->cornerRadius = inner.y * 0.5f;
  f->fillMethod = FillMethod::Horizontal;
  f->fillOrigin = 0;
  f->fillAmount = 0;
  f->raycastTarget = false;
  return f;
}

Button* IconButton(Transform& parent, const std::string& name, const std::string& svg, const std::string& label,
                   Vector2 position, Vector2 size, const Color& color, Text** labelOut) {
  Button* button = CreateButton(parent, name, "", position, size, color);
  // The icon takes 62% of the height up to 110: a height of 150 gives 93, and from about 178 on it
  // stays at 110.
  float icon = std::min(size.y * 0.62f, 110.0f);
  if (label.empty()) {
    Icon(button->transform(), "Icon", svg, {0, 0}, {icon, icon});
  } else {
    // Measured from the button's centre, with 22 between its left edge and the icon. A 640 by 170
    // button has an icon of 105.4 centred at -245.3.
    float iconX = -size.x * 0.5f + icon * 0.5f + 22;
    Icon(button->transform(), "Icon", svg, {iconX, 0}, {icon, icon});
    float textLeft = iconX + icon * 0.5f + 8;
    // The text fills what is left up to 16 from the right edge, which comes to the button's width
    // less the icon less 46. In the 640 by 170 button it starts at -184.6 and is 488.6 wide. A
    // labelled button must be wide enough to keep this above zero.
    float textWidth = size.x * 0.5f - 16 - textLeft;
    Text* t = Label(button->transform(), "Label", 46, {textLeft + textWidth * 0.5f, 0}, {textWidth, size.y}, true);
    t->text = label;
    // Written only when there is a label; with an empty one the caller's pointer keeps its old
    // value.
    if (labelOut) *labelOut = t;
  }
  return button;
}

Text* GoldCounter(Transform& parent, Vector2 position, int fontSize, bool onButton) {
  float icon = fontSize * 1.35f;
  Icon(parent, "Coin", "art/ui/coin.svg", {position.x - 60, position.y}, {icon, icon});
  // The position lies between coin and number. At font size 52 the coin is 70.2 wide and ends 24.9
  // left of it, and the text box begins 17.45 left of it.
  Text* t = Label(parent, "Gold", fontSize, {position.x + 40 + icon * 0.25f, position.y}, {150, icon}, onButton);
  // Aligned left, so a longer number grows away from the coin.
  t->alignment = TextAnchor::MiddleLeft;
  return t;
}

std::vector<Ref<Image>> LifeRow(Transform& parent, Vector2 position, int count, float iconSize) {
  std::vector<Ref<Image>> row;
  float step = iconSize * 1.08f;
  // Half the row's span to the left: 4 icons of 84 centred on -360 have a step of 90.72 and run
  // from -496.08 to -223.92. A single icon sits on the position itself.
  float x0 = position.x - step * float(count - 1) * 0.5f;
  for (int i = 0; i < count; ++i) {
    Vector2 at{x0 + step * float(i), position.y};
    Icon(parent, "LifeSlot", "art/ui/heart_empty.svg", at, {iconSize, iconSize});
    // Created after its slot, so the full heart lies on top. Only the hearts are returned, which
    // leaves the empty slots in view when ShowLives hides a heart.
    row.push_back(Icon(parent, "Life", "art/ui/heart.svg", at, {iconSize, iconSize}));
  }
  return row;
}

void ShowLives(const std::vector<Ref<Image>>& lifes, int lifeCount) {
  for (size_t i = 0; i < lifes.size(); ++i) {
    // White leaves the picture's own colours. With 2 lives, icons 0 and 1 show; the index is
    // compared as an int, so a negative count hides them all.
    if (Image* icon = lifes[i].Get()) icon->color = int(i) < lifeCount ? Color::White() : Color(0, 0, 0, 0);
  }
}

void OnClick(Button* button, Component& owner, std::function<void()> call) {
  if (!button) return;
  // The button may outlive the owner, so the listener holds a Ref and drops the click once the
  // owner is gone.
  Ref<Component> alive(&owner);
  button->onClick.AddListener([alive, call = std::move(call)] {
    if (alive) call();
  });
}

namespace {
// The member pointer picks the registry slot. An empty slot and a screen of another type both come
// out as nullptr, so callers test the result.
template <typename T>
T* Registered(Ref<BaseScreen> ScreenManager::*field) {
  ScreenManager* m = ScreenManager::Instance();
  return m ? dynamic_cast<T*>((m->*field).Get()) : nullptr;
}
}  // namespace

GameScreen* TheGameScreen() { return Registered<GameScreen>(&ScreenManager::gameScreen); }
PauseScreen* ThePauseScreen() { return Registered<PauseScreen>(&ScreenManager::pauseScreen); }
ContinueScreen* TheContinueScreen() { return Registered<ContinueScreen>(&ScreenManager::continueScreen); }
GameOverScreen* TheGameOverScreen() { return Registered<GameOverScreen>(&ScreenManager::gameOverScreen); }
BossDefeatedScreen* TheBossDefeatedScreen() {
  return Registered<BossDefeatedScreen>(&ScreenManager::bossDefeatedScreen);
}

// False for nullptr, so a lookup can be passed in directly. A screen under an inactive parent
// counts as inactive too.
bool IsActive(const BaseScreen* screen) { return screen && screen->gameObject().activeInHierarchy(); }

bool ShowOrStandIn(Ref<BaseScreen> ScreenManager::*screen, const char* name, std::function<void()> standIn) {
  ScreenManager* m = ScreenManager::Instance();
  if (BaseScreen* s = m ? (m->*screen).Get() : nullptr) {
    s->Show();
    return true;
  }
  LogNotYetInGame(name);
  if (standIn) standIn();
  return false;
}

void ShowHome() { LevelEvents::Of().showHome.Raise(); }

void ShowMapOrHome() {
  if (MapController* map = MapController::Instance()) {
    map->ShowMap();
    return;
  }
  LogNotYetInGame("MapController.ShowMap");
  ShowHome();
}

void PlayLevelCat(const char* state) {
  GamePlayManager* gpm = GamePlayManager::Instance();
  if (gpm && gpm->catAnimator) gpm->catAnimator->Play(state);
}

void SetBlockScreen(bool active) {
  ScreenManager* m = ScreenManager::Instance();
  // This is a switch, not a count: one call with false takes the blocker down however many calls
  // put it up.
  if (m && m->blockScreen) m->blockScreen->SetActive(active);
}

void ShowNoInternetPopup() {
  ScreenManager* m = ScreenManager::Instance();
  if (m && m->noInternetConnectionPopup) m->noInternetConnectionPopup->SetActive(true);
}

}  // namespace levelscreens
