/*
 * Counts a shape's pieces down as they are cut, reporting stage progress until the last cut pays
 * one gold and asks for the next food.
 */
#include "gameplay/food/Food.h"

#include "gameplay/level/LevelEvents.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/level/GamePlayManager.h"
#include "foundation/Utils.h"

using namespace engine;

void Food::Start() {
  if (counted_) return;
  // Guards the full count: a later Start would otherwise take an already reduced one.
  counted_ = true;
  maxPieceCount = pieceCount;
}

void Food::OnSpawnFood() {
  for (auto& piece : foodsPieces) {
    if (!piece) continue;
    if (FoodPiece* fp = piece->GetComponent<FoodPiece>()) fp->OnInstantiate();
  }
}

void Food::OnHitPiece() {
  pieceCount -= 1;
  GamePlayManager* gm = GamePlayManager::Instance();
  if (pieceCount <= 0) {
    if (gm) StartRoutine(gm->CreateNewFoodCo(&gameObject()));
    TBM::Player::Instance().gold = Tools::Utils::AddSaturated(TBM::Player::Instance().gold, 1);
    LevelEvents::Of().updateUI.Raise();
  } else if (gm && maxPieceCount > 0) {
    // With 8 pieces, the third cut gives 3 / 8 = 0.375.
    gm->stageProgress = float(maxPieceCount - pieceCount) / float(maxPieceCount);
  }
}
