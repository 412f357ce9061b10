/*
 * Draws the game's frames and runs its window through SDL. Drawing calls on the context go one of
 * two ways: to an SDL renderer, or into a soft frame, whose pixels a presenter can show in a
 * window. The system starts headless on a soft frame; OpenWindow replaces that target and rebuilds
 * the caches that hold its textures. Render then sorts and draws the registered drawables, serves
 * waiting captures and presents. The context and the system share one context Impl, through which
 * the system sets the view and the target that drawing uses.
 */
#include "platform/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DesktopWindow.h"
#include "platform/render/Fonts.h"
#include "platform/render/SoftFrame.h"
#include "platform/render/SpriteCache.h"
#include "platform/render/WindowRenderer.h"

namespace engine {

// ---------------------------------------------------------------- context

struct RenderContext::Impl {
  // At most one of renderer and soft is set, and drawing tests soft first. When a window shows the
  // raster, this stays null although the window has a renderer of its own.
  SDL_Renderer* renderer = nullptr;
  SoftFrame* soft = nullptr;  // headless: drawing goes here instead
  int width = RenderSystem::kDesignWidth;
  int height = RenderSystem::kDesignHeight;
  int64_t frame = 0;
  View view;
  // Pixels per world unit: the target height over the visible height, which is twice the view's
  // half height. A target 1920 pixels high would give 1920 / 19.2 = 100.
  float ppu = float(RenderSystem::kDesignHeight) / (2.0f * 9.6f);
  bool linearFiltering = true;  // the quality preset's texture filter
  // Each entry is already cut to the one before it, so ApplyClip needs only the last.
  std::vector<RectF> clips;
  std::vector<SDL_Vertex> vertices;  // scratch, kept between frames
  std::vector<int> indices;

  void ApplyClip() {
    if (soft) {
      soft->list().SetClip(clips.empty() ? soft->target().all() : SoftTarget::ClipOf(clips.back()));
      return;
    }
    if (clips.empty()) {
      SDL_RenderSetClipRect(renderer, nullptr);
      return;
    }
    const RectF& c = clips.back();
    SDL_Rect r{int(std::floor(c.x)), int(std::floor(c.y)), std::max(0, int(std::ceil(c.w))),
               std::max(0, int(std::ceil(c.h)))};
    // One pixel outside the target is a real clip that lets nothing through.
    if (r.w == 0 || r.h == 0) r = {-10, -10, 1, 1};  // SDL treats an empty rect as "no clip"
    SDL_RenderSetClipRect(renderer, &r);
  }
};

namespace {
SDL_Color ToSdl(const Color& c) { return SDL_Color{c.R8(), c.G8(), c.B8(), c.A8()}; }
// Also turns away finite values of ten million and more, not only NaN and infinity.
bool Finite(float v) { return std::isfinite(v) && std::fabs(v) < 1e7f; }
}  // namespace

int RenderContext::width() const { return impl_->width; }
int RenderContext::height() const { return impl_->height; }
int64_t RenderContext::frame() const { return impl_->frame; }
const View& RenderContext::view() const { return impl_->view; }
float RenderContext::pixelsPerUnit() const { return impl_->ppu; }

glm::vec2 RenderContext::WorldToPixel(const glm::vec3& world) const {
  // World y grows upward and pixel y downward, hence the minus. The camera's position lands in the
  // middle of the target: at 100 pixels per unit, a point 2 to the right of the camera and 1 above
  // it comes out 200 pixels right of the centre and 100 above it.
  return {impl_->width * 0.5f + (world.x - impl_->view.position.x) * impl_->ppu,
          impl_->height * 0.5f - (world.y - impl_->view.position.y) * impl_->ppu};
}

// An invisible tint, an unusable number or an empty destination draws nothing. The soft frame
// receives a quad as an origin with two edge vectors. SDL gets a plain copy while the picture is
// upright and unmirrored, and two triangles otherwise.
void RenderContext::DrawTexture(const Texture& texture, const RectF* source, const RectF& dst, float angle,
                                glm::vec2 pivot, bool flipX, bool flipY, const Color& tint) {
  if (!texture.native || tint.A8() == 0) return;
  if (!Finite(dst.x) || !Finite(dst.y) || !Finite(dst.w) || !Finite(dst.h) || !Finite(angle)) return;
  if (dst.w <= 0 || dst.h <= 0) return;
  // fmod keeps the sign, so -90 stays -90 and the next step makes it 270. Angles within 0.01
  // degrees of a full turn, such as 359.995, count as upright and keep the plain copy.
  float a = std::fmod(angle, 360.0f);
  if (a < 0) a += 360.0f;
  bool turned = std::fabs(a) > 0.01f && std::fabs(a - 360.0f) > 0.01f;
  if (impl_->soft) {
    // The soft frame takes texture coordinates in texels, while the SDL quad further down takes
    // fractions from 0 to 1.
    float u0 = 0, v0 = 0, u1 = float(texture.width), v1 = float(texture.height);
    if (source) {
      u0 = source->x;
      v0 = source->y;
      u1 = source->x + source->w;
      v1 = source->y + source->h;
    }
    // Exchanging the coordinates mirrors the picture while its corners stay where they are.
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    glm::vec2 origin{dst.x, dst.y}, ex{dst.w, 0}, ey{0, dst.h};
    if (turned) {
      float rad = a * float(M_PI) / 180.0f;
      float cs = std::cos(rad), sn = std::sin(rad);
      glm::vec2 at{dst.x + pivot.x, dst.y + pivot.y};
      // With y pointing down this turns clockwise on screen: at 90 degrees (1, 0), to the right,
      // becomes (0, 1), downward.
      auto turn = [&](glm::vec2 d) { return glm::vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs); };
      // The top-left corner lies at -pivot from the turning point. The edges are directions, so
      // they turn without that offset.
      origin = at + turn(-pivot);
      ex = turn(ex);
      ey = turn(ey);
    }
    // Outside a collecting frame the quad is dropped. The return below holds either way, because
    // there is no SDL renderer in the context to fall back on.
    if (impl_->soft->collecting())
      impl_->soft->list().AddQuad(*static_cast<const SoftTexture*>(texture.native), u0, v0, u1, v1, origin, ex, ey,
                                  tint);
    return;
  }
  auto* tex = static_cast<SDL_Texture*>(texture.native);
  if (!turned && !flipX && !flipY) {
    // SDL keeps the modulation with the texture from one draw to the next, so each copy has to set
    // it, even for a white tint.
    SDL_SetTextureColorMod(tex, tint.R8(), tint.G8(), tint.B8());
    SDL_SetTextureAlphaMod(tex, tint.A8());
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    if (source) {
      SDL_Rect s{int(source->x), int(source->y), int(source->w), int(source->h)};
      // The casts cut off fractions, so a source 0.8 pixels wide becomes 0 and is skipped.
      if (s.w <= 0 || s.h <= 0) return;
      SDL_RenderCopyF(impl_->renderer, tex, &s, &d);
    } else {
      SDL_RenderCopyF(impl_->renderer, tex, nullptr, &d);
    }
    return;
  }
  // Turned or mirrored: a textured quad (no temporary surfaces, unlike RenderCopyEx in software).
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (source) {
    u0 = source->x / float(texture.width);
    v0 = source->y / float(texture.height);
    u1 = (source->x + source->w) / float(texture.width);
    v1 = (source->y + source->h) / float(texture.height);
  }
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  float rad = a * float(M_PI) / 180.0f;
  float cs = std::cos(rad), sn = std::sin(rad);
  glm::vec2 origin{dst.x + pivot.x, dst.y + pivot.y};
  // Takes a point measured from the destination's top-left corner and turns it about the pivot.
  auto place = [&](float lx, float ly) {
    float dx = lx - pivot.x, dy = ly - pivot.y;
    return SDL_FPoint{origin.x + dx * cs - dy * sn, origin.y + dx * sn + dy * cs};
  };
  SDL_Color c = ToSdl(tint);
  SDL_Vertex v[4] = {{place(0, 0), c, {u0, v0}},
                     {place(dst.w, 0), c, {u1, v0}},
                     {place(dst.w, dst.h), c, {u1, v1}},
                     {place(0, dst.h), c, {u0, v1}}};
  // Two triangles that share the diagonal from corner 0 to corner 2.
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  // The tint travels in the vertex colours here, so the texture's own modulation goes back to
  // neutral.
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderGeometry(impl_->renderer, tex, v, 4, idx, 6);
}

