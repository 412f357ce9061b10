#pragma once
// A 3D text that shows its key's text in the language of the moment it starts.
// Unlike a 2D text it keeps that text through later language changes.
#include <functional>
#include <string>

#include "platform/Engine.h"
#include "platform/data/Fields.h"

class LocalizedMesh : public engine::Component {
 public:
  std::string key;
  bool _ignoreFont = false;  // keep the mesh's own font
  std::function<void()> onLoadedLocalization;

  void Start() override;

  static void Describe(engine::Fields<LocalizedMesh>& f) {
    f.Field("key", &LocalizedMesh::key).Field("_ignoreFont", &LocalizedMesh::_ignoreFont);
  }
};
