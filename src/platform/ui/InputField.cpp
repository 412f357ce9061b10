/*
 * Keeps an editable UTF-8 string and mirrors it into a text component and a placeholder. Typed
 * characters and Backspace build a changed copy and hand it to SetText, which stores it, redraws
 * and then notifies. Focus and EndEdit open and close the editing span, in step with the focus
 * that UiSystem holds; keys outside that span are ignored.
 */
#include "platform/ui/InputField.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace engine::ui {

namespace {
// U+00E9 takes the two-byte branch: 0xC0 | 3 gives 0xC3, 0x80 | 0x29 gives 0xA9. Type has already
// refused surrogates and values above 0x10FFFF.
void AppendUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xF0 | (c >> 18));
    s += char(0x80 | ((c >> 12) & 0x3F));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
}

int CodePoints(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

// The character limit and content type are applied in Type; text set here is stored as given.
void InputField::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Refresh();
  onValueChanged.Invoke(text_);
}

bool InputField::isFocused() const {
  auto* ui = UiSystem::Find();
  return ui && ui->focused() == this;
}

void InputField::Focus() {
  if (!interactable || !isActiveAndEnabled()) return;
  editing_ = true;
  UiSystem::Current().Focus(this);
  Refresh();
}

void InputField::EndEdit() {
  if (!editing_) return;
  // Cleared before the focus is released, because UiSystem::Focus calls EndEdit again on the old
  // field; that inner call then returns at once and onEndEdit fires once.
  editing_ = false;
  if (auto* ui = UiSystem::Find(); ui && ui->focused() == this) ui->Focus(nullptr);
  Refresh();
  onEndEdit.Invoke(text_);
}

void InputField::Type(char32_t c) {
  if (!editing_ || c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
  if (contentType == ContentType::IntegerNumber && !(c >= '0' && c <= '9') && !(c == '-' && text_.empty())) return;
  if (characterLimit > 0 && CodePoints(text_) >= characterLimit) return;
  std::string next = text_;
  AppendUtf8(next, c);
  SetText(next);
}

void InputField::Key(engine::Key key) {
  if (!editing_) return;
  if (key == engine::Key::Backspace && !text_.empty()) {
    std::string next = text_;
    // Steps back over continuation bytes so that a whole code point goes: for C3 A9, i moves from
    // 1 to 0.
    size_t i = next.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(next[i]) & 0xC0) == 0x80) --i;
    next.erase(i);
    SetText(next);
  } else if (key == engine::Key::Return) {
    EndEdit();
  }
}

void InputField::Refresh() {
  Text* t = textComponent_.Get();
  if (t) {
    std::string shown;
    if (contentType == ContentType::Password) shown.assign(size_t(CodePoints(text_)), '*');
    else shown = text_;
    // A blinking caret while editing.
    if (editing_ && std::fmod(Time::unscaledTime(), 1.0f) < 0.55f) shown += '|';
    if (t->text != shown) t->text = shown;
  }
  if (Text* p = placeholder_.Get()) p->SetEnabled(text_.empty() && !editing_);
}

// The caret depends on the time, so the shown text is rebuilt each frame while editing.
void InputField::Update() {
  if (editing_) Refresh();
}

void InputField::OnDisable() { EndEdit(); }

}  // namespace engine::ui
