/*
 * Tells whether a window's SDL renderer draws on the CPU, and shows the engine's own raster
 * through a streaming texture. DrawsInSoftware() asks SDL first and, for GL, the driver's name.
 * RasterPresenter keeps one texture: Open() must succeed before Upload() refreshes regions of it
 * and Copy() lays all of it on the window. Regions not uploaded keep their earlier pixels.
 */
#include "platform/render/WindowRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/render/SoftRaster.h"

namespace engine {

// Matches exactly and in lower case; other text, the empty one included, gives nullopt and leaves
// the choice to the caller.
std::optional<WindowRenderer> ParseWindowRenderer(std::string_view text) {
  if (text == "auto") return WindowRenderer::Auto;
  if (text == "soft") return WindowRenderer::Soft;
  if (text == "gpu") return WindowRenderer::Gpu;
  return std::nullopt;
}

const char* NameOf(WindowRenderer renderer) {
  switch (renderer) {
    case WindowRenderer::Auto: return "auto";
    case WindowRenderer::Soft: return "soft";
    case WindowRenderer::Gpu: return "gpu";
  }
  return "?";
}

namespace {
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
using GetString = const unsigned char* (*)(unsigned);

// The GL driver's own name for itself, when the renderer's context is current.
std::string GlDriverName() {
  if (!SDL_GL_GetCurrentContext()) return {};
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!get) return {};
  const unsigned char* name = get(kGlRenderer);
  return name ? reinterpret_cast<const char*>(name) : std::string();
}

// Takes its own copy to lower-case in place. An empty name matches nothing, so a driver that
// cannot be asked counts as a GPU.
bool NamesSoftwareDriver(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}
}  // namespace

bool DrawsInSoftware(SDL_Renderer* renderer, std::string* what) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) {
    if (what) *what = "unknown";
    return false;
  }
  std::string name = info.name ? info.name : "unknown";
  if (what) *what = name;
  if ((info.flags & SDL_RENDERER_SOFTWARE) || !(info.flags & SDL_RENDERER_ACCELERATED)) return true;
  // A prefix test, so "opengles2" goes on to the driver check like "opengl".
  if (name.rfind("opengl", 0) != 0) return false;  // direct3d, metal, ...: a real device
  std::string driver = GlDriverName();
  if (what && !driver.empty()) *what = name + " on " + driver;
  return NamesSoftwareDriver(driver);
}

// SDL destroys a renderer's textures along with it, so the presenter has to go before its
// renderer.
RasterPresenter::~RasterPresenter() {
  if (texture_) SDL_DestroyTexture(texture_);
}

bool RasterPresenter::Open(SDL_Renderer* renderer, int width, int height, std::string* error) {
  // The raster's 0xFFRRGGBB is the X server's own layout: the renderer copies it unconverted.
  texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture_) {
    if (error) *error = std::string("cannot make the window's frame texture: ") + SDL_GetError();
    return false;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  renderer_ = renderer;
  return true;
}

void RasterPresenter::Upload(const SoftTarget& target, const std::vector<PixelRect>& regions) {
  const int pitch = target.width() * 4;
  for (const PixelRect& r : regions) {
    // Clipping keeps the rectangle inside the target's memory, and inside the texture when both
    // have the same size.
    PixelRect c = r.Intersect(target.all());
    if (c.empty()) continue;
    SDL_Rect rect{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
    // The offset counts pixels and the pitch counts bytes of a full target row: in a 1280-wide
    // target, a region from (10, 2) starts at 2 * 1280 + 10 = 2570, with a pitch of 5120.
    SDL_UpdateTexture(texture_, &rect, target.pixels() + size_t(c.y0) * size_t(target.width()) + size_t(c.x0),
                      pitch);
  }
}

void RasterPresenter::Copy() {
  // A clip left by earlier drawing would cut the copied picture.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
}

}  // namespace engine
