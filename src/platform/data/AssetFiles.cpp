/*
 * Turns asset paths into files and JSON values, and refuses paths that could climb out of the
 * assets folder. Paths are checked as text before they are joined to that folder. The readers
 * report a problem through the ReadContext and return false, and their output may be partly
 * written by then. A missing file fails ReadJson but is only a warning in CheckAssetPath.
 */
#include "platform/data/AssetFiles.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/data/JsonText.h"

namespace engine {

bool AssetFiles::IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // With <= a trailing slash yields one more, empty part: for "a/" start reaches 2, the size, and
  // the part "" is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Does no checking itself: joining an absolute path would discard the assets folder, so Exists and
// ReadJson call IsSafeRelativePath first.
std::string AssetFiles::FullPath(std::string_view relative) {
  return (std::filesystem::path(Application::assetsPath()) / std::string(relative)).string();
}

bool AssetFiles::Exists(std::string_view relative) {
  std::error_code ec;
  return IsSafeRelativePath(relative) && std::filesystem::is_regular_file(FullPath(relative), ec);
}

bool AssetFiles::ReadJson(std::string_view relative, Json& out, ReadContext& context) {
  if (!IsSafeRelativePath(relative)) {
    context.Fail("the path '" + std::string(relative) + "' leaves the assets folder or is empty");
    return false;
  }
  std::ifstream in(FullPath(relative), std::ios::binary);
  std::error_code ec;
  // Some platforms open a directory as a stream without an error, so directories are ruled out
  // separately.
  if (!in || std::filesystem::is_directory(FullPath(relative), ec)) {
    context.Fail("missing file");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseJsonText(text.str(), out, context);
}

// Entries of `out` past the end of a shorter list keep the caller's values, which is how a
// two-number Vector3 gets z = 0.
bool ReadFloats(const Json& j, float* out, int minimum, int maximum, ReadContext& c) {
  auto fail = [&] {
    c.Fail(minimum == maximum ? "expected a list of " + std::to_string(minimum) + " numbers"
                              : "expected a list of " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                                    " numbers");
    return false;
  };
  if (!j.is_array() || int(j.size()) < minimum || int(j.size()) > maximum) return fail();
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return fail();
    float v = j[i].get<float>();
    // Tested after narrowing to float: 1e39 is a valid double but becomes infinity here.
    if (!std::isfinite(v)) return fail();
    out[i] = v;
  }
  return true;
}

bool ReadColour(const Json& j, float out[4], ReadContext& c) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    auto hex = [](char ch) -> int {
      if (ch >= '0' && ch <= '9') return ch - '0';
      if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
      if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
      return -1;
    };
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      bool ok = true;
      for (size_t i = 1; i < s.size(); ++i) ok = ok && hex(s[i]) >= 0;
      if (ok) {
        // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0. With six digits out[3] is not
        // written, so the caller must preset alpha.
        for (size_t k = 0; k * 2 + 1 < s.size(); ++k)
          out[k] = float(hex(s[1 + 2 * k]) * 16 + hex(s[2 + 2 * k])) / 255.0f;
        return true;
      }
    }
    c.Fail("expected a colour such as \"#RRGGBB\" or \"#RRGGBBAA\"");
    return false;
  }
  float v[4] = {0, 0, 0, 1};
  if (!ReadFloats(j, v, 3, 4, c)) return false;
  for (int i = 0; i < 4; ++i) {
    if (v[i] < 0 || v[i] > 1) {
      c.Fail("colour parts go from 0 to 1");
      return false;
    }
    out[i] = v[i];
  }
  return true;
}

// False only for an unsafe path; a missing file still returns true, so the field keeps its path
// and loading goes on.
bool CheckAssetPath(ReadContext& context, const std::string& path) {
  if (!AssetFiles::IsSafeRelativePath(path)) {
    context.Fail("the asset path '" + path + "' leaves the assets folder");
    return false;
  }
  if (!AssetFiles::Exists(path)) {
    // Like a damaged picture or sound: the object is made, and shows the stand-in
    // or stays silent. Each missing file is named once per run.
    struct Reported {
      std::set<std::string> paths;
    };
    Reported& reported = Engine::Current().instances().Own<Reported>([] { return std::make_unique<Reported>(); });
    if (reported.paths.insert(path).second) {
      context.Warn("missing asset '" + path + "': a stand-in is shown (a sound stays silent)");
    }
  }
  return true;
}

// Called while references are applied to a fresh copy, when no ReadContext is at hand; the
// reference is then left empty.
void ReportMissingComponent(const GameObject& target, const char* typeName) {
  Log::Error(Format("The object '{0}' has no {1} for a reference to it", target.name(), typeName));
}

}  // namespace engine
