// The sprite cache's byte budget: the least recently drawn textures go, and what was
// evicted draws again the same.
#include <gtest/gtest.h>

#include <vector>

#include "RenderTestSupport.h"
#include "fixtures/TestSupport.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SoftFrame.h"
#include "platform/render/SpriteCache.h"
#include "platform/render/SpriteRenderer.h"

using engine::RenderSystem;
using engine::SpriteCache;
using engine::SpriteRenderer;

namespace {

class SpriteCacheTest : public testing_support::EngineTest {
 protected:
  SpriteRenderer* Sprite(const std::string& path, engine::Vector3 at = {0, 0, 0}) {
    return render_test::MakeSprite(path, at);
  }
  std::vector<uint32_t> Pixels() {
    const auto& t = RenderSystem::Current().softFrame()->target();
    return {t.pixels(), t.pixels() + size_t(t.width()) * size_t(t.height())};
  }
  // One of `sprites` shown at a time.
  void Show(const std::vector<SpriteRenderer*>& sprites, size_t which) {
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->gameObject().SetActive(i == which);
    Frames(1);
  }
};

TEST_F(SpriteCacheTest, EvictsTheLeastRecentlyDrawnUnderItsBudgetAndRedrawsThemAlike) {
  SpriteCache& cache = RenderSystem::Current().sprites();
  EXPECT_EQ(cache.byteBudget(), SpriteCache::kDefaultByteBudget);
  const size_t one = 200 * 200 * 4;
  cache.SetByteBudget(2 * one + one / 2);  // room for two of them
  std::vector<SpriteRenderer*> sprites;
  for (const char* colour : {"#E8553D", "#F6C445", "#6CC24A", "#3A7BD5"}) {
    std::string name = std::string("budget") + (colour + 1) + ".svg";
    sprites.push_back(Sprite(render_test::WriteSvg(
        name, 200, 200, std::string("<circle cx='100' cy='100' r='90' fill='") + colour + "'/>")));
  }
  cache.ResetStats();
  Show(sprites, 0);
  std::vector<uint32_t> first = Pixels();
  for (size_t i = 1; i < sprites.size(); ++i) {
    Show(sprites, i);
    EXPECT_LE(cache.bytes(), cache.byteBudget()) << "after picture " << i;
  }
  EXPECT_EQ(cache.stats().rasterisations, 4);
  EXPECT_EQ(cache.stats().evictions, 2);
  // The most recent two stay; the first was evicted and is made again, alike.
  Show(sprites, 3);
  EXPECT_EQ(cache.stats().rasterisations, 4);
  Show(sprites, 0);
  EXPECT_EQ(cache.stats().rasterisations, 5);
  EXPECT_LE(cache.bytes(), cache.byteBudget());
  EXPECT_TRUE(Pixels() == first) << "the evicted picture draws as it did";
}

TEST_F(SpriteCacheTest, KeepsWhatTheCurrentFrameDrawsEvenOverBudget) {
  SpriteCache& cache = RenderSystem::Current().sprites();
  cache.SetByteBudget(1);
  std::vector<SpriteRenderer*> sprites;
  for (const char* colour : {"#E8553D", "#F6C445", "#6CC24A"}) {
    std::string name = std::string("frame") + (colour + 1) + ".svg";
    sprites.push_back(Sprite(render_test::SquareSvg(name, colour, 100)));
  }
  cache.ResetStats();
  Frames(3);
  // All three stay while every frame draws them: nothing is made twice.
  EXPECT_EQ(cache.stats().rasterisations, 3);
  EXPECT_EQ(cache.stats().evictions, 0);
  EXPECT_EQ(cache.bytes(), size_t(3) * 100 * 100 * 4);
  // Once no frame draws them, a budget set goes for them at once.
  for (auto* sr : sprites) sr->gameObject().SetActive(false);
  Frames(1);
  cache.SetByteBudget(100 * 100 * 4);
  EXPECT_EQ(cache.stats().evictions, 2);
  EXPECT_EQ(cache.bytes(), size_t(100) * 100 * 4);
}

}  // namespace
