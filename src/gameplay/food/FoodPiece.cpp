/*
 * Runs a food piece from its preparation to its cut. The _allow flag splits the work: when set,
 * the piece belongs to the turning food, reports its cut to that food and takes its bits from the
 * cache; when clear, it flies alone and handles its own reward and bits. A weapon's touch leads
 * through the hit to hiding the piece and then to releasing the bits. Bombs leave this path at the
 * trigger.
 */
#include "gameplay/food/FoodPiece.h"

#include "services/sound/GameSounds.h"
#include "gameplay/cat/BeatenFoodPiece.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/food/Food.h"
#include "gameplay/food/PieceHitArea.h"
#include "gameplay/level/GamePlayManager.h"
#include "platform/data/Prefab.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "shell/player/SettingsManager.h"
#include "shell/ui/FloatingTextController.h"
#include "foundation/Utils.h"

using namespace engine;

SpriteRenderer* FoodPiece::Renderer() { return GetComponent<SpriteRenderer>(); }

void FoodPiece::RemoveHitArea() {
  ::RemoveHitArea(gameObject());
  col = nullptr;
}

void FoodPiece::RefitHitArea() {
  // The area keeps its component and body from picture to picture: only its
  // shapes change (shared per picture), so a piece flying again costs no heap.
  if (col && ::RefitHitArea(*col)) {
    col->SetEnabled(true);
    return;
  }
  // Reached when there is no area yet or the existing one could not take the new shapes.
  col = FitHitArea(gameObject());
}

void FoodPiece::PrepareHitArea() {
  if (!col) col = FitHitArea(gameObject());
}

void FoodPiece::ShowPicture(const std::string& path) {
  if (SpriteRenderer* r = Renderer()) r->SetSprite(path);
}

// Prepares a piece of the turning food from the current level's template. With no level at hand it
// returns without a hit area, so the piece cannot be cut.
void FoodPiece::OnInstantiate() {
  RemoveHitArea();
  if (recreateAsBomb) {
    SetAsBomb();
    return;
  }
  GamePlayManager* gm = GamePlayManager::Instance();
  food = gm && gm->level ? &gm->level->_foodPieceTemplate : nullptr;
  if (!food) return;
  ShowPicture(food->sprite.path);
  col = FitHitArea(gameObject());
}

// Prepares a flying piece. The template is kept by pointer, so it must outlive the piece's use of
// it. A bomb mark stays from flight to flight until ReadyForRespawn clears it.
void FoodPiece::OnInstantiate(const FoodPieceTemplate& foodPieceTemplate, bool isBomb) {
  if (recreateAsBomb || isBomb) {
    // Marked as well as pictured: a weapon meeting it blows it up, never cuts it.
    recreateAsBomb = true;
    SetAsBomb();
  } else {
    food = &foodPieceTemplate;
    ShowPicture(food->sprite.path);
    RefitHitArea();
  }
  _allow = false;
}

// The picture goes first because the hit area is fitted to whatever picture is shown.
void FoodPiece::SetAsBomb() {
  GamePlayManager* gm = GamePlayManager::Instance();
  if (gm) ShowPicture(gm->bombSprite.path);
  RefitHitArea();
  gameObject().SetTag("Bomb");
  gameObject().SetName("Bomb");
  gameObject().SetLayer(kBombLayer);
}

void FoodPiece::SetAsPiece() {
  RemoveHitArea();
  ReadyForRespawn();
}

// Leaves the picture, the hit area and _allow as they are; the next OnInstantiate sets up what it
// needs.
void FoodPiece::ReadyForRespawn() {
  recreateAsBomb = false;
  if (SpriteRenderer* r = Renderer()) r->color = Color(1, 1, 1, 1);
  gameObject().SetTag("FoodPiece");
  gameObject().SetName("Piece");
  gameObject().SetLayer(kPieceLayer);
  SetEnabled(true);
}

void FoodPiece::OnTriggerEnter2D(Collider2D& other) {
  if (!other.CompareTag("Weapon") || recreateAsBomb) return;
  GamePlayManager* gm = GamePlayManager::Instance();
  // Raised before OnHit, which shows this count in the floating text: the third piece on the knife
  // reads "+3".
  if (gm) gm->piecesOnKnife += 1;
  OnHit(other.gameObject());
  if (gm) gm->FoodCut();
}

void FoodPiece::OnHit(GameObject& /*weapon*/) {
  SettingsManager& settings = SettingsManager::Instance();
  settings.PlayPeekVibration();
  if (settings.isSoundTurnedOn) Provided<GameSounds>::Get().PlayFoodHitting();
  GamePlayManager* gm = GamePlayManager::Instance();
  // A piece of the turning food pays nothing here, as Food gives its gold for the last piece; a
  // flying piece pays one at each cut in the simple game.
  if (_allow) {
    if (gm && gm->food) {
      if (Food* f = gm->food->GetComponent<Food>()) f->OnHitPiece();
    }
  } else if (gm && gm->IsSimpleGame()) {
    TBM::Player::Instance().gold = Tools::Utils::AddSaturated(TBM::Player::Instance().gold, 1);
  }
  if (FloatingTextController* texts = FloatingTextController::Instance())
    texts->CreateFloatingText("+" + std::to_string(gm ? gm->piecesOnKnife : 1), transform());
  DeletePiece();
  SpawnBrokenPieces();
}

void FoodPiece::DeletePiece() {
  if (_allow) {
    // For the turning food the parent holder is switched off, and the piece goes dark with it.
    if (Transform* holder = transform().parent()) holder->gameObject().SetActive(false);
  } else {
    gameObject().SetActive(false);
  }
}

void FoodPiece::SpawnBrokenPieces() {
  if (!food || food->beatenFoodPieces.empty()) return;
  CacheManager* cache = CacheManager::Instance();
  Vector3 position = transform().position();
  Quaternion rotation = transform().rotation();
  for (size_t i = 0; i < food->beatenFoodPieces.size(); ++i) {
    GameObject* bit = nullptr;
    if (_allow) {
      // The pool is asked by the bit's position in the template's list, so that order must match
      // the cache's.
      bit = cache ? cache->TakeBeatenPiece(int(i)) : nullptr;
      if (!bit) continue;  // every pooled bit of this kind is still on its way
    } else if (food->beatenFoodPieces[i]) {
      // Made inside this piece, hidden by now, and switched off: the bit wakes
      // (and the cat hears of it) only once, where the piece was cut.
      GamePlayManager* gm = GamePlayManager::Instance();
      bit = gm ? gm->TakeFlyingBit(food->beatenFoodPieces[i]) : nullptr;
      if (!bit) {
        bit = Instantiate(food->beatenFoodPieces[i], &transform());
        bit->SetActive(false);
        if (auto* flying = bit->GetComponent<BeatenFoodPiece>()) {
          flying->madeForFlyingPiece = true;
          flying->madeFrom = food->beatenFoodPieces[i];
        }
      }
    }
    if (!bit) continue;
    // Detached first, since a bit still under the hidden piece would stay inactive. It is placed
    // before it is switched on, so it wakes where the cut was made.
    bit->transform().SetParent(nullptr, true);
    bit->transform().SetPositionAndRotation(position, rotation);
    bit->SetActive(true);
  }
}
