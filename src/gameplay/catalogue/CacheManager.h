#pragma once
// Keeps one ready copy of every food shape and a pool of broken bits, so nothing
// is created while the player throws.
#include <map>
#include <string>
#include <vector>

#include "foundation/SingleInstance.h"
#include "platform/Engine.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"

class CacheManager : public SingleInstance<CacheManager> {
 public:
  static constexpr int kBitsPerKind = 8;

  static CacheManager* Instance() { return Find(); }

  engine::Ref<engine::GameObject> cacheParent;
  std::map<std::string, engine::Ref<engine::GameObject>> shapesCache;
  std::vector<engine::PrefabRef> shapeTemplates;
  engine::Ref<engine::Transform> beatenPiecesParent;

  void DownloadFooodShapesInCache();
  engine::GameObject* InstantiateFoodFromCache(const std::string& shapeID);
  void BackFoodToCache(const std::string& shapeID, engine::GameObject& shapeObj);
  void DownLoadBurderBeatenPieces(const std::vector<engine::PrefabRef>& beatenPieces);
  void ClearBeatenPiesesCache();
  // The first pooled bit named `index`, or null when all of them are out.
  engine::GameObject* TakeBeatenPiece(int index);
  // A cached shape's pieces, and how many of them may become bombs; false when it is not cached.
  bool CountPieces(const std::string& shapeID, int& pieces, int& bombable) const;


  static void Describe(engine::Fields<CacheManager>& f) {
    f.Field("cacheParent", &CacheManager::cacheParent)
        .Field("shapeTemplates", &CacheManager::shapeTemplates)
        .Field("beatenPiecesParent", &CacheManager::beatenPiecesParent);
  }
};
