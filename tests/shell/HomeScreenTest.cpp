// The home screen as the player meets it: every button tapped where it is drawn.
#include "fixtures/GameFixture.h"
#include "StubFacebook.h"
#include "gameplay/cat/Cat.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/core/Clock.h"
#include "platform/data/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/UI.h"
#include "services/configuration/GameConfiguration.h"
#include "services/localisation/LocalizationManager.h"
#include "shell/player/Player.h"
#include "shell/player/PlayerEvents.h"
#include "shell/map/MapController.h"
#include "shell/screens/HomeScreen.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/SettingsScreen.h"
#include "shell/screens/TutorialHint.h"
#include "shell/screens/popups/NoticePopup.h"
#include "shell/screens/popups/RatingPrompt.h"

using namespace engine;

namespace {

class HomeScreenTest : public testing_support::GameTest {
 protected:
  ~HomeScreenTest() override {
    GamePlayManager::isTutorialComplete = true;  // class-wide: the next test starts as a fresh game does
    Clock::SetFixed(std::nullopt);
  }
  // The main scene until the home screen has come up (0.5 s after the preloading screen).
  void StartHome() {
    LoadMain();
    ASSERT_TRUE(RunUntil([&] { return Shown(screens().homeScreen); }, 60));
  }
  ScreenManager& screens() { return *ScreenManager::Instance(); }
  HomeScreen& home() { return *screens().homeScreen->GetComponent<HomeScreen>(); }
  static bool Shown(const Ref<BaseScreen>& s) { return s && s->gameObject().activeInHierarchy(); }
  static bool Shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
  bool NoInternetShown() { return Shown(screens().noInternetConnectionPopup); }
  bool ComingSoonShown() { return Shown(screens().comingSoon); }
};

TEST_F(HomeScreenTest, AFreshInstallPlaysLevelOneInTheNormalCostumeWithTheTapHint) {
  testing_support::LogCapture log;
  StartHome();
  EXPECT_EQ(StoredSettings::GetString("language"), "eng") << "stored when the home screen is made";
  EXPECT_EQ(home().localizationLanguage, "eng");
  EXPECT_TRUE(Shown(home().cat));
  TapOn(*home().playButton);
  EXPECT_FALSE(Shown(screens().homeScreen));
  EXPECT_FALSE(Shown(home().cat));
  GamePlayManager* gpm = GamePlayManager::Instance();
  ASSERT_NE(gpm, nullptr);
  EXPECT_EQ(TBM::Player::Instance().level, 1);
  EXPECT_EQ(Cat::Instance()->catSkeletonAnimation->skinName(), "Normal");
  EXPECT_FALSE(log.Has("MapController.ShowMap")) << "a first play does not look for the map";
  EXPECT_FALSE(GamePlayManager::isTutorialComplete);

  auto* hint = engine().FindObjectOfType<TutorialHint>();
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(RunUntil([&] { return hint->shown(); }, 120)) << "the hint shows while the first food turns";
  EXPECT_EQ(hint->hint()->text, "Tap to throw!");
  engine().input().Press({540, 1500});
  Frames(1);
  engine().input().Release({540, 1500});
  Frames(2);
  EXPECT_TRUE(GamePlayManager::isTutorialComplete);
  EXPECT_FALSE(hint->shown());
}

TEST_F(HomeScreenTest, AfterTheFirstBossPlayOpensTheMap) {
  testing_support::LogCapture log;
  StoredSettings::SetString("FirstLaunch", "true");
  StoredSettings::SetInt("level", 3);
  StartHome();
  TapOn(*home().playButton);
  Frames(2);
  MapController* map = MapController::Instance();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->mapPanel->activeInHierarchy());
  EXPECT_FALSE(log.Has("MapController.ShowMap skipped: not in the game yet"));
  EXPECT_FALSE(Shown(screens().homeScreen));
  EXPECT_NE(GamePlayManager::Instance()->state(), LevelState::stage) << "the map starts levels, not the button";
  EXPECT_TRUE(GamePlayManager::isTutorialComplete) << "no hint after the first boss";
}

