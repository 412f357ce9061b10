#pragma once
// Base of the 2D colliders. A collider joins the nearest Rigidbody2D up its
// tree; without one, the engine gives it a kinematic body that follows its
// transform. Shapes are described in the object's local space.
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/data/Fields.h"

namespace engine {

class Rigidbody2D;
namespace physics_detail {
struct ColliderState;
struct Impl;
}  // namespace physics_detail

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  const Vector2& offset() const { return offset_; }
  void SetOffset(const Vector2& offset);
  // Used for the body's mass when the body computes it from its colliders.
  float density() const { return density_; }
  void SetDensity(float density);
  float friction() const { return friction_; }
  void SetFriction(float friction);
  float bounciness() const { return bounciness_; }
  void SetBounciness(float bounciness);

  // The user body this collider is part of (null when it rides an engine-made one).
  Rigidbody2D* attachedRigidbody() const;
  // Whether a world point lies inside the shapes as the physics world holds them now.
  bool OverlapPoint(const Vector2& worldPoint) const;

  // One convex piece or circle in the object's local space, offset included.
  struct LocalShape {
    bool circle = false;
    Vector2 center{0.0f};
    float radius = 0;
    int count = 0;
    Vector2 points[8];
  };
  virtual int ShapeCount() const = 0;
  virtual LocalShape Shape(int index) const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;

 protected:
  // Subclasses call this when their geometry changes.
  void ShapeChanged();
  // The fields every collider takes from scene and prefab files.
  template <typename T>
  static void DescribeCollider(Fields<T>& f) {
    f.Field("isTrigger", &Collider2D::isTrigger_)
        .Field("offset", &Collider2D::offset_)
        .Field("density", &Collider2D::density_)
        .Field("friction", &Collider2D::friction_)
        .Field("bounciness", &Collider2D::bounciness_);
  }

 private:
  friend struct physics_detail::Impl;
  physics_detail::ColliderState* state_ = nullptr;
  Vector2 offset_{0.0f};
  float density_ = 1.0f;
  float friction_ = 0.4f;
  float bounciness_ = 0.0f;
  bool isTrigger_ = false;
};

}  // namespace engine
