/*
 * Runs the program from command line to exit code: it parses the options, registers components and
 * scenes, creates the engine, loads one scene, starts a level or challenge if asked, and runs the
 * loop. The order matters, since scenes must be registered before the name is checked and the
 * engine must exist before its device, clock and window are set up. Failures during the run are
 * recorded on the engine and turned into exit code 1 at the end, while bad arguments, an unknown
 * scene or a window that won't open return 2 at once.
 */
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/EmbeddedBackend.h"
#include "app/EmbeddedRooms.h"
#include "app/Registration.h"
#include "app/demos/ChallengeDemoScene.h"
#include "app/demos/RoomDemoScene.h"
#include "gameplay/autoplay/AutoThrower.h"
#include "gameplay/level/LevelEntry.h"
#include "online/backend/OnlineServer.h"
#include "platform/Engine.h"
#include "platform/data/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/render/DebugOverlay.h"
#include "platform/render/GameLoop.h"
#include "platform/render/RenderSystem.h"
#include "services/ads/LocalVideoAds.h"
#include "services/configuration/GameConfiguration.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tabbymunch: %s\n%s", parsed.error.c_str(), UsageText().c_str());
    return 2;
  }
  CommandLine& cl = parsed.options;
  // Levels, challenges and autoplay are played in "Main", so asking for one without naming a scene
  // selects it. A scene given explicitly is kept.
  if (cl.scene.empty()) cl.scene = (cl.level || cl.autoplay || !cl.challenge.empty()) ? "Main" : "Start";
  if (cl.help) {
    std::printf("%s", UsageText().c_str());
    return 0;
  }

  const std::string assetsDir = cl.assetsDir.empty() ? engine::Application::DefaultAssetsPath() : cl.assetsDir;
  if (!cl.challengeDemoWait.empty()) SetChallengeDemoRole(ChallengeDemoRole::Wait, cl.challengeDemoWait);
  if (!cl.challengeDemoAsk.empty()) SetChallengeDemoRole(ChallengeDemoRole::Ask, cl.challengeDemoAsk);
  if (!cl.roomDemo.empty()) SetRoomDemoRoom(cl.roomDemo);
  RegisterComponents();
  // Scenes stored as data first, so a scene built by code of the same name wins.
  engine::SceneManager::RegisterSceneFiles(assetsDir);
  RegisterScenes();
  // Checked before the engine is created, so a mistyped name ends the run early with the list of
  // known scenes.
  if (!engine::SceneRegistry::Has(cl.scene)) {
    std::string known;
    for (auto& n : engine::SceneRegistry::Names()) known += " " + n;
    std::fprintf(stderr, "tabbymunch: unknown scene '%s' (known:%s)\n", cl.scene.c_str(), known.c_str());
    return 2;
  }

  engine::Log::SetConsoleLevel(cl.verbose ? engine::LogLevel::Debug : engine::LogLevel::Info);

  engine::EngineOptions options;
  options.headless = cl.headless;
  options.seed = cl.seed;
  options.dataDir = cl.dataDir.empty() ? engine::Application::DefaultDataPath() : cl.dataDir;
  options.assetsDir = assetsDir;

  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  // When the folder can't be made, SetFile isn't tried. Either failure only gives a warning, and
  // the game runs on without its log file.
  if (ec || !engine::Log::SetFile((std::filesystem::path(options.dataDir) / "tabbymunch.log").string())) {
    engine::Log::Warning(engine::Format("Cannot write the log file in '{0}'", options.dataDir));
  }

  // An automated run goes on until its level is decided, within a generous cap.
  constexpr int64_t kAutoplayFrameCap = 60 * 60 * 20;
  std::optional<int64_t> loopFrames = cl.frames;
  // The cap is 72,000 frames, 20 minutes at 60 frames per second. It applies only to headless
  // autoplay without a frame count of its own; an explicit count is kept.
  if (cl.autoplay && cl.headless && !loopFrames) loopFrames = kAutoplayFrameCap;
  // Used only for the launch log line; the loop is given loopFrames, which may be empty.
  int64_t frames = loopFrames.value_or(600);
  int exitCode = 0;
  {
    // The block bounds the engine's life. On leaving it, embeddedRooms, embedded and then game are
    // destroyed, in reverse order of creation, before the final log call and the return.
    engine::Engine game(options);
    if (cl.offline) engine::Device::SetNetworkReachable(false);
    if (cl.now) engine::Clock::SetFixed(cl.now);
    // A name that matches no mode leaves the current ads mode unchanged.
    if (auto mode = AdsModeNamed(cl.ads)) LocalVideoAds::SetMode(*mode);
    if (!cl.headless) {
      std::string error;
      if (!engine::RenderSystem::Of(game).OpenWindow("Tabbymunch", &error, cl.renderer)) {
        std::fprintf(stderr, "tabbymunch: %s\n", error.c_str());
        return 2;
      }
      engine::DebugOverlay::Of(game);  // F1
    }
    engine::Log::Info(engine::Format("Tabbymunch {0}: scene '{1}', {2} frames", engine::Application::version(),
                                     cl.scene, frames));
    GameConfiguration::Current();  // read at launch, so a broken file is reported at once
    EmbeddedBackend embedded(cl.server);
    // The in-process room service checks players' tokens with whichever backend the game uses.
    if (!OnlineServer::BackendUrl().empty()) EmbeddedRooms::SetBackendUrl(OnlineServer::BackendUrl());
    EmbeddedRooms embeddedRooms(GameConfiguration::Current(), cl.roomServer);
    std::string firstError;
    // Keeps the first error logged while the scene is built, so the failure message can name the
    // cause rather than a later consequence. It is removed straight after loading, so errors
    // during play don't count here.
    int listener = engine::Log::AddListener([&firstError](engine::LogLevel level, const std::string& text) {
      if (level == engine::LogLevel::Error && firstError.empty()) firstError = text;
    });
    if (cl.autothrow) {
      engine::GameObject* thrower = engine::GameObject::Create("AutoThrower");
      // The thrower is created before the scene is loaded, so it has to be kept across that load.
      engine::DontDestroyOnLoad(*thrower);
      thrower->AddComponent<AutoThrower>()->skill = cl.skill;
    }
    bool built = engine::SceneRegistry::Load(cl.scene);
    engine::Log::RemoveListener(listener);
    if (!built) {
      game.RequestQuitWithFailure(engine::Format("the scene '{0}' could not be built: {1}", cl.scene,
                                                 firstError.empty() ? "see the log" : firstError));
    } else {
      // A challenge takes precedence over a level. Any challenge name other than "boss" starts the
      // time kind, with index 0 by default, and autoplay alone plays level 1.
      if (!cl.challenge.empty()) {
        StartChallengeFromCommandLine(cl.challenge == "boss" ? ChallengeKind::boss : ChallengeKind::time,
                                      cl.challengeIndex.value_or(0), cl.autoplay, cl.skill);
      } else if (cl.level || cl.autoplay) {
        StartLevelFromCommandLine(cl.level.value_or(1), cl.autoplay, cl.skill);
      }
      if (!engine::RunGameLoop(game, {loopFrames, cl.screenshot})) {
        game.RequestQuitWithFailure(engine::Format("could not save the screenshot '{0}'", cl.screenshot));
      }
      // Running out of frames undecided counts as a failure, so a script can tell it from a
      // finished level by the exit code.
      if (cl.autoplay && cl.headless && !LevelFromCommandLineDecided()) {
        std::string what = cl.challenge.empty() ? engine::Format("level {0}", cl.level.value_or(1))
                                                : cl.challenge + " challenge";
        game.RequestQuitWithFailure(
            engine::Format("autoplay: {0} was not decided in {1} frames", what, engine::Time::frameCount()));
      }
    }
    game.NotifyQuit();
    // Read after NotifyQuit, so a failure recorded while quitting still sets the exit code.
    if (!game.failure().empty()) {
      std::fprintf(stderr, "tabbymunch: %s\n", game.failure().c_str());
      exitCode = 1;
    }
    engine::Log::Info(engine::Format("Ran {0} frames, {1} objects alive", engine::Time::frameCount(),
                                     game.ObjectCount()));
  }
  engine::Log::SetFile("");
  return exitCode;
}
