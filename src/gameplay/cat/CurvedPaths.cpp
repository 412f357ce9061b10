/*
 * Moves pieces along sampled curves. PathCurved samples its control points once and reuses the
 * result, CurvedManager picks among the curves it gathered, and CurvedMovePieace chases a target
 * slightly ahead on its curve, advancing its progress whenever it gets close. Past kEndProgress
 * the piece is switched off if pooled, otherwise destroyed.
 */
#include "gameplay/cat/CurvedPaths.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "gameplay/catalogue/FoodPieceTemplate.h"
#include "gameplay/food/FoodPiece.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

const CatmullRom& PathCurved::CatmullRom() {
  if (!_built) {
    std::vector<Vector3> positions;
    positions.reserve(point.size());
    for (const auto& p : point) {
      if (p) positions.push_back(p->position());
    }
    _catmullRom = engine::CatmullRom(positions, resolution);
    _built = true;
  }
  return _catmullRom;
}

void CurvedManager::BuildPath() {
  _paths.clear();
  for (Transform* child : transform().children()) {
    if (PathCurved* p = child->gameObject().GetComponent<PathCurved>()) _paths.emplace_back(p);
  }
}

PathCurved* CurvedManager::GetRandomPath() {
  // Counted, then the chosen live one found again: a piece is sent off without a list.
  int live = 0;
  for (const auto& p : _paths) live += p ? 1 : 0;
  if (live == 0) {
    Log::Error("CurvedManager: no curves to fly along");
    return nullptr;
  }
  int pick = Random::Range(0, live);
  for (const auto& p : _paths) {
    if (!p) continue;
    // Only live curves count down the pick: with a live, a destroyed and a live curve, pick 1
    // drops to 0 at the first and returns the third.
    if (pick-- == 0) return p.Get();
  }
  return nullptr;
}

void CurvedMovePieace::StartMove(const FoodPieceTemplate& foodTemplate, PathCurved& curve, float newSpeed, bool isBomb) {
  path = &curve;
  if (foodPiece) {
    foodPiece->transform().SetLocalScale({3, 3, 3});
    foodPiece->OnInstantiate(foodTemplate, isBomb);
    bool bomb = foodPiece->recreateAsBomb || isBomb;
    const std::string& picture = bomb ? bombShadow.path : foodTemplate.shadow.path;
    if (shadow && !picture.empty()) shadow->SetSprite(picture);
  } else {
    Log::Error(Format("CurvedMovePieace on {0} carries no piece", gameObject().name()));
  }
  transform().SetPosition(curve.CatmullRom().PositionAt(0));
  speed = newSpeed;
  // The piece stands at 0 and its first target lies at 0.01 + 0.03 = 0.04, so it has a direction
  // from the first frame.
  progressIndex = 0.01f;
  moveAllow = true;
}

float CurvedMovePieace::LongestFlight(PathCurved& curve, float speed) {
  // Update heads straight for each target and takes the next within a unit of it:
  // the way flown is at most the line through the targets.
  const engine::CatmullRom& c = curve.CatmullRom();
  Vector3 from = c.PositionAt(0);
  float way = 0;
  int steps = 0;
  // Walks the same targets as Update: progress 0.01 to 0.93 in steps of 0.04 gives 24 of them, the
  // last at 0.96.
  for (float progress = 0.01f; progress <= kEndProgress; progress += kProgressStep) {
    Vector3 target = c.PositionAt(progress + kLookAhead);
    way += glm::length(target - from);
    from = target;
    ++steps;
  }
  // Each target may leave the rest of a frame unused.
  constexpr float kLongestFrame = 1.0f / 20.0f;
  // Update only adds speed, so dividing by the starting speed gives an upper bound. For 24 targets
  // the frame allowance is 25 / 20 = 1.25 s. The floor avoids dividing by zero.
  return way / std::max(speed, 1e-3f) + float(steps + 1) * kLongestFrame;
}

void CurvedMovePieace::DestroyPiace() {
  moveAllow = false;
  if (pooled) {
    gameObject().SetActive(false);
    return;
  }
  Destroy(&gameObject());
}

void CurvedMovePieace::Respawn() {
  // Clearing the path means StartMove has to come after this call; a moving piece without a path
  // is removed by Update.
  path = nullptr;
  if (foodPiece) {
    foodPiece->ReadyForRespawn();
    foodPiece->transform().SetLocalRotation(Quaternion(1, 0, 0, 0));
    foodPiece->gameObject().SetActive(true);
  }
  gameObject().SetActive(true);
}

void CurvedMovePieace::Update() {
  if (!moveAllow) return;
  if (progressIndex > kEndProgress || !path) {
    DestroyPiace();
    return;
  }
  Vector3 target = path->CatmullRom().PositionAt(progressIndex + kLookAhead);
  Vector3 here = transform().position();
  Vector3 toTarget = target - here;
  float distance = glm::length(toTarget);
  float step = Time::deltaTime() * speed;
  // Landing on the target when the step would reach past it prevents overshooting, and a zero
  // distance is never divided by.
  here = distance <= step || distance == 0 ? target : here + toTarget / distance * step;
  transform().SetPosition(here);
  // Progress moves on by at most one target a frame. Each one adds 0.03 to the speed, so 24
  // targets add 0.72 in all.
  if (glm::length(target - here) < 1) {
    progressIndex += kProgressStep;
    speed += kSpeedStep;
  }
}
