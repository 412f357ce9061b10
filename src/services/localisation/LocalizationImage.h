#pragma once
// A picture and a 3D text with one variant per language, in the order
// chinese, eng, japanese, rus, ukr. They follow the stored language when the
// object becomes active (the picture) or when asked (the text).
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"

class LocalizationImage : public engine::Component {
 public:
  std::vector<engine::AssetPath> _sprites;
  std::vector<std::string> _texts;
  engine::Ref<engine::WorldText> _textMesh;
  engine::Ref<engine::SpriteRenderer> _spriteRenderer;

  // The stored language's text with every "1" replaced by `level`.
  void UdpateTextMesh(int level);

  void OnEnable() override;

  static void Describe(engine::Fields<LocalizationImage>& f) {
    f.Field("_sprites", &LocalizationImage::_sprites)
        .Field("_texts", &LocalizationImage::_texts)
        .Field("_textMesh", &LocalizationImage::_textMesh)
        .Field("_spriteRenderer", &LocalizationImage::_spriteRenderer);
  }
};
