#pragma once
// The program's frame loop: headless as fast as it goes, in a window at the
// target frame rate until the window closes (or the frame count is reached).
// While the window is paused the loop sleeps on its events and wakes only for
// the engine's while-paused services.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Engine.h"

namespace engine {

struct LoopOptions {
  std::optional<int64_t> frames;  // headless runs stop after 600 frames without it
  std::string screenshot;         // saved from the last frame (frame 600 without `frames`), however the run ends
};

// False when the screenshot could not be saved.
bool RunGameLoop(Engine& engine, const LoopOptions& options);

}  // namespace engine