void RenderContext::FillRect(const RectF& rect, const Color& color) {
  if (color.A8() == 0 || rect.w <= 0 || rect.h <= 0) return;
  if (!Finite(rect.x) || !Finite(rect.y) || !Finite(rect.w) || !Finite(rect.h)) return;
  if (impl_->soft) {
    if (impl_->soft->collecting()) impl_->soft->list().AddRect(rect, color);
    return;
  }
  // DrawFrame switches blending off to paint the background, so a translucent fill has to switch
  // it on again.
  SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(impl_->renderer, color.R8(), color.G8(), color.B8(), color.A8());
  SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderFillRectF(impl_->renderer, &r);
}

// Hands a triangle list to the soft frame or to SDL. One unusable position drops the whole list,
// not just its own triangle, and this is found out before anything is drawn.
void RenderContext::DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                                  const int* indices, int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  if (impl_->soft) {
    for (int i = 0; i < vertexCount; ++i)
      if (!Finite(vertices[i].position.x) || !Finite(vertices[i].position.y)) return;
    if (impl_->soft->collecting())
      impl_->soft->list().AddTriangles(texture ? static_cast<const SoftTexture*>(texture->native) : nullptr,
                                       vertices, vertexCount, indices, indexCount);
    return;
  }
  auto& out = impl_->vertices;
  out.resize(size_t(vertexCount));
  for (int i = 0; i < vertexCount; ++i) {
    const Vertex& v = vertices[i];
    if (!Finite(v.position.x) || !Finite(v.position.y)) return;
    out[size_t(i)] = SDL_Vertex{{v.position.x, v.position.y}, ToSdl(v.color), {v.uv.x, v.uv.y}};
  }
  SDL_Texture* tex = texture ? static_cast<SDL_Texture*>(texture->native) : nullptr;
  if (tex) {
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  SDL_RenderGeometry(impl_->renderer, tex, out.data(), vertexCount, indices, indexCount);
}

