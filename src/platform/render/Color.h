#pragma once
// An RGBA colour with components in 0..1, as tints and UI colours use it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  // 0xRRGGBB.
  static constexpr Color Hex(uint32_t rgb, float alpha = 1.0f) {
    return Color(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                 float(rgb & 0xFF) / 255.0f, alpha);
  }
  // "#RRGGBB" or "#RRGGBBAA"; nothing for anything else.
  static std::optional<Color> Parse(std::string_view text);

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;

  // Components as bytes, clamped.
  uint8_t R8() const { return ToByte(r); }
  uint8_t G8() const { return ToByte(g); }
  uint8_t B8() const { return ToByte(b); }
  uint8_t A8() const { return ToByte(a); }
  static uint8_t ToByte(float v) {
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 1) return 255;
    return uint8_t(v * 255.0f + 0.5f);
  }
};

Color Lerp(const Color& a, const Color& b, float t);

}  // namespace engine
