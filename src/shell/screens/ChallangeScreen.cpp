/*
 * Builds the challenge menu in code and sends its buttons to the challenges, the online plays or
 * home. Awake creates and wires everything, then deactivates the object. Show activates it, which
 * brings OnEnable to refresh the numbers and store the opened flag, and then writes the gold. Time
 * and boss challenges start through EnterChallenge, online plays through SceneManagerTool.
 */
#include "shell/screens/ChallangeScreen.h"

#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "platform/storage/StoredSettings.h"
#include "services/localisation/LocalizationManager.h"
#include "shell/player/Player.h"
#include "shell/player/StoredKeys.h"
#include "shell/scenes/SceneManagerTool.h"
#include "shell/screens/startup/CatLogo.h"
#include "shell/ui/UiText.h"

using namespace engine;
using namespace engine::ui;
using namespace levelscreens;

namespace {
// One challenge's entry: a big button with the kind's picture and name, and the
// number of its current challenge under the name.
Button* Entry(Transform& parent, const char* name, const char* svg, const char* key, const char* english,
              float y, Ref<Text>& number) {
  // Stays null unless IconButton fills it in, hence the check before styling.
  Text* label = nullptr;
  Button* b = IconButton(parent, name, svg, UiText(key, english), {0, y}, {860, 300}, theme::kPrimary, &label);
  if (label) {
    label->fontSize = 64;
    // The name at y 40 and the number at y -70 share the 300-unit height of the button.
    label->GetComponent<RectTransform>()->anchoredPosition.y = 40;
  }
  if (RectTransform* icon = b->transform().Find("Icon")->GetComponent<RectTransform>()) {
    icon->sizeDelta = {190, 190};
    // Added to the x that IconButton chose, so the icon keeps its place relative to that layout.
    icon->anchoredPosition.x += 60;
  }
  Text* n = Label(b->transform(), "Number", 52, {120, -70}, {440, 80}, true);
  // Hands the number label back to the caller's field, through which UpdateTexts fills it later.
  number = n;
  return b;
}
}  // namespace

void ChallangeScreen::Awake() {
  MakeCanvas(gameObject(), kCoverOrder);
  Transform& root = transform();
  CreateKitchenBackdrop(root);
  CoverLevel(root, Color::Hex(0xFFF3DD, 0.6f));

  backButton = IconButton(root, "Back", "art/ui/back.svg", "", {-420, 830}, {150, 150}, theme::kSecondary);
  goldText = GoldCounter(root, {330, 830}, 60);
  Text* title = Label(root, "Title", 96, {0, 620}, {900, 140}, true);
  FollowLanguage(title, "challenge", "Challenge");
  title->color = theme::kPrimary;

  timeButton = Entry(root, "TimeChallenge", "art/ui/clock.svg", "timeText", "Time challenge", 340, _challangeLevelText);
  bossButton = Entry(root, "BossChallenge", "art/bosses/teapot.svg", "bossText", "Boss challenge", -10,
                     _challangeLevelBossText);
  oneToOneButton = CreateButton(root, "OneToOne", UiText("oneVsOne", "1 vs 1"), {-220, -330}, {410, 150},
                                theme::kSecondary);
  friendsButton = CreateButton(root, "Friends", UiText("friendMatch", "Friends"), {220, -330}, {410, 150},
                               theme::kSecondary);
  GameObject* cat = CreateCatFace(root, "Cat", LogoCostume::None, {0, -640}, 1.0f);
  Icon(cat->transform(), "ChefHat", "art/cat/costume_chef_hat.svg", {0, 150}, {200, 170});

  OnClick(backButton.Get(), *this, [this] { OnClickBack(); });
  OnClick(timeButton.Get(), *this, [this] { OnTimeChallangeClick(); });
  OnClick(bossButton.Get(), *this, [this] { OnBossChallange(); });
  OnClick(oneToOneButton.Get(), *this, [this] { OnMultiplyaerOneToOne(); });
  OnClick(friendsButton.Get(), *this, [this] { OnMultiplayerWithFriends(); });
  // Comes last, once the controls exist and are wired; the screen then stays hidden until
  // something activates it.
  gameObject().SetActive(false);
}

// Runs at each activation, so the numbers and the font follow changes made while the menu was
// hidden.
void ChallangeScreen::OnEnable() {
  UpdateTexts();
  StoredSettings::SetInt(keys::kChallangeOpen, 1);
  // Committed at once, so the opened flag does not depend on a later save.
  StoredSettings::Save();
}

void ChallangeScreen::UpdateTexts() {
  GamePlayManager* gpm = GamePlayManager::Instance();
  LocalizationManager* texts = LocalizationManager::Instance();
  // The flag in each pair picks the text: false asks for the current level, true for the current
  // boss level.
  for (auto [text, boss] : {std::pair{_challangeLevelText.Get(), false}, std::pair{_challangeLevelBossText.Get(), true}}) {
    if (!text) continue;
    // Without a game play manager both numbers are blank.
    text->text = !gpm ? "" : boss ? gpm->GetTextCurrentBossLevel() : gpm->GetTextCurrentLevel();
    // Without a localisation manager the label keeps the font it has.
    if (texts) text->font = texts->GetFont();
  }
}

void ChallangeScreen::Show() {
  // The base looks at whether the object is still hidden to decide on the screen sound, so nothing
  // may activate it before this call.
  BaseScreen::Show();
  // Read at each Show, because gold can change between visits. Activating the object without Show
  // leaves the old amount on display.
  if (goldText) goldText->text = std::to_string(TBM::Player::Instance().gold);
  Log::Info("ChallangeScreen Show");
}

void ChallangeScreen::Hide() { BaseScreen::Hide(); }

// Sets the mark without activating the screen; Show is a separate call.
void ChallangeScreen::ShowFromGame() { _isGame = true; }

void ChallangeScreen::OnClickBack() {
  ShowHome();
  Hide();
}

void ChallangeScreen::OnTimeChallangeClick() {
  // The menu is hidden before the challenge is entered, so it is already inactive when
  // EnterChallenge runs. The boss button keeps the same order.
  Hide();
  EnterChallenge(ChallengeKind::time);
}

void ChallangeScreen::OnBossChallange() {
  Hide();
  EnterChallenge(ChallengeKind::boss);
}

// Online plays go through the scene tool, which shows the no-connection popup
// while no online match can start.
void ChallangeScreen::OnMultiplyaerOneToOne() { ScreneTools::SceneManagerTool::Instance().PlayRandomMatch(); }

// Neither online play hides this menu itself, so after a refused request the player is still on
// it.
void ChallangeScreen::OnMultiplayerWithFriends() { ScreneTools::SceneManagerTool::Instance().PlayFriendMatch(); }
