/*
 * Reads the quality presets as a resource, checks their texture filters and hands the chosen one
 * to the render system. SetQualityLevel records the index only after the renderer has been given
 * the preset, and GetQualityLevel reads that record back. The record is kept among the current
 * engine's instances, not in a static.
 */
#include "platform/render/QualitySettings.h"

#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/render/RenderSystem.h"

namespace engine {

void QualityPreset::Describe(Fields<QualityPreset>& f) {
  f.Required("name", &QualityPreset::name)
      .Required("textureFilter", &QualityPreset::textureFilter)
      .Field("vsync", &QualityPreset::vsync);
}

void QualityPreset::Check(QualityPreset& preset, ReadContext& c) {
  // Without this check a misspelt filter would quietly act as "nearest", since linearFiltering
  // only compares with "linear".
  if (preset.textureFilter != "nearest" && preset.textureFilter != "linear")
    c.Fail("textureFilter", "must be \"nearest\" or \"linear\", not \"" + preset.textureFilter + "\"");
}

void QualityPresets::Describe(Fields<QualityPresets>& f) { f.Required("presets", &QualityPresets::presets); }

namespace {
struct AppliedQuality {
  int index = -1;
};
AppliedQuality& Applied() {
  return Engine::Current().instances().Own<AppliedQuality>([] { return std::make_unique<AppliedQuality>(); });
}
}  // namespace

bool QualitySettings::SetQualityLevel(int index) {
  std::shared_ptr<const QualityPresets> list = Resources::Load<QualityPresets>(kAsset);
  if (!list) {
    Log::Error(Format("Quality level {0} not applied: the quality presets cannot be read", index));
    return false;
  }
  if (index < 0 || size_t(index) >= list->presets.size()) {
    // With three presets the message says 0 to 2. Casting to int before subtracting makes an empty
    // list give -1 instead of wrapping around.
    Log::Error(Format("Quality level {0} not applied: there are {1} presets (0 to {2})", index, list->presets.size(),
                      int(list->presets.size()) - 1));
    return false;
  }
  const QualityPreset& preset = list->presets[size_t(index)];
  RenderSystem::Current().ApplyQuality({preset.linearFiltering(), preset.vsync});
  Applied().index = index;
  Log::Info(Format("Quality level {0} ({1})", index, preset.name));
  return true;
}

int QualitySettings::GetQualityLevel() { return Applied().index; }

std::vector<std::string> QualitySettings::Names() {
  std::vector<std::string> names;
  if (auto list = Resources::Load<QualityPresets>(kAsset))
    for (const QualityPreset& p : list->presets) names.push_back(p.name);
  return names;
}

}  // namespace engine
