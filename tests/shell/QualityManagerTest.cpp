// The main scene starts at the second quality preset; the renderer applies what a
// preset says; a level outside the list, or a broken list, changes nothing.
#include "fixtures/GameFixture.h"
#include "platform/data/Resources.h"
#include "platform/render/PixelImage.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SoftRaster.h"

using namespace engine;

namespace {

// Follows a quality level from the preset asset through QualitySettings to the renderer, and on to
// the textures made afterwards. StartMain() is a separate call instead of part of SetUp, because
// one test must swap the assets before the main scene applies its level. Expected values are read
// from the asset itself, and the result is checked both in the renderer's settings and on a newly
// created texture.
class QualityManagerTest : public testing_support::GameTest {
 protected:
  void StartMain() { LoadMain(); }
  // Builds the expected renderer settings from the preset list, so most edits to a preset need no
  // change here. An index outside the list makes at() throw.
  static RenderQuality QualityOf(int index) {
    auto list = Resources::Load<QualityPresets>(QualitySettings::kAsset);
    const QualityPreset& p = list->presets.at(size_t(index));
    return {p.linearFiltering(), p.vsync};
  }
  // Whether a picture texture made now is filtered (the raster keeps the flag).
  static bool NewPicturesSmooth() {
    PixelImage image;
    image.width = image.height = 2;
    // 2 x 2 pixels of 4 bytes each make 16 bytes, all 255: opaque white.
    image.rgba.assign(16, 255);
    RenderContext& context = RenderSystem::Current().context();
    Texture* texture = context.CreateTexture(image, true);
    // The cast holds only while the software raster made the texture. The flag is copied out
    // before the texture is destroyed, as it lives in the native object.
    bool smooth = static_cast<const SoftTexture*>(texture->native)->smooth;
    context.DestroyTexture(texture);
    return smooth;
  }
};

TEST_F(QualityManagerTest, MainSceneStartsAtTheSecondPreset) {
  StartMain();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
  EXPECT_EQ(QualitySettings::Names().at(1), "Smooth");
  EXPECT_EQ(RenderSystem::Current().quality(), QualityOf(1));
  EXPECT_TRUE(RenderSystem::Current().quality().vsync);
  EXPECT_TRUE(NewPicturesSmooth());
}

TEST_F(QualityManagerTest, NearestFilteringReachesNewTexturesAndTheFrameStillDraws) {
  StartMain();
  ASSERT_TRUE(QualitySettings::SetQualityLevel(0));
  EXPECT_EQ(RenderSystem::Current().quality(), QualityOf(0));
  EXPECT_FALSE(NewPicturesSmooth());
  Frames(2);  // sprites remade with the new filter
  ASSERT_TRUE(QualitySettings::SetQualityLevel(1));
  EXPECT_TRUE(NewPicturesSmooth());
}

TEST_F(QualityManagerTest, LevelOutsideTheListChangesNothing) {
  StartMain();
  const RenderQuality before = RenderSystem::Current().quality();
  const int presets = int(QualitySettings::Names().size());
  // The edges matter most: -1 lies just below the list, and the preset count is the first index
  // past its end.
  for (int bad : {-1, presets, 99}) {
    SCOPED_TRACE(bad);
    testing_support::LogCapture log;
    EXPECT_FALSE(QualitySettings::SetQualityLevel(bad));
    EXPECT_EQ(log.Count(LogLevel::Error, "Quality level " + std::to_string(bad) + " not applied"), 1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(RenderSystem::Current().quality(), before);
  }
}

TEST_F(QualityManagerTest, BrokenPresetListIsReportedAndChangesNothing) {
  // "blurry" stands at index 1, the level the main scene asks for. The swap has to come before
  // StartMain(), which makes that request.
  RestartWithAssets(testing_support::AssetsWith(
      "broken-quality", {{"QualitySettings.json", R"({"presets": [{"name": "A", "textureFilter": "nearest"},
                                                    {"name": "B", "textureFilter": "blurry"}]})"}}));
  testing_support::LogCapture log;
  StartMain();
  EXPECT_GE(log.Count(LogLevel::Error, "textureFilter"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "Quality level 1 not applied"), 1);
  // -1 means no level has been applied yet, and the renderer still has its default settings.
  EXPECT_EQ(QualitySettings::GetQualityLevel(), -1);
  EXPECT_EQ(RenderSystem::Current().quality(), RenderQuality{});
}

}  // namespace
