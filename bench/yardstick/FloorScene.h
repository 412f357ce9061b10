/*
 * Runs the scene as one loop over a Box2D world that it owns. Frame steps the world, during which
 * BeginContact only notes fixture pairs; HandleContacts then turns those pairs into cuts, released
 * bits and a wall hit, and after it come the next weapon, the bits' flight and the weapon's
 * removal. Pieces are sensor fixtures on the holder's one body, so they turn with it, and bits are
 * bodies switched on and off rather than made and destroyed.
 */
#pragma once
// The yardstick scene written straight on Box2D: the floor the engine is measured against.
#include <box2d/box2d.h>

#include <cmath>
#include <random>
#include <vector>

#include "yardstick/Scene.h"

namespace yardstick {

class FloorScene final : public b2ContactListener {
 public:
  FloorScene() : world_(b2Vec2(0, 0)), random_(1) {
    world_.SetContactListener(this);
    begun_.reserve(64);

    b2BodyDef holder;
    holder.type = b2_kinematicBody;
    holder.position.Set(kHolderX, kHolderY);
    holder_ = world_.CreateBody(&holder);
    holder_->SetAngularVelocity(kHolderTurn * float(M_PI) / 180.0f);
    for (int i = 0; i < kPieces; ++i) MakePiece(i);

    b2BodyDef wall;
    wall.position.Set(kWallX, kWallY);
    wall_ = world_.CreateBody(&wall);
    b2PolygonShape box;
    // SetAsBox takes half sizes, so the 10 x 0.5 wall is passed as 5 and 0.25.
    box.SetAsBox(kWallW / 2, kWallH / 2);
    wall_->CreateFixture(&box, 0);
    bits_.reserve(64);
    for (int i = 0; i < kPooledBits; ++i) bits_.push_back(MakeBit());
  }

  void Frame() {
    // The same order as an engine frame: step, contacts, then per-frame logic, then destroys.
    time_ += kStep;
    world_.Step(kStep, 8, 3);
    HandleContacts();
    if (!weapon_) MakeWeapon();
    MoveBits();
    // The weapon goes last because HandleContacts and ReleaseBits still read it; the next one is
    // therefore made in the following frame.
    if (weaponHitWall_) {
      world_.DestroyBody(weapon_);
      weapon_ = nullptr;
      weaponHitWall_ = false;
    }
    ++figures.frames;
  }

  Figures figures;

 private:
  struct Piece {
    b2Fixture* fixture = nullptr;
    bool cut = false;
  };
  struct Bit {
    b2Body* body = nullptr;
    bool flying = false;  // on its way to the cat
    bool active = false;
    double releasedAt = 0;
  };

  void MakePiece(int i) {
    float a = 2 * float(M_PI) * float(i) / float(kPieces);
    b2PolygonShape box;
    box.SetAsBox(kPieceW / 2, kPieceH / 2, b2Vec2(kRing * std::cos(a), kRing * std::sin(a)), a);
    b2FixtureDef def;
    def.shape = &box;
    def.isSensor = true;
    // Stored from 1 up, which leaves Box2D's default 0 for no piece; HandleContacts subtracts the
    // 1 again.
    def.userData.pointer = uintptr_t(i + 1);
    pieces_[i].fixture = holder_->CreateFixture(&def);
    pieces_[i].cut = false;
  }

  void MakeWeapon() {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.bullet = true;
    def.position.Set(kWeaponX, kWeaponY);
    weapon_ = world_.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(kWeaponW / 2, kWeaponH / 2);
    weapon_->CreateFixture(&box, 1.0f);
    // The fixture has to exist first, as it gives the mass: 0.2 x 1.2 x 1 = 0.24, so the impulse
    // is 7.2.
    weapon_->ApplyLinearImpulseToCenter(b2Vec2(0, weapon_->GetMass() * kWeaponSpeed), true);
    ++figures.throws;
  }

  // Box2D locks the world during Step, so fixtures can't be destroyed or made here; the pair waits
  // for HandleContacts.
  void BeginContact(b2Contact* contact) override { begun_.push_back({contact->GetFixtureA(), contact->GetFixtureB()}); }

