#pragma once
// The game's graphics quality presets (assets/QualitySettings.json) and the one
// the renderer applies: how textures are filtered when scaled, and whether the
// window waits for the display's refresh.
#include <string>
#include <vector>

#include "platform/data/Fields.h"

namespace engine {

struct QualityPreset {
  std::string name;
  std::string textureFilter = "linear";  // "nearest" or "linear"
  bool vsync = false;
  bool linearFiltering() const { return textureFilter == "linear"; }
  static void Describe(Fields<QualityPreset>& f);
  static void Check(QualityPreset& preset, ReadContext& c);
};

struct QualityPresets {
  std::vector<QualityPreset> presets;
  static void Describe(Fields<QualityPresets>& f);
};

class QualitySettings {
 public:
  static constexpr const char* kAsset = "QualitySettings";

  // Applies the preset at `index` of the list. Outside the list (or with no
  // readable list) it logs an error, changes nothing and returns false.
  static bool SetQualityLevel(int index);
  // The index last applied; -1 while none was.
  static int GetQualityLevel();
  // The preset names, in the list's order (empty when the list cannot be read).
  static std::vector<std::string> Names();
};

}  // namespace engine
