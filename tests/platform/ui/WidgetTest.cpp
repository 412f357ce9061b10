/*
 * Drives the UI widgets as a player would, with taps, drags and typed characters, and checks the
 * values, callbacks and rectangles that result. Each test builds its widgets under root() and runs
 * a frame with Frames(1) where typed input or a changed layout has to take effect before it is
 * checked. Pointer positions are canvas units with the origin at the centre and y upwards, while
 * screenRect() gives pixels with y downwards; the canvas origin falls on pixel (540, 960). Steps
 * within a test build on the state left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"

using namespace engine::ui;

namespace {

class WidgetTest : public ui_test::UiTest {};

TEST_F(WidgetTest, ScrollViewPositionIsNormalisedAndClamped) {
  auto* scroll = CreateScrollView(root(), "S", {0, 0}, {400, 100}, 1400);
  RectTransform* content = scroll->content();
  struct Case { float set, expected, x; };
  // The travel is 1400 - 400 = 1000, and x is minus the clamped position times that, so 0.25 gives
  // -250. The 0.25 case has to stay last, because the drag below starts from where it leaves the
  // content.
  for (Case c : {Case{0.5f, 0.5f, -500}, Case{1.0f, 1.0f, -1000}, Case{1.7f, 1.0f, -1000}, Case{-3, 0, 0},
                 Case{0.25f, 0.25f, -250}}) {
    scroll->SetHorizontalNormalizedPosition(c.set);
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), c.expected) << c.set;
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, c.x) << c.set;
  }
  // Dragging left by 100 pixels moves the content by 100 units: 0.1 of the 1000 of travel
  // (without the glide a fling adds).
  scroll->inertia = false;
  Frames(1);
  Press({0, 0});
  Move({-50, 0});
  Move({-100, 0});
  Release({-100, 0});
  // 0.25 from the last case plus 100 / 1000 makes 0.35.
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.35f, 1e-3f);
  // Content narrower than the viewport cannot scroll.
  scroll->SetContentWidth(300);
  scroll->SetHorizontalNormalizedPosition(0.8f);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.0f);
  EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0.0f);
}

TEST_F(WidgetTest, DraggingAScrollViewDoesNotClickItsButtons) {
  auto* scroll = CreateScrollView(root(), "S", {0, 0}, {400, 100}, 1400);
  auto* card = CreateButton(scroll->content()->transform(), "Card", "1", {0, 0}, {100, 80});
  auto* rt = card->GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0.5f};
  rt->anchoredPosition = {150, 0};
  int clicks = 0;
  card->onClick.AddListener([&] { ++clicks; });
  // The card is at canvas x = -200 + 150 = -50.
  Tap({-50, 0});
  EXPECT_EQ(clicks, 1);
  // The release at -90 is within the card's half width of 50 whether or not the card moved along,
  // so only the drag can be what holds back the click.
  Press({-50, 0});
  Move({-90, 0});
  Release({-90, 0});
  EXPECT_EQ(clicks, 1);
  // Outside the viewport the clipped card takes nothing.
  scroll->SetHorizontalNormalizedPosition(0.0f);
  // The card's centre is now at canvas x = -200 - 100 = -300, beyond the viewport's left edge at
  // -200. The tap lands on the card itself, so clipping is what stops it.
  rt->anchoredPosition = {-100, 0};
  Tap({-300, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetTest, DropdownSelectionCallsBackWithTheIndex) {
  auto* dd = CreateDropdown(root(), "D", {"English", "Русский", "中文"}, {0, 300}, {400, 100});
  std::vector<int> changes;
  dd->onValueChanged.AddListener([&](int i) { changes.push_back(i); });
  EXPECT_EQ(dd->value(), 0);
  Tap({0, 300});
  ASSERT_TRUE(dd->isOpen());
  Frames(1);
  const engine::RectF r = dd->Entry(2)->GetComponent<RectTransform>()->screenRect();
  // Turns the centre of the entry from pixels into the canvas units Tap takes; y changes sign
  // because pixel rows run downwards.
  glm::vec2 entry{r.x + r.w / 2 - 540, 960 - (r.y + r.h / 2)};
  Tap(entry);
  EXPECT_EQ(changes, std::vector<int>{2});
  EXPECT_EQ(dd->value(), 2);
  EXPECT_FALSE(dd->isOpen());
  auto* caption = dd->GetComponentInChildren<Text>();
  EXPECT_EQ(caption->text, "中文");
  // Opening and clicking beside the list closes it without a change.
  Tap({0, 300});
  ASSERT_TRUE(dd->isOpen());
  // Left of the dropdown, which spans x from -200 to 200, but still on the canvas.
  Tap({-450, -800});
  EXPECT_FALSE(dd->isOpen());
  EXPECT_EQ(changes.size(), 1u);
  // Out-of-range selections from code are ignored.
  dd->SetValue(7);
  dd->SetValue(-1);
  EXPECT_EQ(dd->value(), 2);
  // Left open when the scene goes: nothing dangles.
  Tap({0, 300});
  EXPECT_TRUE(dd->isOpen());
}

TEST_F(WidgetTest, InputFieldTakesTypingWhileFocused) {
  auto* field = CreateInputField(root(), "Name", "Your name", {0, 0}, {400, 100});
  field->characterLimit = 5;
  std::string ended;
  field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
  engine().input().TypeText(U'x');  // not focused yet
  Frames(1);
  EXPECT_EQ(field->text(), "");
  Tap({0, 0});
  EXPECT_TRUE(field->isFocused());
  // Six characters are typed and the '!' is dropped. The five that stay take 8 bytes in UTF-8, two
  // for each Cyrillic letter.
  for (char32_t c : std::u32string(U"Кот42!")) engine().input().TypeText(c);
  Frames(1);
  EXPECT_EQ(field->text(), "Кот42");  // the limit counts characters, not bytes
  engine().input().KeyDown(engine::Key::Backspace);
  Frames(1);
  EXPECT_EQ(field->text(), "Кот4");
  engine().input().KeyDown(engine::Key::Return);
  Frames(1);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, "Кот4");

  // A password shows stars; a press elsewhere ends the editing.
  field->contentType = ContentType::Password;
  Tap({0, 0});
  // Focusing again keeps the earlier text, so this makes five characters: text() returns them as
  // typed and the label shows five stars.
  engine().input().TypeText(U'z');
  Frames(1);
  EXPECT_EQ(field->text(), "Кот4z");
  Tap({0, 500});
  EXPECT_FALSE(field->isFocused());
  Text* shown = nullptr;
  for (Text* t : field->gameObject().GetComponentsInChildren<Text>())
    if (t->gameObject().name() == "Text") shown = t;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->text, "*****");
}

TEST_F(WidgetTest, SliderFollowsThePointerAndClamps) {
  auto* slider = CreateSlider(root(), "S", {0, 0}, {400, 50});
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  Frames(1);
  // The slider runs from x = -200 to 200, so 100 gives 300 / 400 = 0.75 and -100 gives 0.25.
  Press({100, 0});  // three quarters along
  EXPECT_NEAR(slider->value(), 0.75f, 0.01f);
  Move({-100, 0});
  EXPECT_NEAR(slider->value(), 0.25f, 0.01f);
  Release({-100, 0});
  slider->SetValue(5);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  slider->wholeNumbers = true;
  slider->maxValue = 10;
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->value(), 3.0f);
  // The four calls are the press, the move and the two SetValue calls. The release at an unchanged
  // position and the new maxValue add none.
  EXPECT_EQ(values.size(), 4u);
  slider->interactable = false;
  // On an interactable slider this would land near the maximum of 10, so a value still at 3 shows
  // the tap was ignored.
  Tap({190, 0});
  EXPECT_FLOAT_EQ(slider->value(), 3.0f);
}

TEST_F(WidgetTest, AnchorsPivotsAndScalePlaceRectangles) {
  auto* panel = CreateImage(root(), "Panel", engine::Color::White(), {100, 200}, {400, 300});
  auto* corner = CreateImage(panel->transform(), "Corner", engine::Color::White(), {0, 0}, {50, 40});
  auto* crt = corner->GetComponent<RectTransform>();
  crt->anchorMin = crt->anchorMax = {1, 1};
  crt->pivot = {1, 1};
  // Stretched between the panel's left and right edges, the band's width is an offset to the
  // panel's: 400 - 20 = 380. Its bottom sits on the panel's, at canvas y = 200 - 150 = 50.
  auto* band = CreateImage(panel->transform(), "Band", engine::Color::White(), {0, 0}, {-20, 60});
  auto* brt = band->GetComponent<RectTransform>();
  brt->anchorMin = {0, 0};
  brt->anchorMax = {1, 0};
  brt->pivot = {0.5f, 0};
  Frames(1);
  // The panel's top-right corner is at canvas (300, 350): pixel (840, 610).
  auto cr = crt->screenRect();
  EXPECT_FLOAT_EQ(cr.x + cr.w, 840.0f);
  EXPECT_FLOAT_EQ(cr.y, 610.0f);
  EXPECT_FLOAT_EQ(cr.w, 50.0f);
  auto br = brt->screenRect();
  EXPECT_FLOAT_EQ(br.w, 380.0f);
  EXPECT_FLOAT_EQ(br.y + br.h, 960.0f - 50.0f);
  EXPECT_FLOAT_EQ(brt->size().x, 380.0f);
  // Scaling the panel about its pivot scales its children with it.
  panel->transform().SetLocalScale({0.5f, 0.5f, 1});
  Frames(1);
  cr = crt->screenRect();
  // The panel's centre stays at pixel 540 + 100 = 640 and its half width shrinks from 200 to 100.
  EXPECT_FLOAT_EQ(cr.x + cr.w, 640.0f + 100.0f);
  EXPECT_FLOAT_EQ(cr.w, 25.0f);
}

}  // namespace