  void HandleContacts() {
    for (size_t i = 0; i < begun_.size(); ++i) {
      b2Fixture* a = begun_[i].a;
      b2Fixture* b = begun_[i].b;
      if (!weapon_) continue;
      // Box2D may report the pair either way round; after this a is the weapon's fixture or the
      // contact is skipped.
      if (b->GetBody() == weapon_) std::swap(a, b);
      if (a->GetBody() != weapon_) continue;
      if (b->GetBody() == wall_) {
        weaponHitWall_ = true;
      } else if (b->GetBody() == holder_) {
        Piece& p = pieces_[b->GetUserData().pointer - 1];
        if (p.cut || p.fixture != b) continue;
        p.cut = true;
        // Later contacts of this step may name the fixture: drop them.
        for (size_t j = i + 1; j < begun_.size(); ++j) {
          // Both sides become the weapon's own fixture, which matches neither wall nor holder, so
          // the loop passes over the pair without touching the destroyed fixture.
          if (begun_[j].a == b || begun_[j].b == b) begun_[j].a = begun_[j].b = a;
        }
        holder_->DestroyFixture(b);
        p.fixture = nullptr;
        ++figures.cuts;
        ReleaseBits(weapon_->GetPosition());
        if (++cutCount_ == kPieces) {
          cutCount_ = 0;
          for (int k = 0; k < kPieces; ++k) MakePiece(k);
        }
      }
    }
    begun_.clear();
  }

  void ReleaseBits(const b2Vec2& at) {
    for (int n = 0; n < kBitsPerCut; ++n) {
      Bit* bit = nullptr;
      for (Bit& b : bits_) {
        if (!b.active) {
          bit = &b;
          break;
        }
      }
      if (!bit) {
        bits_.push_back(MakeBit());
        // Taken after push_back, which may move the whole vector.
        bit = &bits_.back();
      }
      bit->active = true;
      bit->flying = false;
      bit->releasedAt = time_;
      bit->body->SetEnabled(true);
      bit->body->SetTransform(at, 0);
      bit->body->SetLinearVelocity(b2Vec2(0, 0));
      bit->body->SetAwake(true);
      std::uniform_real_distribution<float> kick(-kBitKick, kBitKick);
      // A bit weighs about 0.031 (pi x 0.1 x 0.1 x 1), so the largest kick gives it about 0.64
      // u/s.
      bit->body->ApplyLinearImpulseToCenter(b2Vec2(kick(random_), 0), true);
    }
  }

  Bit MakeBit() {
    Bit bit;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.enabled = false;
    bit.body = world_.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = kBitRadius;
    b2FixtureDef fd;
    fd.shape = &circle;
    fd.isSensor = true;
    fd.density = 1;
    bit.body->CreateFixture(&fd);
    return bit;
  }

  void MoveBits() {
    for (Bit& b : bits_) {
      if (!b.active) continue;
      if (!b.flying) {
        if (time_ - b.releasedAt + 1e-6 < kBitWait) continue;
        b.flying = true;
        b.body->SetAwake(false);
      }
      b2Vec2 p = b.body->GetPosition();
      b2Vec2 d(kCatX - p.x, kCatY - p.y);
      float s = kBitSpeed * kStep;
      float len = d.Length();
      if (len <= kBitArrive) {
        b.active = false;
        b.body->SetEnabled(false);
        continue;
      }
      // With s at about 0.167 and len above 0.2 here, a move never passes the cat.
      float move = std::min(s, len);
      b.body->SetTransform(p + (move / len) * d, b.body->GetAngle());
    }
  }

  struct Begun {
    b2Fixture* a;
    b2Fixture* b;
  };
  b2World world_;
  std::mt19937 random_;
  b2Body* holder_ = nullptr;
  b2Body* wall_ = nullptr;
  b2Body* weapon_ = nullptr;
  bool weaponHitWall_ = false;
  Piece pieces_[kPieces];
  int cutCount_ = 0;
  std::vector<Bit> bits_;
  std::vector<Begun> begun_;
  double time_ = 0;
};

}  // namespace yardstick
