/*
 * Draws debug windows over the game with ImGui and feeds it SDL events. The constructor hooks into
 * RenderSystem twice: an event hook that toggles the overlay with F1 and holds back input ImGui is
 * using, and an overlay pass that calls Draw. Draw walks the open windows, whose entries run
 * callbacks that may add or remove windows or entries in the middle of the frame. The drawing_
 * flag and removedWhileDrawing_ keep a removed window alive until that walk is over.
 */
#include "platform/render/DebugOverlay.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <cstdio>
#include <string>

#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"

namespace engine {

namespace {
std::string OneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}
}  // namespace

DebugOverlay::DebugOverlay(Engine& engine) : engine_(engine) {
  // Comes before the early return, so the window list is filled even when there is nothing to draw
  // on.
  AddEngineWindow();
  RenderSystem& rs = RenderSystem::Of(engine);
  auto* window = static_cast<SDL_Window*>(rs.nativeWindow());
  auto* renderer = static_cast<SDL_Renderer*>(rs.nativeRenderer());
  // Without a native window or renderer no ImGui context is created and active_ is not set, which
  // makes the destructor skip the teardown.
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
    // Key repeats are excluded, so holding F1 toggles once instead of flickering.
    if (ev->type == SDL_KEYDOWN && ev->key.keysym.sym == SDLK_F1 && ev->key.repeat == 0) {
      visible_ = !visible_;
      RenderSystem::Of(engine_).RequestPresent();  // shown or taken away at the next frame
      if (visible_) {
        // Brings back windows closed with their own close box, since no other key does that.
        for (auto& w : windows_) w->SetOpen(true);
      }
      return true;
    }
    if (!visible_) return false;
    // ImGui must see the event before its capture flags are consulted below.
    ImGui_ImplSDL2_ProcessEvent(ev);
    // What the overlay is using does not reach the game.
    ImGuiIO& io = ImGui::GetIO();
    bool mouse = ev->type == SDL_MOUSEBUTTONDOWN || ev->type == SDL_MOUSEBUTTONUP || ev->type == SDL_MOUSEMOTION ||
                 ev->type == SDL_MOUSEWHEEL;
    bool keys = ev->type == SDL_KEYDOWN || ev->type == SDL_KEYUP || ev->type == SDL_TEXTINPUT;
    return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
  });
  passId_ = rs.AddOverlayPass([this](RenderContext&) { Draw(); });
}

DebugOverlay::~DebugOverlay() {
  if (!active_) return;
  if (auto* rs = engine_.GetSystem<RenderSystem>()) {
    // The pass and the hook both capture this, so they have to go before the object does.
    rs->RemoveOverlayPass(passId_);
    rs->SetEventHook(nullptr);
  }
  // The backends shut down in reverse order of setup, and before the context they rely on is
  // destroyed.
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

DebugOverlay& DebugOverlay::Of(Engine& engine) {
  if (auto* o = engine.GetSystem<DebugOverlay>()) return *o;
  return engine.AddSystem<DebugOverlay>(engine);
}

// How the frame is doing.
void DebugOverlay::AddEngineWindow() {
  DebugWindow& w = Window("Engine");
  w.AddText("fps", [this] { return OneDecimal(frameRate_); });
  w.AddText("frame", [] { return std::to_string(Time::frameCount()); });
  w.AddText("objects", [this] { return std::to_string(engine_.ObjectCount()); });
  w.AddText("drawables", [this] { return std::to_string(RenderSystem::Of(engine_).stats().drawables); });
  w.AddSlider("time scale", 0.0f, 2.0f, [] { return Time::timeScale(); }, [](float s) { Time::SetTimeScale(s); });
}

DebugWindow& DebugOverlay::Window(std::string_view title) {
  if (DebugWindow* w = FindWindow(title)) return *w;
  // Windows are held by pointer, so the returned reference stays valid when the vector grows.
  return *windows_.emplace_back(std::make_unique<DebugWindow>(std::string(title)));
}

DebugWindow* DebugOverlay::FindWindow(std::string_view title) {
  for (auto& w : windows_) {
    if (w->title() == title) return w.get();
  }
  return nullptr;
}

bool DebugOverlay::RemoveWindow(std::string_view title) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if ((*it)->title() != title) continue;
    // A window's own button may remove it: keep it alive until the frame's drawing ends.
    if (drawing_) removedWhileDrawing_.push_back(std::move(*it));
    windows_.erase(it);
    return true;
  }
  return false;
}

