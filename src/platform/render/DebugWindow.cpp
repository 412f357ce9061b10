#include "platform/render/DebugWindow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <sstream>

#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace engine {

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

DebugWindow::Entry& DebugWindow::Put(Entry entry) {
  for (Entry& e : entries_) {
    if (e.label == entry.label) return e = std::move(entry);
  }
  return entries_.emplace_back(std::move(entry));
}

void DebugWindow::AddToggle(std::string label, std::function<bool()> get, std::function<void(bool)> set) {
  Entry e = Blank(Kind::Toggle, std::move(label));
  e.getFlag = std::move(get);
  e.setFlag = std::move(set);
  Put(std::move(e));
}

void DebugWindow::AddButton(std::string label, std::function<void()> onClick) {
  Entry e = Blank(Kind::Button, std::move(label));
  e.onClick = std::move(onClick);
  Put(std::move(e));
}

void DebugWindow::AddText(std::string label, std::function<std::string()> text) {
  Entry e = Blank(Kind::Text, std::move(label));
  e.text = std::move(text);
  Put(std::move(e));
}

void DebugWindow::AddSlider(std::string label, float min, float max, std::function<float()> get,
                            std::function<void(float)> set) {
  Entry e = Blank(Kind::Slider, std::move(label));
  e.getValue = std::move(get);
  e.setValue = std::move(set);
  e.min = std::min(min, max);
  e.max = std::max(min, max);
  Put(std::move(e));
}

bool DebugWindow::Remove(std::string_view label) {
  return std::erase_if(entries_, [label](const Entry& e) { return e.label == label; }) > 0;
}

DebugWindow::Entry* DebugWindow::Find(std::string_view label, Kind kind) {
  for (Entry& e : entries_) {
    if (e.label == label && e.kind == kind) return &e;
  }
  return nullptr;
}

bool DebugWindow::Press(std::string_view label) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].label != label) continue;
    if (entries_[i].kind == Kind::Button) {
      ClickAt(i);
      return true;
    }
    if (entries_[i].kind == Kind::Toggle) {
      SetFlagAt(i, !FlagAt(i));
      return true;
    }
  }
  return false;
}

bool DebugWindow::Slide(std::string_view label, float value) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].label == label && entries_[i].kind == Kind::Slider) {
      SetValueAt(i, value);
      return true;
    }
  }
  return false;
}

std::optional<std::string> DebugWindow::Read(std::string_view label) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].label != label) continue;
    switch (entries_[i].kind) {
      case Kind::Text: return TextAt(i);
      case Kind::Toggle: return FlagAt(i) ? "on" : "off";
      case Kind::Slider: {
        std::ostringstream out;
        out << ValueAt(i);
        return out.str();
      }
      case Kind::Button: break;
    }
  }
  return std::nullopt;
}

// A callback may add or remove entries, so each call works on copies of the function and label.

bool DebugWindow::FlagAt(size_t i) {
  bool on = false;
  if (auto get = entries_.at(i).getFlag) Guarded(entries_[i].label, [&] { on = get(); });
  return on;
}

void DebugWindow::SetFlagAt(size_t i, bool on) {
  if (auto set = entries_.at(i).setFlag) Guarded(entries_[i].label, [&] { set(on); });
}

void DebugWindow::ClickAt(size_t i) {
  if (auto click = entries_.at(i).onClick) Guarded(entries_[i].label, [&] { click(); });
}

std::string DebugWindow::TextAt(size_t i) {
  std::string text;
  if (auto fn = entries_.at(i).text) Guarded(entries_[i].label, [&] { text = fn(); });
  return text;
}

float DebugWindow::ValueAt(size_t i) {
  float value = entries_.at(i).min;
  if (auto get = entries_[i].getValue) Guarded(entries_[i].label, [&] { value = get(); });
  return value;
}

void DebugWindow::SetValueAt(size_t i, float value) {
  const Entry& e = entries_.at(i);
  value = std::isnan(value) ? e.min : std::clamp(value, e.min, e.max);
  if (auto set = e.setValue) Guarded(e.label, [&] { set(value); });
}

}  // namespace engine
