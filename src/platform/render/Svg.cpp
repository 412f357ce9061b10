/*
 * Loads an SVG through librsvg and paints it with cairo into plain RGBA pixels. Load() reads the
 * file into memory, checks the text, parses it and settles a natural size. Only then does the
 * handle move into impl_, so loaded() turns true on full success alone. Rasterise() needs that
 * state and can be called again at other sizes, since the pixels go to the caller's image.
 */
#include "platform/render/Svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace engine {

// Owns one reference to the handle, and keeps librsvg's types out of the header.
struct SvgDocument::Impl {
  RsvgHandle* handle = nullptr;
  ~Impl() {
    if (handle) g_object_unref(handle);
  }
};

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
SvgDocument::SvgDocument() = default;
SvgDocument::~SvgDocument() = default;
SvgDocument::SvgDocument(SvgDocument&&) noexcept = default;
SvgDocument& SvgDocument::operator=(SvgDocument&&) noexcept = default;

bool SvgDocument::loaded() const { return impl_ && impl_->handle; }

namespace {

// `at` must not exceed text.size(), or the unsigned subtraction wraps. Callers pass 0 or a
// position just past something they found.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

// Entity declarations let a small file grow without bound inside the XML parser
// (and leak there), so a document with any is refused before the library sees it.
// The check reads the bytes as they are: other encodings are refused too.
const char* RefusedBecause(std::string_view text) {
  // ASCII characters in UTF-16 carry a zero byte each; the two-byte prefixes are the UTF-16 byte
  // order marks.
  if (text.find('\0') != std::string_view::npos || StartsWithNoCase(text, 0, "\xFE\xFF") ||
      StartsWithNoCase(text, 0, "\xFF\xFE"))
    return "the SVG is not UTF-8 text";
  // The scan takes each opening wherever it stands, so an entity declaration inside a comment is
  // refused as well.
  for (size_t at = text.find("<!"); at != std::string_view::npos; at = text.find("<!", at + 2)) {
    if (StartsWithNoCase(text, at + 2, "ENTITY")) return "the SVG declares entities, which are refused";
    if (StartsWithNoCase(text, at + 2, "DOCTYPE")) {
      // An internal subset ("[ ... ]") is where declarations live.
      char quote = 0;
      // Starts past the nine characters of the doctype opening. Brackets inside quoted identifiers
      // do not count, so a doctype with only public and system identifiers passes.
      for (size_t i = at + 9; i < text.size(); ++i) {
        char ch = text[i];
        if (quote) {
          if (ch == quote) quote = 0;
        } else if (ch == '"' || ch == '\'') {
          quote = ch;
        } else if (ch == '[') {
          return "the SVG declares entities, which are refused";
        } else if (ch == '>') {
          break;
        }
      }
    }
  }
  size_t declaration = text.find("<?xml");
  if (declaration != std::string_view::npos) {
    // Without a closing mark find() gives npos; the length is then huge and substr() cuts it at
    // the end of the text.
    std::string_view head = text.substr(declaration, text.find("?>", declaration) - declaration);
    size_t enc = head.find("encoding");
    if (enc != std::string_view::npos) {
      size_t open = head.find_first_of("\"'", enc);
      if (open != std::string_view::npos && !StartsWithNoCase(head, open + 1, "utf-8") &&
          !StartsWithNoCase(head, open + 1, "us-ascii"))
        return "the SVG is not UTF-8 text";
    }
  }
  return nullptr;
}

}  // namespace

bool SvgDocument::Load(const std::string& path, std::string* error) {
  // Dropped first, so a failed Load() leaves no earlier document behind.
  impl_.reset();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = "no such file";
    return false;
  }
  // Read once: what was checked is what the library gets.
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A failed open sets failbit without eofbit and is caught here.
  if (!in && !in.eof()) {
    if (error) *error = "unreadable file";
    return false;
  }
  if (const char* refused = RefusedBecause(text)) {
    if (error) *error = refused;
    return false;
  }
  GError* gerr = nullptr;
  // The base file is what relative references inside the SVG are resolved against.
  GFile* base = g_file_new_for_path(path.c_str());
  // The stream borrows the bytes without copying them, so `text` has to stay alive and unchanged
  // while the handle is built.
  GInputStream* stream = g_memory_input_stream_new_from_data(text.data(), gssize(text.size()), nullptr);
  RsvgHandle* handle = rsvg_handle_new_from_stream_sync(stream, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &gerr);
  g_object_unref(stream);
  g_object_unref(base);
  if (!handle) {
    if (error) *error = gerr && gerr->message ? gerr->message : "unreadable SVG";
    if (gerr) g_error_free(gerr);
    return false;
  }
  gdouble w = 0, h = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
    // No width/height: fall back to the view box.
    gboolean hasW, hasH, hasBox;
    RsvgLength lw, lh;
    RsvgRectangle box;
    rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    // A view box of 0 0 64 32 gives a size of 64 by 32.
    if (hasBox) {
      w = box.width;
      h = box.height;
    }
  }
  // NaN fails the > tests, so the negated form refuses it too. Until impl_ takes the handle, a
  // failing exit has to release it.
  if (!(w > 0.5 && h > 0.5) || !std::isfinite(w) || !std::isfinite(h) || w > 16384 || h > 16384) {
    g_object_unref(handle);
    if (error) *error = "the SVG has no usable size";
    return false;
  }
  impl_ = std::make_unique<Impl>();
  impl_->handle = handle;
  width_ = float(w);
  height_ = float(h);
  return true;
}

bool SvgDocument::Rasterise(int width, int height, PixelImage& out) const {
  if (!loaded() || width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // On failure cairo returns an error surface rather than null, and that still has to be
  // destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, double(width), double(height)};
  GError* gerr = nullptr;
  // Stretch to the requested box (the caller keeps the aspect it wants).
  cairo_scale(cr, double(width) / width_, double(height) / height_);
  viewport.width = width_;
  viewport.height = height_;
  bool ok = rsvg_handle_render_document(impl_->handle, cr, &viewport, &gerr);
  if (gerr) g_error_free(gerr);
  cairo_destroy(cr);
  // Pending drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(surface);
  // `out` is touched only on success, so a failed render leaves the caller's image as it was.
  if (ok) {
    out.width = width;
    out.height = height;
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
      // Rows are `stride` bytes apart, which may be more than width * 4. Each pixel is a native
      // 32-bit word with alpha on top, so the shifts work in either byte order.
      const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
      uint8_t* dst = &out.rgba[size_t(y) * size_t(width) * 4];
      for (int x = 0; x < width; ++x) {
        uint32_t p = row[x];
        uint32_t a = p >> 24;
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (a != 0 && a != 255) {  // cairo keeps colours premultiplied
          // With alpha 128 a stored 64 becomes (64 * 255 + 64) / 128 = 128; adding a / 2 rounds to
          // nearest. Alpha 0 would divide by zero, and 255 needs no change.
          r = (r * 255 + a / 2) / a;
          g = (g * 255 + a / 2) / a;
          b = (b * 255 + a / 2) / a;
        }
        // A colour stored above its alpha would come out over 255 and wrap in the cast.
        dst[x * 4 + 0] = uint8_t(r > 255 ? 255 : r);
        dst[x * 4 + 1] = uint8_t(g > 255 ? 255 : g);
        dst[x * 4 + 2] = uint8_t(b > 255 ? 255 : b);
        dst[x * 4 + 3] = uint8_t(a);
      }
    }
  }
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace engine
