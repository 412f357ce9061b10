/*
 * Parses hex colour text strictly and blends colours component by component, alpha included.
 */
#include "platform/render/Color.h"

#include <algorithm>

namespace engine {

std::optional<Color> Color::Parse(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  uint32_t v = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = uint32_t(c - '0');
    else if (c >= 'a' && c <= 'f') d = uint32_t(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = uint32_t(c - 'A' + 10);
    else return std::nullopt;
    // Each digit shifts in four bits, so "#FF8000" ends as 0xFF8000.
    v = (v << 4) | d;
  }
  if (text.size() == 7) return Color::Hex(v);
  // With eight digits the low byte is alpha: "#FF800080" gives colour 0xFF8000 and alpha 128/255,
  // about 0.5.
  return Color::Hex(v >> 8, float(v & 0xFF) / 255.0f);
}

Color Lerp(const Color& a, const Color& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace engine
