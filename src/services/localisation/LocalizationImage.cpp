/*
 * Picks the picture and the text that belong to the stored language by its index in the shared
 * variant order.
 */
#include "services/localisation/LocalizationImage.h"

#include "services/localisation/Languages.h"

void LocalizationImage::OnEnable() {
  int index = languages::VariantIndex(languages::Stored());
  engine::SpriteRenderer* picture = _spriteRenderer.Get();
  if (index < 0 || !picture || size_t(index) >= _sprites.size() || _sprites[size_t(index)].empty()) return;
  picture->SetSprite(_sprites[size_t(index)].path);
}

void LocalizationImage::UdpateTextMesh(int level) {
  int index = languages::VariantIndex(languages::Stored());
  // An unknown language or a list that is too short gives an empty text, which clears the mesh;
  // the picture is left unchanged in such a case.
  std::string variant = index >= 0 && size_t(index) < _texts.size() ? _texts[size_t(index)] : std::string();
  if (engine::WorldText* mesh = _textMesh.Get()) mesh->text = languages::WithNumber(variant, level);
}
