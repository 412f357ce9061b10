#pragma once
// Keeps a 3D text's draw order, and its font (and for Japanese a smaller size)
// in step with the language.
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/render/WorldText.h"

class LayerOrder : public engine::Component {
 public:
  engine::Ref<engine::WorldText> renderer;  // this object's 3D text when not set
  int order = 6;
  bool _setOtherFontSizeForJapan = false;
  int _fontSizeOriginal = 46;
  int _fontSizeJapan = 31;
  bool _ignoreFont = false;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  static void Describe(engine::Fields<LayerOrder>& f) {
    f.Field("renderer", &LayerOrder::renderer)
        .Field("order", &LayerOrder::order)
        .Field("_setOtherFontSizeForJapan", &LayerOrder::_setOtherFontSizeForJapan)
        .Field("_fontSizeOriginal", &LayerOrder::_fontSizeOriginal)
        .Field("_fontSizeJapan", &LayerOrder::_fontSizeJapan)
        .Field("_ignoreFont", &LayerOrder::_ignoreFont);
  }

 private:
  engine::WorldText* Mesh();
  void UpdateFont();
  int subscription_ = 0;
};
