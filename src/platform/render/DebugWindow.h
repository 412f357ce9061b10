#pragma once
// One testers' window of simple entries: toggles, buttons, texts and sliders. Game code
// fills it without ImGui; the debug overlay draws it. Every callback runs guarded: an
// error is logged with the window and entry, and the window goes on.
// Adding under a label that exists replaces that entry, so a scene that registers again
// on reload does not double its entries. An entry given an `owner` (the component whose
// members its callbacks use) goes when the owner is destroyed.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

class DebugWindow {
 public:
  enum class Kind { Toggle, Button, Text, Slider };
  struct Entry {
    Kind kind = Kind::Text;
    std::string label;
    std::function<bool()> getFlag;
    std::function<void(bool)> setFlag;
    std::function<void()> onClick;
    std::function<std::string()> text;
    std::function<float()> getValue;
    std::function<void(float)> setValue;
    float min = 0, max = 1;
    Ref<Object> owner;
    bool owned = false;
    bool Live() const { return !owned || owner; }
  };

  explicit DebugWindow(std::string title) : title_(std::move(title)) {}

  const std::string& title() const { return title_; }
  // Drawn while open and the overlay shows; a new window starts closed.
  bool open() const { return open_; }
  void SetOpen(bool open) { open_ = open; }

  void AddToggle(std::string label, std::function<bool()> get, std::function<void(bool)> set,
                 const Object* owner = nullptr);
  void AddButton(std::string label, std::function<void()> onClick, const Object* owner = nullptr);
  // Shown as "label: text", or the text alone when the label is empty.
  void AddText(std::string label, std::function<std::string()> text, const Object* owner = nullptr);
  void AddSlider(std::string label, float min, float max, std::function<float()> get,
                 std::function<void(float)> set, const Object* owner = nullptr);
  bool Remove(std::string_view label);
  void Clear() { entries_.clear(); }
  // The live entries, in the order added (those of destroyed owners are dropped here).
  const std::vector<Entry>& entries();

  // What a tester's hand does, for the overlay and for tests, found by label. Each
  // returns false (or nothing) when no entry of that kind has the label.
  // Clicks a button or flips a toggle.
  bool Press(std::string_view label);
  bool SetToggle(std::string_view label, bool on);
  // Moves a slider (clamped to its range).
  bool Slide(std::string_view label, float value);
  // A text entry's text, a toggle's "on"/"off", a slider's value.
  std::optional<std::string> Read(std::string_view label);

  // Readings by position, as the overlay draws them (a position that is gone reads empty).
  bool FlagAt(size_t i);
  std::string TextAt(size_t i);
  float ValueAt(size_t i);

 private:
  void Put(Entry entry, const Object* owner);
  std::optional<size_t> IndexOf(std::string_view label);  // labels are unique
  template <typename F>
  void Guarded(std::string label, F&& call);

  std::string title_;
  bool open_ = false;
  std::vector<Entry> entries_;
};

}  // namespace engine
