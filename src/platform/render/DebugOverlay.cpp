#include "platform/render/DebugOverlay.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include "platform/core/Format.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"

namespace engine {

DebugOverlay::DebugOverlay(Engine& engine) : engine_(engine) {
  RenderSystem& rs = RenderSystem::Of(engine);
  auto* window = static_cast<SDL_Window*>(rs.nativeWindow());
  auto* renderer = static_cast<SDL_Renderer*>(rs.nativeRenderer());
  if (!window || !renderer) return;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // nothing written next to the game
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  active_ = true;
  rs.SetEventHook([this](const void* e) {
    const auto* ev = static_cast<const SDL_Event*>(e);
    if (ev->type == SDL_KEYDOWN && ev->key.keysym.sym == SDLK_F1 && ev->key.repeat == 0) {
      visible_ = !visible_;
      return true;
    }
    if (!visible_) return false;
    ImGui_ImplSDL2_ProcessEvent(ev);
    // What the overlay is using does not reach the game.
    ImGuiIO& io = ImGui::GetIO();
    bool mouse = ev->type == SDL_MOUSEBUTTONDOWN || ev->type == SDL_MOUSEBUTTONUP || ev->type == SDL_MOUSEMOTION ||
                 ev->type == SDL_MOUSEWHEEL;
    bool keys = ev->type == SDL_KEYDOWN || ev->type == SDL_KEYUP || ev->type == SDL_TEXTINPUT;
    return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
  });
  passId_ = rs.AddOverlayPass([this](RenderContext&) { Draw(); });
  // A first window: how the frame is doing.
  AddWindow([this] {
    ImGui::Begin("Engine");
    ImGui::Text("%.1f fps, frame %lld", double(ImGui::GetIO().Framerate), static_cast<long long>(Time::frameCount()));
    ImGui::Text("%zu objects, %d drawables", engine_.ObjectCount(), RenderSystem::Of(engine_).stats().drawables);
    float scale = Time::timeScale();
    if (ImGui::SliderFloat("time scale", &scale, 0.0f, 2.0f)) Time::SetTimeScale(scale);
    ImGui::End();
  });
}

DebugOverlay::~DebugOverlay() {
  if (!active_) return;
  if (auto* rs = engine_.GetSystem<RenderSystem>()) {
    rs->RemoveOverlayPass(passId_);
    rs->SetEventHook(nullptr);
  }
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

DebugOverlay& DebugOverlay::Of(Engine& engine) {
  if (auto* o = engine.GetSystem<DebugOverlay>()) return *o;
  return engine.AddSystem<DebugOverlay>(engine);
}

int DebugOverlay::AddWindow(std::function<void()> draw) {
  windows_.emplace_back(nextId_, std::move(draw));
  return nextId_++;
}

void DebugOverlay::RemoveWindow(int id) {
  std::erase_if(windows_, [id](auto& w) { return w.first == id; });
}

void DebugOverlay::Draw() {
  if (!active_ || !visible_) return;
  auto* renderer = static_cast<SDL_Renderer*>(RenderSystem::Of(engine_).nativeRenderer());
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  for (size_t i = 0; i < windows_.size(); ++i) {
    try {
      windows_[i].second();
    } catch (const std::exception& e) {
      Log::Error(Format("Error in a debug window: {0}", e.what()));
    }
  }
  ImGui::Render();
  // ImGui works in window pixels, not in the letterboxed design screen.
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(renderer, &lw, &lh);
  SDL_RenderSetLogicalSize(renderer, 0, 0);
  SDL_RenderSetScale(renderer, 1, 1);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderSetLogicalSize(renderer, lw, lh);
}

}  // namespace engine
