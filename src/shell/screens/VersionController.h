/*
 * Writes the version into the text set in the field or, when there is none, into a label that
 * Awake creates.
 */
#pragma once
// The version label: "Version: " and the application's version.
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"

class VersionController : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> appVersionText;

  // Must fill an empty appVersionText before Start writes to it.
  void Awake() override;
  void Start() override {
    if (engine::ui::Text* t = appVersionText.Get()) t->text = "Version: " + engine::Application::version();
  }

  static void Describe(engine::Fields<VersionController>& f) {
    f.Field("appVersionText", &VersionController::appVersionText);
  }
};
