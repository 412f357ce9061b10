/*
 * Runs the throwing scene as a loop of engine callbacks. EngineScene::Update throws a weapon when
 * none exists; a piece the weapon enters passes itself to Cut, which hides it and releases bits
 * where the weapon is, and each bit flies to the cat in its own Update and puts itself back in the
 * pool. The weapon's end on the wall empties the scene's reference, and the next throw follows.
 * Build has to run before the first frame, since Update makes weapons only.
 */
#pragma once
// The yardstick scene built from the engine's own objects and components.
#include <cmath>
#include <vector>

#include "platform/Engine.h"
#include "platform/Physics.h"
#include "yardstick/Scene.h"

namespace yardstick {

using namespace engine;

class EngineScene;

class Bit final : public Component {
 public:
  void Update() override;
  void Release(const Vector2& at);
  EngineScene* scene = nullptr;
  Rigidbody2D* body = nullptr;
  double releasedAt = 0;
  bool flying = false;
};

class Piece final : public Component {
 public:
  void OnTriggerEnter2D(Collider2D& other) override;
  EngineScene* scene = nullptr;
};

class Weapon final : public Component {
 public:
  void OnCollisionEnter2D(Collision2D& collision) override {
    if (collision.gameObject->CompareTag("Wall")) Destroy(&gameObject());
  }
};

// Makes a weapon whenever none exists, and keeps the pieces and the bit pool.
class EngineScene final : public Component {
 public:
  void Build() {
    Physics2D::SetGravity({0, 0});
    GameObject* holder = GameObject::Create("Holder");
    holder->transform().SetPosition({kHolderX, kHolderY, 0});
    Rigidbody2D* hb = holder->AddComponent<Rigidbody2D>();
    hb->SetBodyType(RigidbodyType2D::Kinematic);
    hb->SetAngularVelocity(kHolderTurn);
    for (int i = 0; i < kPieces; ++i) {
      // The pieces stand 36 degrees apart and are turned by the same angle, so each box's width
      // points outward from the holder; piece 3 sits at 108 degrees.
      float a = 360.0f * float(i) / float(kPieces);
      GameObject* p = GameObject::Create("Piece", &holder->transform());
      p->transform().SetLocalPosition({kRing * std::cos(glm::radians(a)), kRing * std::sin(glm::radians(a)), 0});
      p->transform().SetLocalEulerAngles({0, 0, a});
      auto* box = p->AddComponent<BoxCollider2D>();
      box->SetSize({kPieceW, kPieceH});
      box->SetIsTrigger(true);
      p->AddComponent<Piece>()->scene = this;
      pieces.push_back(p);
    }
    GameObject* wall = GameObject::Create("Wall");
    wall->SetTag("Wall");
    wall->transform().SetPosition({kWallX, kWallY, 0});
    wall->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Static);
    wall->AddComponent<BoxCollider2D>()->SetSize({kWallW, kWallH});
    // Room for 16 bits beyond the 48 made here, so bits added under load can return without the
    // vector growing.
    pool.reserve(64);
    // The game fills its bit pool while loading.
    for (int i = 0; i < kPooledBits; ++i) {
      Bit& bit = MakeBit();
      bit.gameObject().SetActive(true);  // its body is made on first activation
      bit.gameObject().SetActive(false);
      pool.push_back(&bit);
    }
  }

  void Update() override {
    if (!weapon) MakeWeapon();
  }

  void MakeWeapon() {
    uint64_t before = allocationCount ? allocationCount() : 0;
    GameObject* w = GameObject::Create("Weapon");
    w->SetTag("Weapon");
    w->transform().SetPosition({kWeaponX, kWeaponY, 0});
    Rigidbody2D* rb = w->AddComponent<Rigidbody2D>();
    rb->SetUseAutoMass(true);
    rb->SetBullet(true);
    auto* box = w->AddComponent<BoxCollider2D>();
    box->SetSize({kWeaponW, kWeaponH});
    box->SetDensity(1);
    w->AddComponent<Weapon>();
    // An impulse of mass times speed gives a resting body that speed whatever it weighs; the
    // collider and its density are set first because the mass is read here.
    rb->AddForce({0, rb->mass() * kWeaponSpeed}, ForceMode2D::Impulse);
    weapon = w;
    ++figures.throws;
    if (allocationCount) makingAllocations += allocationCount() - before;
  }

  void Cut(GameObject& piece) {
    piece.SetActive(false);
    ++figures.cuts;
    if (GameObject* w = weapon.Get()) {
      Vector2 at(w->transform().position());
      for (int n = 0; n < kBitsPerCut; ++n) TakeBit().Release(at);
    }
    if (++cutCount == kPieces) {
      cutCount = 0;
      for (GameObject* p : pieces) p->SetActive(true);
    }
  }

  Bit& TakeBit() {
    if (!pool.empty()) {
      Bit* b = pool.back();
      pool.pop_back();
      return *b;
    }
    return MakeBit();
  }

  Bit& MakeBit() {
    GameObject* o = GameObject::Create("Bit");
    o->SetActive(false);
    auto* bit = o->AddComponent<Bit>();
    bit->scene = this;
    bit->body = o->AddComponent<Rigidbody2D>();
    auto* circle = o->AddComponent<CircleCollider2D>();
    circle->SetRadius(kBitRadius);
    circle->SetIsTrigger(true);
    bit->body->SetUseAutoMass(true);
    return *bit;
  }

  std::vector<GameObject*> pieces;
  std::vector<Bit*> pool;
  // Nothing here resets it: Update relies on it testing false once the weapon has been destroyed.
  Ref<GameObject> weapon;
  int cutCount = 0;
  Figures figures;
  // The heap traffic of making weapons: the engine's objects and components, not physics.
  uint64_t (*allocationCount)() = nullptr;
  uint64_t makingAllocations = 0;
};

inline void Piece::OnTriggerEnter2D(Collider2D& other) {
  if (other.CompareTag("Weapon")) scene->Cut(gameObject());
}

inline void Bit::Release(const Vector2& at) {
  transform().SetPosition({at.x, at.y, 0});
  gameObject().SetActive(true);
  flying = false;
  releasedAt = Time::timeAsDouble();
  // A reused bit was put to sleep on its last flight, so it is stopped and woken before the new
  // kick.
  body->SetVelocity({0, 0});
  body->WakeUp();
  body->AddForce({Random::Range(-kBitKick, kBitKick), 0}, ForceMode2D::Impulse);
}

inline void Bit::Update() {
  if (!flying) {
    // The small margin lets 30 frames of 1/60 s count as the full 0.5 s even if their sum rounds
    // slightly low.
    if (Time::timeAsDouble() - releasedAt + 1e-6 < kBitWait) return;
    flying = true;
    // From here Update sets the position itself; the sleeping body keeps physics from moving the
    // bit as well.
    body->Sleep();
  }
  Vector3 p = transform().position();
  Vector2 d = Vector2(kCatX, kCatY) - Vector2(p);
  float len = glm::length(d);
  // Leaving here also keeps len above 0.2 for the division below.
  if (len <= kBitArrive) {
    gameObject().SetActive(false);
    scene->pool.push_back(this);
    return;
  }
  float move = std::min(kBitSpeed * Time::deltaTime(), len);
  transform().SetPosition(p + Vector3(d * (move / len), 0.0f));
}

}  // namespace yardstick
