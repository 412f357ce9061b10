// The settings screen as the player meets it: opened from the home or pause screen,
// every switch, the language list and the buttons tapped where they are drawn.
#include "fixtures/GameFixture.h"
#include "StubFacebook.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/PauseScreen.h"
#include "online/account/FacebookSession.h"
#include "platform/device/Device.h"
#include "platform/render/Fonts.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/UI.h"
#include "services/configuration/GameConfiguration.h"
#include "shell/player/Player.h"
#include "shell/player/SettingsManager.h"
#include "shell/screens/HomeScreen.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/SettingsScreen.h"
#include "shell/screens/popups/PopupsManager.h"

using namespace engine;

namespace {

// Walks through the settings screen with taps and compares three views of each choice: the stored
// key, the live manager or player, and what the screen draws. SetUp loads the main scene and waits
// for the home screen, since most tests open the settings from there. The accessors look their
// screen up again on every call and need that scene to be loaded. Outside services are replaced or
// left absent, so logins, links and vibrations can be read back instead of really happening.
class SettingsScreenTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    LoadMain();
    // Allows the home screen up to 60 frames to appear. If it does not, the failed ASSERT in SetUp
    // keeps the test body from running.
    ASSERT_TRUE(RunUntil([&] { return Shown(screens().homeScreen); }, 60));
  }
  ScreenManager& screens() { return *ScreenManager::Instance(); }
  HomeScreen& home() { return *screens().homeScreen->GetComponent<HomeScreen>(); }
  SettingsScreen& settings() { return *screens().settingsScreen->GetComponent<SettingsScreen>(); }
  // The reference is tested first, so a screen that does not exist counts as not shown. A screen
  // under an inactive parent is not shown either.
  static bool Shown(const Ref<BaseScreen>& s) { return s && s->gameObject().activeInHierarchy(); }
  // A failed ASSERT here leaves only this helper; the calling test goes on and reports its own
  // failures.
  void OpenFromHome() {
    TapOn(*home().settingsButton);
    ASSERT_TRUE(Shown(screens().settingsScreen));
  }
  // Gives an empty string when the popup is missing or hidden. Comparing the result with a real
  // message therefore also proves that the popup is up.
  std::string PopupMessage() {
    auto* popup = Popups::PopupsManager::Instance()->_messagePopup.Get();
    return popup && popup->gameObject().activeInHierarchy() ? popup->_messageText->text : "";
  }
};

TEST_F(SettingsScreenTest, TheFirstShowingStoresBothSwitchesOnAndShowsThemOn) {
  // Neither key exists while only the home screen has been up, so the "on" values found below were
  // written by opening the settings.
  EXPECT_FALSE(StoredSettings::HasKey("sound"));
  EXPECT_FALSE(StoredSettings::HasKey("vibration"));
  OpenFromHome();
  EXPECT_EQ(StoredSettings::GetString("sound"), "on");
  EXPECT_EQ(StoredSettings::GetString("vibration"), "on");
  EXPECT_FLOAT_EQ(settings().soundToggle->value(), 1.0f);
  EXPECT_FLOAT_EQ(settings().vibrationFilledImage->fillAmount, 1.0f);
  EXPECT_EQ(settings()._facebookLoginButtonText->text, "Login");
}

TEST_F(SettingsScreenTest, TheSwitchesTurnSoundAndVibrationOffAndOnAgain) {
  OpenFromHome();
  SettingsManager& manager = SettingsManager::Instance();
  // One button works both ways: each tap turns the current state over, and the store, the
  // manager's flag and the drawn switch all have to follow.
  TapOn(*settings().soundButton);
  EXPECT_EQ(StoredSettings::GetString("sound"), "off");
  EXPECT_FALSE(manager.isSoundTurnedOn);
  EXPECT_FLOAT_EQ(settings().soundToggle->value(), 0.0f);
  EXPECT_FLOAT_EQ(settings().soundFilledImage->fillAmount, 0.0f);
  TapOn(*settings().soundButton);
  EXPECT_EQ(StoredSettings::GetString("sound"), "on");
  EXPECT_TRUE(manager.isSoundTurnedOn);

  // The device keeps a growing list of vibrations, so the test compares against its length now.
  // Switching off must add nothing, and switching on exactly one entry.
  const size_t buzzes = Device::vibrations().size();
  TapOn(*settings().vibrationButton);
  EXPECT_EQ(StoredSettings::GetString("vibration"), "off");
  EXPECT_FALSE(manager.isVibrationTurnedOn);
  EXPECT_EQ(Device::vibrations().size(), buzzes);
  TapOn(*settings().vibrationButton);
  EXPECT_EQ(StoredSettings::GetString("vibration"), "on");
  EXPECT_FLOAT_EQ(settings().vibrationToggle->value(), 1.0f);
  ASSERT_EQ(Device::vibrations().size(), buzzes + 1) << "turning it on buzzes once, short";
  EXPECT_EQ(Device::vibrations().back().milliseconds, 50);
}

