/*
 * Builds a scene in two halves: sprites and text placed in the world, and a canvas of widgets laid
 * over them. Small components move the world objects and one ring image each frame, while the
 * widgets report through listeners that write into a shared status line or a label beside them.
 * Listeners run long after the build functions have returned, so they hold copies and Ref handles
 * instead of references to locals. Nothing here waits for input or ends the scene.
 */
#include "app/demos/UiDemoScene.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui/UI.h"

namespace engine::ui {

namespace {

// Turns by speed times frame time, so the rate doesn't depend on the frame rate: at 30 degrees per
// second a full turn takes 12 seconds.
class Spinner : public Component {
 public:
  float degreesPerSecond = 30;
  void Update() override { transform().Rotate({0, 0, degreesPerSecond * Time::deltaTime()}); }
};

// Swings the scale between 1 - amount and 1 + amount, so the default 0.12 gives 0.88 to 1.12. The
// scale is replaced on each update, not multiplied, so a local x or y scale set elsewhere on the
// same object is lost.
class Pulse : public Component {
 public:
  float speed = 3, amount = 0.12f, phase = 0;
  void Update() override {
    float s = 1 + amount * std::sin(Time::time() * speed + phase);
    transform().SetLocalScale({s, s, 1});
  }
};

// Rises and fades, then goes.
class Floater : public Component {
 public:
  float life = 1.2f;
  void Update() override {
    age_ += Time::deltaTime();
    transform().Translate({0, 1.6f * Time::deltaTime(), 0});
    // Alpha falls in a straight line, from 1 to 0.5 after 0.6 s of the default 1.2 s. The last
    // frame usually overshoots life, and the clamp keeps alpha from going below zero then.
    if (auto* t = GetComponent<WorldText>()) t->color.a = std::max(0.0f, 1 - age_ / life);
    if (age_ >= life) Destroy(&gameObject());
  }

