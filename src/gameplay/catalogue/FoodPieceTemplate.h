#pragma once
// One kind of food: the picture every piece shows and the broken bits a cut piece falls into.
#include <vector>

#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"

struct FoodPieceTemplate {
  engine::AssetPath sprite;
  engine::AssetPath shadow;
  std::vector<engine::PrefabRef> beatenFoodPieces;

  static void Describe(engine::Fields<FoodPieceTemplate>& f) {
    f.Required("sprite", &FoodPieceTemplate::sprite)
        .Field("shadow", &FoodPieceTemplate::shadow)
        .Required("beatenFoodPieces", &FoodPieceTemplate::beatenFoodPieces);
  }
};
