/*
 * Builds a simple menu in code and starts play from it. Awake creates the logo, the buttons and
 * their handlers, then subscribes to the level's events for showing and hiding the home. Each Show
 * writes the button captions again in the current language. The screen hides itself only after a
 * level or the challenge menu has really opened.
 */
#include "shell/screens/HomeSlotScreen.h"

#include <algorithm>

#include "gameplay/level/LevelEntry.h"
#include "gameplay/level/LevelEvents.h"
#include "foundation/Seasons.h"
#include "shell/player/Player.h"
#include "shell/scenes/SceneManagerTool.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/VersionController.h"
#include "foundation/NotYetInGame.h"
#include "shell/screens/popups/PopupView.h"
#include "shell/screens/startup/CatLogo.h"
#include "shell/ui/UiText.h"

using namespace engine;
using namespace engine::ui;

void HomeSlotScreen::Awake() {
  // Components already on the object are kept. The sorting order is set only on a canvas added
  // here.
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  if (!GetComponent<Canvas>()) gameObject().AddComponent<Canvas>()->sortingOrder = kScreenOrder;
  Transform& root = transform();
  CreateBlocker(root, "Backdrop", Color::Hex(0xFFF3DD, 0.55f));
  CreateCatFace(root, "Logo", Seasons::IsCristmassDays()   ? LogoCostume::SantaHat
                              : Seasons::IsValentineDays() ? LogoCostume::HeartBow
                                                           : LogoCostume::None,
                {0, 560}, 1.2f);
  CreateGameTitle(root, {0, 250});

  play_ = CreateButton(root, "Play", "Play", {0, 20}, {560, 180});
  random_ = CreateButton(root, "RandomMatch", "1 vs 1", {0, -200}, {560, 150}, theme::kSecondary);
  bot_ = CreateButton(root, "BotMatch", "Play a bot", {0, -380}, {560, 150}, theme::kSecondary);
  Ref<HomeSlotScreen> self(this);
  play_->onClick.AddListener([self] {
    if (HomeSlotScreen* h = self.Get()) h->OnClickPlay();
  });
  random_->onClick.AddListener([] { ScreneTools::SceneManagerTool::Instance().PlayRandomMatch(); });
  bot_->onClick.AddListener([] { ScreneTools::SceneManagerTool::Instance().PlayBotMatch(); });
  // The challenge menu, through the screen registry.
  challenges_ = CreateButton(root, "Challenges", "Challenges", {0, -560}, {560, 150}, theme::kSecondary);
  challenges_->onClick.AddListener([self] {
    // The menu is looked up at the press, not in Awake, so it may register later. Without it the
    // press is logged and this screen stays.
    ScreenManager* screens = ScreenManager::Instance();
    BaseScreen* menu = screens ? screens->challangeScreen.Get() : nullptr;
    if (!menu) {
      LogNotYetInGame("ChallangeScreen.Show");
      return;
    }
    menu->Show();
    if (HomeSlotScreen* h = self.Get()) h->Hide();
  });
  gameObject().AddComponent<VersionController>();

  LevelEvents::Of().showHome.Subscribe([self] { if (HomeSlotScreen* h = self.Get()) h->Show(); }, this);
  LevelEvents::Of().hideHome.Subscribe([self] { if (HomeSlotScreen* h = self.Get()) h->Hide(); }, this);
}

void HomeSlotScreen::Show() {
  BaseScreen::Show();
  // The four buttons are created together in Awake, so testing one covers them all if Show comes
  // earlier.
  if (!play_) return;
  if (Text* t = play_->gameObject().GetComponentInChildren<Text>(true)) t->fontSize = 72;
  SetButtonLabel(play_.Get(), "play", "Play");
  SetButtonLabel(random_.Get(), "oneVsOne", "1 vs 1");
  SetButtonLabel(bot_.Get(), "playWithBot", "Play a bot");
  SetButtonLabel(challenges_.Get(), "challenge", "Challenges");
}

void HomeSlotScreen::OnClickPlay() {
  int level = std::max(1, TBM::Player::Instance().theHighestLevel);
  // Level 1 is tried only when the first call fails. If both fail, the menu stays open. A highest
  // level of 0 has already been raised to 1.
  if (!EnterLevel(level) && !EnterLevel(1)) return;
  Hide();
}