TEST_F(SettingsScreenTest, ChoosingJapaneseSwitchesEveryLiveTextToTheSecondFontAndStoresIt) {
  OpenFromHome();
  ui::Dropdown& list = *settings().languageDropdown;
  EXPECT_EQ(list.value(), 0) << "the stored eng";
  TapOn(list);
  // Stops the test if the first tap did not open the list, before it reaches for an entry.
  ASSERT_TRUE(list.isOpen());
  TapOn(*list.Entry(3));
  EXPECT_EQ(StoredSettings::GetString("language"), "japanese");
  EXPECT_EQ(settings()._facebookLoginButtonText->text, "ログイン");
  EXPECT_EQ(settings()._facebookLoginButtonText->font, kCjkFont);
  // The home screen's label changes too, with no new showing of that screen in between: the
  // language reaches texts outside the settings screen.
  EXPECT_EQ(home().levelText->text, "レベル 0");
  EXPECT_EQ(home().levelText->font, kCjkFont);
  // The next showing's list starts on the stored language.
  TapOn(*settings().backButton);
  TapOn(*home().settingsButton);
  EXPECT_EQ(settings().languageDropdown->value(), 3);
}

TEST_F(SettingsScreenTest, EachSocialPageOpensItsWebAddressAndPaysTenGoldOnlyTheFirstTime) {
  OpenFromHome();
  const GameConfiguration& config = GameConfiguration::Current();
  struct Case {
    // Pointers to members let one loop run the same steps for both pages, each with its own
    // button, coin picture and stored key.
    Ref<ui::Button> SettingsScreen::*button;
    Ref<GameObject> SettingsScreen::*coin;
    const char* key;
    std::string web;
  } cases[] = {{&SettingsScreen::facebookPageButton, &SettingsScreen::_facebookCoin, "facebookOpen",
                config.facebookPageUrl},
               {&SettingsScreen::instagramPageButton, &SettingsScreen::_instagramCoin, "instagramOpen",
                config.instagramPageUrl}};
  for (const Case& c : cases) {
    // Read again for each page, because the first page's reward is already in it. Starting from 0,
    // the first page leads to 10 after both presses and the second to 20.
    const int gold = TBM::Player::Instance().gold;
    // The coin is the sign of an unpaid reward: visible before the first press and hidden from
    // then on. The link itself opens on both presses.
    EXPECT_TRUE((settings().*c.coin)->activeInHierarchy());
    for (int press = 0; press < 2; ++press) {
      TapOn(*(settings().*c.button));
      ASSERT_FALSE(Device::openedLinks().empty());
      EXPECT_EQ(Device::openedLinks().back(), c.web) << "this desktop opens no app links";
      EXPECT_EQ(TBM::Player::Instance().gold, gold + 10) << c.key << " press " << press;
      EXPECT_EQ(StoredSettings::GetInt(c.key), 1);
      EXPECT_FALSE((settings().*c.coin)->activeInHierarchy());
    }
    // Paid and flushed: another reader of the file sees it.
    SettingsStore reader((dataDir_ / StoredSettings::kFileName).string());
    EXPECT_EQ(reader.GetInt("gold"), gold + 10);
    EXPECT_EQ(reader.GetInt(c.key), 1);
  }
}

