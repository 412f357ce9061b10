/*
 * Builds the panel for a lost run, fills it from the player and the level, and routes its buttons.
 * Awake lays the panel out, subscribes Show to the game-over event and leaves the object inactive
 * until that event comes. Show closes the run first and then has UpdateUI write the texts; the
 * reward and share callbacks call UpdateUI again after a change of gold. The map and back buttons
 * stop the level through GameManager before another screen comes up, while the shop button only
 * hides this one.
 */
#include "gameplay/screens/GameOverScreen.h"

#include "foundation/Utils.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "gameplay/screens/LevelScreenServices.h"
#include "platform/storage/StoredSettings.h"
#include "services/localisation/Texts.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/StoredKeys.h"
#include "shell/screens/startup/CatLogo.h"
#include "shell/screens/ShopScreen.h"

using namespace engine;
using namespace engine::ui;
using namespace levelscreens;

namespace {
// A small card with a caption over its number.
void Figure(Transform& parent, const char* name, Vector2 at, Ref<Text>& caption, Ref<Text>& number) {
  // Both labels are children of the card, and the references hand them to the caller's fields.
  // They start empty; UpdateUI writes the caption and the number.
  Image* card = Card(parent, name, at, {330, 170}, Color::Hex(0xFFF3DD));
  caption = Label(card->transform(), "Caption", 40, {0, 40}, {300, 60});
  number = Label(card->transform(), "Number", 64, {0, -28}, {300, 80});
}
}  // namespace

void GameOverScreen::Awake() {
  MakeCanvas(gameObject(), kCoverOrder);
  Transform& root = transform();
  CoverLevel(root, Color::Hex(0x2B2118, 0.55f));
  Image* panel = Card(root, "Panel", {0, -40}, {900, 1500}, Color::Hex(0xFFFFFF));
  Transform& p = panel->transform();
  CreateCatFace(p, "Cat", LogoCostume::None, {0, 780}, 0.8f);
  Text* title = Label(p, "Title", 92, {0, 600}, {800, 120}, true);
  title->text = Texts::Of("gameOver");
  title->color = theme::kPrimary;
  Label(p, "ScoreCaption", 44, {0, 490}, {600, 60})->text = Texts::Of("score");
  scoreText = Label(p, "Score", 140, {0, 380}, {700, 170}, true);
  scoreText->color = theme::kPrimary;
  Figure(p, "Best", {-180, 190}, highscoreText, highscoreNumber);
  Figure(p, "Level", {180, 190}, levelText, levelNumber);
  levelSliderText = Label(p, "LevelProgressText", 48, {0, 50}, {640, 64});
  levelSliderImage = Bar(p, "LevelProgress", {0, -10}, {640, 46}, theme::kPrimary);
  goldText = GoldCounter(p, {-10, -100}, 52);

  rewardButton = IconButton(p, "Reward", "art/ui/video.svg", "", {-190, -250}, {360, 160}, theme::kSecondary);
  // With an empty label IconButton centres its icon, so it is moved left here to make room for the
  // amount and the coin. The lookup depends on the child being named "Icon", as IconButton names
  // it.
  rewardButton->transform().Find("Icon")->GetComponent<RectTransform>()->anchoredPosition = {-95, 0};
  rewardButtonText = Label(rewardButton->transform(), "Amount", 56, {20, 0}, {140, 160}, true);
  Icon(rewardButton->transform(), "Coin", "art/ui/coin.svg", {125, 0}, {70, 70});
  changeWeaponButton = IconButton(p, "ChangeWeapon", "art/weapons/knife_icon.svg", Texts::Of("weapons"),
                                  {190, -250}, {360, 160}, theme::kSecondary);
  // Show switches the whole button on and off through this object, so it is kept beside the button
  // itself.
  _changeWeapon = &changeWeaponButton->gameObject();
  playAgainButton = IconButton(p, "PlayAgain", "art/ui/replay.svg", Texts::Of("playAgain"), {0, -430}, {640, 170});
  mapButton = IconButton(p, "Map", "art/ui/map.svg", "", {-300, -630}, {150, 150}, theme::kSecondary);
  backButton = IconButton(p, "Back", "art/ui/back.svg", "", {-100, -630}, {150, 150}, theme::kSecondary);
  shareButton = IconButton(p, "Share", "art/ui/share.svg", "", {100, -630}, {150, 150}, theme::kSecondary);
  shopButton = IconButton(p, "Shop", "art/ui/cart.svg", "", {300, -630}, {150, 150}, theme::kSecondary);

  OnClick(rewardButton.Get(), *this, [this] { OnTapRewardButton(); });
  OnClick(changeWeaponButton.Get(), *this,
          [] { ShowOrStandIn(&ScreenManager::weaponsScreen, "WeaponScreen.Show"); });
  OnClick(playAgainButton.Get(), *this, [this] { PlayAgain(); });
  OnClick(mapButton.Get(), *this, [this] { BackToMap(); });
  OnClick(backButton.Get(), *this, [this] { OnTapBackButton(); });
  OnClick(shareButton.Get(), *this, [this] { Share(); });
  OnClick(shopButton.Get(), *this, [this] { OnClickShop(); });

  LevelEvents::Of().showGameOver.Subscribe([this] { Show(); }, this);
  gameObject().SetActive(false);
}

