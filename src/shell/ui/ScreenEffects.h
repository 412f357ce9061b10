#pragma once
// Small picture effects of the screens: a background scaled to the screen, a
// picture drifting upward in a loop and a picture turning slowly.
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/RectTransform.h"

// Scales a background made for a 1080 x 1920 screen to the screen it runs on, once.
class FullScreenSprite : public engine::Component {
 public:
  int defaultWidth = 1080;
  int defaultHeight = 1920;
  float defaultScaleWidth = 96.3f;
  float defaultScaleHeight = 79;
  bool _useMax = false;

  // The local scale for a screen of `width` x `height` pixels.
  engine::Vector3 ScaleFor(int width, int height) const;

  void Awake() override;

  static void Describe(engine::Fields<FullScreenSprite>& f) {
    f.Field("defaultWidth", &FullScreenSprite::defaultWidth)
        .Field("defaultHeight", &FullScreenSprite::defaultHeight)
        .Field("defaultScaleWidth", &FullScreenSprite::defaultScaleWidth)
        .Field("defaultScaleHeight", &FullScreenSprite::defaultScaleHeight)
        .Field("_useMax", &FullScreenSprite::_useMax);
  }
};

// Drifts a UI picture upward and starts it again near the bottom.
class RotateUISprite : public engine::Component {
 public:
  static constexpr float kRestartY = 72;

  engine::Ref<engine::ui::RectTransform> _rectTransform;
  float _speed = 3;
  float _yMaxPosition = 933;
  engine::Vector2 _anchoredStartPosition{-55, 72};

  void Awake() override;
  void Update() override;

  static void Describe(engine::Fields<RotateUISprite>& f) {
    f.Field("_rectTransform", &RotateUISprite::_rectTransform)
        .Field("_speed", &RotateUISprite::_speed)
        .Field("_yMaxPosition", &RotateUISprite::_yMaxPosition)
        .Field("_anchoredStartPosition", &RotateUISprite::_anchoredStartPosition);
  }

 private:
  float _y = 0;  // where it was put last frame (kept for the next one)
};

// Turns a UI picture about the world's z axis.
class RotationUI : public engine::Component {
 public:
  engine::Ref<engine::ui::RectTransform> _rectTransform;
  float _speed = 1;

  void Awake() override;
  void Update() override;

  static void Describe(engine::Fields<RotationUI>& f) {
    f.Field("_rectTransform", &RotationUI::_rectTransform).Field("_speed", &RotationUI::_speed);
  }
};
