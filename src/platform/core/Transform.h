#pragma once
// Placement of a GameObject: parent and children, local position, rotation
// (a quaternion) and scale, and conversions between local and world space.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

// Euler angles in degrees, applied about z, then x, then y.
Quaternion QuaternionFromEuler(const Vector3& degrees);
Vector3 EulerFromQuaternion(const Quaternion& q);

enum class Space { Self, World };

class Transform final : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // Moves this under `parent` (nullptr: to the root). With worldPositionStays the
  // object keeps its world placement, otherwise its local values. Refuses cycles.
  bool SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return int(children_.size()); }
  Transform* GetChild(int index) const;
  // A child by name, or a path of names separated by '/'; inactive children too.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  using ChildList = PoolVector<Transform*>;
  const ChildList& children() const { return children_; }

  // Local values.
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p);
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 localEulerAngles() const { return EulerFromQuaternion(localRotation_); }
  void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(QuaternionFromEuler(degrees)); }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s);

  // World values.
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return EulerFromQuaternion(rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(QuaternionFromEuler(degrees)); }
  Vector3 lossyScale() const;
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 right() const;
  Vector3 up() const;
  Vector3 forward() const;

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);

  const glm::mat4& localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  // Directions: rotation only. Vectors: rotation and scale.
  Vector3 TransformDirection(const Vector3& local) const;
  Vector3 InverseTransformDirection(const Vector3& world) const;
  Vector3 TransformVector(const Vector3& local) const;
  Vector3 InverseTransformVector(const Vector3& world) const;

  // Grows whenever the world placement of this transform may have changed
  // (its own values or any ancestor's); subsystems compare it to follow transforms.
  uint64_t worldVersion() const { return worldVersion_; }

 private:
  friend class GameObject;
  friend class Engine;
  void MarkDirty();
  void Refresh() const;
  void DetachFromParent();

  Transform* parent_ = nullptr;
  ChildList children_;
  Vector3 localPosition_{0.0f};
  Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vector3 localScale_{1.0f};

  mutable bool dirty_ = true;
  mutable glm::mat4 world_{1.0f};
  mutable Quaternion worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vector3 worldScale_{1.0f};
  uint64_t worldVersion_ = 1;
};

}  // namespace engine
