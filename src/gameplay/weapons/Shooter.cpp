/*
 * Keeps a weapon at the launch point, throws it on Shoot and reuses finished ones. CreateNewWeapon
 * fills the empty place from the spares or from weaponTemplate, Shoot marks the weapon as fired,
 * and Retire puts it back among the spares. The isFired flag ties these together: a fired weapon
 * may be replaced but is no longer deleted by the launcher. The chosen weapon is stored by id, and
 * its template comes from the catalogue.
 */
#include "gameplay/weapons/Shooter.h"

#include "gameplay/weapons/Weapon.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Prefab.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/StoredKeys.h"

using namespace engine;

void Shooter::Describe(Fields<Shooter>& f) {
  f.Field("weponShootingSoundSource", &Shooter::weponShootingSoundSource)
      .Field("weaponsShadow", &Shooter::weaponsShadow)
      .Field("weaponTemplate", &Shooter::weaponTemplate)
      .Field("shootDirection", &Shooter::shootDirection)
      .Field("accelerationOfShooting", &Shooter::accelerationOfShooting)
      .Field("accelerationOfRotation", &Shooter::accelerationOfRotation)
      .Field("offset", &Shooter::offset);
}

void Shooter::OnDisable() { DeleteWeapon(); }

// Covers the case where no catalogue has arrived: the stored id is read, or 1 is stored on a first
// run. The template stays as set until SelectWeapon finds an entry with that id.
void Shooter::Start() {
  if (!allWeapons.empty()) return;  // the weapons screen has handed over the catalogue and chosen
  if (StoredSettings::HasKey(keys::kActiveWeapon)) {
    activeWeaponID = StoredSettings::GetInt(keys::kActiveWeapon);
  } else {
    activeWeaponID = 1;
    StoredSettings::SetInt(keys::kActiveWeapon, 1);
  }
  SelectWeapon();
}

// The result points into allWeapons, so it must not be kept across a change to that vector.
const WeaponData* Shooter::activeWeaponData() const {
  for (const WeaponData& wd : allWeapons)
    if (wd.weaponId == activeWeaponID) return &wd;
  return nullptr;
}

void Shooter::SelectWeapon() {
  // An id missing from the catalogue keeps the template in use.
  if (const WeaponData* wd = activeWeaponData()) weaponTemplate = wd->weaponTemplate;
}

void Shooter::SelectWeaponData(const WeaponData& wd) {
  activeWeaponID = wd.weaponId;
  StoredSettings::SetInt(keys::kActiveWeapon, activeWeaponID);
  SelectWeapon();
  if (weapon) {
    Weapon* w = weapon->GetComponent<Weapon>();
    // Only a weapon still waiting is swapped. One in flight finishes as it is, and the new
    // template applies from the next weapon on.
    if (w && !w->isFired) {
      DeleteWeapon();
      CreateNewWeapon();
    }
  }
}

void Shooter::DeleteWeapon() {
  // The shadow belongs under a waiting weapon; with none left it would lie on the menus.
  if (weaponsShadow) weaponsShadow->SetActive(false);
  if (weapon) {
    Weapon* w = weapon->GetComponent<Weapon>();
    // A fired weapon is only let go of, not destroyed, so it can finish its flight after the
    // launcher has dropped it.
    if (!w || !w->isFired) Destroy(weapon.Get());
  }
  weapon = nullptr;
}

void Shooter::CreateNewWeapon() {
  if (_gameIsOver) return;
  if (weaponsShadow) weaponsShadow->SetActive(true);
  Weapon* existing = weapon ? weapon->GetComponent<Weapon>() : nullptr;
  // Repeated calls are harmless to a waiting weapon: a new one is made only if none is held, the
  // held one is being destroyed, or it has been fired.
  bool make = !weapon || weapon->IsDestroyPending() || (existing && existing->isFired);
  if (!make || !weaponTemplate) return;
  // Must be read before weapon is assigned below. The shooting clip is set only when no weapon was
  // held, which includes a change of weapon, because DeleteWeapon clears the reference first.
  bool first = !weapon;
  if (GameObject* spare = TakeSpare()) {
    weapon = spare;
  } else {
    weapon = Instantiate(weaponTemplate, nullptr, transform().position(), transform().rotation());
    if (Weapon* w = weapon->GetComponent<Weapon>()) w->madeFrom = weaponTemplate;
  }
  if (first && weponShootingSoundSource) {
    if (Weapon* w = weapon->GetComponent<Weapon>(); w && !w->ShootAudioClip().empty())
      weponShootingSoundSource->SetClip(w->ShootAudioClip().path);
  }
}

void Shooter::Retire(Weapon& weapon) {
  Shooter* shooter = Shooter::Instance();
  GameObject& go = weapon.gameObject();
  // Without madeFrom a spare could not be matched to a template later, so such a weapon is
  // destroyed instead of kept.
  if (!shooter || !weapon.madeFrom || go.IsDestroyPending()) {
    Destroy(&go);
    return;
  }
  weapon.StopAllRoutines();
  go.SetActive(false);
  // A weapon retired twice must be listed once, or two later throws would be handed the same
  // object.
  for (const Ref<Weapon>& kept : shooter->spares_)
    if (kept.Get() == &weapon) return;
  shooter->spares_.push_back(Ref<Weapon>(&weapon));
}

