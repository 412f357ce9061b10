#pragma once
// One food shape: its pieces and how many are still to cut.
#include <vector>

#include "platform/Engine.h"
#include "platform/data/Fields.h"

class Food : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> foodsPieces;
  int pieceCount = 0;
  int maxPieceCount = 0;

  // Prepares every piece for play (picture or bomb, hit area).
  void OnSpawnFood();
  // A piece of the turning food was cut.
  void OnHitPiece();
  void Start() override;

  static void Describe(engine::Fields<Food>& f) {
    f.Field("foodsPieces", &Food::foodsPieces).Field("pieceCount", &Food::pieceCount);
  }

 private:
  bool counted_ = false;
};
