/*
 * Keeps a body's settings in fields and passes them on to a Box2D body whenever state_ is set.
 * Setters store first and then call Apply, so values set without a body are not lost. Getters for
 * motion and placement read the live body and otherwise fall back to the stored velocity or the
 * transform. Nothing here assigns state_; the physics Impl, a friend, has access to it. Forces
 * need a live body and are dropped, not queued, without one.
 */
#include "platform/physics/Rigidbody2D.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

namespace {
bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

Rigidbody2D::~Rigidbody2D() {
  if (state_) state_->impl->RigidbodyDestroyed(*this);
}

// Not guarded by state_, unlike the other callbacks, because enabling can come before there is a
// body.
void Rigidbody2D::OnEnable() { CurrentImpl().RigidbodyEnabled(*this); }
void Rigidbody2D::OnDisable() {
  if (state_) state_->impl->RigidbodyDisabled(*this);
}
void Rigidbody2D::OnDestroy() {
  if (state_) state_->impl->RigidbodyDestroyed(*this);
}

void Rigidbody2D::Apply() {
  if (state_) state_->impl->ApplySettings(*this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  type_ = type;
  Apply();
}

void Rigidbody2D::SetUseAutoMass(bool autoMass) {
  useAutoMass_ = autoMass;
  Apply();
}

float Rigidbody2D::mass() const {
  // Mass depends on the attached shapes, so FlushShapes has to run before the body is read.
  if (state_) state_->impl->FlushShapes(*state_);
  // Box2D reports zero mass for static and kinematic bodies, so those return the stored value.
  if (state_ && useAutoMass_ && type_ == RigidbodyType2D::Dynamic) return state_->body->GetMass();
  return mass_;
}

void Rigidbody2D::SetMass(float mass) {
  if (!std::isfinite(mass) || mass <= 0) {
    Log::Error(Format("Rigidbody2D on '{0}': mass must be above 0", name()));
    return;
  }
  mass_ = mass;
  // An explicit mass ends auto mass; otherwise mass() would go on returning the body's own figure
  // for a dynamic body.
  useAutoMass_ = false;
  Apply();
}

float Rigidbody2D::inertia() const {
  if (!state_) return 0.0f;
  state_->impl->FlushShapes(*state_);
  return state_->body->GetInertia();
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
  if (state_) state_->impl->FlushShapes(*state_);
  return state_ ? FromB2(state_->body->GetWorldCenter()) : Vector2(transform().position());
}

void Rigidbody2D::SetGravityScale(float scale) {
  // A non-finite value is ignored and the previous scale stays in force; the drag setters also
  // refuse negatives.
  if (std::isfinite(scale)) gravityScale_ = scale;
  Apply();
}

void Rigidbody2D::SetDrag(float drag) {
  if (std::isfinite(drag) && drag >= 0) drag_ = drag;
  Apply();
}

void Rigidbody2D::SetAngularDrag(float drag) {
  if (std::isfinite(drag) && drag >= 0) angularDrag_ = drag;
  Apply();
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  Apply();
}

void Rigidbody2D::SetBullet(bool bullet) {
  bullet_ = bullet;
  Apply();
}

void Rigidbody2D::SetSimulated(bool simulated) {
  simulated_ = simulated;
  Apply();
}

Vector2 Rigidbody2D::velocity() const { return state_ ? FromB2(state_->body->GetLinearVelocity()) : velocity_; }

void Rigidbody2D::SetVelocity(const Vector2& v) {
  if (!Finite(v)) return;
  // Only a fallback while a body exists: velocity() then reads the body, which contacts and forces
  // may have changed since.
  velocity_ = v;
  if (state_) state_->body->SetLinearVelocity(ToB2(v));
}

float Rigidbody2D::angularVelocity() const {
  // Box2D works in radians and this interface in degrees, so the conversion happens on every read
  // and write.
  return state_ ? glm::degrees(state_->body->GetAngularVelocity()) : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) return;
  angularVelocity_ = degreesPerSecond;
  if (state_) state_->body->SetAngularVelocity(glm::radians(degreesPerSecond));
}

Vector2 Rigidbody2D::position() const {
  return state_ ? FromB2(state_->body->GetPosition()) : Vector2(transform().position());
}

float Rigidbody2D::rotation() const {
  return state_ ? glm::degrees(state_->body->GetAngle()) : transform().eulerAngles().z;
}

void Rigidbody2D::AddForce(const Vector2& force, ForceMode2D mode) {
  if (!state_ || !Finite(force)) return;
  if (mode == ForceMode2D::Force) {
    // The final true wakes a sleeping body, which would otherwise ignore the force.
    state_->body->ApplyForceToCenter(ToB2(force), true);
  } else {
    state_->body->ApplyLinearImpulseToCenter(ToB2(force), true);
  }
}

void Rigidbody2D::AddRelativeForce(const Vector2& force, ForceMode2D mode) {
  if (!state_ || !Finite(force)) return;
  // GetWorldVector rotates without translating: on a body turned by 90 degrees, (1,0) becomes
  // (0,1).
  AddForce(FromB2(state_->body->GetWorldVector(ToB2(force))), mode);
}

void Rigidbody2D::AddForceAtPosition(const Vector2& force, const Vector2& worldPoint, ForceMode2D mode) {
  if (!state_ || !Finite(force) || !Finite(worldPoint)) return;
  if (mode == ForceMode2D::Force) {
    // A force off the centre of mass also adds torque, unlike AddForce.
    state_->body->ApplyForce(ToB2(force), ToB2(worldPoint), true);
  } else {
    state_->body->ApplyLinearImpulse(ToB2(force), ToB2(worldPoint), true);
  }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (!state_ || !std::isfinite(torque)) return;
  if (mode == ForceMode2D::Force) {
    state_->body->ApplyTorque(torque, true);
  } else {
    state_->body->ApplyAngularImpulse(torque, true);
  }
}

void Rigidbody2D::Sleep() {
  if (state_) state_->body->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
  if (state_) state_->body->SetAwake(true);
}

// False without a body, so IsAwake() is then true.
bool Rigidbody2D::IsSleeping() const { return state_ && !state_->body->IsAwake(); }

}  // namespace engine
