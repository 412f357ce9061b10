/*
 * Drives debug windows through their labels instead of drawn widgets: Press, SetToggle and Slide
 * act on an entry and Read returns its text. Entries hold callbacks into the test's local
 * variables, so each test sees the effect of a call in those variables. The later tests cover
 * entries that vanish or throw, the overlay without a display, and the window the engine registers
 * for itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixtures/TestSupport.h"
#include "platform/core/Time.h"
#include "platform/render/DebugOverlay.h"

namespace {

class DebugOverlayTest : public testing_support::EngineTest {
 protected:
  engine::DebugOverlay& overlay() { return engine::DebugOverlay::Of(engine()); }
};

// The testers' window of the game in miniature: a switch, a reward button, a counter.
TEST_F(DebugOverlayTest, EntriesWorkThroughTheWindowWithoutImGui) {
  bool immortal = false;
  int gold = 0;
  engine::DebugWindow& w = overlay().Window("Overview");
  w.AddToggle("immortality", [&] { return immortal; }, [&](bool on) { immortal = on; });
  w.AddButton("+40 gold", [&] { gold += 40; });
  w.AddText("gold", [&] { return std::to_string(gold); });
  w.AddSlider("speed", 0.5f, 2.0f, [] { return 1.0f; }, [](float) {});
  ASSERT_EQ(w.entries().size(), 4u);
  EXPECT_EQ(w.entries()[0].kind, engine::DebugWindow::Kind::Toggle);
  EXPECT_EQ(w.entries()[1].kind, engine::DebugWindow::Kind::Button);
  EXPECT_EQ(w.entries()[2].kind, engine::DebugWindow::Kind::Text);

  EXPECT_TRUE(w.Press("+40 gold"));
  EXPECT_TRUE(w.Press("+40 gold"));
  EXPECT_EQ(gold, 80);
  EXPECT_EQ(w.Read("gold"), "80");

  EXPECT_EQ(w.Read("immortality"), "off");
  // A press on a toggle reads the current value and hands the setter its opposite, here off to on.
  EXPECT_TRUE(w.Press("immortality"));
  EXPECT_TRUE(immortal);
  EXPECT_EQ(w.Read("immortality"), "on");
  // SetToggle asks for a state rather than a flip, so asking for on while it is already on must
  // leave it on.
  EXPECT_TRUE(w.SetToggle("immortality", true));
  EXPECT_TRUE(immortal);
  EXPECT_TRUE(w.SetToggle("immortality", false));
  EXPECT_FALSE(immortal);

  // Nothing answers a label it does not have, or a press on a text.
  EXPECT_FALSE(w.Press("gold"));
  EXPECT_FALSE(w.Press("+400 gold"));
  EXPECT_EQ(w.Read("+400 gold"), std::nullopt);
  EXPECT_FALSE(w.Slide("gold", 1));
  // A button is not a toggle: the call is refused and the reward does not run, so gold stays at 80
  // below.
  EXPECT_FALSE(w.SetToggle("+40 gold", true));
  EXPECT_EQ(gold, 80);

  // The same window is found again by its title.
  EXPECT_EQ(&overlay().Window("Overview"), &w);
  EXPECT_EQ(overlay().FindWindow("Overview"), &w);
}

TEST_F(DebugOverlayTest, AddingUnderALabelReplacesAndRemoveTakesItAway) {
  engine::DebugWindow& w = overlay().Window("Overview");
  int first = 0, second = 0;
  w.AddButton("reward", [&] { ++first; });
  w.AddText("note", [] { return std::string("x"); });
  w.AddButton("reward", [&] { ++second; });  // the scene registered again
  ASSERT_EQ(w.entries().size(), 2u);
  // The replacement takes the old entry's place. Had it been appended, "note" would now come
  // first.
  EXPECT_EQ(w.entries()[0].label, "reward");
  w.Press("reward");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  EXPECT_TRUE(w.Remove("reward"));
  EXPECT_FALSE(w.Remove("reward"));
  EXPECT_FALSE(w.Press("reward"));
  EXPECT_EQ(w.entries().size(), 1u);
}

TEST_F(DebugOverlayTest, EntriesOfADestroyedOwnerGo) {
  engine::DebugWindow& w = overlay().Window("Overview");
  engine::GameObject* controller = Make("level controller");
  bool immortal = false;
  // The last argument names the owner whose destruction takes the entry away. The text below has
  // no owner and must survive.
  w.AddToggle("immortality", [&] { return immortal; }, [&](bool on) { immortal = on; }, controller);
  w.AddText("version", [] { return std::string("1"); });
  EXPECT_TRUE(w.Press("immortality"));
  engine::Destroy(controller);
  // The entry is expected gone only after a frame has run following Destroy.
  Frames(1);
  EXPECT_FALSE(w.Press("immortality"));
  EXPECT_EQ(w.Read("immortality"), std::nullopt);
  ASSERT_EQ(w.entries().size(), 1u);
  EXPECT_EQ(w.entries()[0].label, "version");
  EXPECT_TRUE(immortal);  // only the one press before
}

TEST_F(DebugOverlayTest, SlidersClampToTheirRange) {
  engine::DebugWindow& w = overlay().Window("Tuning");
  float value = 1;
  w.AddSlider("speed", 2.0f, 0.5f, [&] { return value; }, [&](float v) { value = v; });  // range either way round
  // With the bounds put in order as 0.5 to 2, 9 is stored as 2 and -1 as 0.5. NaN compares false
  // with both bounds, so an ordinary clamp would let it through; here it must end up at the lower
  // bound.
  struct Case {
    float given, stored;
  } cases[] = {{1.5f, 1.5f}, {9.0f, 2.0f}, {-1.0f, 0.5f}, {std::numeric_limits<float>::quiet_NaN(), 0.5f}};
  for (const Case& c : cases) {
    EXPECT_TRUE(w.Slide("speed", c.given));
    EXPECT_EQ(value, c.stored) << c.given;
  }
  // The last case left 0.5 in the variable, and Read shows it without trailing zeros.
  EXPECT_EQ(w.Read("speed"), "0.5");
}

TEST_F(DebugOverlayTest, AFailingEntryIsLoggedAndTheWindowGoesOn) {
  testing_support::LogCapture log;
  engine::DebugWindow& w = overlay().Window("Overview");
  int presses = 0;
  w.AddButton("broken", [] { throw std::runtime_error("no level controller"); });
  w.AddText("broken text", []() -> std::string { throw std::runtime_error("gone"); });
  // With a null setter a press is still accepted, but the value cannot change.
  w.AddToggle("no setter", [] { return true; }, nullptr);
  // The entry removes itself while its own callback is running, so Press cannot count on the entry
  // still being there when the callback returns.
  w.AddButton("self-removing", [&] {
    ++presses;
    overlay().Window("Overview").Remove("self-removing");
  });
  // A toggle whose reading removes it is flipped by nobody.
  bool flipped = false;
  // Remove returns true, so this reading says "on" just as the entry disappears. Press must notice
  // that before it calls the setter with false.
  w.AddToggle("vanishing", [&] { return overlay().Window("Overview").Remove("vanishing"); },
              [&](bool) { flipped = true; });
  // The result says that the label was found, not that the callback succeeded; the exception goes
  // to the log and does not reach the caller.
  EXPECT_TRUE(w.Press("broken"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Error in debug window 'Overview', entry 'broken': no level controller"), 1);
  // A text that throws reads as empty, while nullopt is kept for a label that does not exist.
  EXPECT_EQ(w.Read("broken text"), "");
  EXPECT_TRUE(log.Has("entry 'broken text': gone"));
  EXPECT_TRUE(w.Press("no setter"));
  EXPECT_EQ(w.Read("no setter"), "on");
  EXPECT_TRUE(w.Press("self-removing"));
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(w.Press("self-removing"));
  EXPECT_TRUE(w.Press("vanishing"));
  EXPECT_FALSE(flipped);
  EXPECT_FALSE(w.Press("vanishing"));
}

TEST_F(DebugOverlayTest, HeadlessOverlayKeepsWindowsButDrawsNothing) {
  EXPECT_FALSE(overlay().active());
  int reads = 0;
  engine::DebugWindow& w = overlay().Window("Overview");
  // The callback counts its own calls, so a count of zero after the frames shows that nobody tried
  // to draw the text.
  w.AddText("reads", [&] { return std::to_string(++reads); });
  EXPECT_FALSE(w.open());
  // Show does two things: it opens this window and makes the overlay as a whole visible.
  overlay().Show("Overview");
  EXPECT_TRUE(w.open());
  EXPECT_TRUE(overlay().visible());
  Frames(3);
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(overlay().windowCount(), 2u);  // the engine's own and this one
  EXPECT_TRUE(overlay().RemoveWindow("Overview"));
  EXPECT_FALSE(overlay().RemoveWindow("Overview"));
  EXPECT_EQ(overlay().FindWindow("Overview"), nullptr);
  EXPECT_EQ(&engine::DebugOverlay::Of(engine()), &overlay());
}

TEST_F(DebugOverlayTest, TheEngineWindowCountsFramesAndSetsTheTimeScale) {
  engine::DebugWindow* w = overlay().FindWindow("Engine");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(overlay().frameRate(), 0.0f);  // nothing measured yet
  Frames(60);
  // So tight a tolerance holds only if the rate follows the engine's own frame times and not the
  // speed of the machine.
  EXPECT_NEAR(overlay().frameRate(), 60.0f, 0.01f);
  EXPECT_EQ(w->Read("fps"), "60.0");
  EXPECT_TRUE(w->Slide("time scale", 0.5f));
  EXPECT_EQ(engine::Time::timeScale(), 0.5f);
  // The slider's upper bound is 2, so 7 is accepted but stored as 2.
  EXPECT_TRUE(w->Slide("time scale", 7.0f));
  EXPECT_EQ(engine::Time::timeScale(), 2.0f);
}

}  // namespace
