/*
 * Builds the pause panel once in Awake, wires each button to a method and leaves the screen
 * switched off. Show then brings the panel up to date through UpdateUI, which reads the sound and
 * vibration flags from SettingsManager and the kind of game from GamePlayManager. The switches
 * change the settings first and refresh the panel afterwards. Leaving for the map, the challenges
 * or home stops the running game and clears score or player data, while the weapons and settings
 * screens open without touching the game.
 */
#include "gameplay/screens/PauseScreen.h"

#include "foundation/NotYetInGame.h"
#include "shell/screens/WeaponsScreen.h"
#include "shell/wheel/FortuneWheel.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "platform/storage/StoredSettings.h"
#include "services/localisation/Texts.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/StoredKeys.h"
#include "shell/screens/SettingsScreen.h"
#include "shell/screens/ChallangeScreen.h"

using namespace engine;
using namespace engine::ui;
using namespace levelscreens;

namespace {
// A round switch: its icon, and the red slash shown while it is off.
Button* Switch(Transform& parent, const char* name, const char* svg, Vector2 at, Ref<GameObject>& offSign) {
  // The label is empty because the icon alone tells what the switch does. The slash is handed back
  // through offSign so the Turn methods can show or hide it later.
  Button* b = IconButton(parent, name, svg, "", at, {170, 170}, theme::kSecondary);
  offSign = &Icon(b->transform(), "Off", "art/ui/off_sign.svg", {0, 0}, {120, 120})->gameObject();
  return b;
}
}  // namespace

void PauseScreen::Awake() {
  MakeCanvas(gameObject(), kPauseOrder);
  Transform& root = transform();
  CoverLevel(root, theme::kDim);
  Image* panel = Card(root, "Panel", {0, 0}, {860, 1240}, Color::Hex(0xFFFFFF));
  Transform& p = panel->transform();
  Text* title = Label(p, "Title", 88, {0, 520}, {700, 120}, true);
  title->text = Texts::Of("pause");
  title->color = theme::kPrimary;
  resumeButton = IconButton(p, "Resume", "art/ui/play.svg", Texts::Of("resume"), {0, 330}, {620, 170});
  soundButton = Switch(p, "Sound", "art/ui/sound.svg", {-285, 120}, soundOffSign);
  vibrationButton = Switch(p, "Vibration", "art/ui/vibration.svg", {-95, 120}, vibrationOffSign);
  settingsButton = IconButton(p, "Settings", "art/ui/gear.svg", "", {95, 120}, {170, 170}, theme::kSecondary);
  weaponsButton = IconButton(p, "Weapons", "art/weapons/knife_icon.svg", "", {285, 120}, {170, 170},
                             theme::kSecondary);
  Button* map = IconButton(p, "Map", "art/ui/map.svg", Texts::Of("map"), {0, -110}, {620, 150}, theme::kSecondary);
  mapButton = map;
  _mapButton = &map->gameObject();
  // Has the same place and size as the Map button. UpdateUI shows exactly one of the two, so a
  // change to one position belongs in both.
  challangeButton =
      IconButton(p, "Challenge", "art/ui/clock.svg", Texts::Of("challenge"), {0, -110}, {620, 150}, theme::kSecondary);
  _challangeButton = &challangeButton->gameObject();
  homeButton = IconButton(p, "Home", "art/ui/home.svg", Texts::Of("home"), {0, -300}, {620, 150}, theme::kSecondary);
  Icon(p, "Cat", "art/cat/head.svg", {0, -500}, {220, 166});
  Icon(p, "CatEyes", "art/cat/eyes_closed.svg", {0, -500}, {118, 57});

  OnClick(resumeButton.Get(), *this, [this] { BackToPlaying(); });
  OnClick(soundButton.Get(), *this, [this] { SoundTrigger(); });
  OnClick(vibrationButton.Get(), *this, [this] { VibrateTrigger(); });
  OnClick(settingsButton.Get(), *this, [this] { OpenSettingsMenu(); });
  OnClick(weaponsButton.Get(), *this, [this] { OpenWeaponScreen(); });
  OnClick(mapButton.Get(), *this, [this] { OpenMap(); });
  OnClick(challangeButton.Get(), *this, [this] { OpenChallange(); });
  OnClick(homeButton.Get(), *this, [this] { OpenHomeMenu(); });
  // The off signs and the Map or Challenge choice are not settled here; they are set when Show
  // calls UpdateUI.
  gameObject().SetActive(false);
}

void PauseScreen::Show() {
  BaseScreen::Show();
  UpdateUI();
}

