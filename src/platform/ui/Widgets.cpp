/*
 * Builds UI elements as game objects with their components attached, and returns the component a
 * caller is most likely to adjust next. Child elements go through CreateElement, which centres
 * them on the parent, and nearly all visible ones through CreateImage or CreateText; the composite
 * controls then add their behaviour component to the background image's object and hang labels,
 * fills or arrows below it. Inner parts that must follow their parent's size get their anchors
 * from AddRect or Stretch instead of a fixed size. Nothing is kept between calls.
 */
#include "platform/ui/Widgets.h"

#include "platform/core/Transform.h"

namespace engine::ui {

Canvas* CreateCanvas(const std::string& name, RenderMode mode, int sortingOrder) {
  GameObject* go = GameObject::Create(name);
  go->AddComponent<RectTransform>();
  auto* canvas = go->AddComponent<Canvas>();
  canvas->renderMode = mode;
  canvas->sortingOrder = sortingOrder;
  return canvas;
}

// The size stays in canvas units and the object's scale brings it down to world units. With 100
// units per world unit the scale is 0.01, so a canvas of 1920 by 1080 measures 19.2 by 10.8 in the
// world.
Canvas* CreateWorldCanvas(const std::string& name, Vector2 size, float unitsPerWorld) {
  GameObject* go = GameObject::Create(name);
  auto* rt = go->AddComponent<RectTransform>();
  rt->sizeDelta = size;
  // Zero or a negative density would give an infinite or mirrored scale, so it falls back to 0.01,
  // the same result as the default of 100.
  float s = unitsPerWorld > 0 ? 1.0f / unitsPerWorld : 0.01f;
  go->transform().SetLocalScale({s, s, s});
  auto* canvas = go->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::WorldSpace;
  return canvas;
}

// Places an object by all five layout values, overwriting whatever was set before. When the two
// anchors are equal, size is the element's own size; when they are apart, it is added to the
// stretched span, so a negative size insets the element.
RectTransform* AddRect(GameObject& object, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size,
                       Vector2 pivot) {
  auto* rt = object.GetComponent<RectTransform>();
  // An existing RectTransform is reused, so this may be called again on an object that already has
  // one.
  if (!rt) rt = object.AddComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  rt->pivot = pivot;
  return rt;
}

GameObject* CreateElement(Transform& parent, const std::string& name, Vector2 position, Vector2 size) {
  GameObject* go = GameObject::Create(name, &parent);
  AddRect(*go, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  return go;
}

Image* CreateImage(Transform& parent, const std::string& name, const Color& color, Vector2 position, Vector2 size) {
  auto* img = CreateElement(parent, name, position, size)->AddComponent<Image>();
  img->color = color;
  return img;
}

// The image is drawn from the svg with its proportions kept, so it may fill less than the given
// size. It is no raycast target: a picture laid over a button does not take the button's pointer
// events.
Image* CreatePicture(Transform& parent, const std::string& name, const std::string& svg, Vector2 position,
                     Vector2 size) {
  auto* img = CreateImage(parent, name, Color::White(), position, size);
  img->SetSprite(svg);
  img->preserveAspect = true;
  img->raycastTarget = false;
  return img;
}

Image* CreatePanel(Transform& parent, const std::string& name, Vector2 position, Vector2 size) {
  auto* img = CreateImage(parent, name, theme::kPanel, position, size);
  // The corner is half as large again as on buttons: 28 * 1.5 = 42 units.
  img->cornerRadius = theme::kCorner * 1.5f;
  img->outlineWidth = theme::kOutlineWidth;
  return img;
}

Text* CreateText(Transform& parent, const std::string& name, const std::string& text, int fontSize,
                 const Color& color, Vector2 position, Vector2 size) {
  auto* t = CreateElement(parent, name, position, size)->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->color = color;
  return t;
}

namespace {
Text* StretchedLabel(Transform& parent, const std::string& text, int size, const Color& color) {
  // Position and size are placeholders here, because Stretch on the next line replaces the centred
  // layout with one that follows the parent.
  auto* t = CreateText(parent, "Label", text, size, color, {0, 0}, {0, 0});
  t->GetComponent<RectTransform>()->Stretch();
  return t;
}
}  // namespace

// The background image and the Button share one object, so the returned button's game object also
// carries the Image for later restyling.
Button* CreateButton(Transform& parent, const std::string& name, const std::string& label, Vector2 position,
                     Vector2 size, const Color& color) {
  auto* img = CreateImage(parent, name, color, position, size);
  img->cornerRadius = theme::kCorner;
  img->outlineWidth = theme::kOutlineWidth;
  auto* button = img->gameObject().AddComponent<Button>();
  // An empty label creates no text child at all, which leaves the face free for a picture; code
  // that looks for a label must expect none.
  if (!label.empty()) {
    auto* t = StretchedLabel(img->transform(), label, theme::kBodySize + 4, Color::White());
    t->bold = true;
    t->outlineWidth = 3;
    t->outlineColor = theme::kOutline;
  }
  return button;
}

// Builds a track with a fill and, if asked, a handle, each inside its own stretched area. The
// areas set the limits within which the Slider moves the two parts, so the insets below decide
// where the ends of the range lie.
Slider* CreateSlider(Transform& parent, const std::string& name, Vector2 position, Vector2 size, const Color& fill,
                     bool withHandle) {
  auto* track = CreateImage(parent, name, Color::Hex(0xF7E3C0), position, size);
  // Half the height as radius makes the track's ends full half circles.
  track->cornerRadius = size.y * 0.5f;
  track->outlineWidth = theme::kOutlineWidth;
  auto* slider = track->gameObject().AddComponent<Slider>();
  // The fill sits inside the outline.
  GameObject* area = GameObject::Create("Fill Area", &track->transform());
  // The negative size takes 6 units off each side: a track of 400 by 40 leaves a fill area of 388
  // by 28.
  AddRect(*area, {0, 0}, {1, 1}, {0, 0}, {-2 * theme::kOutlineWidth, -2 * theme::kOutlineWidth});
  auto* f = CreateImage(area->transform(), "Fill", fill, {0, 0}, {0, 0});
  // The radius shrinks by the same inset, which keeps the two curves parallel: a height of 40
  // gives 20 for the track and 14 for the fill. The height should stay above twice the outline
  // width, or this reaches zero or less.
  f->cornerRadius = size.y * 0.5f - theme::kOutlineWidth;
  // Fill and handle let pointer events through to the track, whose object holds the Slider.
  f->raycastTarget = false;
  slider->SetFillRect(f->GetComponent<RectTransform>());
  if (withHandle) {
    GameObject* handleArea = GameObject::Create("Handle Slide Area", &track->transform());
    // Half the track's height comes off each end, so the handle's centre travels between the
    // centres of the rounded ends: 400 by 40 leaves 360 units of travel.
    AddRect(*handleArea, {0, 0}, {1, 1}, {0, 0}, {-size.y, 0});
    auto* h = CreateImage(handleArea->transform(), "Handle", Color::White(), {0, 0}, {size.y * 1.3f, size.y * 0.3f});
    // 0.65 is half of the 1.3 used for the handle's width, which rounds its sides fully.
    h->cornerRadius = size.y * 0.65f;
    h->outlineWidth = theme::kOutlineWidth;
    h->raycastTarget = false;
    auto* hr = h->GetComponent<RectTransform>();
    hr->sizeDelta = {size.y * 1.3f, size.y * 0.3f};
    slider->SetHandleRect(hr);
  }
  return slider;
}

// The content is returned only through the ScrollRect; callers put their items under it.
ScrollRect* CreateScrollView(Transform& parent, const std::string& name, Vector2 position, Vector2 size,
                             float contentWidth) {
  auto* back = CreateImage(parent, name, Color::Hex(0xF7E3C0), position, size);
  back->cornerRadius = theme::kCorner;
  auto* scroll = back->gameObject().AddComponent<ScrollRect>();
  GameObject* content = GameObject::Create("Content", &back->transform());
  // The content is pinned to the left edge, takes the full height of the view and has its pivot on
  // the left, so a change of width grows it to the right. Its width is independent of the view's
  // and may exceed it, which is what gives room to scroll.
  auto* rt = AddRect(*content, {0, 0}, {0, 1}, {0, 0}, {contentWidth, 0}, {0, 0.5f});
  scroll->SetContent(rt);
  return scroll;
}

Dropdown* CreateDropdown(Transform& parent, const std::string& name, std::vector<std::string> options,
                         Vector2 position, Vector2 size) {
  auto* img = CreateImage(parent, name, Color::White(), position, size);
  img->cornerRadius = theme::kCorner;
  img->outlineWidth = theme::kOutlineWidth;
  auto* dd = img->gameObject().AddComponent<Dropdown>();
  // Caption and arrow share the width by the box's height. In a box of 400 by 80 the caption is
  // 304 wide and centred at -28, so it starts 20 units from the left edge and ends at 124; the
  // arrow's 80-unit square is centred at 160, against the right edge.
  auto* caption = CreateText(img->transform(), "Label", "", theme::kBodySize, theme::kText, {-size.y * 0.35f, 0},
                             {size.x - size.y * 1.2f, size.y});
  caption->alignment = TextAnchor::MiddleLeft;
  caption->wrap = false;
  auto* arrow = CreateText(img->transform(), "Arrow", "\xE2\x96\xBC", theme::kBodySize - 8, theme::kPrimary,
                           {size.x * 0.5f - size.y * 0.5f, 0}, {size.y, size.y});
  (void)arrow;
  // The caption is handed over before the options, so the Dropdown already knows its text when the
  // options arrive.
  dd->SetCaption(caption);
  dd->SetOptions(std::move(options));
  return dd;
}

InputField* CreateInputField(Transform& parent, const std::string& name, const std::string& placeholder,
                             Vector2 position, Vector2 size) {
  auto* img = CreateImage(parent, name, Color::White(), position, size);
  img->cornerRadius = theme::kCorner * 0.6f;
  img->outlineWidth = theme::kOutlineWidth;
  auto* field = img->gameObject().AddComponent<InputField>();
  // Leaves 30 units free on each side: a field 600 wide has 540 for its text. Placeholder and
  // typed text use the same rectangle and alignment, so the text does not jump when one replaces
  // the other.
  Vector2 inner{size.x - 60, size.y};
  auto* ph = CreateText(img->transform(), "Placeholder", placeholder, theme::kBodySize, theme::kDisabled, {0, 0}, inner);
  ph->alignment = TextAnchor::MiddleLeft;
  ph->wrap = false;
  auto* t = CreateText(img->transform(), "Text", "", theme::kBodySize, theme::kText, {0, 0}, inner);
  t->alignment = TextAnchor::MiddleLeft;
  t->wrap = false;
  field->SetPlaceholder(ph);
  field->SetTextComponent(t);
  return field;
}

// Only siblings drawn before it are covered, so create it before the dialog that should stay
// usable above it.
Image* CreateBlocker(Transform& parent, const std::string& name, const Color& color) {
  auto* img = CreateImage(parent, name, color, {0, 0}, {0, 0});
  img->GetComponent<RectTransform>()->Stretch();
  img->raycastTarget = true;
  return img;
}

}  // namespace engine::ui
