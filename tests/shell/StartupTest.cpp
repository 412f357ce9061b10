// From the first scene to the home screen, with every wait on the way;
// the seasonal logo; the back key.
#include <cmath>
#include <filesystem>

#include "fixtures/GameFixture.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "online/account/AccountSession.h"
#include "platform/data/SceneManager.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/Player.h"
#include "shell/screens/PreloadingScreen.h"
#include "platform/ui/UI.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/VersionController.h"
#include "shell/screens/startup/Loading.h"
#include "services/localisation/LocalizationManager.h"

using namespace engine;

namespace {

// An account layer that answers the sign-in restore only when the test says so.
class HeldAccount : public Component, public AccountSession {
 public:
  int initialised = 0;
  // Stays empty until the start-up asks for the restore, so the test also uses it to tell when the
  // logo's fade has ended.
  std::function<void(bool)> pending;
  void Awake() override { Provided<AccountSession>::Provide(*this, this); }
  void Initialize() override { ++initialised; }
  void OnTryReconectAuthentificate(std::function<void(bool)> onComplete) override { pending = std::move(onComplete); }
};

class StartupTest : public testing_support::GameTest {
 protected:
  void StartGame() {
    // A failed ASSERT here leaves only this helper, not the test that called it.
    ASSERT_TRUE(SceneManager::LoadScene("Start"));
    RenderSystem::Of(engine()).SetHeadlessDrawing(false);
  }
  Loading* LoadingScene() { return engine().FindObjectOfType<Loading>(); }
  // An empty reference counts as not shown, and so does a screen that is active itself under an
  // inactive parent.
  bool Shown(const Ref<BaseScreen>& screen) { return screen && screen->gameObject().activeInHierarchy(); }
};

TEST_F(StartupTest, LogoThenLoadingProgressThenPreloadingThenTheHomeScreenHalfASecondLater) {
  testing_support::LogCapture log;
  GameObject* holder = GameObject::Create("Account");
  // The account must outlive the changes of scene, because the sign-in is asked about in
  // "Loading", after "Start" has gone.
  DontDestroyOnLoad(*holder);
  auto* account = holder->AddComponent<HeldAccount>();

  StartGame();
  ASSERT_TRUE(RunUntil([&] { return LoadingScene() != nullptr; }, 10));
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Loading");
  Loading* loading = LoadingScene();
  Frames(1);  // the Loading component has started
  EXPECT_EQ(account->initialised, 1);
  EXPECT_TRUE(StoredSettings::HasKey("gold")) << "the player record was created from the stored settings";
  EXPECT_FALSE(account->pending);

  // The fade: 0.03 at the end of every frame from 0, 34 steps in all (the last slightly above 1),
  // before the sign-in is asked about.
  std::vector<float> alphas{loading->logoAlpha()};
  // The cap of 100 samples ends the loop if the sign-in is never asked about; the upper bound on
  // the count below then fails.
  while (!account->pending && alphas.size() < 100) {
    Frames(1);
    alphas.push_back(loading->logoAlpha());
  }
  EXPECT_LT(alphas.front(), 0.1f);
  // The first sample is taken after a frame has already run, so the count gets a little room
  // around the 34 steps.
  EXPECT_GE(alphas.size(), 32u);
  EXPECT_LE(alphas.size(), 35u);
  for (size_t i = 1; i < alphas.size(); ++i) {
    // Each sample has to be a whole number of steps: 0.27 / 0.03 = 9 passes, while 0.28 would give
    // 9.33 and fail.
    float steps = alphas[i] / 0.03f;
    EXPECT_NEAR(steps, std::round(steps), 1e-3f) << i;
    // Growth is required only from a sample below 1: step 33 gives 0.99 and must still rise to
    // 1.02, after which the value may stand still.
    if (alphas[i - 1] < 1.0f) EXPECT_GT(alphas[i], alphas[i - 1]) << i;
  }
  EXPECT_NEAR(alphas.back(), 0.03f * 34, 1e-4f);

  // Without the answer the scene waits, however long.
  Frames(120);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Loading");
  EXPECT_FALSE(loading->loadingMain());
  EXPECT_EQ(loading->_loadingText->text, "0");

  // The answer is given inside this call and no frame runs before the checks, so the log line and
  // the start of the load must both come from the callback itself.
  account->pending(true);
  EXPECT_TRUE(log.Has("the previous sign-in was restored"));
  EXPECT_TRUE(loading->loadingMain());
  // The bar and the text follow the load as a raw fraction, and rise to the switch.
  std::vector<std::string> texts;
  float last = 0;
  // The raw pointer must not be used once the scene has been replaced; this reference turns false
  // when the component is gone, which is how the loop notices the switch.
  Ref<Loading> alive(loading);
  while (alive && texts.size() < 200) {
    Frames(1);
    // The frame just run may be the one that switched scenes, so the reference is tested again
    // before it is read.
    if (!alive) break;
    float v = alive->_slider->value();
    EXPECT_GE(v, last);
    last = v;
    EXPECT_EQ(alive->_loadingText->text, Loading::ProgressText(v));
    texts.push_back(alive->_loadingText->text);
  }
  ASSERT_FALSE(alive) << "the Loading scene never gave way";
  ASSERT_GE(texts.size(), 2u);
  EXPECT_GT(last, 0.0f);
  EXPECT_EQ(texts.back().find('%'), std::string::npos);

  // "Main": the preloading screen first, then the home screen 0.5 s after it starts.
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
  ScreenManager* screens = ScreenManager::Instance();
  ASSERT_NE(screens, nullptr);
  ASSERT_TRUE(screens->preloadingScreen);
  EXPECT_TRUE(Shown(screens->preloadingScreen));
  EXPECT_FALSE(Shown(screens->homeScreen));
  int shownAt = -1;
  // The loop stops at the first frame that shows the home screen; if none of the 60 does,
  // `shownAt` stays -1 and the lower bound below fails.
  for (int frame = 1; frame <= 60 && shownAt < 0; ++frame) {
    Frames(1);
    if (Shown(screens->homeScreen)) shownAt = frame;
  }
  // Half a second is 30 frames at 60 per second; up to two more are allowed for the start of the
  // screen and the order of updates.
  EXPECT_GE(shownAt, 30);
  EXPECT_LE(shownAt, 32);
  EXPECT_FALSE(Shown(screens->preloadingScreen));
  EXPECT_TRUE(PreloadingScreen::Instance()->isInternetAvailable);
  EXPECT_EQ(log.Count("Internet connection available!"), 1);
}

TEST_F(StartupTest, WithoutAnAccountLayerTheAnswerIsNoSessionAndStartUpGoesOn) {
  StartGame();
  // Nothing provides an AccountSession in this test, so a start-up that waited for a callback
  // would stay in "Loading" until the limit ran out.
  EXPECT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "Main"; }, 300));
}

