#pragma once
// One piece of a food shape: a trigger that a weapon cuts, or a bomb.
#include "gameplay/catalogue/FoodPieceTemplate.h"
#include "platform/Engine.h"
#include "platform/data/Fields.h"

namespace engine {
class PolygonCollider2D;
class SpriteRenderer;
}  // namespace engine

class FoodPiece : public engine::Component {
 public:
  static constexpr int kPieceLayer = 0;
  static constexpr int kBombLayer = 12;

  bool recreateAsBomb = false;
  bool blockTransformToBomb = false;
  const FoodPieceTemplate* food = nullptr;
  engine::Ref<engine::PolygonCollider2D> col;
  bool _allow = true;

  void OnInstantiate();
  void OnInstantiate(const FoodPieceTemplate& foodPieceTemplate, bool isBomb);
  void SetAsBomb();
  // Fits a hit area to the picture shown now unless one is fitted: made ahead of play,
  // the first flight only swaps its shapes.
  void PrepareHitArea();
  void SetAsPiece();
  // A food piece again (unmarked, uncoloured, its tag and layer), its hit area kept for the next fit.
  void ReadyForRespawn();
  void OnHit(engine::GameObject& weapon);
  void DeletePiece();
  void SpawnBrokenPieces();

  void OnTriggerEnter2D(engine::Collider2D& other) override;

  static void Describe(engine::Fields<FoodPiece>& f) {
    f.Field("blockTransformToBomb", &FoodPiece::blockTransformToBomb).Field("_allow", &FoodPiece::_allow);
  }

 private:
  void RemoveHitArea();
  // Fits the hit area to the current picture, keeping the area's component.
  void RefitHitArea();
  void ShowPicture(const std::string& path);
  engine::SpriteRenderer* Renderer();
};
