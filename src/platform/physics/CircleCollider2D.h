#pragma once
#include "platform/physics/Collider2D.h"

namespace engine {

class CircleCollider2D final : public Collider2D {
 public:
  static void Describe(Fields<CircleCollider2D>& f) {
    DescribeCollider(f);
    f.Field("radius", &CircleCollider2D::radius_);
  }

  float radius() const { return radius_; }
  // The radius must be positive and finite; others are refused with an error.
  void SetRadius(float radius);

  int ShapeCount() const override { return 1; }
  LocalShape Shape(int index) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
