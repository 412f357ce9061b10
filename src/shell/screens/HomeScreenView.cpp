// The home screen's look: the figures on top, the seasonal logo, the level bar,
// the play button under the cat, and the rows of round buttons.
#include "gameplay/screens/LevelScreenKit.h"
#include "shell/scenes/SceneManagerTool.h"
#include "shell/screens/HomeScreen.h"
#include "shell/screens/popups/PopupView.h"
#include "shell/screens/startup/CatLogo.h"
#include "shell/ui/SeasonSwitchers.h"
#include "shell/ui/UiText.h"

using namespace engine;
using namespace engine::ui;
using namespace levelscreens;

namespace {

constexpr float kRound = 150;

// A pill with an icon and a number, for the figures on top.
Text* Figure(Transform& root, const char* name, const char* svg, Vector2 at) {
  Image* pill = Card(root, name, at, {400, 120}, theme::kPanel);
  pill->cornerRadius = 60;
  pill->outlineWidth = theme::kOutlineWidth;
  Icon(pill->transform(), "Icon", svg, {-140, 0}, {96, 96});
  Text* value = Label(pill->transform(), "Value", 64, {40, 0}, {260, 100});
  value->alignment = TextAnchor::MiddleCenter;
  return value;
}

// A caption under a round button, in the current language.
Text* Caption(Transform& button, const std::string& key, const std::string& english) {
  Text* t = Label(button, "Caption", 34, {0, -kRound * 0.5f - 32}, {226, 52}, true);
  FollowLanguage(t, key, english);
  return t;
}

// The red "new" mark on a button's upper right.
GameObject* NewMark(Transform& button) {
  Image* dot = CreateImage(button, "New", Color::Hex(0xF0435B), {kRound * 0.36f, kRound * 0.36f}, {64, 64});
  dot->cornerRadius = 32;
  dot->outlineWidth = theme::kOutlineWidth;
  dot->raycastTarget = false;
  Text* bang = Label(dot->transform(), "Mark", 44, {0, 0}, {60, 60}, true);
  bang->text = "!";
  return &dot->gameObject();
}

// One of the three logos: the cat's face in its costume over the game's name.
GameObject* Logo(Transform& root, const char* name, LogoCostume costume) {
  GameObject* logo = CreateElement(root, name, {0, 580}, {900, 420});
  CreateCatFace(logo->transform(), "Face", costume, {0, 80}, 0.95f);
  CreateGameTitle(logo->transform(), {0, -120});
  return logo;
}

// Flakes or hearts scattered over the screen, behind its buttons; `effect` is shown by its switch.
template <typename Switcher>
void SeasonEffect(Transform& root, const char* name, const char* svg, float size) {
  GameObject* effect = CreateElement(root, name, {0, 0}, {0, 0});
  effect->GetComponent<RectTransform>()->Stretch();
  static const Vector2 spots[] = {{-460, 700}, {-180, 620}, {420, 660}, {-350, 380}, {460, 300}, {-470, 60},
                                  {200, 20},   {-250, -260}, {470, -300}, {-60, -600}, {300, -560}, {-480, -520}};
  int i = 0;
  for (Vector2 at : spots) {
    float s = size * (0.7f + 0.15f * float(i++ % 3));
    Icon(effect->transform(), "Bit", svg, at, {s, s})->color.a = 0.75f;
  }
  GameObject* holder = CreateElement(root, std::string(name) + "Switch", {0, 0}, {0, 0});
  holder->AddComponent<Switcher>()->_particleSnow = effect;
}

}  // namespace

