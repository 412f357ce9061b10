#include "platform/render/SoftFrame.h"

#include <algorithm>

namespace engine {

namespace {
// How far ahead in the last frame's calls a call is looked for (an insertion or removal
// of more than this many calls at one place just redraws a little more).
constexpr size_t kLookAhead = 64;
}  // namespace

SoftFrame::SoftFrame(int width, int height)
    : target_(width, height),
      lists_{DrawList(width, height), DrawList(width, height)},
      current_(&lists_[0]),
      previous_(&lists_[1]),
      tilesX_((width + kTile - 1) / kTile),
      tilesY_((height + kTile - 1) / kTile),
      tiles_(size_t(tilesX_) * size_t(tilesY_), 0) {
  regions_.reserve(256);
  open_.reserve(64);
  scratch_.reserve(64);
}

SoftFrame::~SoftFrame() {
  collecting_ = false;
  FreeTextures();
}

void SoftFrame::Begin(uint32_t backgroundRgb) {
  if (collecting_) havePrevious_ = false;  // the last one was never drawn
  else std::swap(current_, previous_);
  current_->Reset();
  background_ = backgroundRgb & 0xFFFFFFu;
  collecting_ = true;
}

void SoftFrame::DestroyTexture(SoftTexture* texture) {
  if (!texture) return;
  if (collecting_) doomed_.push_back(texture);
  else delete texture;
}

void SoftFrame::FreeTextures() {
  for (SoftTexture* t : doomed_) delete t;
  doomed_.clear();
}

void SoftFrame::MarkChanged(const PixelRect& r) {
  PixelRect c = r.Intersect(target_.all());
  if (c.empty()) return;
  int tx0 = c.x0 / kTile, tx1 = (c.x1 - 1) / kTile, ty0 = c.y0 / kTile, ty1 = (c.y1 - 1) / kTile;
  for (int ty = ty0; ty <= ty1; ++ty) std::fill_n(&tiles_[size_t(ty) * size_t(tilesX_) + size_t(tx0)], tx1 - tx0 + 1, 1);
}

void SoftFrame::CollectRegions() {
  regions_.clear();
  open_.clear();
  for (int ty = 0; ty < tilesY_; ++ty) {
    scratch_.clear();
    const uint8_t* row = &tiles_[size_t(ty) * size_t(tilesX_)];
    int y0 = ty * kTile, y1 = std::min(target_.height(), y0 + kTile);
    for (int tx = 0; tx < tilesX_;) {
      if (!row[tx]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < tilesX_ && row[end]) ++end;
      int x0 = tx * kTile, x1 = std::min(target_.width(), end * kTile);
      // The same run on the row above grows downwards instead of starting a region.
      int grown = -1;
      for (int i : open_) {
        if (regions_[size_t(i)].x0 == x0 && regions_[size_t(i)].x1 == x1) {
          grown = i;
          break;
        }
      }
      if (grown >= 0) {
        regions_[size_t(grown)].y1 = y1;
      } else {
        grown = int(regions_.size());
        regions_.push_back({x0, y0, x1, y1});
      }
      scratch_.push_back(grown);
      tx = end;
    }
    std::swap(open_, scratch_);
  }
}

void SoftFrame::Finish() {
  const auto& now = current_->commands();
  bool full = !changedOnly_ || !havePrevious_ || background_ != previousBackground_;
  if (!full) {
    std::fill(tiles_.begin(), tiles_.end(), 0);
    // Calls matched in order between the two frames put the same pixels down in the same
    // order; everything else marks its pixels, in both frames, to be drawn again.
    const auto& before = previous_->commands();
    size_t j = 0;
    for (const DrawCommand& c : now) {
      if (j < before.size() && current_->Same(c, *previous_, before[j])) {
        ++j;
        continue;
      }
      size_t found = j;
      for (size_t k = j + 1; k < before.size() && k <= j + kLookAhead; ++k) {
        if (current_->Same(c, *previous_, before[k])) {
          found = k;
          break;
        }
      }
      if (found != j) {
        for (size_t k = j; k < found; ++k) MarkChanged(before[k].bounds);
        j = found + 1;
      } else {
        MarkChanged(c.bounds);
      }
    }
    for (; j < before.size(); ++j) MarkChanged(before[j].bounds);
    size_t changed = size_t(std::count(tiles_.begin(), tiles_.end(), uint8_t(1)));
    full = changed * 10 > tiles_.size() * 7;  // most of it: one pass is cheaper
    if (!full) CollectRegions();
  }
  if (full) {
    regions_.clear();
    regions_.push_back(target_.all());
  }
  current_->MarkCover(target_, cover_);
  for (const PixelRect& r : regions_) {
    target_.ClearRect(r, background_, cover_.data());
    current_->Draw(target_, r, cover_.data());
  }
  previousBackground_ = background_;
  havePrevious_ = true;
  collecting_ = false;
  FreeTextures();
}

int SoftFrame::coveredTiles() const {
  return int(std::count_if(cover_.begin(), cover_.end(), [](int32_t c) { return c >= 0; }));
}

int64_t SoftFrame::redrawnPixels() const {
  int64_t n = 0;
  for (const PixelRect& r : regions_) n += r.area();
  return n;
}

}  // namespace engine
