/*
 * Turns skeleton data into a tree of objects and keeps the pictures on it in step with skin,
 * attachment and colour. SetData picks the starting skin and calls Build, which makes the bones,
 * then the slots with their pictures. Later changes take one of two paths: a new skin or
 * attachment name goes through SkeletonSlot::Refresh, which resolves the name again, while a
 * colour or order change goes straight to Show. Slots hold raw pointers into data_, so the data
 * must outlive them.
 */
#include "platform/animation/SkeletonAnimation.h"

#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonDrawing.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace engine {

namespace {
// A lasting empty string, because sprite() returns a reference even when nothing is shown.
const std::string kEmpty;
constexpr const char* kAttachmentObjectName = "attachment";
}  // namespace

// --- SkeletonSlot ------------------------------------------------------------

const std::string& SkeletonSlot::sprite() const { return attachment_ ? attachment_->sprite : kEmpty; }

GameObject* SkeletonSlot::attachmentObject() const { return attachmentObject_.Get(); }

// The name is kept even when the current skin has nothing for it, so a later skin change can still
// bring the picture up.
void SkeletonSlot::SetAttachment(const std::string& name) {
  if (name == attachmentName_) return;
  attachmentName_ = name;
  Refresh();
}

void SkeletonSlot::SetColor(const glm::vec4& color) {
  if (color == color_) return;
  color_ = color;
  if (SkeletonAnimation* owner = owner_.Get()) owner->Show(*this);
}

// Looks the name up again in the owner's current skin and redraws. A null result is a normal case
// and hides the picture.
void SkeletonSlot::Refresh() {
  SkeletonAnimation* owner = owner_.Get();
  if (!owner) return;
  attachment_ = owner->data_ ? owner->data_->Resolve(owner->skin_, slotName_, attachmentName_) : nullptr;
  owner->Show(*this);
}

// --- SkeletonAnimation --------------------------------------------------------

void SkeletonAnimation::SetData(std::shared_ptr<const SkeletonData> data) {
  // The existing slots still point into the data replaced here; Build has to follow, as it
  // discards them and makes new ones.
  data_ = std::move(data);
  // The default skin is not reported when the data lacks it, since it is also the fallback.
  if (data_ && !data_->HasSkin(initialSkinName) && initialSkinName != SkeletonData::kDefaultSkin)
    Log::Error("Figure on '" + name() + "' has no skin '" + initialSkinName + "'; it starts in the default skin");
  skin_ = data_ && data_->HasSkin(initialSkinName) ? initialSkinName : SkeletonData::kDefaultSkin;
  Build();
}

bool SkeletonAnimation::Load(const std::string& path) {
  // A file that cannot be read leaves the present figure as it was.
  auto d = SkeletonData::Load(path);
  if (!d) return false;
  SetData(std::move(d));
  return true;
}

bool SkeletonAnimation::SetSkin(const std::string& name) {
  if (!data_ || !data_->HasSkin(name)) {
    Log::Error("Figure on '" + this->name() + "' has no skin '" + name + "'; it keeps '" + skin_ + "'");
    return false;
  }
  skin_ = name;
  // Each slot keeps its attachment name and only resolves it anew, so attachments chosen earlier
  // survive the change of skin.
  for (auto& s : slots_)
    if (SkeletonSlot* slot = s.Get()) slot->Refresh();
  return true;
}

std::vector<std::string> SkeletonAnimation::skinNames() const {
  std::vector<std::string> out;
  if (data_)
    for (auto& [n, skin] : data_->skins()) out.push_back(n);
  return out;
}

bool SkeletonAnimation::SetAttachment(const std::string& slot, const std::string& attachment) {
  SkeletonSlot* s = FindSlot(slot);
  if (!s) {
    Log::Error("Figure on '" + name() + "' has no slot '" + slot + "'");
    return false;
  }
  // True means that the slot exists, not that the attachment name was found.
  s->SetAttachment(attachment);
  return true;
}

SkeletonSlot* SkeletonAnimation::FindSlot(const std::string& slot) const {
  for (auto& s : slots_)
    if (SkeletonSlot* p = s.Get(); p && p->slotName_ == slot) return p;
  return nullptr;
}

