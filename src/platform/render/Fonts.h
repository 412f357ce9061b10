#pragma once
// Fonts found through fontconfig and opened with SDL2_ttf, and text rendered
// once into textures (again only when the text or its style changes).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/Color.h"
#include "platform/render/RenderContext.h"

namespace engine {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

inline constexpr const char* kLatinFont = "DejaVu Sans";
inline constexpr const char* kCjkFont = "WenQuanYi Micro Hei";

class FontLibrary {
 public:
  explicit FontLibrary(RenderContext& context);
  ~FontLibrary();

  // The font file of `family` (fontconfig's best match); empty if none.
  const std::string& FileOf(const std::string& family);
  // An open font (a TTF_Font), or null with the reason logged once.
  void* Open(const std::string& family, int pixelSize, bool bold);
  // True when `family` has a glyph for every character of `text`.
  bool Covers(void* font, std::string_view text) const;

  RenderContext& context() { return context_; }
  // Changes when the renderer (and so every texture) was replaced.
  uint64_t generation() const { return generation_; }

 private:
  RenderContext& context_;
  std::unordered_map<std::string, std::string> files_;
  std::unordered_map<std::string, void*> fonts_;
  uint64_t generation_;
  bool ttfStarted_ = false;
  bool usesFontconfig_ = false;
};

struct TextStyle {
  std::string font = kLatinFont;
  int size = 44;              // pixels
  bool bold = false;
  int wrapWidth = 0;          // pixels; 0: one line per '\n'
  TextAnchor alignment = TextAnchor::MiddleCenter;  // lines align left, centre or right
  int outlineWidth = 0;       // pixels

  bool operator==(const TextStyle&) const = default;
};

// One text's rendered picture, kept until the text or style changes.
class TextImage {
 public:
  TextImage() = default;
  ~TextImage();
  TextImage(const TextImage&) = delete;
  TextImage& operator=(const TextImage&) = delete;

  // Renders again only when something changed. False when nothing can be drawn.
  bool Update(FontLibrary& fonts, std::string_view text, const TextStyle& style);
  // Draws into `box` (pixels) placed by `anchor`, scaled by `scale`.
  void Draw(RenderContext& context, const RectF& box, TextAnchor anchor, const Color& color,
            const Color& outlineColor, float scale = 1.0f) const;
  // The size of the picture in pixels (before scaling).
  int width() const { return width_; }
  int height() const { return height_; }
  int64_t renders() const { return renders_; }

 private:
  void Release();
  RenderContext* context_ = nullptr;
  uint64_t generation_ = 0;
  std::string text_;
  TextStyle style_;
  bool valid_ = false;
  Texture* fill_ = nullptr;
  Texture* outline_ = nullptr;
  int width_ = 0, height_ = 0;
  glm::vec2 fillOffset_{0.0f};
  int64_t renders_ = 0;
};

}  // namespace engine