void HomeScreen::BuildView() {
  MakeCanvas(gameObject(), kScreenOrder);
  Transform& root = transform();
  // Clear: the kitchen and the cat of the scene show through; every stray tap stops here.
  CreateBlocker(root, "Backdrop", Color(0, 0, 0, 0));

  SeasonEffect<ChristmasSwitcher>(root, "Snow", "art/ui/snowflake.svg", 70);
  SeasonEffect<ValentineSwitcher>(root, "Hearts", "art/ui/heart.svg", 60);

  score = Figure(root, "Score", "art/ui/star.svg", {-260, 850});
  gold = Figure(root, "Gold", "art/ui/coin.svg", {260, 850});

  _defaultLog = Logo(root, "DefaultLogo", LogoCostume::None);
  _christamsLogo = Logo(root, "ChristmasLogo", LogoCostume::SantaHat);
  _valentineLogo = Logo(root, "ValentineLogo", LogoCostume::HeartBow);

  Text* level = Label(root, "LevelText", 56, {0, 318}, {700, 80}, true);
  FollowLanguage(level, "levelCaption", "Level ");
  levelText = level;
  progressImage = Bar(root, "LevelProgress", {0, 252}, {640, 50}, theme::kPrimary);

  // The online plays beside the cat.
  randomMatchButton = IconButton(root, "RandomMatch", "art/ui/versus.svg", "", {-390, -60}, {kRound, kRound},
                                 theme::kSecondary);
  Caption(randomMatchButton->transform(), "oneVsOne", "1 vs 1");
  botMatchButton =
      IconButton(root, "BotMatch", "art/ui/robot.svg", "", {390, -60}, {kRound, kRound}, theme::kSecondary);
  Caption(botMatchButton->transform(), "playWithBot", "Play a bot");

  playButton = IconButton(root, "Play", "art/ui/play.svg", "", {0, -400}, {620, 170});
  Text* playLabel = Label(playButton->transform(), "Label", 80, {40, 0}, {420, 150}, true);
  FollowLanguage(playLabel, "play", "Play");
  playButton->transform().Find("Icon")->GetComponent<RectTransform>()->anchoredPosition = {-210, 0};

  // The services row.
  _watchAd = IconButton(root, "WatchVideo", "art/ui/video.svg", "", {-345, -600}, {kRound, kRound});
  Text* reward = Label(_watchAd->transform(), "Reward", 40, {-4, -kRound * 0.5f - 34}, {200, 56}, true);
  reward->text = "+" + std::to_string(kVideoReward);
  Icon(_watchAd->transform(), "Coin", "art/ui/coin.svg", {62, -kRound * 0.5f - 34}, {48, 48});
  leaderboardButton =
      IconButton(root, "Leaderboard", "art/ui/trophy.svg", "", {-115, -600}, {kRound, kRound}, theme::kSecondary);
  Caption(leaderboardButton->transform(), "leaderboards", "Leaderboards");
  facebookButton =
      IconButton(root, "Facebook", "art/ui/facebook.svg", "", {115, -600}, {kRound, kRound}, theme::kSecondary);
  // The caption says what a press does: it follows the session (and the language, through UpdateLoginText).
  facebookButtonText = Label(facebookButton->transform(), "Caption", 34, {0, -kRound * 0.5f - 32}, {226, 52}, true);
  settingsButton =
      IconButton(root, "Settings", "art/ui/gear.svg", "", {345, -600}, {kRound, kRound}, theme::kSecondary);
  Caption(settingsButton->transform(), "settings", "Settings");

  // The screens row, with their "new" marks.
  challengeButton = IconButton(root, "Challenges", "art/ui/clock.svg", "", {-300, -810}, {kRound, kRound});
  Caption(challengeButton->transform(), "challenge", "Challenges");
  _notificationIcon = NewMark(challengeButton->transform());
  shopButton = IconButton(root, "Shop", "art/ui/cart.svg", "", {0, -810}, {kRound, kRound});
  Caption(shopButton->transform(), "shop", "Shop");
  _notificationIconShop = NewMark(shopButton->transform());
  weaponsButton = IconButton(root, "Weapons", "art/weapons/knife_icon.svg", "", {300, -810}, {kRound, kRound});
  Caption(weaponsButton->transform(), "weapons", "Weapons");
  _notificationIconWeapon = NewMark(weaponsButton->transform());

  OnClick(playButton.Get(), *this, [this] { OnPlayButtonTap(); });
  OnClick(_watchAd.Get(), *this, [this] { OnVideoButtonPressed(); });
  OnClick(leaderboardButton.Get(), *this, [this] { OnShowLeaderboard(); });
  OnClick(facebookButton.Get(), *this, [this] { OnFacebookLoginClick(); });
  OnClick(settingsButton.Get(), *this, [this] { OnClickSettings(); });
  OnClick(challengeButton.Get(), *this, [this] { OnClickChallange(); });
  OnClick(shopButton.Get(), *this, [this] { OnClickShop(); });
  OnClick(weaponsButton.Get(), *this, [this] { OnClickWeapons(); });
  OnClick(randomMatchButton.Get(), *this, [] { ScreneTools::SceneManagerTool::Instance().PlayRandomMatch(); });
  OnClick(botMatchButton.Get(), *this, [] { ScreneTools::SceneManagerTool::Instance().PlayBotMatch(); });
}
