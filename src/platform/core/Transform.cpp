/*
 * Keeps a node's local position, rotation and scale, and derives its world matrix, rotation and
 * scale from them and its parent on demand. Setters change the local values and call MarkDirty,
 * which invalidates the node and its descendants; world getters call Refresh, which recomputes
 * through dirty ancestors. World-space setters first convert into the parent's space. Refresh
 * cleans a parent before its child, so everything below a dirty node is dirty too, and the early
 * exit in MarkDirty relies on that.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
constexpr float kDegToRad = float(M_PI / 180.0);
constexpr float kRadToDeg = float(180.0 / M_PI);
constexpr float kTinyScale = 1e-6f;

// Inverting a zero scale would put NaN into physics and drawing.
float SafeInverse(float s) {
  if (!std::isfinite(s)) return 0.0f;
  // A scale of 0 gives 1e6, and a tiny negative one gives -1e6, so the sign survives.
  if (std::fabs(s) < kTinyScale) return s < 0 ? -1.0f / kTinyScale : 1.0f / kTinyScale;
  return 1.0f / s;
}

Vector3 Finite(const Vector3& v, const Vector3& fallback) {
  return (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) ? v : fallback;
}

// Maps an angle to [0, 360): -90 becomes 270. Values within 1e-4 of 360 snap to 0, so rounding
// noise around zero doesn't show up as almost a full turn.
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f - 1e-4f) d = 0.0f;
  return d;
}
}  // namespace

Quaternion QuaternionFromEuler(const Vector3& degrees) {
  Quaternion qx = glm::angleAxis(degrees.x * kDegToRad, Vector3(1, 0, 0));
  Quaternion qy = glm::angleAxis(degrees.y * kDegToRad, Vector3(0, 1, 0));
  Quaternion qz = glm::angleAxis(degrees.z * kDegToRad, Vector3(0, 0, 1));
  // Applied right to left: Z first, then X, then Y. EulerFromQuaternion takes the matrix apart in
  // the same order, so the two must change together.
  return glm::normalize(qy * qx * qz);
}

Vector3 EulerFromQuaternion(const Quaternion& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm indexes matrices by column first; this lets the formulas below read as row, column.
  auto r = [&m](int row, int col) { return m[col][row]; };
  float sx = std::clamp(-r(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Beyond about 89.2 degrees of pitch, Y and Z turn about nearly the same axis and can't be told
  // apart, so the other branch sets Z to 0 and gives the whole turn to Y.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(r(0, 2), r(2, 2));
    z = std::atan2(r(1, 0), r(1, 1));
  } else {
    y = std::atan2(-r(2, 0), r(0, 0));
    z = 0;
  }
  return {WrapDegrees(x * kRadToDeg), WrapDegrees(y * kRadToDeg), WrapDegrees(z * kRadToDeg)};
}

Transform::~Transform() = default;

void Transform::MarkDirty() {
  if (dirty_) return;  // a dirty transform has dirty descendants already
  dirty_ = true;
  ++worldVersion_;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::Refresh() const {
  if (!dirty_) return;
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  if (parent_) {
    parent_->Refresh();
    world_ = parent_->world_ * local;
    worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    // Multiplied axis by axis, without regard to rotation, so a non-uniform scale above a rotated
    // child is only approximated here, while world_ holds the full product.
    worldScale_ = parent_->worldScale_ * localScale_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

const glm::mat4& Transform::localToWorldMatrix() const {
  Refresh();
  return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const {
  Refresh();
  // Built from the parts so a zero scale gives a huge but finite inverse.
  Vector3 p = position();
  Vector3 inv(SafeInverse(worldScale_.x), SafeInverse(worldScale_.y), SafeInverse(worldScale_.z));
  return glm::scale(glm::mat4(1.0f), inv) * glm::mat4_cast(glm::conjugate(worldRotation_)) *
         glm::translate(glm::mat4(1.0f), -p);
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = Finite(p, localPosition_);
  dirty_ = false;  // force the version bump and propagation
  MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  float len = glm::length(q);
  // A zero-length or non-finite quaternion can't be normalized, so the old rotation stays.
  if (std::isfinite(len) && len > 1e-8f) localRotation_ = q / len;
  dirty_ = false;
  MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = Finite(s, localScale_);
  dirty_ = false;
  MarkDirty();
}

Vector3 Transform::position() const {
  Refresh();
  return Vector3(world_[3]);
}

void Transform::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  Refresh();
  return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // For a unit quaternion the conjugate is the inverse, so this removes the parent's rotation from
  // q.
  SetLocalRotation(parent_ ? glm::conjugate(parent_->rotation()) * q : q);
}

Vector3 Transform::lossyScale() const {
  Refresh();
  return worldScale_;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }
Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }

void Transform::Translate(const Vector3& delta, Space space) {
  if (space == Space::Self) {
    // The delta is rotated but not scaled, so one unit moves one world unit whatever the node's
    // scale.
    SetPosition(position() + TransformDirection(delta));
  } else {
    SetPosition(position() + delta);
  }
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
  Quaternion q = QuaternionFromEuler(eulerDegrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the node's own axes; on the left, as below, about the
    // world axes.
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * rotation());
  }
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  Refresh();
  return Vector3(world_ * glm::vec4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  Refresh();
  Vector3 d = glm::conjugate(worldRotation_) * (world - position());
  // A root of scale 1 needs no division, so this returns early.
  if (parent_ == nullptr && worldScale_ == Vector3(1.0f)) return d;
  // Non-uniform scale under a rotated parent is approximated like the scale itself.
  return d * Vector3(SafeInverse(worldScale_.x), SafeInverse(worldScale_.y), SafeInverse(worldScale_.z));
}

Vector3 Transform::TransformDirection(const Vector3& local) const { return rotation() * local; }

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
  return glm::conjugate(rotation()) * world;
}

Vector3 Transform::TransformVector(const Vector3& local) const {
  Refresh();
  // With w = 0 the translation drops out, while rotation and scale still apply; TransformDirection
  // applies rotation only.
  return Vector3(world_ * glm::vec4(local, 0.0f));
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
  Refresh();
  Vector3 d = glm::conjugate(worldRotation_) * world;
  return d * Vector3(SafeInverse(worldScale_.x), SafeInverse(worldScale_.y), SafeInverse(worldScale_.z));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= int(children_.size())) return nullptr;
  return children_[size_t(index)];
}

// Follows a slash-separated path such as "Arm/Hand", matching direct children at each level. The
// first child with the right name is taken without going back to try a later namesake. An empty
// path or a missing part gives nullptr.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_) {
      if (c->name() == part) {
        next = c;
        break;
      }
    }
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at == this ? nullptr : at);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &ancestor) return true;
  }
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return gameObject().RootIndex();
  auto& sib = parent_->children_;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  auto it = std::find(sib.begin(), sib.end(), this);
  if (it == sib.end()) return;
  sib.erase(it);
  // Clamped after the erase, so the size counts only the others: with three siblings, index 5
  // becomes 2, the last place.
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, this);
}

// Leaves the local values, cached world values and dirty flag as they are; SetParent updates them
// afterwards.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return true;
  // IsChildOf counts a node as its own child, so this also refuses to parent a node to itself. A
  // cycle would make the walks up the parents endless.
  if (newParent && newParent->IsChildOf(*this)) {
    Log::Error(Format("Cannot move '{0}' under its own descendant '{1}'", name(), newParent->name()));
    return false;
  }
  // The world pose has to be read while the old parent is still attached, because the local values
  // are relative to it.
  Vector3 p = position();
  Quaternion r = rotation();
  Vector3 s = lossyScale();

  DetachFromParent();
  if (newParent) {
    parent_ = newParent;
    newParent->children_.push_back(this);
  }
  gameObject().OnParentChanged(newParent == nullptr);

  // Without this the local values stay as they were, and the node takes up a new place relative to
  // its new parent.
  if (worldPositionStays) {
    if (parent_) {
      Vector3 ps = parent_->lossyScale();
      localPosition_ = parent_->InverseTransformPoint(p);
      localRotation_ = glm::normalize(glm::conjugate(parent_->rotation()) * r);
      // A world scale of 2 under a parent of scale 4 gives a local scale of 0.5.
      localScale_ = s * Vector3(SafeInverse(ps.x), SafeInverse(ps.y), SafeInverse(ps.z));
    } else {
      localPosition_ = p;
      localRotation_ = r;
      localScale_ = s;
    }
  }
  dirty_ = false;
  MarkDirty();
  // Called last, when the new parent and local pose are both in place; OnParentChanged above still
  // sees the old local values.
  gameObject().AfterParentChanged();
  return true;
}

}  // namespace engine