void PauseScreen::UpdateUI() {
  // The map stays locked until the first-launch key has been stored; the button is still drawn but
  // takes no press.
  if (mapButton) mapButton->SetInteractable(StoredSettings::HasKey(keys::kFirstLaunch));
  SettingsManager& settings = SettingsManager::Instance();
  // The refresh uses the same methods as a tap, so it also passes the current value back to
  // SettingsManager. Anything added to the Turn methods therefore runs on every Show as well.
  if (settings.isSoundTurnedOn) TurnOnSound();
  else TurnOffSound();
  if (settings.isVibrationTurnedOn) TurnOnVibration();
  else TurnOffVibration();
  GamePlayManager* gpm = GamePlayManager::Instance();
  // With no GamePlayManager the game counts as simple, so Map is shown and Challenge is hidden.
  bool simple = !gpm || gpm->IsSimpleGame();
  if (_mapButton) _mapButton->SetActive(simple);
  if (_challangeButton) _challangeButton->SetActive(!simple);
}

void PauseScreen::TurnOffSound() {
  SettingsManager::Instance().TurnOffSound();
  if (soundOffSign) soundOffSign->SetActive(true);
}

void PauseScreen::TurnOnSound() {
  SettingsManager::Instance().TurnOnSound();
  if (soundOffSign) soundOffSign->SetActive(false);
}

void PauseScreen::TurnOffVibration() {
  SettingsManager::Instance().TurnOffVibration();
  if (vibrationOffSign) vibrationOffSign->SetActive(true);
}

void PauseScreen::TurnOnVibration() {
  SettingsManager::Instance().TurnOnVibration();
  if (vibrationOffSign) vibrationOffSign->SetActive(false);
}

// Decides by the stored text, while the UpdateUI that follows decides by isSoundTurnedOn. The two
// must agree after a Turn call, or the refresh would undo the tap. A stored value other than "on"
// or "off" changes nothing and only refreshes the panel.
void PauseScreen::SoundTrigger() {
  const std::string sound = StoredSettings::GetString(keys::kSound);
  if (sound == "on") TurnOffSound();
  else if (sound == "off") TurnOnSound();
  UpdateUI();
}

void PauseScreen::VibrateTrigger() {
  SettingsManager& settings = SettingsManager::Instance();
  if (settings.isVibrationTurnedOn) {
    TurnOffVibration();
  } else {
    TurnOnVibration();
    // The sample vibration is played here and not in TurnOnVibration, because UpdateUI calls that
    // method too and the device would then buzz each time the panel is refreshed.
    settings.PlayPeekVibration();
  }
  UpdateUI();
}

void PauseScreen::BackToPlaying() {
  Hide();
  if (GamePlayManager* gpm = GamePlayManager::Instance()) gpm->Resume();
}

void PauseScreen::OpenMap() {
  GameManager* gm = GameManager::Instance();
  // While the fortune wheel is up, this button leads back through the wheel: the game is not
  // stopped and the score is kept. If the wheel object has no FortuneWheel component, the normal
  // way out below is taken.
  if (gm && gm->fortuneWheel && gm->fortuneWheel->activeInHierarchy()) {
    if (FortuneWheel* wheel = gm->fortuneWheel->GetComponent<FortuneWheel>()) {
      Hide();
      wheel->BackToPlaying();
      return;
    }
  }
  if (gm) gm->StopGameProcess();
  TBM::Player::Instance().score = 0;
  ShowMapOrHome();
  Hide();
}

void PauseScreen::OpenChallange() {
  if (GameManager* gm = GameManager::Instance()) gm->StopGameProcess();
  TBM::Player::Instance().score = 0;
  // ShowHome is passed as the fallback. ShowFromGame is called only after a true result, and only
  // if the registered screen really is a ChallangeScreen.
  if (ShowOrStandIn(&ScreenManager::challangeScreen, "ChallangeScreen.ShowFromGame", ShowHome)) {
    if (auto* menu = dynamic_cast<ChallangeScreen*>(ScreenManager::Instance()->challangeScreen.Get())) menu->ShowFromGame();
  }
  Hide();
}

void PauseScreen::OpenHomeMenu() {
  GameManager* gm = GameManager::Instance();
  if (gm) gm->StopGameProcess();
  // Going home resets the player data through ResetPlayerData, where the map and challenge exits
  // set only the score to 0. Without a GameManager the reset and the Hide still happen, but no
  // home screen is asked for.
  TBM::Player::Instance().ResetPlayerData();
  if (gm) gm->BackToHomeScreen();
  Hide();
}

void PauseScreen::OpenWeaponScreen() {
  ScreenManager* m = ScreenManager::Instance();
  // This method does not hide the pause screen. ShowFromPause runs before the general show call,
  // and is skipped when there is no manager or the screen has another type.
  if (auto* weapons = m ? dynamic_cast<WeaponsScreen*>(m->weaponsScreen.Get()) : nullptr) weapons->ShowFromPause();
  ShowOrStandIn(&ScreenManager::weaponsScreen, "WeaponScreen.ShowFromPause");
}

void PauseScreen::OpenSettingsMenu() {
  ScreenManager* m = ScreenManager::Instance();
  // Set before the screen is shown, so the settings screen already knows where it was opened from.
  if (auto* settings = m ? dynamic_cast<SettingsScreen*>(m->settingsScreen.Get()) : nullptr) settings->FromPause = true;
  ShowOrStandIn(&ScreenManager::settingsScreen, "SettingsScreen.FromPause");
}
