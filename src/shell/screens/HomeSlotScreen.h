#pragma once
// Stands in the home screen's slot until the home screen is in the game: the
// logo, a button that plays the player's level, and the two online plays (which
// wait for multiplayer). The level's "HomeScreen.Show" and "HomeScreen.Hide" reach it.
#include "platform/Engine.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

class HomeSlotScreen : public BaseScreen {
 public:
  engine::ui::Button* playButton() const { return play_.Get(); }
  engine::ui::Button* randomMatchButton() const { return random_.Get(); }
  engine::ui::Button* botMatchButton() const { return bot_.Get(); }
  engine::ui::Button* challengesButton() const { return challenges_.Get(); }

  void Awake() override;
  void Show() override;

  void OnClickPlay();

 private:
  engine::Ref<engine::ui::Button> play_, random_, bot_, challenges_;
};
