/*
 * Composes the cat's face from separate pictures and makes the title and backdrop that go with it.
 * The face is driven by a table of parts: each entry is scaled and added under one parent object,
 * so callers can move, hide or fade the face as a whole.
 */
#include "shell/screens/startup/CatLogo.h"

using namespace engine;
using namespace engine::ui;

namespace {
struct Part {
  const char* file;
  Vector2 centre;  // from the head's centre, design pixels, y up
  Vector2 size;
};
// Centres from the cat figure's layout (assets/art/cat/layout.json), relative to the head.
constexpr Part kFace[] = {
    {"art/cat/ear_left.svg", {-61, 85}, {94, 120}},   {"art/cat/ear_right.svg", {61, 85}, {94, 120}},
    {"art/cat/head.svg", {0, 0}, {268, 202}},         {"art/cat/eyes_open.svg", {0, 0}, {144, 70}},
    {"art/cat/mouth_closed.svg", {0, -50}, {68, 66}},
};
constexpr Part kSantaHat{"art/cat/costume_santa_hat.svg", {18, 104}, {256, 126}};
constexpr Part kHeartBow{"art/cat/costume_heart_bow.svg", {50, 73}, {112, 64}};
}  // namespace

GameObject* CreateCatFace(Transform& parent, const std::string& name, LogoCostume costume, Vector2 position,
                          float scale) {
  GameObject* face = CreateElement(parent, name, position, {420 * scale, 420 * scale});
  auto add = [&](const Part& p) {
    // Offset and size scale together, so the parts stay aligned: at 0.75 the left ear sits at
    // (-45.75, 63.75) and measures 70.5 by 90.
    CreatePicture(face->transform(), p.file, p.file, p.centre * scale, p.size * scale);
  };
  for (const Part& p : kFace) add(p);
  // Added after the face parts, so the costume is drawn over them.
  if (costume == LogoCostume::SantaHat) add(kSantaHat);
  if (costume == LogoCostume::HeartBow) add(kHeartBow);
  return face;
}

Text* CreateGameTitle(Transform& parent, Vector2 position) {
  Text* title = CreateText(parent, "Title", "Tabbymunch", 120, theme::kPrimary, position, {1000, 170});
  title->bold = true;
  title->outlineWidth = 8;
  title->outlineColor = theme::kOutline;
  title->wrap = false;
  return title;
}

void CreateKitchenBackdrop(Transform& parent) {
  // Made in this order and each moved first: the pattern ends up over the background.
  for (const char* svg : {"art/backgrounds/pattern_simple.svg", "art/backgrounds/bg_simple.svg"}) {
    Image* picture = CreatePicture(parent, svg, svg, {0, 0}, {0, 0});
    // The picture must fill the whole parent whatever its shape, so its proportions are given up;
    // Stretch replaces the zero size above.
    picture->preserveAspect = false;
    picture->GetComponent<RectTransform>()->Stretch();
    picture->transform().SetAsFirstSibling();
  }
}