// Builds the shape from pieces that meet but do not overlap, so a translucent colour is not
// blended twice: three bands of fill, four strips of outline, then the corners as fans and rings
// gathered into one triangle list.
void RenderContext::DrawRoundedRect(const RectF& rect, float radius, const Color& fill, float outlineWidth,
                                    const Color& outline) {
  if (rect.w <= 0 || rect.h <= 0) return;
  if (!Finite(rect.x) || !Finite(rect.y) || !Finite(rect.w) || !Finite(rect.h)) return;
  // Straight parts as rectangles and only the corners as small fans: exact edges, and no
  // long thin triangles (the software rasteriser leaves gaps along those).
  float ow = outlineWidth > 0.25f && outline.A8() > 0 ? std::min(outlineWidth, std::min(rect.w, rect.h) * 0.5f) : 0.0f;
  // The radius stays between the outline width and half the shorter side, so the inner radius r -
  // ow cannot go negative. The outline is capped at that same half, which keeps the bounds in
  // order for clamp. A 100 by 40 box with radius 30 and outline 4 gets r = 20 and an inner radius
  // of 16.
  float r = std::clamp(radius, ow, std::min(rect.w, rect.h) * 0.5f);
  float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
  if (fill.A8() > 0) {
    // For that box the middle band is 60 by 32, and the side bands are 16 by 0, which FillRect
    // drops.
    FillRect({x + r, y + ow, w - 2 * r, h - 2 * ow}, fill);
    FillRect({x + ow, y + r, r - ow, h - 2 * r}, fill);
    FillRect({x + w - r, y + r, r - ow, h - 2 * r}, fill);
  }
  if (ow > 0) {
    FillRect({x + r, y, w - 2 * r, ow}, outline);
    FillRect({x + r, y + h - ow, w - 2 * r, ow}, outline);
    FillRect({x, y + r, ow, h - 2 * r}, outline);
    FillRect({x + w - ow, y + r, ow, h - 2 * r}, outline);
  }
  // Corners under half a pixel get no triangles. With no radius and no outline, the middle band
  // alone already covers the whole rectangle.
  if (r < 0.5f) return;
  // Cleared but not freed, so repeated calls reuse the memory; each thread has its own pair.
  static thread_local std::vector<Vertex> verts;
  static thread_local std::vector<int> idx;
  verts.clear();
  idx.clear();
  // One step for every 2.5 pixels of radius, from 3 up to 16: a radius of 20 gives 8 steps, and
  // from 40 on it stays at 16.
  int steps = std::clamp(int(r / 2.5f), 3, 16);
  float ri = r - ow;
  const glm::vec2 centres[4] = {{x + r, y + r}, {x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}};
  for (int corner = 0; corner < 4; ++corner) {
    // The corners go clockwise from the top left, each quarter arc starting where the last one
    // ended: at 180, 270, 360 and 450 degrees. With y pointing down, 180 to 270 sweeps from left
    // to up, which is the top-left corner.
    float start = float(M_PI) * (1.0f + 0.5f * float(corner));
    glm::vec2 c = centres[corner];
    int base = int(verts.size());
    if (fill.A8() > 0 && ri > 0.25f) {
      // The centre is vertex base and the rim follows from base + 1, so step i spans the rim
      // points base + i and base + i + 1.
      verts.push_back({c, fill, {}});
      for (int i = 0; i <= steps; ++i) {
        float t = start + 0.5f * float(M_PI) * float(i) / float(steps);
        verts.push_back({c + ri * glm::vec2(std::cos(t), std::sin(t)), fill, {}});
        if (i > 0) idx.insert(idx.end(), {base, base + i, base + i + 1});
      }
    }
    if (ow > 0) {
      base = int(verts.size());
      for (int i = 0; i <= steps; ++i) {
        float t = start + 0.5f * float(M_PI) * float(i) / float(steps);
        glm::vec2 d{std::cos(t), std::sin(t)};
        verts.push_back({c + r * d, outline, {}});
        verts.push_back({c + ri * d, outline, {}});
        if (i > 0) {
          // Ring vertices come in pairs, outer then inner. With base 0, step 2 starts at 2 and
          // makes the triangles 2, 4, 3 and 3, 4, 5.
          int a = base + 2 * (i - 1);
          idx.insert(idx.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
      }
    }
  }
  if (!idx.empty()) DrawTriangles(nullptr, verts.data(), int(verts.size()), idx.data(), int(idx.size()));
}

// With the radius at half the side, the bands between the corners have no size, and the four
// corner fans alone make the circle.
void RenderContext::FillCircle(glm::vec2 centre, float radius, const Color& color) {
  DrawRoundedRect({centre.x - radius, centre.y - radius, radius * 2, radius * 2}, radius, color);
}

// Stores the overlap with the current clip, so a pop has nothing to recompute. Areas that do not
// meet get size 0 instead of a negative one: x from 0 to 10 inside a clip from 20 to 30 gives x 20
// and width 0.
void RenderContext::PushClip(const RectF& rect) {
  RectF r = rect;
  if (!impl_->clips.empty()) {
    const RectF& c = impl_->clips.back();
    float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
    float x1 = std::min(r.x + r.w, c.x + c.w), y1 = std::min(r.y + r.h, c.y + c.h);
    r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  impl_->clips.push_back(r);
  impl_->ApplyClip();
}

// A pop with nothing pushed leaves the stack empty and clipping off.
void RenderContext::PopClip() {
  if (!impl_->clips.empty()) impl_->clips.pop_back();
  impl_->ApplyClip();
}

// native holds a SoftTexture or an SDL_Texture and nothing in it tells which, so a texture must go
// back through DestroyTexture while the target that made it is still in use. The result is null
// for an empty picture, without a target, or when SDL refuses.
Texture* RenderContext::CreateTexture(const PixelImage& image, bool smooth) {
  if (image.empty()) return nullptr;
  if (impl_->soft)
    return new Texture{new SoftTexture(SoftTarget::MakeTexture(image, smooth && impl_->linearFiltering)),
                       image.width, image.height};
  if (!impl_->renderer) return nullptr;
  // RGBA32 names the order of the bytes in memory, so the picture's bytes go up unchanged on
  // machines of either endianness.
  SDL_Texture* tex =
      SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!tex) {
    Log::Error(Format("Cannot make a {0}x{1} texture: {2}", image.width, image.height, SDL_GetError()));
    return nullptr;
  }
  SDL_UpdateTexture(tex, nullptr, image.rgba.data(), image.width * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  // The filter is chosen once, when the texture is made. That is why ApplyQuality drops the sprite
  // textures when the filter changes.
  SDL_SetTextureScaleMode(tex, impl_->linearFiltering ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return new Texture{tex, image.width, image.height};
}

// A soft texture is handed back to its frame and an SDL one to SDL; the small wrapper is freed
// here in both cases. Null is accepted.
void RenderContext::DestroyTexture(Texture* texture) {
  if (!texture) return;
  if (impl_->soft) impl_->soft->DestroyTexture(static_cast<SoftTexture*>(texture->native));
  else if (texture->native) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture->native));
  delete texture;
}

// ---------------------------------------------------------------- system

struct RenderSystem::Impl {
  SDL_Window* window = nullptr;
  // The window's renderer: it draws every call (gpu), or shows the raster (soft).
  SDL_Renderer* windowRenderer = nullptr;
  std::unique_ptr<RasterPresenter> presenter;  // soft windows only
  bool presentWanted = false;  // the window needs its picture again though the frame did not change
  bool rasterChanged = false;  // pixels uploaded since the last present
  std::unique_ptr<SoftFrame> soft;  // headless, and in a soft window
  bool videoStarted = false;
  RenderContext::Impl contextImpl;
  std::unique_ptr<RenderContext> context;
  std::unique_ptr<SpriteCache> sprites;
  std::unique_ptr<FontLibrary> fonts;
  // Borrowed pointers in order of registration; a drawable has to leave through Remove before it
  // is destroyed.
  std::vector<Drawable*> drawables;
  // DrawFrame's working copy, so a draw that adds or removes drawables does not change the list
  // being walked.
  std::vector<Drawable*> sorted;
  uint64_t nextSequence = 1;
  struct Capture {
    std::string path;
    std::function<void(bool)> done;
  };
  // Served and emptied by the next Render.
  std::vector<Capture> captures;
  std::vector<std::pair<int, std::function<void(RenderContext&)>>> overlayPasses;
  int nextPassId = 1;
  std::function<bool(const void*)> eventHook;
  // ReadFrame and PixelAt draw a frame themselves while this is false.
  bool drewOnce = false;
  bool vsyncOn = false;  // renderers start without it
  bool focused = true;  // until the window manager says otherwise
  bool minimised = false;

  // The order matters. Caches and presenter hold textures of the current target, so they go first,
  // while the context still points at it. The renderer and the soft frame follow, and the window
  // goes last because the renderer draws into it.
  void DestroyRenderer() {
    sprites.reset();
    fonts.reset();
    presenter.reset();
    if (windowRenderer) SDL_DestroyRenderer(windowRenderer);
    windowRenderer = nullptr;
    contextImpl.renderer = nullptr;
    contextImpl.soft = nullptr;
    soft.reset();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
  }
};

// Starts headless, with a soft frame of the design size, so the caches work before any window
// opens and without one. The context points at contextImpl, whose target OpenWindow later swaps in
// place, so references to the context stay valid.
RenderSystem::RenderSystem(Engine& engine) : impl_(std::make_unique<Impl>()), engine_(engine) {
  impl_->soft = std::make_unique<SoftFrame>(kDesignWidth, kDesignHeight);
  impl_->contextImpl.soft = impl_->soft.get();
  impl_->context = std::make_unique<RenderContext>(&impl_->contextImpl);
  impl_->sprites = std::make_unique<SpriteCache>(*impl_->context);
  impl_->fonts = std::make_unique<FontLibrary>(*impl_->context);
  impl_->drawables.reserve(256);
  impl_->sorted.reserve(256);
}

// Drawables are not owned, so they are only marked as unregistered. Video is shut down last, after
// the window and renderer are gone, and only if OpenWindow started it.
RenderSystem::~RenderSystem() {
  for (Drawable* d : impl_->drawables) d->registered_ = false;
  impl_->DestroyRenderer();
  if (impl_->videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

RenderSystem& RenderSystem::Of(Engine& engine) {
  if (auto* r = engine.GetSystem<RenderSystem>()) return *r;
  return engine.AddSystem<RenderSystem>(engine);
}

// Unlike Of, this does not create a render system: the result is null without a current engine or
// when the engine has none.
RenderSystem* RenderSystem::Find() {
  if (!Engine::HasCurrent()) return nullptr;
  return Engine::Current().GetSystem<RenderSystem>();
}

// Window, renderer and presenter are made in local variables, and the headless target is replaced
// only once they all exist, so a failure leaves drawing as it was. With a window already open it
// returns true at once and ignores the choice.
bool RenderSystem::OpenWindow(const std::string& title, std::string* error, WindowRenderer choice) {
  if (impl_->window) return true;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A driver named in SDL_VIDEODRIVER is enough even without a display variable. A variable that
  // is set but empty counts as missing.
  if ((!driver || !*driver) && (!x11 || !*x11) && (!wayland || !*wayland)) {
    if (error) *error = "no display found (DISPLAY and WAYLAND_DISPLAY are not set); run with --headless";
    return false;
  }
  InstallDisplayHandlers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot open the display: ") + SDL_GetError() + "; run with --headless";
    return false;
  }
  impl_->videoStarted = true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality_.linearFiltering ? "1" : "0");
  // PumpEvents handles fingers itself; by default SDL would report each touch a second time as a
  // mouse event.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // Made hidden and shown once it has its size for this desktop.
  auto makeWindow = [&]() {
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDesignWidth / 2,
                                     kDesignHeight / 2,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!w && error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return w;
  };
  SDL_Window* window = makeWindow();
  if (!window) return false;
  SDL_Renderer* renderer = nullptr;
  bool raster = choice == WindowRenderer::Soft;
  std::string noGpu;
  // Auto checks twice: here by the window, before any renderer exists, and below by the
  // accelerated renderer, which may itself turn out to draw in software.
  if (choice == WindowRenderer::Auto && !DesktopMayHaveGpu(window, &noGpu)) {
    Log::Info(Format("No GPU draws here ({0}); the engine's raster draws the window", noGpu));
    raster = true;
  }
  if (!raster) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    std::string what;
    if (!renderer) {
      Log::Warning(Format("No accelerated renderer ({0}); drawing in software", SDL_GetError()));
      // Under Auto the engine's raster takes over from here. Any other choice goes on with SDL's
      // software renderer drawing every call.
      raster = choice == WindowRenderer::Auto;
    } else if (choice == WindowRenderer::Auto && DrawsInSoftware(renderer, &what)) {
      Log::Info(Format("No GPU draws here ({0}); the engine's raster draws the window", what));
      raster = true;
      // A GL renderer leaves its window made for GL: start again from a plain one.
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
      SDL_DestroyWindow(window);
      window = makeWindow();
      if (!window) return false;
    }
  }
  // Reached for the raster as well as after a failed accelerated renderer: the raster's finished
  // picture still needs a renderer to put it into the window.
  if (!renderer) {
    // The window's own memory, shown by the X server's shared-memory copy, never through GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer) {
    if (error) *error = std::string("cannot make a renderer: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return false;
  }
  auto presenter = raster ? std::make_unique<RasterPresenter>() : nullptr;
  // Opened before the switch below, because it can still fail.
  if (presenter && !presenter->Open(renderer, kDesignWidth, kDesignHeight, error)) {
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return false;
  }
  // Textures belong to the old renderer: drop every cache before switching.
  impl_->DestroyRenderer();
  impl_->window = window;
  impl_->windowRenderer = renderer;
  impl_->vsyncOn = false;
  impl_->presenter = std::move(presenter);
  // DestroyRenderer has also freed the headless soft frame, so the raster needs a new one.
  if (impl_->presenter) {
    impl_->soft = std::make_unique<SoftFrame>(kDesignWidth, kDesignHeight);
    impl_->contextImpl.soft = impl_->soft.get();
  } else {
    impl_->contextImpl.renderer = renderer;
  }
  impl_->presentWanted = true;
  impl_->contextImpl.linearFiltering = quality_.linearFiltering;
  // Has to follow the assignments of windowRenderer and vsyncOn: without a renderer it returns at
  // once, and it compares the wish with vsyncOn.
  ApplyVSync();
  // Drawing keeps using design pixels whatever the window's size, with bars where the proportions
  // differ. SDL converts mouse positions to the same units.
  SDL_RenderSetLogicalSize(renderer, kDesignWidth, kDesignHeight);
  impl_->sprites = std::make_unique<SpriteCache>(*impl_->context);
  impl_->fonts = std::make_unique<FontLibrary>(*impl_->context);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0)
    Log::Info(Format("Renderer: {0}{1}", info.name, impl_->presenter ? " showing the engine's raster" : ""));
  WatchWindow(window);
  ShowWindowFitted(window);
  return true;
}

// The settings are kept even without a window, and OpenWindow reads them later. Textures are
// dropped only if the filter differs, so a change of vsync alone does not cost a reload.
void RenderSystem::ApplyQuality(const RenderQuality& quality) {
  bool refilter = quality.linearFiltering != quality_.linearFiltering;
  quality_ = quality;
  impl_->contextImpl.linearFiltering = quality.linearFiltering;
  if (refilter && impl_->sprites) impl_->sprites->DropTextures();  // remade with the new filter when next drawn
  ApplyVSync();
  RequestPresent();
}

void RenderSystem::ApplyVSync() {
  // SDL is asked only if the wish differs from the state it last accepted. A refusal leaves
  // vsyncOn alone, so the next ApplyQuality tries again.
  if (!impl_->windowRenderer || impl_->vsyncOn == quality_.vsync) return;
  if (SDL_RenderSetVSync(impl_->windowRenderer, quality_.vsync ? 1 : 0) == 0) impl_->vsyncOn = quality_.vsync;
  else
    Log::Warning(Format("The window cannot turn vsync {0}: {1}", quality_.vsync ? "on" : "off", SDL_GetError()));
}

bool RenderSystem::minimised() const { return impl_ && impl_->minimised; }

bool RenderSystem::windowed() const { return impl_->window != nullptr; }
SoftFrame* RenderSystem::softFrame() { return impl_->soft.get(); }
void RenderSystem::SetChangedRegionsOnly(bool on) {
  if (impl_->soft) impl_->soft->SetChangedRegionsOnly(on);
}
void* RenderSystem::nativeWindow() const { return impl_->window; }
void* RenderSystem::nativeRenderer() const { return impl_->window ? impl_->windowRenderer : nullptr; }
bool RenderSystem::showsRaster() const { return impl_->presenter != nullptr; }
// Matters only for the raster, where PresentRaster skips unchanged frames; a window drawn by SDL
// is presented on every Render.
void RenderSystem::RequestPresent() { impl_->presentWanted = true; }
void RenderSystem::SetEventHook(std::function<bool(const void*)> hook) { impl_->eventHook = std::move(hook); }

namespace {
// None marks a key without a meaning here, and PumpEvents drops it.
Key KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_F1: return Key::F1;
    default: return Key::None;
  }
}