void DebugOverlay::Show(std::string_view title) {
  Window(title).SetOpen(true);
  visible_ = true;
  RenderSystem::Of(engine_).RequestPresent();
}

void DebugOverlay::BeforeUpdate() {
  // Unscaled time keeps the frame rate honest when the time scale slider slows or stops the game.
  rateTime_ += Time::unscaledDeltaTime();
  ++rateFrames_;
  // Averages over at least half a second to keep the figure readable: 30 frames in 0.5 s show as
  // 60.
  if (rateTime_ >= 0.5) {
    frameRate_ = static_cast<float>(rateFrames_ / rateTime_);
    rateTime_ = 0;
    rateFrames_ = 0;
  }
}

void DebugOverlay::DrawWindow(DebugWindow& w) {
  bool open = true;
  // Begin returns false for a collapsed window, which skips the entries, but End must be called
  // either way.
  if (ImGui::Begin(w.title().c_str(), &open)) {
    // Entries may change under their own callbacks: copy what is drawn, act by label.
    for (size_t i = 0; i < w.entries().size(); ++i) {
      const DebugWindow::Entry& e = w.entries()[i];
      const std::string label = e.label;
      const float min = e.min, max = e.max;
      // The index as ID keeps entries with equal labels apart for ImGui.
      ImGui::PushID(static_cast<int>(i));
      switch (e.kind) {
        case DebugWindow::Kind::Toggle: {
          // ImGui edits this local copy; the entry is changed through SetToggle only when the box
          // was clicked.
          bool on = w.FlagAt(i);
          if (ImGui::Checkbox(label.c_str(), &on)) w.SetToggle(label, on);
          break;
        }
        case DebugWindow::Kind::Button:
          if (ImGui::Button(label.c_str())) w.Press(label);
          break;
        case DebugWindow::Kind::Text: {
          std::string text = w.TextAt(i);
          if (label.empty()) {
            // Passed as plain text, not as a format, so a percent sign prints as it is.
            ImGui::TextUnformatted(text.c_str());
          } else {
            ImGui::Text("%s: %s", label.c_str(), text.c_str());
          }
          break;
        }
        case DebugWindow::Kind::Slider: {
          float value = w.ValueAt(i);
          if (ImGui::SliderFloat(label.c_str(), &value, min, max)) w.Slide(label, value);
          break;
        }
      }
      ImGui::PopID();
    }
  }
  ImGui::End();
  // Still valid if a callback removed this window, because Draw frees removed windows only after
  // its loop.
  if (!open) w.SetOpen(false);
}

void DebugOverlay::Draw() {
  if (!active_ || !visible_) return;
  RenderSystem& rs = RenderSystem::Of(engine_);
  auto* renderer = static_cast<SDL_Renderer*>(rs.nativeRenderer());
  rs.RequestPresent();  // its figures move every frame, whether the game's picture did or not
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  drawing_ = true;
  // Indexed with the size read anew each time, as a callback that adds or removes windows would
  // invalidate iterators.
  for (size_t i = 0; i < windows_.size(); ++i) {
    DebugWindow* w = windows_[i].get();
    if (w->open()) DrawWindow(*w);
  }
  drawing_ = false;
  // Runs after drawing_ is cleared and the loop is done, when no DrawWindow call can still refer
  // to these windows.
  removedWhileDrawing_.clear();
  ImGui::Render();
  // ImGui works in window pixels, not in the letterboxed design screen.
  int lw = 0, lh = 0;
  // Saved so that the last line can restore it; otherwise the game's next frame would lose its
  // letterboxing.
  SDL_RenderGetLogicalSize(renderer, &lw, &lh);
  SDL_RenderSetLogicalSize(renderer, 0, 0);
  SDL_RenderSetScale(renderer, 1, 1);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderSetLogicalSize(renderer, lw, lh);
}

}  // namespace engine