void Shooter::PrepareSpares(int count) {
  if (!weaponTemplate) return;
  int waiting = 0;
  // Only spares of the current template count. With a count of 5, two matching spares and three of
  // another weapon, three more are made and the others stay in the list.
  for (const Ref<Weapon>& kept : spares_)
    waiting += kept && !kept->gameObject().IsDestroyPending() && kept->madeFrom == weaponTemplate ? 1 : 0;
  if (waiting >= count) return;
  spares_.reserve(spares_.size() + size_t(count - waiting));
  for (; waiting < count; ++waiting) {
    GameObject* made = Instantiate(weaponTemplate, nullptr, transform().position(), transform().rotation());
    Weapon* w = made->GetComponent<Weapon>();
    // A template without a Weapon would fail the same way on each round, so the loop ends here.
    if (!w) {
      Destroy(made);
      return;
    }
    w->madeFrom = weaponTemplate;
    Retire(*w);
  }
}

GameObject* Shooter::TakeSpare() {
  // The latest kept first: those made ahead wait until they are needed.
  for (size_t i = spares_.size(); i-- > 0;) {
    Weapon* w = spares_[i].Get();
    // Spares of another template stay listed for when that weapon is chosen again. A reference
    // whose weapon is gone passes this test, is removed below and then skipped.
    if (w && (w->gameObject().IsDestroyPending() || !(w->madeFrom == weaponTemplate))) continue;
    // Fills the gap with the last entry. The loop runs from the end, so the entry moved here has
    // already been looked at and none is missed.
    spares_[i] = spares_.back();
    spares_.pop_back();
    if (!w) continue;
    w->ReadyForNextThrow();
    // Placed before it is switched on, so it does not appear where its last throw ended.
    w->transform().SetPositionAndRotation(transform().position(), transform().rotation());
    w->gameObject().SetActive(true);
    w->StartWaiting();
    return &w->gameObject();
  }
  return nullptr;
}

float Shooter::LaunchImpulse(const Rigidbody2D& body) const {
  // A weapon moving more than kMaxStepTravel in one physics step could pass a
  // thin piece between two steps: a weapon that light flies at the limit instead.
  float mass = std::max(body.mass(), 1e-6f);
  // Impulse divided by mass is speed, and speed times the step is the distance moved. With a step
  // of 0.02 and a mass of 0.2 the limit is 2 / 0.02 * 0.2 = 20, so an acceleration of 30 is cut to
  // 20; at mass 0.5 the limit is 50 and 30 stands.
  float most = kMaxStepTravel / Time::fixedDeltaTime() * mass;
  if (accelerationOfShooting <= most) return accelerationOfShooting;
  // Remembers just the last weapon warned about, so repeated throws of it do not fill the log.
  if (warnedLightWeapon_.Get() != weapon.Get()) {
    warnedLightWeapon_ = weapon;
    Log::Warning(Format("The weapon '{0}' (mass {1}) would fly {2} units a physics step, more than {3}; it flies at {3}",
                        weapon ? weapon->name() : std::string("?"), mass,
                        accelerationOfShooting / mass * Time::fixedDeltaTime(), kMaxStepTravel));
  }
  return most;
}

void Shooter::Shoot() {
  if (!_allowShoot) return;
  // The first round may find no weapon and make one; the second throws it, so that tap is not
  // lost. The shadow is switched off in each round because CreateNewWeapon switches it on.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (weaponsShadow) weaponsShadow->SetActive(false);
    if (!weapon || weapon->IsDestroyPending()) {
      CreateNewWeapon();
      if (!weapon || weapon->IsDestroyPending()) return;  // no weapon may be made
      continue;
    }
    Weapon* w = weapon->GetComponent<Weapon>();
    // A tap while the held weapon is already in flight does nothing until CreateNewWeapon has
    // replaced it.
    if (!w || w->isFired) return;
    w->state = WeaponState::fly;
    if (w->weaponAnimator) w->weaponAnimator->SetEnabled(false);
    // A zero direction cannot be normalized, so it falls back to straight up.
    Vector2 dir = glm::length(shootDirection) > 0 ? glm::normalize(shootDirection) : Vector2(0, 1);
    if (w->_rigidBody) w->_rigidBody->AddForce(dir * LaunchImpulse(*w->_rigidBody), ForceMode2D::Impulse);
    w->desiredRotation *= accelerationOfRotation;
    // From here on DeleteWeapon spares this weapon and CreateNewWeapon may put another in its
    // place.
    w->isFired = true;
    if (SettingsManager::Instance().isSoundTurnedOn && weponShootingSoundSource) weponShootingSoundSource->Play();
    return;
  }
}