TEST_F(SettingsScreenTest, OfflineTheFacebookLoginAndTheSignOutShowTheNoConnectionPopup) {
  OpenFromHome();
  for (Ref<ui::Button> SettingsScreen::*button : {&SettingsScreen::facebookLoginButton, &SettingsScreen::signOutButton}) {
    testing_support::LogCapture log;
    TapOn(*(settings().*button));
    EXPECT_TRUE(log.Has("No Internet Connection!"));
    ASSERT_TRUE(screens().noInternetConnectionPopup->activeInHierarchy());
    // Closed by hand so that the next button has to bring the popup up itself, and so that it does
    // not cover that button.
    screens().noInternetConnectionPopup->SetActive(false);
  }
}

TEST_F(SettingsScreenTest, AFacebookLoginTellsItsResultAndTheButtonFollowsTheSession) {
  StubFacebook facebook;
  // The session is provided before the screen opens. It is a local object, so it has to be
  // withdrawn before this test returns, or the service would refer to a destroyed object.
  Provided<FacebookSession>::Provide(facebook);
  OpenFromHome();
  facebook.answer = false;
  TapOn(*settings().facebookLoginButton);
  EXPECT_EQ(PopupMessage(), "You failed login in facebook");
  EXPECT_EQ(settings()._facebookLoginButtonText->text, "Login");
  EXPECT_FALSE(settings()._texture);
  // An open popup takes the taps meant for the screen below, so it is put away before the login
  // button is pressed again.
  Popups::PopupsManager::Instance()->_messagePopup->gameObject().SetActive(false);

  facebook.answer = true;
  TapOn(*settings().facebookLoginButton);
  EXPECT_EQ(PopupMessage(), "You succeed login in facebook");
  EXPECT_EQ(settings()._facebookLoginButtonText->text, "Logout");
  ASSERT_TRUE(settings()._texture) << "the profile picture is copied";
  EXPECT_EQ(settings()._texture->width, 2);
  // A picture 2 wide and 3 high with 4 bytes per pixel: 24 bytes.
  EXPECT_EQ(settings()._texture->rgba.size(), 2u * 3u * 4u);
  Popups::PopupsManager::Instance()->_messagePopup->gameObject().SetActive(false);

  // The same button now logs out, because the session is logged in. No popup needs closing after
  // this tap.
  TapOn(*settings().facebookLoginButton);
  EXPECT_FALSE(facebook.loggedIn);
  EXPECT_EQ(settings()._facebookLoginButtonText->text, "Login");
  // 182 frames are just over 3 seconds, enough for the later refresh of the label to have run. It
  // must not bring "Logout" back.
  Frames(3 * 60 + 2);  // and again 3 s later
  EXPECT_EQ(settings()._facebookLoginButtonText->text, "Login");
  Provided<FacebookSession>::Withdraw(facebook);
}

TEST_F(SettingsScreenTest, FromThePauseScreenBackClosesOnlyTheSettingsAndFromHomeItReturnsHome) {
  TapOn(*home().playButton);
  // The pause screen belongs to a running level, so the test waits up to 120 frames for the level
  // to reach its stage state.
  ASSERT_TRUE(RunUntil([] { return GamePlayManager::Instance()->state() == LevelState::stage; }, 120));
  GameScreen* game = screens().gameScreen->GetComponent<GameScreen>();
  game->ShowPauseScreen();
  PauseScreen* pause = screens().pauseScreen->GetComponent<PauseScreen>();
  ASSERT_TRUE(Shown(screens().pauseScreen));
  TapOn(*pause->settingsButton);
  ASSERT_TRUE(Shown(screens().settingsScreen));
  // This flag records where the settings were opened from, and with it what Back does: with it
  // set, Back uncovers the pause screen and leaves the home screen hidden.
  EXPECT_TRUE(settings().FromPause);
  TapOn(*settings().backButton);
  EXPECT_FALSE(Shown(screens().settingsScreen));
  EXPECT_FALSE(Shown(screens().homeScreen));
  EXPECT_TRUE(Shown(screens().pauseScreen));
  // Back also clears the flag. Left set, it would carry over to the opening from the home screen
  // below, where Back has to lead home.
  EXPECT_FALSE(settings().FromPause);

  TapOn(*pause->homeButton);
  ASSERT_TRUE(Shown(screens().homeScreen));
  OpenFromHome();
  TapOn(*settings().backButton);
  EXPECT_TRUE(Shown(screens().homeScreen));
}

}  // namespace
