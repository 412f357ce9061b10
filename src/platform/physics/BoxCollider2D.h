#pragma once
#include "platform/physics/Collider2D.h"

namespace engine {

class BoxCollider2D final : public Collider2D {
 public:
  static void Describe(Fields<BoxCollider2D>& f) {
    DescribeCollider(f);
    f.Field("size", &BoxCollider2D::size_);
  }

  const Vector2& size() const { return size_; }
  // Sizes must be positive and finite; others are refused with an error.
  void SetSize(const Vector2& size);

  int ShapeCount() const override { return 1; }
  LocalShape Shape(int index) const override;

 private:
  Vector2 size_{1.0f, 1.0f};
};

}  // namespace engine
