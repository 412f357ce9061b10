/*
 * Lends out ready-made objects and takes them back. A shape is created once and filed under its
 * root name; taking it removes the entry, and BackFoodToCache restores the shape and files it
 * again. Broken bits are instead kept as children of beatenPiecesParent, named after their index
 * in the list of kinds, and found by that name.
 */
#include "gameplay/catalogue/CacheManager.h"

#include "gameplay/food/Food.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GamePlayManager.h"
#include "platform/animation/Animator.h"
#include "platform/data/Prefab.h"

using namespace engine;

void CacheManager::DownloadFooodShapesInCache() {
  Transform* holder = cacheParent ? &cacheParent->transform() : &transform();
  for (auto& shape : shapeTemplates) {
    if (!shape) continue;
    GameObject* copy = Instantiate(shape, holder);
    // The root name is the key later passed as shapeID; if two templates share one, the later copy
    // takes the entry.
    shapesCache[shape->rootName()] = copy;
  }
  // Cached shapes are neither drawn nor simulated.
  gameObject().SetActive(false);
}

bool CacheManager::CountPieces(const std::string& shapeID, int& pieces, int& bombable) const {
  auto it = shapesCache.find(shapeID);
  if (it == shapesCache.end() || !it->second) return false;
  Food* food = it->second->GetComponent<Food>();
  // A cached shape without a Food component reports zero pieces and still returns true. When the
  // result is false, both counts are left untouched.
  pieces = bombable = 0;
  if (!food) return true;
  for (auto& piece : food->foodsPieces) {
    FoodPiece* fp = piece ? piece->GetComponent<FoodPiece>() : nullptr;
    if (!fp) continue;
    ++pieces;
    if (!fp->blockTransformToBomb) ++bombable;
  }
  return true;
}

GameObject* CacheManager::InstantiateFoodFromCache(const std::string& shapeID) {
  auto it = shapesCache.find(shapeID);
  if (it == shapesCache.end() || !it->second) {
    Log::Error(Format("Food shape '{0}' is not in the cache", shapeID));
    return nullptr;
  }
  GameObject* shape = it->second.Get();
  // While the shape is out it has no entry, so asking for it again logs an error and returns null
  // until it is brought back.
  shapesCache.erase(it);
  GamePlayManager* gm = GamePlayManager::Instance();
  Transform* holder = gm && gm->foodTweener ? &gm->foodTweener->transform() : nullptr;
  shape->transform().SetParent(holder, false);
  return shape;
}

void CacheManager::BackFoodToCache(const std::string& shapeID, GameObject& shapeObj) {
  Food* food = shapeObj.GetComponent<Food>();
  if (!food) {
    Log::Info("Food == null!");
    return;
  }
  for (auto& piece : food->foodsPieces) {
    if (!piece) continue;
    // Undoes what play did to the shape: holders are switched on again, bombs turn back into
    // pieces, and the count below is made full, so the next user gets it whole.
    if (Transform* holder = piece->transform().parent()) holder->gameObject().SetActive(true);
    FoodPiece* fp = piece->GetComponent<FoodPiece>();
    if (fp && fp->recreateAsBomb) fp->SetAsPiece();
  }
  food->pieceCount = int(food->foodsPieces.size());
  Transform* holder = cacheParent ? &cacheParent->transform() : &transform();
  shapeObj.transform().SetParent(holder, false);
  shapesCache[shapeID] = &shapeObj;
}

void CacheManager::DownLoadBurderBeatenPieces(const std::vector<PrefabRef>& beatenPieces) {
  ClearBeatenPiesesCache();
  if (beatenPiecesParent) {
    // Three kinds give 24 bits, eight each named 0, 1 and 2. An empty prefab is skipped but keeps
    // its number, so names still match the list.
    for (int copy = 0; copy < kBitsPerKind; ++copy) {
      for (size_t i = 0; i < beatenPieces.size(); ++i) {
        if (!beatenPieces[i]) continue;
        GameObject* bit = Instantiate(beatenPieces[i], beatenPiecesParent.Get());
        bit->SetActive(false);
        bit->SetName(std::to_string(i));
      }
    }
  }
  if (GamePlayManager* gm = GamePlayManager::Instance()) {
    // Entries left from the earlier bits would keep the next bit from being the first in the list,
    // and its OnEnable would not start the eating animation.
    gm->beatenPieces.clear();
    if (gm->catAnimator) gm->catAnimator->Play("Idle2");
  }
}

void CacheManager::ClearBeatenPiesesCache() {
  if (!beatenPiecesParent) return;
  for (Transform* child : beatenPiecesParent->children()) Destroy(&child->gameObject());
}

// The bit stays where it is, and whether it is active is not checked: the caller has to move it to
// another parent, or the next call with this index returns the same one. Bits just cleared may
// still be children awaiting removal, so those are passed over.
GameObject* CacheManager::TakeBeatenPiece(int index) {
  if (!beatenPiecesParent) return nullptr;
  std::string name = std::to_string(index);
  for (Transform* child : beatenPiecesParent->children()) {
    GameObject& bit = child->gameObject();
    if (bit.name() == name && !bit.IsDestroyPending()) return &bit;
  }
  return nullptr;
}
