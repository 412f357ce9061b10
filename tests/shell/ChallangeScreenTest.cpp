// The challenge menu as the player meets it: opened from home, the pause screen of a
// challenge and a challenge's end screen; its entries start the challenges.
#include "fixtures/GameFixture.h"
#include "gameplay/cat/Cat.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/screens/GameOverChallangeScreen.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "gameplay/screens/PauseScreen.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/Player.h"
#include "shell/screens/ChallangeScreen.h"
#include "shell/screens/HomeScreen.h"
#include "shell/screens/ScreenManager.h"

using namespace engine;

namespace {

class ChallangeScreenTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    LoadMain();
    menu = dynamic_cast<ChallangeScreen*>(ScreenManager::Instance()->challangeScreen.Get());
    home = dynamic_cast<HomeScreen*>(ScreenManager::Instance()->homeScreen.Get());
    ASSERT_TRUE(menu && home);
    gpm = GamePlayManager::Instance();
  }
  void OpenFromHome() {
    home->Show();
    Frames(1);
    TapOn(*home->challengeButton.Get());
    ASSERT_TRUE(menu->gameObject().activeSelf());
  }
  const std::string& CatSkin() { return Cat::Instance()->catSkeletonAnimation->skinName(); }
  ChallangeScreen* menu = nullptr;
  HomeScreen* home = nullptr;
  GamePlayManager* gpm = nullptr;
};

TEST_F(ChallangeScreenTest, HomeOpensItWithTheCurrentChallengesAndTheGold) {
  testing_support::LogCapture log;
  TBM::Player::Instance().gold = 42;
  StoredSettings::SetInt("BossChallange", 2);
  OpenFromHome();
  EXPECT_FALSE(home->gameObject().activeSelf());
  EXPECT_EQ(menu->_challangeLevelText->text, "Level 1");
  EXPECT_EQ(menu->_challangeLevelBossText->text, "Level 3");
  EXPECT_EQ(menu->goldText->text, "42");
  EXPECT_EQ(StoredSettings::GetInt("challangeOpen"), 1);
  EXPECT_TRUE(log.Has("ChallangeScreen Show"));

  TapOn(*menu->backButton);
  EXPECT_FALSE(menu->gameObject().activeSelf());
  EXPECT_TRUE(home->gameObject().activeSelf());
}

TEST_F(ChallangeScreenTest, TheEntriesStartTheirChallengeWithTheCatDressedForIt) {
  for (bool boss : {false, true}) {
    SCOPED_TRACE(boss);
    OpenFromHome();
    TapOn(boss ? *menu->bossButton : *menu->timeButton);
    EXPECT_FALSE(menu->gameObject().activeSelf());
    EXPECT_EQ(boss ? gpm->IsBossGame() : gpm->IsTimeGame(), true);
    EXPECT_EQ(CatSkin(), boss ? "boss" : "Normal");
    EXPECT_TRUE(levelscreens::TheGameScreen()->gameObject().activeSelf());
    EXPECT_FALSE(home->cat->activeSelf());  // the home's own cat left with its screen
    GameManager::Instance()->StopGameProcess();
  }
}

TEST_F(ChallangeScreenTest, TheOnlinePlaysShowTheNoConnectionPopupUntilMultiplayerIsIn) {
  OpenFromHome();
  for (ui::Button* play : {menu->oneToOneButton.Get(), menu->friendsButton.Get()}) {
    GameObject& popup = *ScreenManager::Instance()->noInternetConnectionPopup;
    popup.SetActive(false);
    testing_support::LogCapture log;
    TapOn(*play);
    EXPECT_TRUE(popup.activeSelf()) << play->gameObject().name();
    EXPECT_TRUE(log.Has("No Internet Connection!"));
  }
}

TEST_F(ChallangeScreenTest, ThePauseScreenAndTheEndScreenOfAChallengeLeadBackToIt) {
  OpenFromHome();
  TapOn(*menu->timeButton);
  Frames(30);
  PauseScreen& pause = *levelscreens::ThePauseScreen();
  TapOn(*levelscreens::TheGameScreen()->pauseButton);
  ASSERT_TRUE(pause.challangeButton->gameObject().activeInHierarchy());  // a challenge's pause
  TapOn(*pause.challangeButton);
  EXPECT_TRUE(menu->gameObject().activeSelf());
  EXPECT_TRUE(menu->_isGame);
  EXPECT_FALSE(pause.gameObject().activeSelf());
  EXPECT_FALSE(levelscreens::TheGameScreen()->gameObject().activeSelf());

  // A lost boss challenge (two throws past both bosses): its end screen's back button opens the menu again.
  TapOn(*menu->bossButton);
  gpm->foodTweener->SetEnabled(false);
  for (Ref<GameObject>* boss : {&gpm->food, &gpm->food1}) (*boss)->transform().SetPosition({4.5f, 6.5f, 0});
  for (int miss = 0; miss < 2; ++miss) {
    Frames(20);
    engine().input().Press({540, 1500});
    engine().input().Release({540, 1500});
    Frames(40);
  }
  auto* end = dynamic_cast<GameOverChallangeScreen*>(ScreenManager::Instance()->_gameOverChallangeScreen.Get());
  ASSERT_TRUE(end && end->gameObject().activeSelf());
  Frames(1);
  TapOn(*end->backButton);
  EXPECT_FALSE(end->gameObject().activeSelf());
  EXPECT_TRUE(menu->gameObject().activeSelf());
  EXPECT_EQ(StoredSettings::GetInt("BossChallange"), 0);  // a loss keeps the challenge
}

}  // namespace
