#pragma once
// The off-screen frame: the frame's drawing calls are collected, compared with the
// last frame's, and only the regions where they differ are cleared and drawn again
// (or the whole frame, when asked or when most of it changed). Either way every
// pixel comes out as a full redraw would leave it.
#include <cstdint>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/SoftRaster.h"

namespace engine {

class SoftFrame {
 public:
  SoftFrame(int width, int height);
  ~SoftFrame();
  SoftFrame(const SoftFrame&) = delete;
  SoftFrame& operator=(const SoftFrame&) = delete;

  // Starts collecting a frame on a background of 0xRRGGBB.
  void Begin(uint32_t backgroundRgb);
  // The calls being collected; after Finish, those of the frame just drawn.
  DrawList& list() { return *current_; }
  // Draws what the collected frame changed.
  void Finish();
  // Between Begin and Finish; drawing calls outside a frame are dropped (the next frame
  // would take them for pixels already in the target).
  bool collecting() const { return collecting_; }

  // On by default; off, every frame is drawn whole.
  void SetChangedRegionsOnly(bool on) { changedOnly_ = on; }
  bool changedRegionsOnly() const { return changedOnly_; }

  // Frees a texture once no collected call can still use it.
  void DestroyTexture(SoftTexture* texture);

  const SoftTarget& target() const { return target_; }
  SoftTarget& target() { return target_; }
  // The regions the last frame drew (the whole target after a full redraw).
  const std::vector<PixelRect>& redrawn() const { return regions_; }
  int64_t redrawnPixels() const;
  // Cover tiles of the last frame that some call fills with opaque pixels.
  int coveredTiles() const;

 private:
  static constexpr int kTile = 32;
  void MarkChanged(const PixelRect& r);
  void CollectRegions();
  void FreeTextures();

  SoftTarget target_;
  DrawList lists_[2];
  DrawList* current_;
  DrawList* previous_;
  bool changedOnly_ = true;
  bool havePrevious_ = false;
  bool collecting_ = false;
  uint32_t background_ = 0, previousBackground_ = 0;
  int tilesX_, tilesY_;
  std::vector<uint8_t> tiles_;
  std::vector<PixelRect> regions_;
  std::vector<int> open_, scratch_;  // regions still growing downwards, by index
  std::vector<SoftTexture*> doomed_;
  std::vector<int32_t> cover_;  // see DrawList::MarkCover
};

}  // namespace engine