Transform* SkeletonAnimation::FindBone(const std::string& bone) const {
  // Build adds one entry to bones_ for each bone in the data, in the same order, so an index in
  // one is valid in the other. The bounds check covers the time when bones_ has been cleared but
  // data_ remains.
  int i = data_ ? data_->FindBone(bone) : -1;
  GameObject* o = i >= 0 && size_t(i) < bones_.size() ? bones_[size_t(i)].Get() : nullptr;
  return o ? &o->transform() : nullptr;
}

void SkeletonAnimation::SetColor(const glm::vec4& color) {
  color_ = color;
  for (auto& s : slots_)
    if (SkeletonSlot* slot = s.Get()) Show(*slot);
}

void SkeletonAnimation::SetSortingOrder(int order) {
  sortingOrder_ = order;
  for (auto& s : slots_)
    if (SkeletonSlot* slot = s.Get()) Show(*slot);
}

void SkeletonAnimation::Awake() {
  // Data set before the figure wakes takes precedence over the file.
  if (!data_ && !skeletonDataFile.empty()) Load(skeletonDataFile.path);
}

void SkeletonAnimation::OnDestroy() {
  // The parts are children of this object and go with it.
  bones_.clear();
  slots_.clear();
}

void SkeletonAnimation::Clear() {
  for (auto& b : bones_) {
    GameObject* o = b.Get();
    // Only the top bones: children go with them.
    if (o && o->transform().parent() == &transform()) Engine::Current().DestroyImmediate(o);
  }
  bones_.clear();
  slots_.clear();
}

void SkeletonAnimation::Build() {
  Clear();
  if (!data_) return;
  // A copy of a built figure arrives with the original's parts: they make way for its own.
  for (const SkeletonBone& b : data_->bones()) {
    // Only top bones are looked up, as the parts below go with them. Any child found under a top
    // bone's name is destroyed, so other children of this object should not use these names.
    if (b.parent >= 0) continue;
    while (Transform* stale = transform().Find(b.name)) Engine::Current().DestroyImmediate(&stale->gameObject());
  }
  for (const SkeletonBone& b : data_->bones()) {
    // The parent's object already exists, because AddBone accepts only a parent with a lower
    // index.
    Transform* parent = b.parent >= 0 ? &bones_[size_t(b.parent)]->transform() : &transform();
    GameObject* o = GameObject::Create(b.name, parent);
    o->transform().SetLocalPosition({b.position, 0});
    o->transform().SetLocalEulerAngles({0, 0, b.rotation});
    o->transform().SetLocalScale({b.scale, 1});
    bones_.emplace_back(o);
  }
  // Slots are numbered in data order and Show adds the figure's order: with sortingOrder_ 10, the
  // third slot draws at 12.
  int order = 0;
  for (const SkeletonSlotData& s : data_->slots()) {
    GameObject* slotObject = GameObject::Create(s.name, &bones_[size_t(s.bone)]->transform());
    // The attachment's placement is written to this child, which leaves the slot object's own
    // transform free.
    GameObject* picture = GameObject::Create(kAttachmentObjectName, &slotObject->transform());
    auto* slot = slotObject->AddComponent<SkeletonSlot>();
    // Refresh does nothing without an owner and resolves by these names, so they are filled in
    // before it is called.
    slot->owner_ = this;
    slot->slotName_ = s.name;
    slot->attachmentName_ = s.attachment;
    slot->attachmentObject_ = picture;
    slot->order_ = order++;
    slots_.emplace_back(slot);
    slot->Refresh();
  }
  // An animator on the figure animates the new parts.
  if (Animator* a = GetComponent<Animator>()) a->Rebind();
}

// Applies the slot's resolved attachment to its picture object. Colours multiply part by part: a
// figure at (0.5, 0.5, 0.5, 1) and a slot at (1, 0, 0, 1) give (0.5, 0, 0, 1). With no attachment
// the old placement stays and the object is switched off.
void SkeletonAnimation::Show(SkeletonSlot& slot) {
  GameObject* picture = slot.attachmentObject_.Get();
  if (!picture) return;
  const SkeletonAttachment* a = slot.attachment_;
  if (a) {
    picture->transform().SetLocalPosition({a->position, 0});
    picture->transform().SetLocalEulerAngles({0, 0, a->rotation});
    picture->transform().SetLocalScale({a->scale, 1});
  }
  ShowAttachmentPicture(*picture, a, color_ * slot.color_, sortingOrder_ + slot.order_);
  picture->SetActive(a != nullptr);
}

}  // namespace engine
