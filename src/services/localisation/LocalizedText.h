#pragma once
// A 2D text that shows the current language's text for its key, in the
// language's font, and follows every language change.
#include <functional>
#include <string>

#include "platform/Engine.h"
#include "platform/data/Fields.h"

class LocalizedText : public engine::Component {
 public:
  std::string key;
  // Run after every fill (the home screen appends the level number).
  std::function<void()> onLoadedLocalization;

  void SetTextValues();

  void Start() override;
  void OnDestroy() override;

  static void Describe(engine::Fields<LocalizedText>& f) { f.Field("key", &LocalizedText::key); }

 private:
  int subscription_ = 0;
};