// UTF-8 to code points; broken bytes are skipped.
template <typename F>
void ForEachCodePoint(const char* s, F&& f) {
  // Read as unsigned, because with a signed char every byte from 0x80 up would be negative and
  // pass the one-byte test.
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    char32_t c;
    int extra;
    // The top bits of the first byte tell how many bytes follow, and its low bits begin the code
    // point. 0xC3 0xA9 starts with 3 and one more byte, then 3 << 6 | 0x29 gives 0xE9.
    if (*p < 0x80) { c = *p; extra = 0; }
    else if ((*p & 0xE0) == 0xC0) { c = *p & 0x1F; extra = 1; }
    else if ((*p & 0xF0) == 0xE0) { c = *p & 0x0F; extra = 2; }
    else if ((*p & 0xF8) == 0xF0) { c = *p & 0x07; extra = 3; }
    else { ++p; continue; }
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i) {
      // The unexpected byte is not consumed. It may begin the next character, or be the closing
      // zero, and stepping over that would run past the end of the string.
      if ((*p & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (*p & 0x3F);
      ++p;
    }
    if (ok) f(c);
  }
}
}  // namespace

// Waits for the first event only if waitSeconds is above zero, then empties the queue without
// waiting. The result is false once a quit event has come or the window is lost. Without a window
// it returns true immediately, so the caller gets no pause from it.
bool RenderSystem::PumpEvents(double waitSeconds) {
  if (!impl_->window) return true;
  Input& input = engine_.input();
  SDL_Renderer* renderer = impl_->windowRenderer;
  bool open = true;
  SDL_Event e;
  // Rounded up to whole milliseconds, so 0.0042 seconds waits 5 and a very short wait does not
  // turn into a busy poll.
  bool have = waitSeconds > 0 ? SDL_WaitEventTimeout(&e, std::max(1, int(std::ceil(waitSeconds * 1000)))) != 0
                              : SDL_PollEvent(&e) != 0;
  for (; have; have = SDL_PollEvent(&e) != 0) {
    NoteWindowEvent(e);
    // The hook sees the raw SDL_Event first. If it returns true the event is used up, and neither
    // the input nor the pause state below learns of it.
    if (impl_->eventHook && impl_->eventHook(&e)) continue;
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        // Paused while minimised (or unmapped) or without the focus.
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: impl_->focused = false; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: impl_->focused = true; break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: impl_->minimised = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN: impl_->minimised = false; break;
          default: break;
        }
        // Shown, uncovered or resized: the window's picture is needed again.
        if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST && e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED)
          impl_->presentWanted = true;
        // Worked out from both flags, so gaining the focus while still minimised keeps the game
        // paused.
        engine_.SetApplicationPaused(impl_->minimised || !impl_->focused);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Mouse events made from touches are ignored, or a tap would count twice along with its
        // finger event.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (e.type == SDL_MOUSEBUTTONDOWN) input.Press({float(e.button.x), float(e.button.y)});
        else input.Release({float(e.button.x), float(e.button.y)});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input.Move({float(e.motion.x), float(e.motion.y)});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        int w = 0, h = 0;
        // Fingers are reported as fractions of the window: 0.5 in a window 800 wide is 400, which
        // is then mapped to design pixels. Mouse positions above arrive already mapped.
        SDL_GetWindowSize(impl_->window, &w, &h);
        float lx = 0, ly = 0;
        SDL_RenderWindowToLogical(renderer, int(e.tfinger.x * float(w)), int(e.tfinger.y * float(h)), &lx, &ly);
        int pointer = int(e.tfinger.fingerId & 0xFFFF);
        if (e.type == SDL_FINGERDOWN) input.Press({lx, ly}, pointer);
        else if (e.type == SDL_FINGERUP) input.Release({lx, ly}, pointer);
        else input.Move({lx, ly}, pointer);
        break;
      }
      case SDL_KEYDOWN: {
        Key k = KeyOf(e.key.keysym.sym);
        if (k != Key::None) input.KeyDown(k);
        break;
      }
      case SDL_TEXTINPUT:
        // One text event can carry several characters; the input gets them one at a time.
        ForEachCodePoint(e.text.text, [&](char32_t c) { input.TypeText(c); });
        break;
      default: break;
    }
  }
  return open && !WindowLost();
}

