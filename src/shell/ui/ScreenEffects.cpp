/*
 * Works out the background's scale once, in Awake, and moves or turns the two pictures a little in
 * each Update. The moving pictures multiply by the frame time, so their pace does not depend on
 * the frame rate.
 */
#include "shell/ui/ScreenEffects.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

using namespace engine;

Vector3 FullScreenSprite::ScaleFor(int width, int height) const {
  // Guards the divisions below; returning the present scale makes Awake's assignment change
  // nothing.
  if (defaultWidth <= 0 || defaultHeight <= 0) {
    Log::Error(Format("FullScreenSprite: design size {0} x {1} is not usable", defaultWidth, defaultHeight));
    return transform().localScale();
  }
  float a = float(width) / float(defaultWidth);
  float b = float(height) / float(defaultHeight);
  // With the default values a 540 x 1920 screen gives a = 0.5 and b = 1, so w = 48.15 and h = 79.
  float w = a * defaultScaleWidth;
  float h = b * defaultScaleHeight;
  if (_useMax) {
    float m = std::min(w, h);
    return {m, m, 0};
  }
  return {w, h, 0};
}

void FullScreenSprite::Awake() {
  int width = RenderSystem::kDesignWidth;
  int height = RenderSystem::kDesignHeight;
  if (Camera* cam = Camera::main()) {
    width = cam->pixelWidth();
    height = cam->pixelHeight();
  }
  transform().SetLocalScale(ScaleFor(width, height));
}

void RotateUISprite::Awake() {
  if (!_rectTransform) _rectTransform = GetComponent<ui::RectTransform>();
}

void RotateUISprite::Update() {
  if (!_rectTransform) return;
  float y = _rectTransform->anchoredPosition.y + Time::deltaTime() * _speed;
  // The overshoot is dropped: every new round starts at exactly kRestartY.
  if (y > _yMaxPosition) y = kRestartY;
  _rectTransform->anchoredPosition = {_anchoredStartPosition.x, y};
  _y = y;
}

void RotationUI::Awake() {
  if (!_rectTransform) _rectTransform = GetComponent<ui::RectTransform>();
}

void RotationUI::Update() {
  Transform& t = _rectTransform ? _rectTransform->transform() : transform();
  t.Rotate({0, 0, _speed * Time::deltaTime()}, Space::World);
}
