/*
 * The season is asked only in OnEnable: one that begins while a switcher stays enabled goes
 * unnoticed until the next enabling.
 */
#include "shell/ui/SeasonSwitchers.h"

#include "foundation/Seasons.h"

void ChristmasSwitcher::OnEnable() {
  if (engine::GameObject* effect = _particleSnow.Get()) effect->SetActive(Seasons::IsCristmassDays());
}

void ValentineSwitcher::OnEnable() {
  if (engine::GameObject* effect = _particleSnow.Get()) effect->SetActive(Seasons::IsValentineDays());
}