 private:
  float age_ = 0;
};

class FillCycle : public Component {
 public:
  Ref<Image> image;
  void Update() override {
    // Maps the sine's -1 to 1 onto a fill of 0 to 1. Once the image is gone the Ref gives null and
    // the update does nothing.
    if (Image* i = image.Get()) i->fillAmount = 0.5f + 0.5f * std::sin(Time::time() * 1.3f);
  }
};

// The position is local to the parent, or a world position when there is none. The renderer is
// returned so that callers can go on to set pivot, flip or colour, and reach the object through
// it.
SpriteRenderer* AddSprite(const std::string& name, const std::string& svg, Vector3 at, Transform* parent = nullptr,
                          int order = 0) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform().SetLocalPosition(at);
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->SetSprite(svg);
  sr->sortingOrder = order;
  return sr;
}

void BuildWorld() {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<Camera>();

  AddSprite("Plate", "art/demo/plate.svg", {0, 4.0f, 0})->transform().SetLocalScale({0.9f, 0.9f, 1});
  GameObject* food = GameObject::Create("Pizza");
  food->transform().SetPosition({0, 4.0f, 0});
  food->AddComponent<Spinner>()->degreesPerSecond = 25;
  for (int i = 0; i < 6; ++i) {
    // Each slice hangs from an empty arm turned by 60 degrees times its index, so slice 2 sits at
    // 120 degrees. The slice's small offset runs along the arm's own axis and therefore points
    // outwards, and spinning the parent carries all six round together.
    GameObject* arm = GameObject::Create("Slot", &food->transform());
    arm->transform().SetLocalEulerAngles({0, 0, 60.0f * float(i)});
    auto* slice = AddSprite("Slice", "art/demo/pizza_slice.svg", {0, 0.04f, 0}, &arm->transform(), 1);
    // The pivot lies at 2 % of the picture's height, so the slice is placed and turned by its end
    // near the centre, not by its middle.
    slice->SetPivot({0.5f, 0.02f});
  }
  auto* knife = AddSprite("Knife", "art/demo/knife.svg", {-4.1f, 4.3f, 0}, nullptr, 2);
  knife->transform().SetEulerAngles({0, 0, -18});
  auto* knife2 = AddSprite("Knife mirrored", "art/demo/knife.svg", {-3.2f, 3.2f, 0}, nullptr, 2);
  knife2->transform().SetEulerAngles({0, 0, 40});
  knife2->flipX = true;
  knife2->color = Color::Hex(0xFFD9C7);

  auto* bomb = AddSprite("Bomb", "art/demo/bomb.svg", {3.9f, 3.6f, 0}, nullptr, 2);
  bomb->gameObject().AddComponent<Pulse>()->amount = 0.06f;
  // The bomb's own health bar in the world.
  Canvas* bar = CreateWorldCanvas("Bomb Health", {220, 36});
  bar->transform().SetPosition({3.9f, 4.85f, 0});
  bar->sortingOrder = 5;
  auto* health = CreateSlider(bar->transform(), "Health", {0, 0}, {220, 36}, Color::Hex(0xF0435B), false);
  // A display only: the value comes from code, and presses must not drag it.
  health->interactable = false;
  health->SetValue(0.65f);

  for (int i = 0; i < 3; ++i) {
    auto* coin = AddSprite("Coin", "art/demo/coin.svg", {2.9f + 0.8f * float(i), 6.8f - 0.3f * float(i), 0}, nullptr, 3);
    auto* p = coin->gameObject().AddComponent<Pulse>();
    // A different phase for each coin keeps the three from swelling in step.
    p->phase = float(i);
  }
  GameObject* label = GameObject::Create("Floating score");
  label->transform().SetPosition({-3.8f, 6.4f, 0});
  auto* wt = label->AddComponent<WorldText>();
  wt->text = "+25";
  wt->fontSize = 64;
  wt->bold = true;
  wt->color = Color::Hex(0xFFC83D);
  wt->outlineWidth = 4;
  wt->sortingOrder = 10;
}

void BuildInterface() {
  Canvas* canvas = CreateCanvas("Canvas");
  Transform& root = canvas->transform();

  // The tap panel: presses that no widget takes land here and pop a score where they hit.
  auto* tapPanel = CreateBlocker(root, "Tap Panel", Color::Clear());
  auto* taps = tapPanel->gameObject().AddComponent<PointerListener>();
  taps->onDown = [](const PointerEvent& e) {
    Camera* cam = Camera::main();
    if (!cam) return;
    GameObject* pop = GameObject::Create("Tap");
    // The z of 10 is the distance from the camera, which stands at z = -10, so the text lands on
    // the z = 0 plane where the sprites are.
    pop->transform().SetPosition(cam->ScreenToWorldPoint({e.position.x, e.position.y, 10}));
    auto* t = pop->AddComponent<WorldText>();
    t->text = "+1";
    t->fontSize = 56;
    t->bold = true;
    t->color = Color::Hex(0xFF8A3D);
    t->outlineWidth = 4;
    t->sortingOrder = 20;
    pop->AddComponent<Floater>();
  };

  // Top bar: lives, title, coins.
  for (int i = 0; i < 3; ++i) {
    auto* heart = CreatePicture(root, "Heart", "art/demo/heart.svg", {-460.0f + 105.0f * float(i), 870}, {90, 84});
    // Two hearts are shown full and the third as a dim, half-transparent one, like a life already
    // lost.
    heart->color = i < 2 ? Color::White() : Color(0.35f, 0.3f, 0.3f, 0.5f);
  }
  auto* title = CreateText(root, "Title", "UI demo", theme::kTitleSize, Color::White(), {30, 870}, {420, 110});
  title->bold = true;
  title->outlineWidth = 6;
  CreatePicture(root, "Coin Icon", "art/demo/coin.svg", {300, 870}, {80, 80});
  auto* coins = CreateText(root, "Coins", "1 250", 52, theme::kText, {430, 870}, {180, 90});
  coins->bold = true;
  coins->alignment = TextAnchor::MiddleLeft;

  // Three scripts.
  auto* scripts = CreatePanel(root, "Scripts", {0, -45}, {1000, 250});
  struct Line { const char* text; float y; };
  for (Line l : {Line{"The quick brown fox eats pizza", 72}, Line{"Съешь же ещё этих мягких булок", 0},
                 Line{"你好，世界！欢迎来到猫咪厨房", -72}}) {
    auto* t = CreateText(scripts->transform(), "Line", l.text, 46, theme::kText, {0, l.y}, {940, 70});
    t->wrap = false;
  }

  // Every widget.
  auto* panel = CreatePanel(root, "Widgets", {0, -565}, {1020, 750});
  Transform& p = panel->transform();
  auto* status = CreateText(p, "Status", "Tap anything", 40, theme::kText, {250, -320}, {440, 90});
  Ref<Text> statusRef(status);
  // Each listener below copies this lambda together with its Ref, so a call made after the status
  // text is destroyed is simply dropped.
  auto say = [statusRef](const std::string& s) {
    if (Text* t = statusRef.Get()) t->text = s;
  };

  auto* play = CreateButton(p, "Play", "Play", {-250, 285}, {420, 140});
  int clicks = 0;
  // The count lives in the lambda's own copy, which is why it is mutable; the local variable stays
  // 0. The first click shows 1x.
  play->onClick.AddListener([say, clicks]() mutable { say(Format("Play clicked {0}x", ++clicks)); });
  auto* locked = CreateButton(p, "Locked", "Locked", {250, 285}, {420, 140}, theme::kDisabled);
  locked->SetInteractable(false);

  auto* slider = CreateSlider(p, "Volume", {-110, 150}, {660, 56});
  slider->SetValue(0.6f);
  auto* sliderValue = CreateText(p, "Volume Value", "60 %", 44, theme::kText, {370, 150}, {200, 70});
  Ref<Text> sv(sliderValue);
  // Added after SetValue, so the starting "60 %" is written by hand above. Rounding rather than
  // cutting off turns 0.456 into 46 %.
  slider->onValueChanged.AddListener([sv](float v) {
    if (Text* t = sv.Get()) t->text = Format("{0} %", int(std::lround(v * 100)));
  });

  auto* barBack = CreateImage(p, "Bar", Color::Hex(0xF7E3C0), {-200, 30}, {520, 64});
  barBack->cornerRadius = 32;
  barBack->outlineWidth = theme::kOutlineWidth;
  // The fill is 12 units smaller than its back in both directions, leaving a 6-unit rim; its
  // corner radius is 6 less as well (32 to 26), so the curves stay parallel.
  auto* bar = CreateImage(barBack->transform(), "Bar Fill", Color::Hex(0xFFC83D), {0, 0}, {508, 52});
  bar->cornerRadius = 26;
  bar->fillMethod = FillMethod::Horizontal;
  bar->fillAmount = 0.5f;
  auto* barText = CreateText(barBack->transform(), "Bar Text", "50 %", 36, theme::kText, {0, 0}, {500, 60});
  barText->bold = true;
  auto* vbar = CreateImage(p, "Vertical", theme::kSecondary, {140, 30}, {60, 100});
  vbar->cornerRadius = 12;
  vbar->fillMethod = FillMethod::Vertical;
  vbar->fillAmount = 0.7f;
  auto* ringBack = CreateImage(p, "Timer Back", Color::Hex(0xF7E3C0), {300, 30}, {110, 110});
  ringBack->cornerRadius = 55;
  ringBack->outlineWidth = theme::kOutlineWidth;
  // Radius 49 is half of 98, which makes the square image a disc, again 6 units inside its back.
  auto* ring = CreateImage(p, "Timer", theme::kPrimary, {300, 30}, {98, 98});
  ring->cornerRadius = 49;
  ring->fillMethod = FillMethod::Radial360;
  ring->fillOrigin = 2;
  ring->fillAmount = 0.75f;
  ring->raycastTarget = false;
  // From its first update this component overwrites the 0.75 set above.
  ring->gameObject().AddComponent<FillCycle>()->image = ring;
  CreatePicture(p, "Heart Icon", "art/demo/heart.svg", {420, 30}, {80, 74});

  auto* dd = CreateDropdown(p, "Language", {"English", "Русский", "中文"}, {-250, -95}, {420, 110});
  dd->onValueChanged.AddListener([say, dd = Ref<Dropdown>(dd)](int i) {
    // The index is used directly on options(), so it has to be a valid position in that list.
    if (Dropdown* d = dd.Get()) say("Language: " + d->options()[size_t(i)]);
  });
  auto* name = CreateInputField(p, "Name", "Your name", {250, -95}, {420, 110});
  name->characterLimit = 16;
  name->onEndEdit.AddListener([say](const std::string& s) { say("Hello, " + s); });

  // Eight cards at a 150-unit pitch plus 10 give a content width of 1210, wider than the 940-unit
  // view, so there is something to scroll. Change the card count or pitch here and in the loop
  // together.
  auto* scroll = CreateScrollView(p, "Weapons", {0, -210}, {940, 110}, 8 * 150.0f + 10);
  const Color cards[4] = {theme::kPrimary, theme::kSecondary, Color::Hex(0xFFC83D), Color::Hex(0xF46FA0)};
  for (int i = 0; i < 8; ++i) {
    auto* card = CreateButton(scroll->content()->transform(), "Card", std::to_string(i + 1), {0, 0}, {130, 90},
                              cards[i % 4]);
    auto* rt = card->GetComponent<RectTransform>();
    // Both anchors sit at the middle of the content's left edge, so x is measured from there. Card
    // 0 is centred at 80 and spans 15 to 145; card 7 is centred at 1130 and ends at 1195, leaving
    // the same 15 at the right.
    rt->anchorMin = rt->anchorMax = {0, 0.5f};
    rt->anchoredPosition = {80.0f + 150.0f * float(i), 0};
    card->onClick.AddListener([say, i] { say(Format("Card {0}", i + 1)); });
  }
  scroll->SetHorizontalNormalizedPosition(0.15f);

  auto* secret = CreateInputField(p, "Password", "Password", {-250, -320}, {420, 100});
  secret->contentType = ContentType::Password;
  secret->SetText("kitten");
}

}  // namespace

void RegisterUiDemoScene() {
  SceneRegistry::Register("ui-demo", [] {
    BuildWorld();
    BuildInterface();
    return true;
  });
}

}  // namespace engine::ui