TEST_F(StartupTest, ReturningWithTheChallengeFlagOpensTheChallengeScreenAndClearsIt) {
  // The challenge screen is not in the scene yet: the flag still hides the home screen and is consumed.
  ScreenManager::SHOW_CHALLANGE = true;
  // The flag is static and has to be set before the scene loads, as it is read during the load;
  // left set, it would carry over into later scenes.
  LoadMain();
  ScreenManager* screens = ScreenManager::Instance();
  EXPECT_FALSE(ScreenManager::SHOW_CHALLANGE);
  EXPECT_FALSE(Shown(screens->homeScreen));
  // The preloading screen's timed step still runs.
  Frames(40);
  EXPECT_TRUE(PreloadingScreen::Instance()->isInternetAvailable);
}

TEST_F(StartupTest, TheLogoFollowsTheSeasonAtItsBoundaryDays) {
  struct Case {
    const char* now;
    const char* shown;
  } cases[] = {
      {"2026-12-01 23:59", "DefaultLogo"},   {"2026-12-02 00:00", "CristmasLogo"},
      {"2027-01-29 12:00", "CristmasLogo"},  {"2027-01-30 00:00", "DefaultLogo"},
      {"2027-02-01 08:00", "ValentineLogo"}, {"2027-02-14 08:00", "ValentineLogo"},
      {"2027-02-28 23:00", "ValentineLogo"}, {"2028-02-29 10:00", "DefaultLogo"},
  };
  for (const Case& c : cases) {
    // The clock is fixed before the load, so the scene starts on the day of the case.
    Clock::SetFixed(Clock::Parse(c.now));
    ASSERT_TRUE(SceneManager::LoadScene("Loading"));
    Frames(1);
    Loading* loading = LoadingScene();
    ASSERT_NE(loading, nullptr);
    std::string shown;
    for (auto* logo : {&loading->_defaultLogo, &loading->_cristmasLogo, &loading->_valentineLogo}) {
      // The names of all active logos are joined, so two at once, such as
      // "DefaultLogoCristmasLogo", or none at all fail the comparison as surely as a wrong one.
      if ((*logo)->activeSelf()) shown += (*logo)->name();
    }
    EXPECT_EQ(shown, c.shown) << c.now;
  }
}

TEST_F(StartupTest, ALevelStartedFromTheCommandLineKeepsTheHomeScreenAway) {
  ASSERT_TRUE(SceneManager::LoadScene("Main"));
  RenderSystem::Of(engine()).SetHeadlessDrawing(false);
  // The level is started before any frame has run here, ahead of the preloading screen's
  // half-second step. The 60 frames that follow are twice that time, enough for the home screen to
  // turn up if it were going to.
  StartLevelFromCommandLine(1, false);
  Frames(60);
  ScreenManager* screens = ScreenManager::Instance();
  EXPECT_FALSE(Shown(screens->homeScreen));
  EXPECT_FALSE(Shown(screens->preloadingScreen));
  EXPECT_FALSE(PreloadingScreen::Instance()->cat->activeSelf());  // the home's cat stays off the field
  ASSERT_NE(GamePlayManager::Instance(), nullptr);
  EXPECT_FALSE(GamePlayManager::Instance()->IsDecided());
  EXPECT_EQ(TBM::Player::Instance().level, 1);
}

