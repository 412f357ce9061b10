#pragma once
// How the game window draws. With a GPU, SDL's accelerated renderer draws every call.
// Without one (SDL's software renderer, or a GL driver that rasterises on the CPU),
// the engine's own raster draws only what changed and SDL's software renderer shows it
// through a streaming texture: only the changed regions are uploaded, and a frame that
// changed nothing is not presented at all.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SoftTarget;
struct PixelRect;

enum class WindowRenderer {
  Auto,  // the raster when no GPU draws, the accelerated renderer otherwise
  Soft,  // the engine's raster
  Gpu,   // SDL's accelerated renderer (its software renderer when none exists)
};

// "auto", "soft" or "gpu".
std::optional<WindowRenderer> ParseWindowRenderer(std::string_view text);
const char* NameOf(WindowRenderer renderer);

// True when `renderer` draws on the CPU: SDL's software renderer, or a GL renderer whose
// driver names itself as a software one (llvmpipe, softpipe, swrast, ...). `what` gets the
// renderer's name and, for GL, the driver's.
bool DrawsInSoftware(SDL_Renderer* renderer, std::string* what);

// The raster's pixels shown in a window: a streaming texture of the target's size on
// SDL's software renderer, letterboxed and scaled to the window by the renderer.
class RasterPresenter {
 public:
  RasterPresenter() = default;
  ~RasterPresenter();
  RasterPresenter(const RasterPresenter&) = delete;
  RasterPresenter& operator=(const RasterPresenter&) = delete;

  bool Open(SDL_Renderer* renderer, int width, int height, std::string* error);
  // Copies the regions of `target` into the texture.
  void Upload(const SoftTarget& target, const std::vector<PixelRect>& regions);
  // Clears the window (the letterbox bars) and puts the texture on it; the caller presents.
  void Copy();

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace engine