// The sequence number settles ties in DrawFrame's sort, so of two otherwise equal drawables the
// later one is drawn on top. Adding twice changes nothing, but leaving and coming back takes a new
// number.
void RenderSystem::Add(Drawable& d) {
  if (d.registered_) return;
  d.registered_ = true;
  d.drawSequence_ = impl_->nextSequence++;
  impl_->drawables.push_back(&d);
}

// Clearing the flag also works in the middle of a frame, since DrawFrame tests it before each
// draw.
void RenderSystem::Remove(Drawable& d) {
  if (!d.registered_) return;
  d.registered_ = false;
  std::erase(impl_->drawables, &d);
}

SpriteCache& RenderSystem::sprites() { return *impl_->sprites; }
FontLibrary& RenderSystem::fonts() { return *impl_->fonts; }
RenderContext& RenderSystem::context() { return *impl_->context; }
const View& RenderSystem::view() const { return impl_->contextImpl.view; }

int RenderSystem::AddOverlayPass(std::function<void(RenderContext&)> pass) {
  // Ids count up and are not handed out again, so an old id cannot remove a newer pass.
  int id = impl_->nextPassId++;
  impl_->overlayPasses.emplace_back(id, std::move(pass));
  return id;
}

void RenderSystem::RemoveOverlayPass(int id) {
  std::erase_if(impl_->overlayPasses, [id](auto& p) { return p.first == id; });
}

