/*
 * Tracks the enabled cameras and converts between design pixels and world units. The instance
 * methods pass a view() snapshot to the static converters, which are inverses of each other and
 * must be changed together.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSystem.h"

namespace engine {

std::vector<Camera*>& Camera::All() {
  // Built on first use, so it does not depend on the initialization order of other statics.
  static std::vector<Camera*> cameras;
  return cameras;
}

// Appending makes enable order decide main() when no camera is tagged; a re-enabled camera goes to
// the back.
void Camera::OnEnable() { All().push_back(this); }
void Camera::OnDisable() { std::erase(All(), this); }

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : All()) {
    if (c->CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

int Camera::pixelWidth() const { return RenderSystem::kDesignWidth; }
int Camera::pixelHeight() const { return RenderSystem::kDesignHeight; }

View Camera::view() const {
  View v;
  v.position = transform().position();
  // A zero or broken size would divide by zero further on.
  v.orthographicSize = orthographicSize > 1e-4f && orthographicSize < 1e6f ? orthographicSize : 9.6f;
  return v;
}

Vector3 Camera::ScreenToWorld(const View& view, const Vector3& screen) {
  // Pixels per world unit: the size is half the visible height, so 9.6 spreads the screen's height
  // over 19.2 units.
  float ppu = float(RenderSystem::kDesignHeight) / (2.0f * view.orthographicSize);
  return {view.position.x + (screen.x - RenderSystem::kDesignWidth * 0.5f) / ppu,
          view.position.y + (screen.y - RenderSystem::kDesignHeight * 0.5f) / ppu, view.position.z + screen.z};
}

Vector3 Camera::WorldToScreen(const View& view, const Vector3& world) {
  float ppu = float(RenderSystem::kDesignHeight) / (2.0f * view.orthographicSize);
  return {RenderSystem::kDesignWidth * 0.5f + (world.x - view.position.x) * ppu,
          RenderSystem::kDesignHeight * 0.5f + (world.y - view.position.y) * ppu, world.z - view.position.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const { return ScreenToWorld(view(), screen); }
Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return WorldToScreen(view(), world); }

}  // namespace engine
