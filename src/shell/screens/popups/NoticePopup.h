#pragma once
// A panel with one message of the language table and an OK button that closes
// it: the registry's "coming soon" and no-connection panels.
#include <string>

#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"

class NoticePopup : public engine::Component {
 public:
  std::string key = "comingSoon";
  std::string english = "Coming soon";
  int sortingOrder = 100;  // over the screens and the start-up panels

  engine::ui::Button* okButton() const { return ok_.Get(); }
  engine::ui::Text* messageText() const { return message_.Get(); }

  void Awake() override;
  void OnEnable() override;
  void OnClickOk() { gameObject().SetActive(false); }

  static void Describe(engine::Fields<NoticePopup>& f) {
    f.Field("key", &NoticePopup::key).Field("english", &NoticePopup::english).Field("sortingOrder", &NoticePopup::sortingOrder);
  }

 private:
  engine::Ref<engine::ui::Button> ok_;
  engine::Ref<engine::ui::Text> message_;
};
