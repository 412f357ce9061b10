/*
 * Makes the game's scenes and component classes known to the engine. RegisterScenes calls one
 * registration function per demo, and RegisterComponents first has the engine register its
 * physics, media and render components, then ties each game class to a name through
 * ComponentRegistry. No scene or component is created here and no state is kept: both functions
 * are plain lists of calls. A new component needs its header included above and a line of its own
 * in the list.
 */
#include "app/Registration.h"

#include "gameplay/boss/Boss.h"
#include "gameplay/cat/BeatenFoodPiece.h"
#include "gameplay/cat/Cat.h"
#include "gameplay/cat/CurvedPaths.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/food/Food.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/food/MotionComponents.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/weapons/ShootPanel.h"
#include "gameplay/screens/BossDefeatedScreen.h"
#include "gameplay/screens/ContinueScreen.h"
#include "gameplay/screens/GameOverChallangeScreen.h"
#include "gameplay/screens/GameOverScreen.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/PauseScreen.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Thrower.h"
#include "gameplay/weapons/Weapon.h"
#include "multiplayer/RoomConnector.h"
#include "online/leaderboards/LeaderBoardController.h"
#include "online/leaderboards/LeaderboardAndroid.h"
#include "online/screens/LeaderboardScreen.h"
#include "platform/Engine.h"
#include "platform/animation/MediaComponents.h"
#include "app/demos/LanguageDemo.h"
#include "app/demos/AnimationDemo.h"
#include "app/demos/ShellScreensDemo.h"
#include "app/demos/LevelScreensDemo.h"
#include "app/demos/PopupDemoScene.h"
#include "app/demos/BoardsDemoScene.h"
#include "app/demos/ChallengeDemoScene.h"
#include "app/demos/RoomDemoScene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/physics/PhysicsRegistration.h"
#include "platform/render/RenderRegistration.h"
#include "services/localisation/LayerOrder.h"
#include "services/localisation/LocalizationImage.h"
#include "services/localisation/LocalizationManager.h"
#include "services/localisation/LocalizedMesh.h"
#include "services/localisation/LocalizedText.h"
#include "services/sound/SoundManager.h"
#include "services/sound/SoundTrigger.h"
#include "app/demos/UiDemoScene.h"
#include "services/ads/AdManager.h"
#include "services/ads/LocalVideoAds.h"
#include "services/analytics/AnalytincManager.h"
#include "services/screens/RewardedVideoScreen.h"
#include "services/screenshot/ScreenShotManager.h"
#include "shell/player/QualityManager.h"
#include "shell/player/SettingsManager.h"
#include "shell/scenes/QuitOnEscapeOrBack.h"
#include "shell/scenes/SceneManagerTool.h"
#include "shell/screens/BackScreen.h"
#include "shell/screens/BaseScreen.h"
#include "shell/screens/ChallangeScreen.h"
#include "shell/screens/InputBlocker.h"
#include "shell/screens/PreloadingScreen.h"
#include "services/notifications/LocalNotificationManager.h"
#include "services/notifications/LocalNotify.h"
#include "services/notifications/PushNotifications.h"
#include "shell/screens/HomeScreen.h"
#include "shell/screens/SettingsScreen.h"
#include "shell/screens/TestersWindow.h"
#include "shell/screens/TutorialHint.h"
#include "shell/screens/popups/NoticePopup.h"
#include "shell/screens/popups/RatingPrompt.h"
#include "shell/ui/SeasonSwitchers.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/VersionController.h"
#include "shell/screens/popups/MessagePopup.h"
#include "shell/screens/popups/NoInternetConnectionPopup.h"
#include "shell/screens/popups/PopupsManager.h"
#include "shell/screens/startup/FirstScene.h"
#include "shell/screens/startup/Loading.h"
#include "shell/ui/FloatingTextController.h"
#include "shell/ui/ScreenEffects.h"
// The level map, weapons and shop, fortune wheel.
#include "shell/map/MapController.h"
#include "shell/screens/MapScreen.h"
#include "shell/screens/ShopScreen.h"
#include "shell/screens/WeaponsScreen.h"
#include "shell/screens/popups/BeforeFortuneWheelPopup.h"
#include "shell/wheel/FortuneWheel.h"