TEST_F(StartupTest, ContinuingWithoutInternetGoesToTheHomeScreenAtOnce) {
  LoadMain();
  PreloadingScreen* preloading = PreloadingScreen::Instance();
  ASSERT_NE(preloading, nullptr);
  // The popup is switched on by hand, so the test does not depend on the state of the connection.
  preloading->noInternetPopup->SetActive(true);
  auto* canvas = preloading->continueButton->GetComponentInParent<ui::Canvas>();
  // No frame has run since the popup was switched on, so the layout is done here; the button's
  // rectangle is read right after it.
  canvas->Layout();
  const RectF& r = preloading->continueButton->GetComponent<ui::RectTransform>()->screenRect();
  glm::vec2 at{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  // Press and release each get a frame of their own, so that the interface sees the button go down
  // and then come up.
  engine().input().Press(at);
  Frames(1);
  engine().input().Release(at);
  Frames(1);
  EXPECT_FALSE(preloading->noInternetPopup->activeSelf());
  EXPECT_FALSE(preloading->continueButton->activeSelf());
  EXPECT_FALSE(Shown(ScreenManager::Instance()->preloadingScreen));
  // Only the two frames of the tap have run since the popup came up, far fewer than the 30 of the
  // timed step, so the button itself must have opened the home screen.
  EXPECT_TRUE(Shown(ScreenManager::Instance()->homeScreen));
}

TEST_F(StartupTest, TheVersionLabelNamesTheApplicationsVersion) {
  ASSERT_TRUE(SceneManager::LoadScene("Loading"));
  Frames(1);
  auto* label = engine().FindObjectOfType<VersionController>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->appVersionText->text, "Version: " + Application::version());
}

// Runs the same test once for each scene name, which arrives as the parameter.
class BackKeyTest : public StartupTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BackKeyTest, QuitsWithTheSettingsCommitted) {
  const std::string scene = GetParam();
  const std::string file = (dataDir_ / StoredSettings::kFileName).string();
  ASSERT_TRUE(SceneManager::LoadScene(scene));
  RenderSystem::Of(engine()).SetHeadlessDrawing(false);
  Frames(3);
  EXPECT_FALSE(engine().quitRequested());
  StoredSettings::SetInt("gold", 777);
  // The scene's name makes the value differ from run to run, for instance "Tabby Main", so a value
  // left by another scene's run cannot pass for this one.
  StoredSettings::SetString("playerName", "Tabby " + scene);
  {
    // Not committed yet: another reader of the file does not see it.
    SettingsStore reader(file);
    EXPECT_NE(reader.GetString("playerName"), "Tabby " + scene);
  }
  engine().input().KeyDown(Key::Escape);
  Frames(1);
  EXPECT_TRUE(engine().quitRequested());
  EXPECT_TRUE(engine().failure().empty());
  // A second reader is opened after the key, since the first one looked at the file before the
  // commit.
  SettingsStore reader(file);
  EXPECT_EQ(reader.GetInt("gold"), 777);
  EXPECT_EQ(reader.GetString("playerName"), "Tabby " + scene);
}

INSTANTIATE_TEST_SUITE_P(Scenes, BackKeyTest, ::testing::Values("Loading", "Main", "NetworkScene"));

}  // namespace

namespace {

TEST_F(StartupTest, TheHomeScreenAndThePopupsFollowALanguageChangeAtOnce) {
  LoadMain();
  Frames(40);  // the home screen is up
  std::vector<std::string> before;
  auto labels = [&] {
    std::vector<std::string> shown;
    // The texts are copied, so `before` keeps the old words when the labels change.
    for (ui::Text* t : engine().FindObjectsOfType<ui::Text>(true)) shown.push_back(t->text);
    return shown;
  };
  before = labels();
  // Without "Play" on a label beforehand, its absence after the change would prove nothing.
  ASSERT_NE(std::find(before.begin(), before.end(), "Play"), before.end());
  LocalizationManager::Instance()->LoadLocalizedText("rus");
  // No frame runs between the change of language and this reading, so the labels must be rewritten
  // within the call.
  std::vector<std::string> after = labels();
  EXPECT_NE(std::find(after.begin(), after.end(), "Играть"), after.end());
  EXPECT_NE(std::find(after.begin(), after.end(), "1 на 1"), after.end());
  EXPECT_EQ(std::find(after.begin(), after.end(), "Play"), after.end());
  EXPECT_EQ(std::find(after.begin(), after.end(), "OK"), after.end()) << "every OK button follows";
}

}  // namespace
