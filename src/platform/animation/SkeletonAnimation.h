#pragma once
// A figure of parts on its object: one child object per bone (nested as the bones
// are, so an Animator on the same object moves them by path, "root/body/head"),
// one child per slot under its bone, and under each slot an "attachment" object
// placed and drawn as the current skin says. SetSkin swaps every attachment.
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/SkeletonData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/data/DataTypes.h"

namespace engine {

class SkeletonAnimation;

// One slot of a figure; sprite tracks of an animation set its attachment by name.
class SkeletonSlot : public Component {
 public:
  const std::string& slotName() const { return slotName_; }
  // The attachment asked for ("" : none) and what it resolved to (null: nothing shown).
  const std::string& attachmentName() const { return attachmentName_; }
  const SkeletonAttachment* attachment() const { return attachment_; }
  // Sprite shown, or "" when the slot is empty.
  const std::string& sprite() const;
  void SetAttachment(const std::string& name);
  // The object that shows the attachment.
  GameObject* attachmentObject() const;
  // Tint of this part (animated colour), multiplied with the figure's.
  void SetColor(const glm::vec4& color);
  const glm::vec4& color() const { return color_; }

 private:
  friend class SkeletonAnimation;
  void Refresh();
  Ref<SkeletonAnimation> owner_;
  std::string slotName_;
  std::string attachmentName_;
  const SkeletonAttachment* attachment_ = nullptr;
  Ref<GameObject> attachmentObject_;
  glm::vec4 color_{1.0f};
  int order_ = 0;
};

class SkeletonAnimation : public Component {
 public:
  // Builds the figure's objects (again) from `data`, in `skin` (default: the initial skin).
  void SetData(std::shared_ptr<const SkeletonData> data);
  bool Load(const std::string& path);
  const std::shared_ptr<const SkeletonData>& data() const { return data_; }

  // Selects a skin; an unknown name logs and leaves the current one. True when selected.
  bool SetSkin(const std::string& name);
  const std::string& skinName() const { return skin_; }
  bool HasSkin(const std::string& name) const { return data_ && data_->HasSkin(name); }
  std::vector<std::string> skinNames() const;

  // Shows another attachment in a slot ("" hides it); false when the slot does not exist.
  bool SetAttachment(const std::string& slot, const std::string& attachment);
  SkeletonSlot* FindSlot(const std::string& slot) const;
  Transform* FindBone(const std::string& bone) const;
  const std::vector<Ref<SkeletonSlot>>& slots() const { return slots_; }

  // Tint of the whole figure (the charred cat), multiplied into every part.
  void SetColor(const glm::vec4& color);
  const glm::vec4& color() const { return color_; }
  // Drawing order of the first slot; later slots draw above it.
  void SetSortingOrder(int order);
  int sortingOrder() const { return sortingOrder_; }

  std::string initialSkinName = SkeletonData::kDefaultSkin;
  // Read when the figure wakes, for figures made from data.
  AssetPath skeletonDataFile;
  template <typename F>
  static void Describe(F& f) {
    f.Field("skeletonData", &SkeletonAnimation::skeletonDataFile)
        .Field("initialSkin", &SkeletonAnimation::initialSkinName)
        .Field("sortingOrder", &SkeletonAnimation::sortingOrder_);
  }

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class SkeletonSlot;
  void Build();
  void Clear();
  void Show(SkeletonSlot& slot);

  std::shared_ptr<const SkeletonData> data_;
  std::string skin_;
  std::vector<Ref<GameObject>> bones_;
  std::vector<Ref<SkeletonSlot>> slots_;
  glm::vec4 color_{1.0f};
  int sortingOrder_ = 0;
};

}  // namespace engine