TEST_F(HomeScreenTest, TheFiguresAndTheLevelBarFollowThePlayerRecord) {
  StartHome();
  const int levels = int(GameManager::Instance()->levels.size());
  ASSERT_GE(levels, 4);
  struct Case {
    int highest, gold, score;
    float fill;
  } cases[] = {{0, 0, 0, 0.0f}, {levels / 4, 125, 40, float(levels / 4) / float(levels)}, {levels, 7, 3, 1.0f},
               {levels + 5, 7, 3, 1.0f}};
  for (const Case& c : cases) {
    TBM::Player& player = TBM::Player::Instance();
    player.theHighestLevel = c.highest;
    player.gold = c.gold;
    player.score = c.score;
    PlayerEvents::Of().figuresChanged.Raise();
    EXPECT_EQ(home().levelText->text, "Level " + std::to_string(c.highest));
    EXPECT_FLOAT_EQ(home().progressImage->fillAmount, c.fill) << c.highest;
    EXPECT_EQ(home().gold->text, std::to_string(c.gold));
    EXPECT_EQ(home().score->text, std::to_string(c.score));
  }
}

TEST_F(HomeScreenTest, TheNewMarksShowUntilTheirScreensWereOpenedAndFollowWithinASecond) {
  StoredSettings::SetInt("shopOpen", 1);
  StartHome();
  EXPECT_TRUE(Shown(home()._notificationIcon));
  EXPECT_FALSE(Shown(home()._notificationIconShop));
  EXPECT_TRUE(Shown(home()._notificationIconWeapon));
  StoredSettings::SetInt("challangeOpen", 1);
  StoredSettings::SetInt("weaponOpen", 1);
  Frames(61);  // the refresher's tick
  EXPECT_FALSE(Shown(home()._notificationIcon));
  EXPECT_FALSE(Shown(home()._notificationIconWeapon));
}

TEST_F(HomeScreenTest, TheShopAndWeaponsButtonsOpenTheirScreensInPlaceOfHome) {
  struct Case {
    Ref<ui::Button> HomeScreen::*button;
    Ref<BaseScreen> ScreenManager::*screen;
  } cases[] = {{&HomeScreen::shopButton, &ScreenManager::shopScreen},
               {&HomeScreen::weaponsButton, &ScreenManager::weaponsScreen}};
  StartHome();
  for (const Case& c : cases) {
    testing_support::LogCapture log;
    TapOn(*(home().*c.button));
    Frames(2);
    EXPECT_TRUE(Shown(screens().*c.screen));
    EXPECT_FALSE(Shown(screens().homeScreen));
    EXPECT_FALSE(ComingSoonShown());
    EXPECT_FALSE(log.Has("skipped: not in the game yet"));
    (screens().*c.screen)->Hide();
    home().Show();
    Frames(2);
  }
}

TEST_F(HomeScreenTest, TheChallengeButtonOpensTheChallengeMenuInPlaceOfHome) {
  StartHome();
  TapOn(*home().challengeButton);
  EXPECT_TRUE(Shown(screens().challangeScreen));
  EXPECT_FALSE(Shown(screens().homeScreen));
  EXPECT_FALSE(ComingSoonShown());
}

TEST_F(HomeScreenTest, TheSettingsButtonOpensTheSettingsAndTheirBackButtonReturnsHome) {
  StartHome();
  TapOn(*home().settingsButton);
  EXPECT_TRUE(Shown(screens().settingsScreen));
  EXPECT_FALSE(Shown(screens().homeScreen));
  TapOn(*screens().settingsScreen->GetComponent<SettingsScreen>()->backButton);
  EXPECT_FALSE(Shown(screens().settingsScreen));
  EXPECT_TRUE(Shown(screens().homeScreen));
}

TEST_F(HomeScreenTest, TheVideoButtonWaitsASecondThenPaysTenGoldForAWatchedVideo) {
  StartHome();
  EXPECT_FALSE(home()._watchAd->interactable()) << "off for the first second of every showing";
  ASSERT_TRUE(RunUntil([&] { return home()._watchAd->interactable(); }, 200));
  const int before = TBM::Player::Instance().gold;
  TapOn(*home()._watchAd);
  ASSERT_TRUE(RunUntil([&] { return TBM::Player::Instance().gold == before + 10; }, 60 * 12));
  EXPECT_EQ(StoredSettings::GetInt("gold"), before + 10);
  EXPECT_EQ(home().gold->text, std::to_string(before + 10));
}

