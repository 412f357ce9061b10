/*
 * Checks that the camera's screen and world conversions undo each other, and which camera main()
 * returns as tags and activity change. The tests add cameras to objects from the fixture and ask
 * them directly, without rendering a frame.
 */
#include <gtest/gtest.h>

#include "fixtures/TestSupport.h"
#include "platform/render/Camera.h"

namespace {

class CameraTest : public testing_support::EngineTest {};

TEST_F(CameraTest, ScreenAndWorldRoundTrip) {
  auto* cam = Make("cam")->AddComponent<engine::Camera>();
  cam->transform().SetPosition({1.5f, -2.0f, -10.0f});
  for (float size : {9.6f, 5.0f}) {
    cam->orthographicSize = size;
    // The last two points lie at the camera's own depth and outside the 1080 × 1920 screen, so
    // neither case may be clamped.
    for (engine::Vector3 s : {engine::Vector3{0, 0, 10}, {1080, 1920, 10}, {216, 192, 10}, {540, 960, 0},
                              {-50, 3000, 4}}) {
      engine::Vector3 w = cam->ScreenToWorldPoint(s);
      engine::Vector3 back = cam->WorldToScreenPoint(w);
      EXPECT_NEAR(back.x, s.x, 1e-2f);
      EXPECT_NEAR(back.y, s.y, 1e-2f);
      EXPECT_NEAR(back.z, s.z, 1e-4f);
    }
  }
  // The screen centre is the camera's position; at the default size the screen is 10.8 × 19.2 units.
  cam->orthographicSize = 9.6f;
  engine::Vector3 centre = cam->ScreenToWorldPoint({540, 960, 10});
  EXPECT_NEAR(centre.x, 1.5f, 1e-5f);
  EXPECT_NEAR(centre.y, -2.0f, 1e-5f);
  EXPECT_NEAR(centre.z, 0.0f, 1e-5f);
  engine::Vector3 corner = cam->ScreenToWorldPoint({0, 0, 10});
  // The half height is the size, 9.6; the half width is 9.6 × 1080 / 1920 = 5.4.
  EXPECT_NEAR(corner.x, 1.5f - 5.4f, 1e-4f);
  EXPECT_NEAR(corner.y, -2.0f - 9.6f, 1e-4f);
}

TEST_F(CameraTest, MainPrefersTheTaggedCamera) {
  EXPECT_EQ(engine::Camera::main(), nullptr);
  auto* a = Make("a")->AddComponent<engine::Camera>();
  auto* b = Make("b")->AddComponent<engine::Camera>();
  EXPECT_EQ(engine::Camera::main(), a);
  b->gameObject().SetTag("MainCamera");
  EXPECT_EQ(engine::Camera::main(), b);
  // An inactive camera loses its claim even with the tag.
  b->gameObject().SetActive(false);
  EXPECT_EQ(engine::Camera::main(), a);
  // A broken size does not reach the renderer.
  a->orthographicSize = 0;
  EXPECT_GT(a->view().orthographicSize, 0);
}

}  // namespace
