/*
 * Builds a card with a translated line of text, hidden at first, and lets one condition decide
 * when it shows. Update checks that condition on each call, while a press made when it holds sets
 * the shared isTutorialComplete flag, so the next Update hides the card.
 */
#include "shell/screens/TutorialHint.h"

#include "gameplay/level/GamePlayManager.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "shell/screens/popups/PopupView.h"
#include "shell/ui/UiText.h"

using namespace engine;
using namespace engine::ui;

namespace {
// Update and the press handler share this test, so a press before the level reaches its stage
// state does not use up the hint.
bool Wanted() {
  GamePlayManager* gpm = GamePlayManager::Instance();
  return !GamePlayManager::isTutorialComplete && gpm && gpm->state() == LevelState::stage;
}
}  // namespace

void TutorialHint::Awake() {
  levelscreens::MakeCanvas(gameObject(), levelscreens::kGameScreenOrder + 1);
  GameObject* panel = CreateElement(transform(), "Hint", {0, -420}, {760, 170});
  Image* card = levelscreens::Card(panel->transform(), "Card", {0, 0}, {760, 170});
  card->cornerRadius = 85;
  card->outlineWidth = theme::kOutlineWidth;
  Text* t = levelscreens::Label(panel->transform(), "Text", 64, {0, 0}, {700, 150}, true);
  t->color = theme::kPrimary;
  FollowLanguage(t, "tapToThrow", "Tap to throw!");
  hint_ = t;
  panel_ = panel;
  panel->SetActive(false);
  // The tap that throws also ends the hint; the hint takes no taps itself.
  subscription_ = Engine::Current().input().Subscribe([](const InputEvent& e) {
    if (e.type == InputEvent::Type::Press && Wanted()) GamePlayManager::isTutorialComplete = true;
  });
}

void TutorialHint::Update() {
  // SetActive is called only when the state has to change, not on each update.
  if (GameObject* p = panel_.Get(); p && p->activeSelf() != Wanted()) p->SetActive(Wanted());
}

bool TutorialHint::shown() const { return panel_ && panel_->activeInHierarchy(); }

void TutorialHint::OnDestroy() {
  if (subscription_) Engine::Current().input().Unsubscribe(subscription_);
}