// Follows the main camera, or the default view when there is none. Halving the orthographic size
// doubles the pixels per unit.
void RenderSystem::UpdateView() {
  auto& ci = impl_->contextImpl;
  Camera* cam = Camera::main();
  ci.view = cam ? cam->view() : Camera::DefaultView();
  ci.ppu = float(kDesignHeight) / (2.0f * ci.view.orthographicSize);
}

// Draws one frame into the current target without presenting it. Render adds captures and the
// present, while RenderNow stops after this.
void RenderSystem::DrawFrame() {
  auto& ci = impl_->contextImpl;
  SDL_Renderer* r = ci.renderer;
  if (!r && !ci.soft) return;
  ++ci.frame;
  UpdateView();
  ci.clips.clear();
  if (ci.soft) {
    // Packed as 0xRRGGBB, the layout ReadFrame and PixelAt take apart again: red 255, green 128
    // and blue 0 make 0xFF8000.
    ci.soft->Begin((uint32_t(backgroundColor.R8()) << 16) | (uint32_t(backgroundColor.G8()) << 8) |
                   backgroundColor.B8());
  } else {
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);  // the letterbox bars in a window
    SDL_SetRenderDrawColor(r, backgroundColor.R8(), backgroundColor.G8(), backgroundColor.B8(), 255);
    SDL_Rect all{0, 0, kDesignWidth, kDesignHeight};
    SDL_RenderFillRect(r, &all);
  }

  auto& sorted = impl_->sorted;
  sorted.assign(impl_->drawables.begin(), impl_->drawables.end());
  // Overlays come after everything else, then lower layers, lower orders, greater depths and
  // earlier registrations first. std::sort may reorder equal elements, but sequence numbers
  // differ, so the order stays the same from frame to frame.
  std::sort(sorted.begin(), sorted.end(), [](const Drawable* a, const Drawable* b) {
    if (a->IsOverlay() != b->IsOverlay()) return !a->IsOverlay();
    if (a->DrawLayer() != b->DrawLayer()) return a->DrawLayer() < b->DrawLayer();
    if (a->DrawOrder() != b->DrawOrder()) return a->DrawOrder() < b->DrawOrder();
    if (a->DrawDepth() != b->DrawDepth()) return a->DrawDepth() > b->DrawDepth();  // farther first
    return a->drawSequence_ < b->drawSequence_;
  });
  stats_.drawables = int(sorted.size());
  RenderContext& ctx = *impl_->context;
  for (Drawable* d : sorted) {
    if (!d->registered_) continue;  // removed by an earlier draw
    // A std::exception ends only this drawable's drawing; the rest of the frame goes on.
    try {
      d->Draw(ctx);
    } catch (const std::exception& ex) {
      Log::Error(Format("Error while drawing: {0}", ex.what()));
    }
    // Clips pushed but not popped, for instance because of an exception, would otherwise cut off
    // the next drawable.
    if (!ci.clips.empty()) {
      ci.clips.clear();
      ci.ApplyClip();
    }
  }
  // With a presenter the passes wait for PresentRaster, which runs them after the raster has been
  // copied to the window.
  if (!impl_->presenter) RunOverlayPasses();
  if (r) SDL_RenderFlush(r);
  if (ci.soft) ci.soft->Finish();
  // When nothing was redrawn there is no upload, and PresentRaster can leave the window alone.
  if (impl_->presenter && !ci.soft->redrawn().empty()) {
    // Every drawn frame goes up, also one drawn for a capture only, so the texture
    // never misses regions that later frames take as already there.
    impl_->presenter->Upload(ci.soft->target(), ci.soft->redrawn());
    impl_->rasterChanged = true;
  }
  ++stats_.frames;
  impl_->drewOnce = true;
}