void GameOverScreen::Show() {
  TBM::Player& player = TBM::Player::Instance();
  // Copied before player.GameOver(), so the score shown does not depend on what that call does to
  // the player.
  _runScore = player.score;
  player.GameOver();
  // The save follows player.GameOver(), so it works on the state that call leaves behind.
  if (GameManager* gm = GameManager::Instance()) gm->SaveGameData();
  BaseScreen::Show();
  PlayLevelCat("Idle2");
  // Each opening makes the reward available again; GetReward takes it away once it is paid.
  IsRewardAvailable = true;
  highscoreLocalizedWord = Texts::Of("highscoreText");
  levelLocalizedWord = Texts::Of("levelText");
  if (scoreText) scoreText->text = std::to_string(_runScore);
  GameScreen* game = TheGameScreen();
  if (levelSliderText && game && game->levelText) levelSliderText->text = game->levelText->text;
  // The game screen refreshes its caption first, because UpdateUI below copies that caption into
  // the progress label.
  if (game) game->UpdateUI();
  UpdateUI();
  // The video for gold and the weapons come with the first opening and every second one after.
  bool offered = GameOverOpenCount % 2 == 1;
  // Counted up after the test above has read it: 1 offers, 2 does not, 3 offers again.
  GameOverOpenCount += 1;
  if (rewardButton) rewardButton->gameObject().SetActive(offered);
  if (_changeWeapon) _changeWeapon->SetActive(offered);
  if (_pauseScreen) _pauseScreen->SetActive(false);
}

// Rewrites the panel from current state, so it can be called after any change. The captions come
// from the two words Show looks up, and stay empty before the first Show.
void GameOverScreen::UpdateUI() {
  const TBM::Player& player = TBM::Player::Instance();
  // The map opens only once the first-launch key is stored; OnTapBackButton chooses its way by the
  // same key.
  if (mapButton) mapButton->SetInteractable(StoredSettings::HasKey(keys::kFirstLaunch));
  // The best score comes from the stored settings, not from the player, so a new best appears here
  // only after it has been written under that key.
  if (highscoreNumber) highscoreNumber->text = std::to_string(StoredSettings::GetInt(keys::kScore));
  if (levelNumber) levelNumber->text = std::to_string(player.level);
  if (highscoreText) highscoreText->text = highscoreLocalizedWord;
  if (levelText) levelText->text = levelLocalizedWord;
  GameScreen* game = TheGameScreen();
  if (levelSliderText && game && game->levelText) levelSliderText->text = game->levelText->text;
  GamePlayManager* gpm = GamePlayManager::Instance();
  if (levelSliderImage) levelSliderImage->fillAmount = gpm ? gpm->progressPercent : 0;
  if (goldText) goldText->text = std::to_string(player.gold);
  if (rewardButtonText) rewardButtonText->text = "+" + std::to_string(rewardCount);
  // After the reward is paid the button stays in view but takes no more taps.
  if (rewardButton) rewardButton->SetInteractable(IsRewardAvailable);
}

