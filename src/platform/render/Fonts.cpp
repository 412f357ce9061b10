/*
 * Turns strings into textures with SDL_ttf and draws them with an optional outline. FontLibrary
 * has fontconfig find a family's file, opens it at a size and weight, and caches both steps,
 * failures included. TextImage holds one rendered string and renders again when the text, the
 * style or the library's generation changes. Update must have succeeded before Draw shows
 * anything. The opened fonts are shared between texts, so settings made on one for a render last
 * until they are set again.
 */
#include "platform/render/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>

#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
// Starts at 1, because TextImage::Release takes generation 0 to mean that there is nothing to
// destroy. A number also tells a new library from an old one that lay at the same address.
std::atomic<uint64_t> g_generation{1};
// fontconfig is not counted: the last library alive shuts it down.
std::atomic<int> g_fontconfigUsers{0};

// Alpha-weighted centre of a picture.
glm::vec2 Centroid(const PixelImage& img) {
  double sx = 0, sy = 0, sum = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      double a = img.AlphaAt(x, y);
      sx += a * x;
      sy += a * y;
      sum += a;
    }
  }
  // A fully transparent picture, such as one of spaces, has no weight to divide by.
  if (sum <= 0) return {0, 0};
  return {float(sx / sum), float(sy / sum)};
}

bool SurfaceToImage(SDL_Surface* s, PixelImage& out) {
  if (!s || s->w <= 0 || s->h <= 0) return false;
  out.width = s->w;
  out.height = s->h;
  out.rgba.resize(size_t(s->w) * size_t(s->h) * 4);
  SDL_LockSurface(s);
  // The surface's rows may be padded (pitch), while the output is packed at four bytes a pixel.
  int rc = SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                             out.rgba.data(), s->w * 4);
  SDL_UnlockSurface(s);
  return rc == 0;
}
}  // namespace

FontLibrary::FontLibrary(RenderContext& context) : context_(context), generation_(g_generation++) {
  if (TTF_Init() != 0) {  // counted: each library starts and stops it once
    Log::Error(Format("Cannot start the font renderer: {0}", TTF_GetError()));
    return;
  }
  ttfStarted_ = true;
}

FontLibrary::~FontLibrary() {
  // Fonts have to be closed before TTF_Quit. Null entries are opens that failed.
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(static_cast<TTF_Font*>(font));
  }
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
  // fontconfig stays up for the life of the process: FcFini asserts when a
  // later engine has used it again, or while its caches are still referenced.
  if (usesFontconfig_) --g_fontconfigUsers;
}

const std::string& FontLibrary::FileOf(const std::string& family) {
  auto it = files_.find(family);
  if (it != files_.end()) return it->second;
  std::string file;
  if (!usesFontconfig_ && FcInit()) {
    usesFontconfig_ = true;
    ++g_fontconfigUsers;
  }
  if (usesFontconfig_) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern) {
      // FcFontMatch expects both substitutions to have been made on the pattern.
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      FcPattern* match = FcFontMatch(nullptr, pattern, &result);
      if (match) {
        FcChar8* path = nullptr;
        FcChar8* matchedFamily = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
          file = reinterpret_cast<const char*>(path);
        // fontconfig answers with the nearest font it has rather than failing, so a missing family
        // shows just in the name of the match. Both strings belong to the match and must be used
        // before it is destroyed.
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch && matchedFamily &&
            std::string_view(reinterpret_cast<const char*>(matchedFamily)) != family)
          Log::Warning(Format("The font '{0}' is not installed; using '{1}'", family,
                              reinterpret_cast<const char*>(matchedFamily)));
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
  }
  if (file.empty()) Log::Error(Format("No font file found for '{0}'", family));
  // An empty path is stored as well, so a family without a file is looked up and logged once.
  return files_.emplace(family, file).first->second;
}

