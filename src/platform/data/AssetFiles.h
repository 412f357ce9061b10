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

  // Reads assets/<relative> and gives the document to `read(doc, context)`; every
  // problem is logged as "file at /json/path: reason". Empty when anything failed.
  template <typename Reader>
  static auto Load(std::string_view relative, Reader&& read) {
    ReadContext context{std::string(relative)};
    Json doc;
    decltype(read(doc, context)) result{};
    if (ReadJson(relative, doc, context)) result = read(doc, context);
    if (!context.ok()) result = {};
    context.LogErrors();
    return result;
  }
  // The same for a document already in memory; `source` names it in the messages.
  template <typename Reader>
  static auto Read(const Json& doc, const std::string& source, Reader&& read) {
    ReadContext context(source);
    auto result = read(doc, context);
    if (!context.ok()) result = {};
    context.LogErrors();
    return result;
  }
};

}  // namespace engine
