#pragma once
// A 2D physics body on its object. Dynamic bodies move by forces and contacts
// and write their placement into the transform after each step; kinematic and
// static bodies follow their transform. Angles are in degrees.
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/data/Fields.h"

namespace engine {

namespace physics_detail {
struct BodyState;
struct Impl;
}  // namespace physics_detail

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

class Rigidbody2D final : public Component {
 public:
  ~Rigidbody2D() override;

  static void Describe(Fields<Rigidbody2D>& f) {
    f.Field("bodyType", &Rigidbody2D::type_)
        .Field("useAutoMass", &Rigidbody2D::useAutoMass_)
        .Field("mass", &Rigidbody2D::mass_)
        .Field("gravityScale", &Rigidbody2D::gravityScale_)
        .Field("drag", &Rigidbody2D::drag_)
        .Field("angularDrag", &Rigidbody2D::angularDrag_)
        .Field("freezeRotation", &Rigidbody2D::freezeRotation_)
        .Field("isBullet", &Rigidbody2D::bullet_)
        .Field("simulated", &Rigidbody2D::simulated_);
  }

  RigidbodyType2D bodyType() const { return type_; }
  void SetBodyType(RigidbodyType2D type);
  bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }
  void SetIsKinematic(bool kinematic) { SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }

  // With auto mass the colliders' densities give the mass; otherwise `mass` is used
  // as is (the default: 1).
  bool useAutoMass() const { return useAutoMass_; }
  void SetUseAutoMass(bool autoMass);
  float mass() const;
  void SetMass(float mass);
  float inertia() const;
  Vector2 worldCenterOfMass() const;

  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);
  // Continuous collision against other moving bodies (thin fast weapons).
  bool isBullet() const { return bullet_; }
  void SetBullet(bool bullet);
  // Off: the body and its colliders take no part in the simulation.
  bool simulated() const { return simulated_; }
  void SetSimulated(bool simulated);

  Vector2 velocity() const;
  void SetVelocity(const Vector2& v);
  float angularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);
  // The body's placement as the simulation has it.
  Vector2 position() const;
  float rotation() const;

  // Force: spread over the next fixed step (F = m a). Impulse: at once (J = m Δv).
  void AddForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force);
  // `force` in the body's own frame.
  void AddRelativeForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force);
  void AddForceAtPosition(const Vector2& force, const Vector2& worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  bool IsAwake() const { return !IsSleeping(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct physics_detail::Impl;
  void Apply();
  physics_detail::BodyState* state_ = nullptr;
  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  float mass_ = 1.0f;
  float gravityScale_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  Vector2 velocity_{0.0f};
  float angularVelocity_ = 0;
  bool useAutoMass_ = false;
  bool freezeRotation_ = false;
  bool bullet_ = false;
  bool simulated_ = true;
};

template <>
struct EnumNames<RigidbodyType2D> {
  static std::vector<std::pair<std::string, RigidbodyType2D>> Get() {
    return {{"Dynamic", RigidbodyType2D::Dynamic}, {"Kinematic", RigidbodyType2D::Kinematic}, {"Static", RigidbodyType2D::Static}};
  }
};

}  // namespace engine
