#pragma once
// What the level screens share: each screen's own canvas (and the backdrop that
// keeps the level's taps from throwing while it covers the level), icons, counters,
// bars, icon buttons and life rows in the game's look; the screens as the screen
// registry holds them; and the level's cat.
#include <functional>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/ui/UI.h"
#include "shell/screens/ScreenManager.h"

class GameScreen;
class PauseScreen;
class ContinueScreen;
class GameOverScreen;
class GameOverChallangeScreen;
class BossDefeatedScreen;

namespace levelscreens {

// Canvas orders: the game screen over the level, the screens that cover it, the pause screen over them.
inline constexpr int kGameScreenOrder = 10;
inline constexpr int kCoverOrder = 20;
inline constexpr int kPauseOrder = 30;

// Makes `screen` a canvas of `order`. With a backdrop (clear or dim) the screen takes
// every tap that none of its buttons takes, so nothing reaches the level below.
void MakeCanvas(engine::GameObject& screen, int order);
engine::ui::Image* CoverLevel(engine::Transform& root, const engine::Color& backdrop);

// A picture that takes no taps.
engine::ui::Image* Icon(engine::Transform& parent, const std::string& name, const std::string& svg,
                        engine::ui::Vector2 position, engine::ui::Vector2 size);
// A text in the screens' style; `outlined` draws it white with the dark outline.
engine::ui::Text* Label(engine::Transform& parent, const std::string& name, int fontSize,
                        engine::ui::Vector2 position, engine::ui::Vector2 size, bool outlined = false);
// A panel that takes no taps (the backdrop under it does).
engine::ui::Image* Card(engine::Transform& parent, const std::string& name, engine::ui::Vector2 position,
                        engine::ui::Vector2 size, const engine::Color& color = engine::ui::theme::kPanel);
// A rounded track with its fill image (filled from the left); returns the fill.
engine::ui::Image* Bar(engine::Transform& parent, const std::string& name, engine::ui::Vector2 position,
                       engine::ui::Vector2 size, const engine::Color& fill);
// A button with an icon and, when `label` is set, a text beside it; the label is returned
// through `labelOut` when asked for.
engine::ui::Button* IconButton(engine::Transform& parent, const std::string& name, const std::string& svg,
                               const std::string& label, engine::ui::Vector2 position, engine::ui::Vector2 size,
                               const engine::Color& color = engine::ui::theme::kPrimary,
                               engine::ui::Text** labelOut = nullptr);
// The coin and the gold count beside it (white and outlined on a button); returns the count's text.
engine::ui::Text* GoldCounter(engine::Transform& parent, engine::ui::Vector2 position, int fontSize,
                              bool onButton = false);
// `count` life icons in a row centred on `position`, each over an empty slot.
std::vector<engine::Ref<engine::ui::Image>> LifeRow(engine::Transform& parent, engine::ui::Vector2 position,
                                                    int count, float iconSize);
// Red for each life the player has, fully transparent for the others.
void ShowLives(const std::vector<engine::Ref<engine::ui::Image>>& lifes, int lifeCount);

// Calls `call` on a click while `owner` lives.
void OnClick(engine::ui::Button* button, engine::Component& owner, std::function<void()> call);

// The screens of the level, as the screen registry holds them (nullptr when not there).
GameScreen* TheGameScreen();
PauseScreen* ThePauseScreen();
ContinueScreen* TheContinueScreen();
GameOverScreen* TheGameOverScreen();
BossDefeatedScreen* TheBossDefeatedScreen();
bool IsActive(const BaseScreen* screen);
// Shows a registry screen that other work adds; until then a debug line, and `standIn` when given.
// True when the screen itself was shown.
bool ShowOrStandIn(engine::Ref<BaseScreen> ScreenManager::*screen, const char* name,
                   std::function<void()> standIn = nullptr);
// The home screen; the level map, which stands in the home screen's place until the map is in the game.
void ShowHome();
void ShowMapOrHome();
// Plays `state` on the level's cat when it has an animator.
void PlayLevelCat(const char* state);
// The full-screen input blocker of the registry, on or off.
void SetBlockScreen(bool active);
// The no-connection popup of the registry.
void ShowNoInternetPopup();

}  // namespace levelscreens
