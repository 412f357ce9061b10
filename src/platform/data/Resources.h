#pragma once
// Packaged resources by path: Resources::Load<T>("LevelsData/LevelsData") reads
// assets/LevelsData/LevelsData.json once per engine and keeps it. T is a record
// type (with a static Describe), a list of them, or Prefab. A bad file is logged
// with its JSON path and reason, and the result is null.
#include <memory>
#include <string>
#include <typeindex>

#include "platform/data/AssetFiles.h"
#include "platform/data/Codec.h"
#include "platform/data/Fields.h"
#include "platform/data/JsonText.h"

namespace engine {

class Prefab;

class Resources {
 public:
  template <typename T>
  static std::shared_ptr<const T> Load(const std::string& path);
  // Forgets everything loaded (the next Load reads the file again).
  static void UnloadAll();

 private:
  static bool Cached(const std::string& path, std::type_index type, std::shared_ptr<const void>& out);
  static void Keep(const std::string& path, std::type_index type, std::shared_ptr<const void> value);
};

template <>
std::shared_ptr<const Prefab> Resources::Load<Prefab>(const std::string& path);

template <typename T>
std::shared_ptr<const T> Resources::Load(const std::string& path) {
  std::shared_ptr<const void> cached;
  if (Cached(path, std::type_index(typeid(T)), cached)) return std::static_pointer_cast<const T>(cached);
  std::string file = path + ".json";
  ReadContext context(file);
  Json doc;
  std::shared_ptr<T> value;
  if (AssetFiles::ReadJson(file, doc, context)) {
    value = std::make_shared<T>();
    if (!Codec<T>::Read(doc, *value, context)) value.reset();
  }
  context.LogErrors();
  Keep(path, std::type_index(typeid(T)), value);
  return value;
}

// Plain records to and from JSON text (stored settings keep some as JSON).
class JsonUtility {
 public:
  // False (and logged, with `source` as the file) when the text does not fit T.
  template <typename T>
  static bool FromJson(const std::string& text, T& out, const std::string& source = "json") {
    ReadContext context(source);
    Json doc;
    if (ParseJsonText(text, doc, context)) {
      T value{};
      if (Codec<T>::Read(doc, value, context)) out = std::move(value);
    }
    context.LogErrors();
    return context.ok();
  }
  template <typename T>
  static std::string ToJson(const T& value) {
    return Codec<T>::Write(value).dump();
  }
};

}  // namespace engine