// Each demo registers itself in its own source file, and this list decides which ones take part
// and in what order. The direct calls also refer to those object files, so a linker that takes
// them from a static library does not leave them out.
void RegisterScenes() {
  // The built-in "Empty" scene is always there; game scenes join it here.
  RegisterLanguageDemo();
  // The animation demo is declared in namespace engine and the next one in engine::ui, hence the
  // prefixes; the other demos here are global functions.
  engine::RegisterAnimationDemo();
  engine::ui::RegisterUiDemoScene();
  RegisterPopupDemoScene();
  RegisterLevelScreensDemo();
  RegisterBoardsDemoScene();
  RegisterChallengeDemoScene();
  RegisterRoomDemoScene();
  RegisterShellScreensDemo();
}

// The template argument picks the class and the string picks its name, and the compiler checks
// only the former. Renaming a class breaks the build here until the argument is changed, but a
// string left behind or mistyped goes unnoticed. No name is used twice in the list; keep it so
// when adding one.
void RegisterComponents() {
  using engine::ComponentRegistry;
  // The engine's own components go in before the game's, so they are already registered when the
  // names below are added.
  engine::RegisterPhysicsComponents();
  engine::RegisterMediaComponents();
  engine::RegisterRenderComponents();

  ComponentRegistry::Register<LocalizationManager>("LocalizationManager");
  ComponentRegistry::Register<LeaderBoardController>("LeaderBoardController");
  // No platform condition surrounds this line, so the class has to compile wherever this function
  // is built, whatever its name suggests. The same holds for PushNotifications further down.
  ComponentRegistry::Register<LeaderboardAndroid>("LeaderboardAndroid");
  ComponentRegistry::Register<LeaderboardScreen>("LeaderboardScreen");
  ComponentRegistry::Register<LocalizedText>("LocalizedText");
  ComponentRegistry::Register<LocalizedMesh>("LocalizedMesh");
  ComponentRegistry::Register<LocalizationImage>("LocalizationImage");
  ComponentRegistry::Register<LayerOrder>("LayerOrder");
  ComponentRegistry::Register<SoundManager>("SoundManager");
  ComponentRegistry::Register<SoundTrigger>("SoundTrigger");

  // The string repeats the class name letter for letter, odd spelling included. Correcting only
  // the string would register the class under another name, and a lookup by the present one would
  // no longer match. This goes for ChallangeScreen, PieaceShadow, AxeWaepon and the others spelled
  // like them.
  ComponentRegistry::Register<AnalytincManager>("AnalytincManager");
  ComponentRegistry::Register<AdManager>("AdManager");
  ComponentRegistry::Register<LocalVideoAds>("LocalVideoAds");
  ComponentRegistry::Register<RewardedVideoScreen>("RewardedVideoScreen");
  ComponentRegistry::Register<ScreenShotManager>("ScreenShotManager");
  ComponentRegistry::Register<SettingsManager>("SettingsManager");
  ComponentRegistry::Register<FirstScene>("FirstScene");
  ComponentRegistry::Register<Loading>("Loading");
  ComponentRegistry::Register<ScreenManager>("ScreenManager");
  ComponentRegistry::Register<BaseScreen>("BaseScreen");
  ComponentRegistry::Register<PreloadingScreen>("PreloadingScreen");
  ComponentRegistry::Register<ChallangeScreen>("ChallangeScreen");
  ComponentRegistry::Register<InputBlocker>("InputBlocker");
  ComponentRegistry::Register<GameScreen>("GameScreen");
  ComponentRegistry::Register<PauseScreen>("PauseScreen");
  ComponentRegistry::Register<ContinueScreen>("ContinueScreen");
  ComponentRegistry::Register<GameOverScreen>("GameOverScreen");
  ComponentRegistry::Register<GameOverChallangeScreen>("GameOverChallangeScreen");
  ComponentRegistry::Register<BossDefeatedScreen>("BossDefeatedScreen");
  ComponentRegistry::Register<VersionController>("VersionController");
  ComponentRegistry::Register<QuitOnEscapeOrBack>("QuitOnEscapeOrBack");
  // The namespace is left out of the name: ScreneTools::SceneManagerTool is registered as plain
  // "SceneManagerTool", and the classes from Popups and UI below follow suit. Two classes that
  // differ only by namespace would therefore compete for one name.
  ComponentRegistry::Register<ScreneTools::SceneManagerTool>("SceneManagerTool");
  ComponentRegistry::Register<Popups::PopupsManager>("PopupsManager");
  ComponentRegistry::Register<Popups::MessagePopup>("MessagePopup");
  // Unlike the two popups above, this class is global although its header lies in the same folder,
  // so it takes no Popups prefix.
  ComponentRegistry::Register<NoInternetConnectionPopup>("NoInternetConnectionPopup");
  ComponentRegistry::Register<UI::BackScreen>("BackScreen");
  ComponentRegistry::Register<FloatingTextController>("FloatingTextController");
  // No header above is named after this class, nor after FullScreenSprite, RotateUISprite or
  // RotationUI; they arrive through headers with other names. PieaceShadow, Rotation, Rotator and
  // RotationFreezer do too, so an include that matches no line in this list may still be needed.
  ComponentRegistry::Register<FloatingText>("FloatingText");
  ComponentRegistry::Register<FullScreenSprite>("FullScreenSprite");
  ComponentRegistry::Register<RotateUISprite>("RotateUISprite");
  ComponentRegistry::Register<RotationUI>("RotationUI");

  // The level map, weapons and shop, fortune wheel.
  ComponentRegistry::Register<MapController>("MapController");
  ComponentRegistry::Register<MapScreen>("MapScreen");
  ComponentRegistry::Register<WeaponsScreen>("WeaponsScreen");
  ComponentRegistry::Register<ShopScreen>("ShopScreen");
  ComponentRegistry::Register<FortuneWheel>("FortuneWheel");
  ComponentRegistry::Register<BeforeFortuneWheelPopup>("BeforeFortuneWheelPopup");

  ComponentRegistry::Register<GameManager>("GameManager");
  ComponentRegistry::Register<GamePlayManager>("GamePlayManager");
  ComponentRegistry::Register<CacheManager>("CacheManager");
  ComponentRegistry::Register<Food>("Food");
  ComponentRegistry::Register<FoodPiece>("FoodPiece");
  ComponentRegistry::Register<FoodTweener>("FoodTweener");
  ComponentRegistry::Register<PieaceShadow>("PieaceShadow");
  ComponentRegistry::Register<Rotation>("Rotation");
  ComponentRegistry::Register<Rotator>("Rotator");
  ComponentRegistry::Register<RotationFreezer>("RotationFreezer");
  ComponentRegistry::Register<Shooter>("Shooter");
  ComponentRegistry::Register<ShootPanel>("ShootPanel");
  ComponentRegistry::Register<Weapon>("Weapon");
  ComponentRegistry::Register<Thrower>("Thrower");
  ComponentRegistry::Register<AxeWaepon>("AxeWaepon");
  ComponentRegistry::Register<BeatenFoodPiece>("BeatenFoodPiece");
  ComponentRegistry::Register<Cat>("Cat");
  ComponentRegistry::Register<PathCurved>("PathCurved");
  ComponentRegistry::Register<CurvedManager>("CurvedManager");
  ComponentRegistry::Register<CurvedMovePieace>("CurvedMovePieace");
  ComponentRegistry::Register<Boss>("Boss");
  ComponentRegistry::Register<BrokenDishes>("BrokenDishes");
  ComponentRegistry::Register<BossChallangeParents>("BossChallangeParents");

  // The only class here that comes from the multiplayer folder.
  ComponentRegistry::Register<RoomConnector>("RoomConnector");

  // Home and settings, the reminder and the testers' window.
  ComponentRegistry::Register<HomeScreen>("HomeScreen");
  ComponentRegistry::Register<SettingsScreen>("SettingsScreen");
  ComponentRegistry::Register<RatingPrompt>("RatingPrompt");
  ComponentRegistry::Register<NoticePopup>("NoticePopup");
  ComponentRegistry::Register<TutorialHint>("TutorialHint");
  // Not behind a build flag: the name is registered in each build that calls this function.
  ComponentRegistry::Register<TestersWindow>("TestersWindow");
  // Both season classes are registered whatever the date; no choice between them is made at this
  // point.
  ComponentRegistry::Register<ChristmasSwitcher>("ChristmasSwitcher");
  ComponentRegistry::Register<ValentineSwitcher>("ValentineSwitcher");
  ComponentRegistry::Register<LocalNotify>("LocalNotify");
  ComponentRegistry::Register<LocalNotificationManager>("LocalNotificationManager");
  ComponentRegistry::Register<PushNotifications>("PushNotifications");
  // The blank lines and headings that split this list serve the reader only. A call passes just a
  // class and a name, so a line may sit in whichever group suits it.
  ComponentRegistry::Register<QualityManager>("QualityManager");
}
