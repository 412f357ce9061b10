#pragma once
// The curves that the flying pieces of a time challenge follow, the holder that
// picks one of them, and the mover that carries a piece along one.
#include <vector>

#include "foundation/Singelton.h"
#include "platform/Engine.h"
#include "platform/animation/CatmullRom.h"
#include "gameplay/food/FoodPiece.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"
#include "platform/render/SpriteRenderer.h"


struct FoodPieceTemplate;

// One curve through control points; sampled on first read.
class PathCurved : public engine::Component {
 public:
  int resolution = 20;
  std::vector<engine::Ref<engine::Transform>> point;

  std::vector<engine::Ref<engine::Transform>>& Point() { return point; }
  // The sampled curve, built from the control positions of the first read.
  const engine::CatmullRom& CatmullRom();
  // Builds the curve again on the next read (after the control points moved).
  void Rebuild() { _built = false; }

  static void Describe(engine::Fields<PathCurved>& f) {
    f.Field("resolution", &PathCurved::resolution).Field("point", &PathCurved::point);
  }

 private:
  engine::CatmullRom _catmullRom;
  bool _built = false;
};

// Every curve of the scene; hands out one at random.
class CurvedManager : public Singelton<CurvedManager> {
 public:
  std::vector<engine::Ref<PathCurved>> _paths;

  // Collects the curves of the children, in child order.
  void BuildPath();
  // One of the curves, uniformly at random; null (logged) when there is none.
  PathCurved* GetRandomPath();

  static void Describe(engine::Fields<CurvedManager>& f) { f.Field("_paths", &CurvedManager::_paths); }
};

// Carries a flying piece along a curve, a little faster at every step, and
// removes it when it has crossed the screen.
class CurvedMovePieace : public engine::Component {
 public:
  static constexpr float kEndProgress = 0.95f;
  static constexpr float kLookAhead = 0.03f;
  static constexpr float kProgressStep = 0.04f;
  static constexpr float kSpeedStep = 0.03f;

  engine::Ref<PathCurved> path;
  engine::Ref<FoodPiece> foodPiece;
  // The shadow under the piece, and its picture when the piece is a bomb (a piece's own comes with its kind).
  engine::Ref<engine::SpriteRenderer> shadow;
  engine::AssetPath bombShadow;
  float progressIndex = 0;
  float speed = 0.1f;
  bool moveAllow = false;
  // Kept by the level for its next spawn: at the end of its curve it is switched off, not removed.
  bool pooled = false;

  void StartMove(const FoodPieceTemplate& foodTemplate, PathCurved& path, float speed, bool isBomb);
  // The longest a piece sent along `curve` at `speed` can fly (seconds).
  static float LongestFlight(PathCurved& curve, float speed);
  void DestroyPiace();
  // Readies a parked piece for a new spawn: whole, a food piece again, unturned, switched on.
  void Respawn();

  void Update() override;

  static void Describe(engine::Fields<CurvedMovePieace>& f) {
    f.Field("foodPiece", &CurvedMovePieace::foodPiece)
        .Field("shadow", &CurvedMovePieace::shadow)
        .Field("bombShadow", &CurvedMovePieace::bombShadow)
        .Field("speed", &CurvedMovePieace::speed);
  }
};
