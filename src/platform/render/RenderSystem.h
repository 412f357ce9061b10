#pragma once
// The drawing side of the engine: an SDL2 window or an off-screen surface when
// headless, at the 1080 × 1920 design resolution (letterboxed in a window). A window
// with a GPU draws through SDL's accelerated renderer; without one, the engine's own
// raster draws it (see WindowRenderer.h). Each frame it draws the world's drawables
// by sorting layer, order and depth, then the screen-space canvases on top.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Color.h"
#include "platform/render/RenderContext.h"
#include "platform/render/WindowRenderer.h"

namespace engine {

class SpriteCache;
class FontLibrary;
class SoftFrame;

// Anything the render system draws. World drawables are sorted by layer, order and
// depth (farther first); overlays (screen-space canvases) come after, by order.
class Drawable {
 public:
  virtual ~Drawable() = default;
  virtual void Draw(RenderContext& context) = 0;
  virtual int DrawLayer() const { return 0; }
  virtual int DrawOrder() const { return 0; }
  virtual float DrawDepth() const { return 0; }
  virtual bool IsOverlay() const { return false; }

 private:
  friend class RenderSystem;
  uint64_t drawSequence_ = 0;
  bool registered_ = false;
};

// What the quality preset sets: linear or nearest texture filtering, and whether the
// window waits for the display's refresh (headless runs only keep it).
struct RenderQuality {
  bool linearFiltering = true;
  bool vsync = false;
  bool operator==(const RenderQuality&) const = default;
};

class RenderSystem : public EngineSystem {
 public:
  static constexpr int kDesignWidth = 1080;
  static constexpr int kDesignHeight = 1920;

  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;

  // The engine's render system, made on first use (off-screen until a window opens).
  static RenderSystem& Of(Engine& engine);
  static RenderSystem& Current() { return Of(Engine::Current()); }
  // Null when the engine has none (yet); never makes one.
  static RenderSystem* Find();

  // Opens the game window, drawn as `choice` says. False with a reason (no display, no
  // renderer) otherwise.
  bool OpenWindow(const std::string& title, std::string* error, WindowRenderer choice = WindowRenderer::Auto);
  bool windowed() const;
  // The window is minimised or hidden (not merely without the focus).
  bool minimised() const;
  // True when the window shows the engine's raster (frames that change nothing are
  // then not presented).
  bool showsRaster() const;
  // The window's picture is needed again at the next frame even if nothing changed
  // (something drawn over the frame, like the debug overlay, changed).
  void RequestPresent();
  // Off-screen runs may skip drawing frames nobody looks at (automated play);
  // a frame asked for by a capture is still drawn. On by default.
  void SetHeadlessDrawing(bool draw) { headlessDrawing_ = draw; }
  bool headlessDrawing() const { return headlessDrawing_; }
  // Off-screen, a frame draws again only the regions whose drawing changed since the last
  // frame (the pixels come out the same either way). On by default.
  void SetChangedRegionsOnly(bool on);
  // The raster's frame (null in a window drawn by the GPU): its last calls, its pixels,
  // what it redrew.
  SoftFrame* softFrame();
  // Window events into the engine's input; losing the focus or being minimised pauses
  // the application. Waits up to `waitSeconds` for a first event. False once the
  // window was closed (by the player or from outside).
  bool PumpEvents(double waitSeconds = 0);

  // Textures made from now on are filtered as `quality` says (cached sprites are
  // remade); the window's renderer switches its vsync at once.
  void ApplyQuality(const RenderQuality& quality);
  const RenderQuality& quality() const { return quality_; }

  void Render() override;
  // Draws the current state right away (tests, captures outside the frame).
  void RenderNow();

  // Saves the next rendered frame (or, headless, the last one when `now`) as PNG.
  void CaptureNextFrame(const std::string& path, std::function<void(bool ok)> done = nullptr);
  bool SaveLastFrame(const std::string& path, std::string* error = nullptr);
  // The last drawn frame, RGBA.
  bool ReadFrame(PixelImage& out);
  // What the window shows (its drawn area at its own pixel size, read back from the
  // renderer); false without a window.
  bool ReadWindow(PixelImage& out);
  Color PixelAt(int x, int y);

  void Add(Drawable& drawable);
  void Remove(Drawable& drawable);

  Color backgroundColor = Color::Hex(0xFFF3DD);

  SpriteCache& sprites();
  FontLibrary& fonts();
  RenderContext& context();
  const View& view() const;

  // Runs after everything else of the frame is drawn (the debug overlay).
  int AddOverlayPass(std::function<void(RenderContext&)> pass);
  void RemoveOverlayPass(int id);
  // For the debug overlay: the native window and renderer (null headless).
  void* nativeWindow() const;
  void* nativeRenderer() const;
  // Every native event of the window goes here first; true: swallowed.
  void SetEventHook(std::function<bool(const void* sdlEvent)> hook);

  struct Stats {
    int drawables = 0;
    int64_t frames = 0;
    int64_t presents = 0;  // pictures shown in the window
  };
  const Stats& stats() const { return stats_; }

 private:
  bool headlessDrawing_ = true;
  RenderQuality quality_;
  void ApplyVSync();
  struct Impl;
  void DrawFrame();
  void RunOverlayPasses();
  void PresentRaster();
  void UpdateView();
  std::unique_ptr<Impl> impl_;
  Engine& engine_;
  Stats stats_;
};

}  // namespace engine
