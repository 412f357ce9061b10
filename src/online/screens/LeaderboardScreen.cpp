/*
 * Builds the panel once in Awake, leaves it hidden, and refills the same text objects on each
 * ShowBoards call. Awake makes three sections, and a board finds its section by index alone, so
 * the order of the boards passed in is the order on screen. Widgets are held as Ref and checked
 * before each use, so one that has been destroyed is skipped. ShownLines reads the words back from
 * the widgets, not from the boards.
 */
#include "online/screens/LeaderboardScreen.h"

#include "online/leaderboards/LeaderBoardController.h"
#include "platform/core/Format.h"
#include "services/localisation/Texts.h"
#include "shell/screens/popups/PopupView.h"

using namespace engine;
using namespace engine::ui;

namespace {

constexpr float kSectionHeight = 440;
constexpr float kRowStep = 54;
constexpr float kRowWidth = 820;

Text* RowText(Transform& parent, const std::string& name, float y, TextAnchor anchor, const Color& color) {
  Text* t = CreateText(parent, name, "", theme::kBodySize, color, {0, y}, {kRowWidth, kRowStep});
  t->alignment = anchor;
  return t;
}

}  // namespace

void LeaderboardScreen::Awake() {
  GameObject& screen = gameObject();
  // An object that already carries a RectTransform or Canvas keeps it; only what is absent is
  // added.
  if (!screen.GetComponent<RectTransform>()) screen.AddComponent<RectTransform>();
  Canvas* canvas = screen.GetComponent<Canvas>();
  if (!canvas) canvas = screen.AddComponent<Canvas>();
  canvas->sortingOrder = kPanelOrder;
  Transform& root = screen.transform();
  CreateBlocker(root, "Dim");
  Image* panel = CreatePanel(root, "Panel", {0, -20}, {980, 1640});
  panel->color.a = 1;
  Transform& p = panel->transform();
  Text* heading = CreateText(p, "Title", "", theme::kTitleSize, theme::kText, {0, 730}, {640, 110});
  heading->bold = true;
  _heading = heading;
  // The player's games-service picture, once the controller has read it.
  Image* avatar = CreateImage(p, "Avatar", Color::White(), {-400, 740}, {110, 110});
  avatar->preserveAspect = true;
  avatar->gameObject().SetActive(false);
  _avatar = avatar;
  Button* close = CreateButton(p, "Close", "X", {410, 740}, {110, 110}, theme::kSecondary);
  // The handler holds a Ref and not a bare pointer, so a press after the screen is gone does
  // nothing.
  Ref<LeaderboardScreen> self(this);
  close->onClick.AddListener([self] {
    if (LeaderboardScreen* s = self.Get()) s->Hide();
  });

  for (int i = 0; i < 3; ++i) {
    float top = 600 - kSectionHeight * float(i);
    Section section;
    Text* title = CreateText(p, Format("Board{0}", i), "", 56, theme::kPrimary, {0, top - 30}, {kRowWidth, 70});
    title->bold = true;
    section.title = title;
    for (int r = 0; r < kRows; ++r) {
      float y = top - 100 - kRowStep * float(r);
      section.rows.push_back(RowText(p, Format("Board{0}Row{1}", i, r), y, TextAnchor::MiddleLeft, theme::kText));
      section.values.push_back(RowText(p, Format("Board{0}Value{1}", i, r), y, TextAnchor::MiddleRight, theme::kText));
    }
    Text* own = RowText(p, Format("Board{0}Own", i), top - 100 - kRowStep * kRows - 10, TextAnchor::MiddleCenter,
                        theme::kSecondary);
    own->bold = true;
    section.own = own;
    _sections.push_back(std::move(section));
  }
  // The screen offers itself and then goes inactive; ShowBoards is what makes it active again.
  Provided<BoardScreen>::Provide(*this, this);
  screen.SetActive(false);
}

void LeaderboardScreen::OnDestroy() { Provided<BoardScreen>::Withdraw(*this); }

void LeaderboardScreen::ShowBoards(const std::vector<ShownBoard>& boards) {
  if (Text* t = _heading.Get()) t->text = Texts::Of("Leaderboard_Title");
  if (Image* a = _avatar.Get()) {
    // Find may give null, and is used because Instance would make and register a controller just
    // to ask for a picture.
    LeaderBoardController* controller = LeaderBoardController::Find();
    LeaderBoardController::Texture picture = controller ? controller->PlayerPicture() : nullptr;
    a->SetPicture(picture);
    a->gameObject().SetActive(picture != nullptr);
  }
  for (size_t i = 0; i < _sections.size(); ++i) {
    Section& s = _sections[i];
    // With fewer boards than sections, the sections left over get a null board and all their texts
    // are blanked.
    const ShownBoard* b = i < boards.size() ? &boards[i] : nullptr;
    if (Text* t = s.title.Get()) t->text = b ? Texts::Of(b->titleKey) : "";
    // Every row is written, even with empty text, so that nothing from an earlier showing stays
    // behind a shorter board.
    for (int r = 0; r < kRows; ++r) {
      const BoardEntry* e = (b && size_t(r) < b->rows.entries.size()) ? &b->rows.entries[size_t(r)] : nullptr;
      std::string name, value;
      if (e) {
        name = Format("{0}.  {1}", e->rank, e->playerName.empty() ? Texts::Of("Leaderboard_Player") : e->playerName);
        value = std::to_string(e->value);
      } else if (r == 0 && b) {
        name = Texts::Of(b->answered ? "Leaderboard_Empty" : "Leaderboard_Unread");
      }
      if (Text* t = s.rows[size_t(r)].Get()) t->text = name;
      if (Text* t = s.values[size_t(r)].Get()) t->text = value;
    }
    std::string own;
    // An unanswered board leaves this line blank, since "no rank" can only be said once the board
    // has answered.
    if (b && b->answered)
      own = b->rows.own ? Format(Texts::Of("Leaderboard_Own"), b->rows.own->rank, b->rows.own->value)
                        : Texts::Of("Leaderboard_OwnNone");
    if (Text* t = s.own.Get()) t->text = own;
  }
  gameObject().SetActive(true);
}

void LeaderboardScreen::Hide() { gameObject().SetActive(false); }

// A title is listed even when its text is empty, while rows and own-rank lines are listed only
// when they hold words. A row of rank 1, name Ann and value 120 reads "1.  Ann 120".
std::vector<std::string> LeaderboardScreen::ShownLines() const {
  std::vector<std::string> lines;
  for (const Section& s : _sections) {
    if (const Text* t = s.title.Get()) lines.push_back(t->text);
    for (size_t r = 0; r < s.rows.size(); ++r) {
      const Text* name = s.rows[r].Get();
      const Text* value = s.values[r].Get();
      std::string line = name ? name->text : "";
      if (value && !value->text.empty()) line += " " + value->text;
      if (!line.empty()) lines.push_back(line);
    }
    if (const Text* t = s.own.Get(); t && !t->text.empty()) lines.push_back(t->text);
  }
  return lines;
}