TEST_F(HomeScreenTest, OfflineTheVideoLeaderboardAndFacebookButtonsShowTheNoConnectionPopup) {
  StartHome();
  ASSERT_TRUE(RunUntil([&] { return home()._watchAd->interactable(); }, 200));
  Device::SetNetworkReachable(false);
  const int gold = TBM::Player::Instance().gold;
  // No backend runs in these tests: the leaderboards and Facebook are offline even with a network.
  for (Ref<ui::Button> HomeScreen::*button :
       {&HomeScreen::_watchAd, &HomeScreen::leaderboardButton, &HomeScreen::facebookButton}) {
    testing_support::LogCapture log;
    TapOn(*(home().*button));
    EXPECT_EQ(log.Count(LogLevel::Error, "No Internet Connection!"), 1);
    ASSERT_TRUE(NoInternetShown());
    screens().noInternetConnectionPopup->SetActive(false);
  }
  Frames(600);
  EXPECT_EQ(TBM::Player::Instance().gold, gold) << "nothing is granted";
}

TEST_F(HomeScreenTest, TheFacebookButtonLogsInThenSignsTheAccountInAndLogsOutWhenLoggedIn) {
  StubFacebook facebook;
  Provided<FacebookSession>::Provide(facebook);
  StartHome();
  EXPECT_EQ(home().facebookButtonText->text, "Login");
  testing_support::LogCapture log;
  TapOn(*home().facebookButton);
  EXPECT_TRUE(facebook.loggedIn);
  // No account layer answers yet: its sign-in fails, and says so.
  EXPECT_EQ(log.Count(LogLevel::Error, "Login facebook : Fail"), 1);
  EXPECT_EQ(home().facebookButtonText->text, "Logout");
  TapOn(*home().facebookButton);
  EXPECT_FALSE(facebook.loggedIn);
  EXPECT_EQ(home().facebookButtonText->text, "Login");
  Provided<FacebookSession>::Withdraw(facebook);
}

TEST_F(HomeScreenTest, TheRatingPromptComesFromTheSeventhLaunchAndRateOpensTheStorePage) {
  for (int launchesBefore : {5, 6}) {
    RestartWithAssets(Application::DefaultAssetsPath());  // a new launch
    StoredSettings::SetInt("openGame", launchesBefore);  // this start counts one more
    ASSERT_TRUE(SceneManager::LoadScene("Main"));
    ASSERT_TRUE(RunUntil([&] { return Shown(ScreenManager::Instance()->homeScreen); }, 60));
    Frames(1);
    auto& prompt = *home()._ratingPrompt.Get();
    EXPECT_EQ(prompt.activeInHierarchy(), launchesBefore + 1 >= 7) << launchesBefore;
    if (!prompt.activeInHierarchy()) continue;
    TapOn(*prompt.GetComponent<RatingPrompt>()->rateButton());
    EXPECT_FALSE(prompt.activeInHierarchy());
    ASSERT_FALSE(Device::openedLinks().empty());
    EXPECT_EQ(Device::openedLinks().back(), GameConfiguration::Current().storePageUrl);
  }
}

TEST_F(HomeScreenTest, TheLogoAndTheCatFollowTheSeason) {
  struct Case {
    const char* now;
    const char* logo;
    const char* skin;
  } cases[] = {{"2026-12-24 10:00", "ChristmasLogo", "christmas"},
               {"2027-02-14 10:00", "ValentineLogo", "valentine"},
               {"2027-06-01 10:00", "DefaultLogo", "Normal"}};
  for (const Case& c : cases) {
    Clock::SetFixed(Clock::Parse(c.now));
    ASSERT_TRUE(SceneManager::LoadScene("Main"));
    ASSERT_TRUE(RunUntil([&] { return Shown(ScreenManager::Instance()->homeScreen); }, 60));
    std::string shown;
    for (auto* logo : {&home()._defaultLog, &home()._christamsLogo, &home()._valentineLogo})
      if ((*logo)->activeSelf()) shown += (*logo)->name();
    EXPECT_EQ(shown, c.logo) << c.now;
    EXPECT_EQ(home()._catSkeleton->skinName(), c.skin) << c.now;
  }
}

TEST_F(HomeScreenTest, TheStoredLanguageIsLoadedWhenTheMainSceneStarts) {
  StoredSettings::SetString("language", "rus");
  StartHome();
  EXPECT_EQ(home().localizationLanguage, "rus");
  EXPECT_EQ(home().levelText->text, "Уровень 0");
  EXPECT_EQ(home().facebookButtonText->text, "Войти");
}

}  // namespace
