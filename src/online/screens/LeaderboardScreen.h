#pragma once
// The boards screen: the top rows and the player's own rank on the three
// leaderboards, over the screen behind it. It provides BoardScreen, so the
// leaderboard controller's ShowLeaderBoard opens it.
#include <vector>

#include "foundation/SingleInstance.h"
#include "online/leaderboards/BoardScreen.h"
#include "platform/ui/UI.h"

class LeaderboardScreen : public SingleInstance<LeaderboardScreen, Second::DestroysItself>, public BoardScreen {
 public:
  static LeaderboardScreen* Instance() { return Find(); }

  void Awake() override;
  void OnDestroy() override;
  void ShowBoards(const std::vector<ShownBoard>& boards) override;
  void Hide();
  bool shown() const { return gameObject().activeSelf(); }

  // The words of each row as last shown, top to bottom, for the tests.
  std::vector<std::string> ShownLines() const;

  static constexpr int kRows = 5;
  // The player's picture beside the heading (inactive until there is one).
  engine::ui::Image* avatar() const { return _avatar.Get(); }

 private:
  struct Section {
    engine::Ref<engine::ui::Text> title;
    std::vector<engine::Ref<engine::ui::Text>> rows;
    std::vector<engine::Ref<engine::ui::Text>> values;
    engine::Ref<engine::ui::Text> own;
  };
  std::vector<Section> _sections;
  engine::Ref<engine::ui::Text> _heading;
  engine::Ref<engine::ui::Image> _avatar;
};
