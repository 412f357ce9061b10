/*
 * Keeps one window's labelled entries and runs the callbacks stored in them. The Add methods build
 * an entry and pass it to Put, which replaces the one with the same label or appends. Lookups by
 * label go through entries(), which first drops entries whose owner is gone, so an index holds
 * just until the list next changes. Since a callback may itself change the list, the function is
 * copied out of its entry before Guarded runs it.
 */
#include "platform/render/DebugWindow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <sstream>

#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace engine {

// The label comes by value: the readings pass an entry's own label, and the call may erase that
// entry before the log line needs it.
template <typename F>
void DebugWindow::Guarded(std::string label, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error(Format("Error in debug window '{0}', entry '{1}': {2}", title_, label, e.what()));
  } catch (...) {
    Log::Error(Format("Error in debug window '{0}', entry '{1}': unknown error", title_, label));
  }
}

namespace {
DebugWindow::Entry Blank(DebugWindow::Kind kind, std::string label) {
  DebugWindow::Entry e;
  e.kind = kind;
  e.label = std::move(label);
  return e;
}
}  // namespace

void DebugWindow::Put(Entry entry, const Object* owner) {
  entry.owner = const_cast<Object*>(owner);
  // Kept apart from the reference, so that Live can tell an entry that never had an owner from one
  // whose owner has gone.
  entry.owned = owner != nullptr;
  for (Entry& e : entries_) {
    if (e.label == entry.label) {
      // The replacement takes the old entry's place, so the order stays. Empty labels count too:
      // of two texts added under "", the second replaces the first.
      e = std::move(entry);
      return;
    }
  }
  entries_.push_back(std::move(entry));
}

const std::vector<DebugWindow::Entry>& DebugWindow::entries() {
  std::erase_if(entries_, [](const Entry& e) { return !e.Live(); });
  return entries_;
}

void DebugWindow::AddToggle(std::string label, std::function<bool()> get, std::function<void(bool)> set,
                            const Object* owner) {
  Entry e = Blank(Kind::Toggle, std::move(label));
  e.getFlag = std::move(get);
  e.setFlag = std::move(set);
  Put(std::move(e), owner);
}

void DebugWindow::AddButton(std::string label, std::function<void()> onClick, const Object* owner) {
  Entry e = Blank(Kind::Button, std::move(label));
  e.onClick = std::move(onClick);
  Put(std::move(e), owner);
}

void DebugWindow::AddText(std::string label, std::function<std::string()> text, const Object* owner) {
  Entry e = Blank(Kind::Text, std::move(label));
  e.text = std::move(text);
  Put(std::move(e), owner);
}

void DebugWindow::AddSlider(std::string label, float min, float max, std::function<float()> get,
                            std::function<void(float)> set, const Object* owner) {
  Entry e = Blank(Kind::Slider, std::move(label));
  e.getValue = std::move(get);
  e.setValue = std::move(set);
  // Bounds given as 10, 0 are stored as 0, 10; std::clamp in Slide needs them in order.
  e.min = std::min(min, max);
  e.max = std::max(min, max);
  Put(std::move(e), owner);
}

bool DebugWindow::Remove(std::string_view label) {
  return std::erase_if(entries_, [label](const Entry& e) { return e.label == label; }) > 0;
}

std::optional<size_t> DebugWindow::IndexOf(std::string_view label) {
  const std::vector<Entry>& live = entries();
  for (size_t i = 0; i < live.size(); ++i) {
    if (live[i].label == label) return i;
  }
  return std::nullopt;
}

bool DebugWindow::Press(std::string_view label) {
  auto i = IndexOf(label);
  if (!i) return false;
  // The caller's view may point into the very entry that the callback removes, so the name is
  // copied first.
  const std::string name(label);
  if (entries_[*i].kind == Kind::Button) {
    if (auto click = entries_[*i].onClick) Guarded(name, [&] { click(); });
    return true;
  }
  if (entries_[*i].kind != Kind::Toggle) return false;
  // A toggle with no getter, or one whose getter throws, reads as off, so pressing it asks for on.
  bool on = FlagAt(*i);
  SetToggle(name, !on);  // found again: reading it may have changed the entries
  return true;
}

bool DebugWindow::SetToggle(std::string_view label, bool on) {
  auto i = IndexOf(label);
  if (!i || entries_[*i].kind != Kind::Toggle) return false;
  if (auto set = entries_[*i].setFlag) Guarded(std::string(label), [&] { set(on); });
  return true;
}

bool DebugWindow::Slide(std::string_view label, float value) {
  auto i = IndexOf(label);
  if (!i || entries_[*i].kind != Kind::Slider) return false;
  const Entry& e = entries_[*i];
  // NaN would pass through std::clamp unchanged, so it becomes the lower bound. With a range of 0
  // to 10, 12 gives 10 and NaN gives 0.
  value = std::isnan(value) ? e.min : std::clamp(value, e.min, e.max);
  if (auto set = e.setValue) Guarded(std::string(label), [&] { set(value); });
  return true;
}

std::optional<std::string> DebugWindow::Read(std::string_view label) {
  auto i = IndexOf(label);
  if (!i) return std::nullopt;
  switch (entries_[*i].kind) {
    case Kind::Text: return TextAt(*i);
    case Kind::Toggle: return FlagAt(*i) ? "on" : "off";
    case Kind::Slider: {
      std::ostringstream out;
      // The stream's default precision gives six significant digits: 0.5 reads "0.5", 1234567
      // reads "1.23457e+06".
      out << ValueAt(*i);
      return out.str();
    }
    case Kind::Button: break;
  }
  return std::nullopt;
}

// Readings for drawing. A callback may add or remove entries, so each works on copies
// of the function and label.

bool DebugWindow::FlagAt(size_t i) {
  bool on = false;
  if (i < entries_.size() && entries_[i].getFlag) {
    auto get = entries_[i].getFlag;
    Guarded(entries_[i].label, [&] { on = get(); });
  }
  return on;
}

std::string DebugWindow::TextAt(size_t i) {
  std::string text;
  if (i < entries_.size() && entries_[i].text) {
    auto fn = entries_[i].text;
    Guarded(entries_[i].label, [&] { text = fn(); });
  }
  return text;
}

float DebugWindow::ValueAt(size_t i) {
  if (i >= entries_.size()) return 0;
  // The lower bound stands in when there is no getter or it throws.
  float value = entries_[i].min;
  if (auto get = entries_[i].getValue) Guarded(entries_[i].label, [&] { value = get(); });
  return value;
}

}  // namespace engine
