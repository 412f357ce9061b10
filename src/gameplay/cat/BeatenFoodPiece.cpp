/*
 * Takes a bit through one trip each time it is switched on: OnEnable lists it with the level and
 * kicks it away, Update lets it hang and then steers it to the cat, and DeletePiece switches it
 * off and strikes it from the list. When the list runs empty, the level's OnDeleteFood is called.
 */
#include "gameplay/cat/BeatenFoodPiece.h"

#include <algorithm>

#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "platform/physics/Rigidbody2D.h"

using namespace engine;

void BeatenFoodPiece::OnEnable() {
  GamePlayManager* gm = GamePlayManager::Instance();
  if (gm) gm->beatenPieces.push_back(&gameObject());
  GameObject* cat = engine::Engine::Current().FindWithTag("Cat");
  target = cat ? &cat->transform() : nullptr;
  hang_.Start(0.5f);
  // This bit is already listed, so a size of 1 means it is the first and the eating animation
  // starts once for the group.
  if (gm && gm->beatenPieces.size() == 1) gm->OnCatEatAnimation();
  transform().SetLocalScale({1, 1, 1});
  if (!pieceBody) pieceBody = GetComponent<Rigidbody2D>();
  if (pieceBody) {
    pieceBody->WakeUp();
    pieceBody->AddRelativeForce(forceDirection, ForceMode2D::Impulse);
  }
}

void BeatenFoodPiece::Update() {
  transform().Rotate({0, 0, rotationSpeed});
  if (hang_.Due()) {
    hang_.Stop();
    if (pieceBody) pieceBody->Sleep();
    woveToCat = true;
    return;  // it sets off next frame
  }
  if (!woveToCat) return;
  if (!target) {
    Destroy(&gameObject());
    return;
  }
  Vector3 d = target->position() - transform().position();
  d.z = 0;
  float s = speed * Time::deltaTime();
  // At speed 600 a frame of 0.02 s covers 12 units, so a bit 10 away has arrived. A zero distance
  // ends here too and never reaches normalize.
  if (glm::length(d) <= s) {
    if (DeletePiece()) return;
    return;
  }
  transform().SetPosition(transform().position() + glm::normalize(d) * s);
}

bool BeatenFoodPiece::DeletePiece() {
  CacheManager* cache = CacheManager::Instance();
  if (cache && cache->beatenPiecesParent) transform().SetParent(cache->beatenPiecesParent.Get(), true);
  gameObject().SetActive(false);
  woveToCat = false;
  GamePlayManager* gm = GamePlayManager::Instance();
  // The pool never hands out a bit it did not make (it takes them by index):
  // a flying piece's bits are kept by the level for the next cut flying piece.
  if (madeForFlyingPiece) {
    if (gm) {
      gm->KeepFlyingBit(gameObject());
    } else {
      Destroy(&gameObject());
    }
  }
  if (!gm) return true;
  auto& bits = gm->beatenPieces;
  GameObject* self = &gameObject();
  // References to destroyed bits are dropped as well; otherwise they would keep the list from
  // emptying.
  bits.erase(std::remove_if(bits.begin(), bits.end(), [self](const Ref<GameObject>& b) { return b.Get() == self || !b; }),
             bits.end());
  if (!bits.empty()) return true;
  return gm->OnDeleteFood();
}
