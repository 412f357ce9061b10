#pragma once
// An orthographic camera looking along +z. Screen points are design pixels with
// the origin at the bottom left; their z is the depth in front of the camera.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/render/Color.h"
#include "platform/render/RenderContext.h"

namespace engine {

class Camera : public Component {
 public:
  // Half of the visible height, in world units (9.6: the design screen is 19.2 units tall).
  float orthographicSize = 9.6f;

  // The camera tagged "MainCamera", else the first enabled one; null if there is none.
  static Camera* main();

  int pixelWidth() const;
  int pixelHeight() const;

  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;

  // What the renderer uses (the main camera's, or the default view at the origin).
  View view() const;
  static View DefaultView() { return View{}; }
  static Vector3 ScreenToWorld(const View& view, const Vector3& screen);
  static Vector3 WorldToScreen(const View& view, const Vector3& world);

  void OnEnable() override;
  void OnDisable() override;

 private:
  static std::vector<Camera*>& All();
};

}  // namespace engine
