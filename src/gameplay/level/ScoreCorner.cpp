/*
 * Creates one text label as a child object at start, then each frame compares the player's values
 * with those last shown.
 */
#include "gameplay/level/ScoreCorner.h"

#include "platform/render/WorldText.h"
#include "shell/player/Player.h"

using namespace engine;

void ScoreCorner::Start() {
  GameObject* label = GameObject::Create("ScoreCorner", &transform());
  label->transform().SetPosition({-5.1f, 9.2f, 0});
  WorldText* t = label->AddComponent<WorldText>();
  t->fontSize = 48;
  t->bold = true;
  t->anchor = TextAnchor::UpperLeft;
  t->color = Color::Hex(0x2B2118);
  t->sortingOrder = 60;
  text_ = t;
}

void ScoreCorner::LateUpdate() {
  if (!text_) return;
  const TBM::Player& p = TBM::Player::Instance();
  // The text is rebuilt only when a value changes. The shown values begin at -1, so ordinary
  // starting values fill the label on the first pass.
  if (p.score == shownScore_ && p.gold == shownGold_ && p.lifeCount == shownLives_) return;
  shownScore_ = p.score;
  shownGold_ = p.gold;
  shownLives_ = p.lifeCount;
  text_->text = Format("Score {0}   Gold {1}   Lives {2}", p.score, p.gold, p.lifeCount);
}
