#pragma once
// The full-screen panel that plays the game's own rewarded "videos". The video
// screen provides it (Provided<VideoPanel>); the local video services play through it.
#include <functional>

#include "foundation/Provided.h"

struct VideoPlayback {
  float seconds = 5;         // the video's length (real seconds)
  float closesAfterEnd = 2;  // the end card goes by itself after this long
  float viewerSkipsAt = -1;  // at or after 0: the viewer closes it this many seconds in
  std::function<void()> started;
  std::function<void()> rewarded;                 // the end was reached
  std::function<void(bool watchedToEnd)> closed;  // once per playback
};

class VideoPanel {
 public:
  virtual ~VideoPanel() = default;
  // False when it cannot play now (one is on screen); nothing is called then.
  virtual bool Play(VideoPlayback playback) = 0;
  virtual bool playing() const = 0;
};
