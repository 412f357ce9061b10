#pragma once
// Files under the assets folder: safe relative paths and JSON reading with errors
// that name the file and the place.
#include <string>
#include <string_view>

#include "platform/data/Codec.h"

namespace engine {

class AssetFiles {
 public:
  // A path that stays inside the assets folder: relative, no "..", no empty parts.
  static bool IsSafeRelativePath(std::string_view path);
  // The full file name of an asset path ("prefabs/Knife.json").
  static std::string FullPath(std::string_view relative);
  static bool Exists(std::string_view relative);
  // Reads and parses assets/<relative>; problems are added to `context`.
  static bool ReadJson(std::string_view relative, Json& out, ReadContext& context);
};

}  // namespace engine