void RenderSystem::RunOverlayPasses() {
  for (size_t i = 0; i < impl_->overlayPasses.size(); ++i) impl_->overlayPasses[i].second(*impl_->context);
}

// The passes draw over the copied raster, so they have to run between the copy and the present.
void RenderSystem::PresentRaster() {
  if (!impl_->rasterChanged && !impl_->presentWanted) return;  // the window already shows this frame
  impl_->rasterChanged = false;
  impl_->presentWanted = false;  // before the passes: one may ask for the next frame too
  impl_->presenter->Copy();
  RunOverlayPasses();
  SDL_RenderPresent(impl_->windowRenderer);
  ++stats_.presents;
}

// Without a window, headless drawing or a waiting capture, no frame is drawn. Captures are read
// before the present, because SDL does not promise the back buffer's contents afterwards.
void RenderSystem::Render() {
  if (!headlessDrawing_ && !impl_->window && impl_->captures.empty()) return;
  DrawFrame();
  if (!impl_->captures.empty()) {
    // Taken out first, so a done callback that asks for another capture queues it for the next
    // frame and leaves this loop's list alone.
    auto captures = std::move(impl_->captures);
    impl_->captures.clear();
    for (auto& c : captures) {
      std::string error;
      bool ok = SaveLastFrame(c.path, &error);
      if (ok) Log::Info(Format("Saved the frame to '{0}'", c.path));
      else Log::Error(Format("Cannot save the frame to '{0}': {1}", c.path, error));
      if (c.done) c.done(ok);
    }
  }
  if (!impl_->window) return;
  if (impl_->presenter) {
    PresentRaster();
    return;
  }
  SDL_RenderPresent(impl_->windowRenderer);
  ++stats_.presents;
}

