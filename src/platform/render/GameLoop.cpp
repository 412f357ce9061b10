#include "platform/render/GameLoop.h"

#include <chrono>
#include <thread>

#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"

namespace engine {

namespace {
constexpr int64_t kDefaultFrames = 600;
}

bool RunGameLoop(Engine& engine, const LoopOptions& options) {
  RenderSystem& rs = RenderSystem::Of(engine);
  bool windowed = rs.windowed();
  int64_t last = options.frames.value_or(kDefaultFrames);
  bool shotOk = options.screenshot.empty();
  bool shotTaken = options.screenshot.empty();
  auto requestShot = [&] {
    rs.CaptureNextFrame(options.screenshot, [&shotOk, &shotTaken](bool ok) {
      shotOk = ok;
      shotTaken = true;
    });
  };
  auto shootNow = [&] {
    rs.RenderNow();
    shotOk = rs.SaveLastFrame(options.screenshot);
    shotTaken = true;
  };
  if (!options.screenshot.empty() && last == 0) shootNow();  // nothing will run: the scene as it is
  using clock = std::chrono::steady_clock;
  auto next = clock::now();
  for (int64_t i = 0; !engine.quitRequested(); ++i) {
    bool bounded = !windowed || options.frames.has_value();
    if (bounded && i >= last) break;
    if (windowed && !rs.PumpEvents()) break;
    if (windowed && engine.applicationPaused()) {
      // In the background: no game frames; sleep on the window's events and
      // wake for the while-paused services.
      engine.Frame();
      if (!rs.PumpEvents(engine.SecondsToPausedService())) break;
      next = clock::now();
      --i;  // not a game frame
      continue;
    }
    if (!options.screenshot.empty() && i + 1 == last) requestShot();
    engine.Frame();
    if (windowed) {
      int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
      next += std::chrono::microseconds(1000000 / fps);
      auto now = clock::now();
      if (next > now) std::this_thread::sleep_for(next - now);
      else next = now;  // late: do not try to catch up
    }
  }
  // The run ended before the frame asked for (a quit, a decided level, a closed
  // window): the picture is of how it ended.
  if (!shotTaken) shootNow();
  return shotOk;
}

}  // namespace engine
