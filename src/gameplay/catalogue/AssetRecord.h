#pragma once
// A field naming a catalogue asset by its resource path ("LevelsData/TimeLevelData"):
// the record is loaded (once, cached) when the file holding the field is read.
#include <memory>
#include <string>

#include "platform/data/Resources.h"

template <typename T>
struct AssetRecord {
  std::string path;
  std::shared_ptr<const T> record;

  const T* get() const { return record.get(); }
  const T* operator->() const { return record.get(); }
  explicit operator bool() const { return record != nullptr; }
};

template <typename T>
struct engine::Codec<AssetRecord<T>> : engine::PlainCodec<AssetRecord<T>> {
  static bool Read(const engine::Json& j, AssetRecord<T>& out, engine::ReadContext& c) {
    out = {};
    if (j.is_null()) return true;
    if (!j.is_string()) {
      c.Fail("expected the resource path of a catalogue");
      return false;
    }
    out.path = j.get<std::string>();
    out.record = engine::Resources::Load<T>(out.path);
    if (!out.record) c.Fail("the catalogue '" + out.path + "' could not be read");
    return bool(out.record);
  }
  static engine::Json Write(const AssetRecord<T>& v) { return v.path; }
};
