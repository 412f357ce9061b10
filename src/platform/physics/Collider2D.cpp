/*
 * Ties a collider's life and settings to its record in the physics world. Enabling it finds a body
 * and creates the record, disabling takes its fixtures away, and destroying gives the record back.
 * The setters store a value and mark the shape dirty, leaving the fixtures to a later rebuild;
 * values out of range are dropped silently. Before the first enable there is no record, so the
 * setters just store.
 */
#include "platform/physics/Collider2D.h"

#include <cmath>

#include "platform/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

Collider2D::~Collider2D() {
  // ColliderDestroyed clears state_, so nothing is left to do here once OnDestroy has released the
  // record.
  if (state_) state_->impl->ColliderDestroyed(*this);
}

void Collider2D::OnEnable() { CurrentImpl().Resolve(*this); }
void Collider2D::OnDisable() {
  if (state_) state_->impl->Detach(*state_);
}
void Collider2D::OnDestroy() {
  if (state_) state_->impl->ColliderDestroyed(*this);
}
void Collider2D::OnTransformParentChanged() {
  if (state_) state_->impl->Resolve(*this);
}

void Collider2D::ShapeChanged() {
  if (state_) state_->impl->ShapeChanged(*state_);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  return (state_ && state_->body) ? state_->body->rigidbody : nullptr;
}

bool Collider2D::OverlapPoint(const Vector2& worldPoint) const {
  if (!state_) return false;
  // Brings in setter calls still waiting for a rebuild, so the test sees the current geometry.
  if (state_->shapeDirty) state_->impl->Rebuild(*state_);
  bool inside = false;
  ForEachFixture(*state_, [&](b2Fixture* f) { inside = inside || f->TestPoint(ToB2(worldPoint)); });
  return inside;
}

void Collider2D::SetIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider2D::SetOffset(const Vector2& offset) {
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
  offset_ = offset;
  ShapeChanged();
}

void Collider2D::SetDensity(float density) {
  if (!std::isfinite(density) || density < 0) return;
  density_ = density;
  ShapeChanged();
}

void Collider2D::SetFriction(float friction) {
  if (!std::isfinite(friction) || friction < 0) return;
  friction_ = friction;
  ShapeChanged();
}

void Collider2D::SetBounciness(float bounciness) {
  if (!std::isfinite(bounciness) || bounciness < 0) return;
  bounciness_ = bounciness;
  ShapeChanged();
}

}  // namespace engine
