/*
 * Reads the animator's state name every frame and turns a change of state into sound. currentState
 * holds the last state handled, so a sound starts once on entry rather than on every frame.
 * Costumes are separate: SetSkin maps a country to a skin name and hands it to the skeleton.
 */
#include "gameplay/cat/Cat.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/audio/AudioSource.h"
#include "shell/player/SettingsManager.h"

using namespace engine;

void Cat::Describe(Fields<Cat>& f) {
  f.Field("catAnimator", &Cat::catAnimator)
      .Field("lickingSource", &Cat::lickingSource)
      .Field("chewingSource", &Cat::chewingSource)
      .Field("meowSource", &Cat::meowSource)
      .Field("catSkeletonAnimation", &Cat::catSkeletonAnimation);
}

const char* Cat::SkinOf(Countries country) {
  switch (country) {
    case Countries::USA: return "bib";
    case Countries::Japan: return "Sumo";
    case Countries::Normal: return "Normal";
    case Countries::France: return "french";
    case Countries::Boss: return "boss";
    case Countries::Italian: return "Italian";
  }
  return nullptr;
}

void Cat::SetSkin(Countries country) {
  const char* skin = SkinOf(country);
  // A country without a skin name leaves the cat in what it already wears.
  if (catSkeletonAnimation && skin) catSkeletonAnimation->SetSkin(skin);
}

void Cat::Update() {
  try {
    if (!catAnimator) return;
    const std::string& stateName = catAnimator->currentStateName();
    if (stateName == "LicksMouth") {
      OnLicking();
    } else if (stateName == "Smile") {
      OnLookingUp();
    } else if (stateName == "CloseMouth") {
      OnChewing();
    } else {
      // Forgetting the last state lets the same one sound again: LicksMouth, then any unlisted
      // state, then LicksMouth plays the licking twice.
      currentState = State::another;
      if (chewingSource && chewingSource->isPlaying()) chewingSource->Stop();
    }
  } catch (const std::exception&) {
    // The cat's sounds never stop the frame.
  }
}

void Cat::OnLicking() {
  if (currentState == State::licking) return;
  if (SettingsManager::Instance().isSoundTurnedOn) {
    if (chewingSource) chewingSource->Stop();
    if (lickingSource) lickingSource->Play();
  }
  // Recorded even with the sound off, so turning it on in the middle of a state stays quiet until
  // the next entry.
  currentState = State::licking;
}

void Cat::OnLookingUp() {
  if (currentState == State::smile) return;
  if (SettingsManager::Instance().isSoundTurnedOn && meowSource) meowSource->Play();
  currentState = State::smile;
}

void Cat::OnChewing() {
  if (currentState == State::cheawing) return;
  if (SettingsManager::Instance().isSoundTurnedOn) {
    if (chewingSource) {
      // FadeChewing left the volume at 0 the last time, so it is raised before playing.
      chewingSource->SetVolume(1);
      chewingSource->Play();
    }
    StartRoutine(FadeChewing());
    if (lickingSource && lickingSource->isPlaying()) lickingSource->Stop();
  }
  currentState = State::cheawing;
}

// Mutes the chewing without stopping it; the source runs on silently until Update or OnLicking
// stops it.
Routine Cat::FadeChewing() {
  co_await WaitForSeconds(1.1f);
  if (chewingSource) chewingSource->SetVolume(0);
}