void* FontLibrary::Open(const std::string& family, int pixelSize, bool bold) {
  if (!ttfStarted_) return nullptr;
  // Clamped before the key is built, so bold sizes 2 and 4 of one family share the key
  // "family|4|b".
  pixelSize = std::clamp(pixelSize, 4, 400);
  std::string key = family;
  key += '|';
  key += std::to_string(pixelSize);
  key += bold ? "|b" : "|r";
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = nullptr;
  const std::string& file = FileOf(family);
  if (!file.empty()) {
    font = TTF_OpenFont(file.c_str(), pixelSize);
    if (!font) Log::Error(Format("Cannot open the font '{0}': {1}", file, TTF_GetError()));
    else {
      // Bold is a style applied to the family's one file; FileOf is not told about the weight.
      if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
      TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
  }
  // A null font is kept too, so a failed open is neither retried nor logged again. The library
  // owns the font; callers must not close it.
  fonts_.emplace(std::move(key), font);
  return font;
}

// Decodes the UTF-8 by hand and stops at the first character without a glyph. Stray continuation
// bytes and control characters such as line breaks are passed over, and empty text counts as
// covered.
bool FontLibrary::Covers(void* font, std::string_view text) const {
  if (!font) return false;
  auto* f = static_cast<TTF_Font*>(font);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    uint32_t c = *p;
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    ++p;
    if (extra < 0) continue;
    // Strips the length bits from the lead byte. For C3 A9, extra is 1 and the mask 1F, leaving 3;
    // the next byte adds six bits, (3 << 6) | 29 hex, which is E9, the letter é.
    if (extra > 0) c &= (0x3F >> extra);
    for (int i = 0; i < extra && p < end; ++i, ++p) c = (c << 6) | (*p & 0x3F);
    if (c < 0x20) continue;
    if (!TTF_GlyphIsProvided32(f, c)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- text image

TextImage::~TextImage() { Release(); }

void TextImage::Release() {
  // Textures of a replaced renderer went with it.
  if (context_ && generation_ != 0) {
    context_->DestroyTexture(fill_);
    context_->DestroyTexture(outline_);
  }
  fill_ = outline_ = nullptr;
  width_ = height_ = 0;
}

// Returns whether there is a picture to draw. The text, style and generation are stored before
// rendering, so a failure is remembered too and not tried again until one of them changes.
bool TextImage::Update(FontLibrary& fonts, std::string_view text, const TextStyle& style) {
  if (generation_ == fonts.generation() && text == text_ && style == style_) return valid_;
  // Just the current library's textures are destroyed here; older pointers are dropped untouched.
  if (generation_ == fonts.generation()) Release();
  else fill_ = outline_ = nullptr;
  context_ = &fonts.context();
  generation_ = fonts.generation();
  text_.assign(text.data(), text.size());
  style_ = style;
  valid_ = false;
  ++renders_;
  if (text.empty()) return false;

  // Latin and Cyrillic in the main font; anything it lacks (Chinese, Japanese) in the CJK font.
  void* font = fonts.Open(style.font, style.size, style.bold);
  // One font serves the whole string: a single character missing from the main font moves all of
  // it to the CJK font. If that cannot be opened, the main font is used despite the gaps.
  if (!font || !fonts.Covers(font, text)) {
    void* cjk = fonts.Open(kCjkFont, style.size, style.bold);
    if (cjk) font = cjk;
  }
  if (!font) return false;
  auto* f = static_cast<TTF_Font*>(font);
  int align = TTF_WRAPPED_ALIGN_CENTER;
  switch (style.alignment) {
    case TextAnchor::UpperLeft: case TextAnchor::MiddleLeft: case TextAnchor::LowerLeft:
      align = TTF_WRAPPED_ALIGN_LEFT; break;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight:
      align = TTF_WRAPPED_ALIGN_RIGHT; break;
    default: break;
  }
  TTF_SetFontWrappedAlign(f, align);
  const SDL_Color white{255, 255, 255, 255};
  // With a width of 0, SDL_ttf breaks lines at newlines alone.
  int wrap = std::max(0, style.wrapWidth);
  // White, because the colours come in at Draw; a colour change needs no new render.
  auto render = [&]() -> SDL_Surface* { return TTF_RenderUTF8_Blended_Wrapped(f, text_.c_str(), white, Uint32(wrap)); };

  PixelImage img;
  SDL_Surface* s = render();
  if (!SurfaceToImage(s, img)) {
    if (s) SDL_FreeSurface(s);
    Log::Error(Format("Cannot render the text '{0}': {1}", text_, TTF_GetError()));
    return false;
  }
  SDL_FreeSurface(s);
  fill_ = context_->CreateTexture(img);
  width_ = img.width;
  height_ = img.height;
  if (style.outlineWidth > 0) {
    TTF_SetFontOutline(f, std::min(style.outlineWidth, 20));
    SDL_Surface* o = render();
    // Reset at once, or the next text using this cached font would get an outlined fill.
    TTF_SetFontOutline(f, 0);
    PixelImage oimg;
    if (SurfaceToImage(o, oimg)) {
      // Where SDL_ttf puts the outlined glyphs differs with style and alignment: centre the fill on them.
      fillOffset_ = Centroid(oimg) - Centroid(img);
      outline_ = context_->CreateTexture(oimg);
      // The outlined picture is the larger one and now sets the size used for anchoring. If it
      // fails, the fill's size stays and the text is drawn without an outline.
      width_ = oimg.width;
      height_ = oimg.height;
    }
    if (o) SDL_FreeSurface(o);
  }
  valid_ = fill_ != nullptr;
  return valid_;
}

void TextImage::Draw(RenderContext& context, const RectF& box, TextAnchor anchor, const Color& color,
                     const Color& outlineColor, float scale) const {
  if (!valid_ || !fill_ || scale <= 0) return;
  float w = float(width_) * scale, h = float(height_) * scale;
  int a = int(anchor);
  // Relies on TextAnchor running left to right, then top to bottom, in rows of three: value 5
  // gives column 2, row 1, the right edge at middle height. Centred text wider than its box sticks
  // out equally on both sides: 140 in a box of 100 starts at -20.
  int col = a % 3, row = a / 3;
  float x = col == 0 ? box.x : col == 1 ? box.x + (box.w - w) * 0.5f : box.x + box.w - w;
  float y = row == 0 ? box.y : row == 1 ? box.y + (box.h - h) * 0.5f : box.y + box.h - h;
  x = std::round(x);
  y = std::round(y);
  if (outline_) {
    context.DrawTexture(*outline_, nullptr, {x, y, w, h}, 0, {}, false, false, outlineColor);
    // The outline is drawn first, with the fill on top. The offset is in texture pixels, so it is
    // rounded before scaling, and the fill uses its own size because width_ and height_ hold the
    // outline's.
    float ox = std::round(fillOffset_.x) * scale, oy = std::round(fillOffset_.y) * scale;
    context.DrawTexture(*fill_, nullptr, {x + ox, y + oy, float(fill_->width) * scale, float(fill_->height) * scale},
                        0, {}, false, false, color);
  } else {
    context.DrawTexture(*fill_, nullptr, {x, y, w, h}, 0, {}, false, false, color);
  }
}

}  // namespace engine
