/*
 * Keeps an object's active state, tag, layer and components in step with its Transform's place in
 * the hierarchy, and tells the engine what changed. SetActive and AfterParentChanged both go
 * through RefreshActive, which carries the new state down the subtree. The hooks it triggers may
 * destroy the object, so slot and generation are copied beforehand and tested before the work goes
 * on.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return Engine::Current().CreateObject(std::move(name), parent);
}

// The Transform is put in place directly instead of through Attach, so OnComponentAttached is not
// called for it and its fields are filled here.
GameObject::GameObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  t->typeName_ = "Transform";
  t->awoken_ = true;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children first, then components last to first; the Transform goes last.
  // A child's destructor leaves this list alone, so no copy is needed.
  for (Transform* c : transform_->children_) delete &c->gameObject();
  while (!components_.empty()) components_.pop_back();
}

void GameObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  tag_ = std::move(tag);
  engine_.ObjectChanged(*this);
}

void GameObject::SetLayer(int layer) {
  // Clamped before the comparison, so asking for 40 on an object already at 31 counts as no
  // change.
  layer = std::clamp(layer, 0, 31);
  if (layer == layer_) return;
  layer_ = layer;
  engine_.ObjectChanged(*this);
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  activeSelf_ = active;
  RefreshActive(true);
}

// Recomputes active-in-hierarchy for this subtree and runs the hooks of what changed.
void GameObject::RefreshActive(bool notify) {
  Transform* parent = transform_->parent_;
  bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
  // Children depend on this object only through activeInHierarchy_, so an unchanged value ends the
  // walk here.
  if (now == activeInHierarchy_) return;
  uint32_t slot = Slot(), gen = Generation();
  if (now) {
    // Parents wake before their children.
    activeInHierarchy_ = true;
    if (notify) engine_.ActivationChanged(*this, true);
    if (!Object::IsAlive(slot, gen)) return;
    for (size_t i = 0; i < transform_->children_.size(); ++i) transform_->children_[i]->gameObject().RefreshActive(notify);
  } else {
    // Cleared before the children are visited, because each child computes its own state from this
    // flag.
    activeInHierarchy_ = false;
    if (notify) engine_.ActivationChanged(*this, false);
    if (!Object::IsAlive(slot, gen)) return;
    for (size_t i = 0; i < transform_->children_.size(); ++i) transform_->children_[i]->gameObject().RefreshActive(notify);
  }
}

void GameObject::Attach(std::unique_ptr<Component> c, const char* typeName, bool hasUpdate, bool hasLateUpdate) {
  c->gameObject_ = this;
  c->typeName_ = typeName;
  c->hasUpdate_ = hasUpdate;
  c->hasLateUpdate_ = hasLateUpdate;
  Component& ref = *c;
  // The component stays at its heap address when the list grows, so ref is still good after the
  // move.
  components_.push_back(std::move(c));
  engine_.OnComponentAttached(ref);
}

void GameObject::OnParentChanged(bool nowRoot) { engine_.RootsChanged(*this, nowRoot); }

void GameObject::AfterParentChanged() {
  uint32_t slot = Slot(), gen = Generation();
  RefreshActive(true);
  if (!Object::IsAlive(slot, gen)) return;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    Engine::Guard(c, "OnTransformParentChanged", [c] { c->OnTransformParentChanged(); });
  }
  engine_.ObjectChanged(*this);
}

// Only the root's flag counts; one set on a child has no effect while it has a parent.
bool GameObject::survivesSceneChange() const { return transform_->root().gameObject().survives_; }

// Linear search; -1 means the object is not among the roots.
int GameObject::RootIndex() const {
  auto& roots = engine_.Roots();
  auto it = std::find(roots.begin(), roots.end(), this);
  return it == roots.end() ? -1 : int(it - roots.begin());
}

}  // namespace engine