void RenderSystem::RenderNow() { DrawFrame(); }

void RenderSystem::CaptureNextFrame(const std::string& path, std::function<void(bool)> done) {
  impl_->captures.push_back({path, std::move(done)});
}

// Gives the last drawn frame, drawing one if there has been none. A raster comes at the design
// size, a window drawn by SDL at its output size.
bool RenderSystem::ReadFrame(PixelImage& out) {
  if (!impl_->drewOnce) DrawFrame();
  if (impl_->soft) {
    out.width = kDesignWidth;
    out.height = kDesignHeight;
    out.rgba.resize(size_t(kDesignWidth) * kDesignHeight * 4);
    const uint32_t* px = impl_->soft->target().pixels();
    for (size_t i = 0; i < size_t(kDesignWidth) * kDesignHeight; ++i) {
      // 0xFF8000 becomes the bytes 255, 128, 0 and 255; the top byte of the raster's pixel is not
      // used.
      out.rgba[i * 4 + 0] = uint8_t(px[i] >> 16);
      out.rgba[i * 4 + 1] = uint8_t(px[i] >> 8);
      out.rgba[i * 4 + 2] = uint8_t(px[i]);
      out.rgba[i * 4 + 3] = 255;
    }
    return true;
  }
  return ReadWindow(out);
}

bool RenderSystem::ReadWindow(PixelImage& out) {
  SDL_Renderer* r = impl_->window ? impl_->windowRenderer : nullptr;
  if (!r) return false;
  // The drawn viewport at its output size.
  SDL_Rect vp;
  SDL_RenderGetViewport(r, &vp);
  float sx = 1, sy = 1;
  SDL_RenderGetScale(r, &sx, &sy);
  // The viewport is in logical units, and the scale turns it into output pixels: a width of 540 at
  // scale 2 reads 1080.
  SDL_Rect px{int(vp.x * sx), int(vp.y * sy), int(vp.w * sx), int(vp.h * sy)};
  if (px.w <= 0 || px.h <= 0) return false;
  out.width = px.w;
  out.height = px.h;
  out.rgba.resize(size_t(px.w) * px.h * 4);
  // px is in output pixels, so the logical size is switched off for the read. It is restored
  // before the result is checked, so a failed read does not leave drawing unscaled.
  SDL_RenderSetLogicalSize(r, 0, 0);
  int rc = SDL_RenderReadPixels(r, &px, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), px.w * 4);
  SDL_RenderSetLogicalSize(r, kDesignWidth, kDesignHeight);
  return rc == 0;
}

// The reason for a failure comes from SDL if the frame could not be read, and from SavePng if it
// could not be written.
bool RenderSystem::SaveLastFrame(const std::string& path, std::string* error) {
  PixelImage img;
  if (!ReadFrame(img)) {
    if (error) *error = std::string("cannot read the frame: ") + SDL_GetError();
    return false;
  }
  // A capture is an opaque picture.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return SavePng(img, path, error);
}

// Reads the soft frame only: with SDL drawing the window, or a position outside the design size,
// the result is Color::Clear.
Color RenderSystem::PixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= kDesignWidth || y >= kDesignHeight || !impl_->soft) return Color::Clear();
  if (!impl_->drewOnce) DrawFrame();
  uint32_t p = impl_->soft->target().pixels()[size_t(y) * kDesignWidth + size_t(x)];
  return Color(float((p >> 16) & 0xFF) / 255.0f, float((p >> 8) & 0xFF) / 255.0f, float(p & 0xFF) / 255.0f, 1.0f);
}

}  // namespace engine
