/*
 * Keeps a selected index in step with its caption and builds the open list anew on each Show. Show
 * creates a blocker, a panel and one button per option; a click on a button runs SetValue and then
 * Hide, a click on the blocker only Hide. Hide destroys these objects and clears the references,
 * and list_ alone tells whether the list is open.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Widgets.h"

namespace engine::ui {

void Dropdown::SetOptions(std::vector<std::string> options) {
  options_ = std::move(options);
  // The inner max keeps the clamp range valid when there are no options: value_ becomes 0 and the
  // caption goes blank.
  value_ = std::clamp(value_, 0, std::max(0, int(options_.size()) - 1));
  RefreshCaption();
}

void Dropdown::SetCaption(Text* caption) {
  caption_ = caption;
  RefreshCaption();
}

void Dropdown::RefreshCaption() {
  if (Text* t = caption_.Get()) t->text = value_ < int(options_.size()) ? options_[size_t(value_)] : std::string();
}

void Dropdown::SetValueWithoutNotify(int index) {
  if (options_.empty()) return;
  value_ = std::clamp(index, 0, int(options_.size()) - 1);
  RefreshCaption();
}

void Dropdown::SetValue(int index) {
  // A bad index is ignored here, while SetValueWithoutNotify clamps it. Choosing the current entry
  // again raises no event.
  if (options_.empty() || index < 0 || index >= int(options_.size())) return;
  if (index == value_) return;
  value_ = index;
  RefreshCaption();
  onValueChanged.Invoke(value_);
}

Button* Dropdown::Entry(int index) const {
  if (index < 0 || index >= int(entries_.size())) return nullptr;
  return entries_[size_t(index)].Get();
}

void Dropdown::Show() {
  if (isOpen() || !interactable || options_.empty()) return;
  Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  auto* own = gameObject().GetComponent<RectTransform>();
  if (!canvas || !own) return;
  Transform& root = canvas->transform();
  // Over everything else of the canvas: a clear blocker that closes the list, then the list.
  auto* blocker = CreateBlocker(root, name() + " Blocker", Color::Clear());
  auto* closer = blocker->gameObject().AddComponent<PointerListener>();
  // The callbacks test a Ref instead of using this: in screen space the list hangs under the
  // canvas root, not under the dropdown.
  Ref<Dropdown> self(this);
  closer->onClick = [self](const PointerEvent&) {
    if (Dropdown* d = self.Get()) d->Hide();
  };
  blocker_ = &blocker->gameObject();

  Vector2 size = own->size();
  float height = itemHeight * float(options_.size()) + 24.0f;
  Vector2 at{0, -size.y * 0.5f - height * 0.5f - 8.0f};
  if (canvas->renderMode == RenderMode::ScreenSpaceOverlay) {
    // Place it under our rectangle as seen on screen; above it if the screen ends first.
    const RectF& r = own->screenRect();
    float f = float(RenderSystem::kDesignHeight) / std::max(1.0f, canvas->referenceResolution.y);
    Vector2 ref = canvas->referenceResolution;
    float cx = (r.x + r.w * 0.5f) / f - ref.x * 0.5f;
    float top = ref.y * 0.5f - r.y / f, bottom = ref.y * 0.5f - (r.y + r.h) / f;
    at = {cx, bottom - 8.0f - height * 0.5f};
    // With a 1920-high reference, a bottom edge at -840 and a height of 354, the list would be
    // centred at -1025 and end at -1202, below -960. With the top edge at -740 it moves up to
    // -555.
    if (at.y - height * 0.5f < -ref.y * 0.5f) at.y = top + 8.0f + height * 0.5f;
  }
  Transform& listParent = canvas->renderMode == RenderMode::ScreenSpaceOverlay ? root : transform();
  auto* panel = CreatePanel(listParent, name() + " List", at, {size.x, height});
  panel->cornerRadius = theme::kCorner;
  list_ = &panel->gameObject();
  entries_.clear();
  for (size_t i = 0; i < options_.size(); ++i) {
    // Entries run down from a 12-unit margin: three of 110 make a height of 354 and centres at
    // 110, 0 and -110.
    float y = height * 0.5f - 12.0f - itemHeight * (float(i) + 0.5f);
    bool selected = int(i) == value_;
    auto* b = CreateButton(panel->transform(), "Item " + std::to_string(i), "", {0, y},
                           {size.x - 36.0f, itemHeight - 10.0f}, selected ? theme::kSecondary : Color::White());
    auto* img = b->GetComponent<Image>();
    img->outlineWidth = 0;
    img->cornerRadius = theme::kCorner * 0.6f;
    auto* label = CreateText(b->transform(), "Label", options_[i], theme::kBodySize,
                             selected ? Color::White() : theme::kText, {0, 0}, {size.x - 80.0f, itemHeight});
    label->alignment = TextAnchor::MiddleLeft;
    label->wrap = false;
    int index = int(i);
    b->onClick.AddListener([self, index] {
      if (Dropdown* d = self.Get()) {
        d->SetValue(index);
        d->Hide();
      }
    });
    entries_.emplace_back(b);
  }
}

void Dropdown::Hide() {
  for (Ref<GameObject>* r : {&list_, &blocker_}) {
    if (GameObject* go = r->Get()) {
      // Canvas::Walk skips inactive objects, so the next walk leaves the list out whenever the
      // destruction itself takes place.
      go->SetActive(false);
      Destroy(go);
    }
    *r = nullptr;
  }
  entries_.clear();
}

}  // namespace engine::ui