void GameOverScreen::OnTapRewardButton() {
  if (!IsOnline()) {
    Log::Info("No Internet Connection!");
    ShowNoInternetPopup();
    return;
  }
  // The answer arrives through a callback, and the screen may be gone by then. The Ref lets the
  // callback notice that, where a bare this could not.
  Ref<GameOverScreen> self(this);
  ShowRewardedAd(0, [self](bool watched) {
    GameOverScreen* s = self.Get();
    if (!s) return;
    if (watched) {
      s->GetReward();
    } else {
      Log::Info("The ad failed to be shown.");
      SetBlockScreen(false);
    }
    // Runs after a watched and after a failed video alike, so that GameScreen::OnApplicationPause
    // may open the pause screen again.
    GameScreen::SetShowPauseScreen(true);
  });
}

void GameOverScreen::GetReward() {
  TBM::Player& player = TBM::Player::Instance();
  player.gold = Tools::Utils::AddSaturated(player.gold, rewardCount);
  // Must be cleared before UpdateUI, which reads it to disable the button; the other way round the
  // button would stay live until the next refresh.
  IsRewardAvailable = false;
  if (GameScreen* game = TheGameScreen()) game->UpdateUI();
  UpdateUI();
}

void GameOverScreen::Share() {
  SettingsManager::Instance().PlayButtonSound();
  // The blocker stays up until the share callback answers, so it has to come down there whatever
  // the result.
  SetBlockScreen(true);
  Ref<GameOverScreen> self(this);
  ShareScreenshotWithText("Cool game.", [self](bool shared) {
    // Done before the check for a living screen, so a screen destroyed meanwhile cannot leave the
    // blocker up.
    SetBlockScreen(false);
    GameOverScreen* s = self.Get();
    if (!s) return;
    TBM::Player& player = TBM::Player::Instance();
    if (shared) player.gold = Tools::Utils::AddSaturated(player.gold, 10);
    s->UpdateUI();
  });
}

void GameOverScreen::PlayAgain() {
  if (GameManager* gm = GameManager::Instance()) gm->PlayAgain();
}

void GameOverScreen::BackToMap() {
  if (GameManager* gm = GameManager::Instance()) gm->StopGameProcess();
  ShowMapOrHome();
  TBM::Player::Instance().lifeCount = 2;
  Hide();
}

// With the first-launch key stored this goes the same way as BackToMap. Without it the home screen
// comes instead, and the CacheManager is told to clear its cache.
void GameOverScreen::OnTapBackButton() {
  if (GameManager* gm = GameManager::Instance()) gm->StopGameProcess();
  if (StoredSettings::HasKey(keys::kFirstLaunch)) {
    ShowMapOrHome();
    TBM::Player::Instance().lifeCount = 2;
    Hide();
  } else {
    ShowHome();
    if (CacheManager* cache = CacheManager::Instance()) cache->ClearBeatenPiesesCache();
  }
}

void GameOverScreen::OnClickShop() {
  // Until the shop is in the game this screen stays, so the player is not left on an empty level.
  ScreenManager* m = ScreenManager::Instance();
  if (!m || !m->shopScreen) {
    ShowOrStandIn(&ScreenManager::shopScreen, "ShopScreen.isFromGameOver");
    return;
  }
  Hide();
  // The flag is set before Show, so the shop can already read it while opening. A registered
  // screen of another type is shown without it.
  if (auto* shop = dynamic_cast<ShopScreen*>(m->shopScreen.Get())) shop->_isFromGameOver = true;
  m->shopScreen->Show();
}
