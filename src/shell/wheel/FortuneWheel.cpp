/*
 * Builds the wheel and its two popups in code and runs each visit from OnEnable to BackToPlaying.
 * OnEnable clears what the last visit left and starts the tweener. GetAward pays a prize and
 * records it in earnedAward, which a second spin reads to change that prize's icon. The OK button
 * leads to the offer of a second spin; from there a watched video leads to RotateAgain, and
 * declining leads to BackToPlaying, which switches the wheel off and opens the map or the home
 * screen.
 */
#include "shell/wheel/FortuneWheel.h"

#include <cmath>

#include "gameplay/cat/Cat.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/level/LevelScreens.h"
#include "gameplay/weapons/Shooter.h"
#include "platform/device/Device.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "services/ads/AdManager.h"
#include "shell/map/MapController.h"
#include "shell/player/Player.h"
#include "shell/player/SettingsManager.h"
#include "shell/scenes/ShellEvents.h"
#include "shell/ui/UiText.h"
#include "shell/wheel/FortuneZone.h"
#include "shell/wheel/Tweener.h"

using namespace engine;
using namespace engine::ui;
using Award = FortuneWheel::Award;

namespace {
// The icons use kWheelOrder + 1, so that they draw over the face of the wheel.
constexpr int kWheelOrder = 3;
constexpr int kPopupOrder = 25;
constexpr float kPi = 3.14159265f;

const char* IconOf(Award award) {
  switch (award) {
    case Award::oneCoin: return "art/wheel/one_coin.svg";
    case Award::threeCoin: return "art/wheel/three_coins.svg";
    case Award::oneHeart: return "art/ui/heart.svg";
    case Award::oneWeapon: return "art/weapons/knife_icon.svg";
    case Award::fiveCoin: return "art/wheel/five_coins.svg";
  }
  // Reached only by a value outside the enum, which still gets a valid picture.
  return "art/wheel/one_coin.svg";
}

// Position and rotation are local, so a sprite placed under the wheel turns with it.
GameObject* Sprite(Transform& parent, const std::string& name, const std::string& svg, Vector3 at, int order,
                   float rotation = 0) {
  GameObject* go = GameObject::Create(name, &parent);
  go->transform().SetLocalPosition(at);
  go->transform().SetLocalEulerAngles({0, 0, rotation});
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->SetSprite(svg);
  sr->sortingOrder = order;
  return go;
}

// A title in the current language, white with the dark outline.
Text* Outlined(Transform& parent, const std::string& name, const std::string& key, const std::string& english, int size,
               Vector2 at, Vector2 box) {
  Text* t = CreateText(parent, name, "", size, Color::White(), at, box);
  FollowLanguage(t, key, english);
  t->bold = true;
  t->outlineWidth = size >= 80 ? 6 : 4;
  t->outlineColor = theme::kOutline;
  t->raycastTarget = false;
  return t;
}

// Returns the canvas object, so one SetActive shows or hides the whole popup; panelOut receives
// the panel that the contents are to be placed on.
GameObject* Popup(const std::string& name, Vector2 at, Vector2 size, Image** panelOut) {
  Canvas* canvas = CreateCanvas(name, RenderMode::ScreenSpaceOverlay, kPopupOrder);
  CreateBlocker(canvas->transform(), "Backdrop", Color::Clear());
  Image* panel = CreatePanel(canvas->transform(), "Panel", at, size);
  panel->raycastTarget = false;
  *panelOut = panel;
  return &canvas->gameObject();
}
}  // namespace

void FortuneWheel::Awake() {
  Build();
  BuildPopups();
  // The objects are built once and reused: later visits only reset their state.
  gameObject().SetActive(false);
}

void FortuneWheel::Build() {
  Transform& wheel = transform();
  auto* face = gameObject().AddComponent<SpriteRenderer>();
  face->SetSprite("art/wheel/wheel.svg");
  face->sortingOrder = kWheelOrder;
  tweener = gameObject().AddComponent<Tweener>();
  // Both values are copied here, so changing them on the wheel after Build does not reach the
  // tweener.
  tweener->defaultSpeed = defaultSpeed;
  tweener->accelerationTime = accelerationTime;

  // Four sectors of a quarter each, counter-clockwise from the right; each a fan of 8 corners.
  for (int i = 0; i < 4; ++i) {
    // A list shorter than four is filled up with one-coin sectors; entries past the fourth are
    // ignored.
    Award award = i < int(sectorAwards.size()) ? sectorAwards[size_t(i)] : Award::oneCoin;
    GameObject* sector = GameObject::Create("Sector" + std::to_string(i), &wheel);
    std::vector<Vector2> fan{{0, 0}};
    for (int k = 0; k <= 6; ++k) {
      // Seven rim points 15 degrees apart, plus the centre, make the fan. Sector 0 runs from -45
      // to 45 degrees and sector 1 from 45 to 135, so neighbours share an edge and leave no gap.
      float a = (-45.0f + 90.0f * float(i) + 15.0f * float(k)) * kPi / 180.0f;
      fan.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    auto* area = sector->AddComponent<PolygonCollider2D>();
    area->SetIsTrigger(true);
    area->SetPoints(fan);
    FortuneZone* zone = sector->AddComponent<FortuneZone>();
    zone->startAward = zone->currentAward = award;
    zone->wheel = this;
    zones.push_back(zone);
    float mid = (90.0f * float(i)) * kPi / 180.0f;
    // The icon sits on the sector's middle line at 0.58 of the radius. With radius 2.6, sector 0
    // has it at (1.508, 0), turned by -90 degrees so that its top points right, and sector 1 at
    // (0, 1.508), not turned.
    Vector3 at{radius * 0.58f * std::cos(mid), radius * 0.58f * std::sin(mid), 0};
    float turn = 90.0f * float(i) - 90.0f;  // each icon stands upright toward the rim
    // The sector's parent is the wheel, so the icon and its replacement are siblings of the sector
    // at one spot, and switching them leaves the sector's collider alone.
    GameObject* icon = Sprite(*sector->transform().parent(), "Icon" + std::to_string(i), IconOf(award), at,
                              kWheelOrder + 1, turn);
    GameObject* instead = Sprite(wheel, "Instead" + std::to_string(i), IconOf(Award::fiveCoin), at, kWheelOrder + 1, turn);
    instead->SetActive(false);
    // The pair is remembered by award, not by sector: if two sectors share an award, only the
    // later pair can be swapped. A five-coin sector needs no pair, because its icon already shows
    // the replacement prize.
    switch (award) {
      case Award::oneCoin: oneCoinOnWheel = icon, awardInsteadOneCoin = instead; break;
      case Award::threeCoin: threeCoinOnWheel = icon, awardInsteadThreeCoin = instead; break;
      case Award::oneHeart: heartOnWheel = icon, awardInsteadHeart = instead; break;
      case Award::oneWeapon: weaponOnWheel = icon, awardInsteadWeapon = instead; break;
      case Award::fiveCoin: break;
    }
  }

  GameObject* sounds = GameObject::Create("Sounds", &wheel);
  rotatingSound = sounds->AddComponent<AudioSource>();
  rotatingSound->SetClip("sounds/tick.wav");
  rotatingSound->loop = true;
  GameObject* hit = GameObject::Create("Hit", &wheel);
  hitInWheelSound = hit->AddComponent<AudioSource>();
  hitInWheelSound->SetClip("sounds/hit.wav");
}

void FortuneWheel::BuildPopups() {
  Image* panel = nullptr;
  awardPopup = Popup("FortuneWheelAward", {0, -420}, {820, 560}, &panel);
  Transform& a = panel->transform();
  Outlined(a, "Title", "win", "You win!", 80, {0, 190}, {700, 110});
  Image* halo = CreatePicture(a, "Halo", "art/ui/star.svg", {0, 10}, {250, 250});
  halo->raycastTarget = false;
  halo->color = Color::Hex(0xFFFFFF, 0.6f);
  // All five prize pictures lie on the same spot and start hidden; GetAward switches on the one
  // that was won.
  auto picture = [&a](const char* name, Award award) {
    Image* p = CreatePicture(a, name, IconOf(award), {0, 10}, {190, 190});
    p->raycastTarget = false;
    p->preserveAspect = true;
    p->gameObject().SetActive(false);
    return &p->gameObject();
  };
  oneCoinImage = picture("OneCoin", Award::oneCoin);
  threeCoinImage = picture("ThreeCoins", Award::threeCoin);
  heartImage = picture("Heart", Award::oneHeart);
  weaponImage = picture("Weapon", Award::oneWeapon);
  fiveCoinImage = picture("FiveCoins", Award::fiveCoin);
  // The blank label gets its words in ShowAwardPopup. The Watch button below has an Outlined label
  // of its own instead.
  awardOkButton = CreateButton(a, "Ok", " ", {0, -190}, {420, 150});

  rotateAgainPopup = Popup("FortuneWheelAgain", {0, -420}, {860, 600}, &panel);
  Transform& r = panel->transform();
  Outlined(r, "Title", "spinAgain", "Spin again", 80, {0, 200}, {760, 110});
  spinAgainButton = CreateButton(r, "Watch", "", {0, 40}, {620, 160}, theme::kPrimary);
  CreatePicture(spinAgainButton->transform(), "Video", "art/ui/video.svg", {-210, 0}, {100, 100})->raycastTarget = false;
  Outlined(spinAgainButton->transform(), "Label", "watchVideo", "Watch a video", 48, {50, 0}, {440, 110});
  noThanksButton = CreateButton(r, "NoThanks", " ", {0, -170}, {460, 140}, theme::kSecondary);

  // The listeners hold a Ref and look it up at the click, so a click does nothing once the Ref no
  // longer yields a wheel.
  Ref<FortuneWheel> self(this);
  awardOkButton->onClick.AddListener([self] {
    if (FortuneWheel* w = self.Get()) w->ShowRotateAgainPopup();
  });
  spinAgainButton->onClick.AddListener([self] {
    if (FortuneWheel* w = self.Get()) w->ShowRewardedAd();
  });
  // Declining the second spin (or having no video) goes on to the map.
  noThanksButton->onClick.AddListener([self] {
    if (FortuneWheel* w = self.Get()) w->BackToPlaying();
  });
  // Hidden once built: their texts have joined the language changes.
  awardPopup->SetActive(false);
  rotateAgainPopup->SetActive(false);
}

// The one list used for hiding prize pictures before a new spin. A picture left out of it would
// stay visible behind the next prize.
std::array<Ref<GameObject>, 5> FortuneWheel::Pictures() const {
  return {oneCoinImage, threeCoinImage, heartImage, weaponImage, fiveCoinImage};
}

void FortuneWheel::ShowLevelCat(bool shown) {
  // The figure draws through its parts, so the whole cat goes, and comes back with its shadow.
  if (Cat* cat = Cat::Instance()) cat->gameObject().SetActive(shown);
  GamePlayManager* gpm = GamePlayManager::Instance();
  if (!gpm) return;
  if (gpm->catRenderer) gpm->catRenderer->SetEnabled(shown);
  if (gpm->catsShadow) gpm->catsShadow->SetActive(shown);
}

void FortuneWheel::OnEnable() {
  ShowLevelCat(false);
  gotAward = false;
  StartRotate();
  secondChanceIsAvailable = true;
  // Runs before the new weapon is made, so the clearing only meets weapons of an earlier visit.
  ResetFortuneWheelData();
  // A weapon waits at the launcher for the wheel.
  if (Shooter* shooter = Shooter::Instance()) {
    shooter->AllowSpawn();
    shooter->CreateNewWeapon();
  }
  StartRoutine(Intro());
}

// The popups are canvases created without the wheel as parent, so switching the wheel off does not
// hide them by itself.
void FortuneWheel::OnDisable() {
  if (rotatingSound) rotatingSound->Stop();
  if (awardPopup) awardPopup->SetActive(false);
  if (rotateAgainPopup) rotateAgainPopup->SetActive(false);
}

Routine FortuneWheel::Intro() {
  LevelScreens* screens = Provided<LevelScreens>::Find();
  if (GameObject* blocker = screens ? screens->BlockScreen() : nullptr) blocker->SetActive(false);
  // Held as a Ref because it is used again after two waits, by which time the popup may be gone.
  Ref<GameObject> popup = screens ? screens->BeforeFortuneWheelPopup() : nullptr;
  if (popup) popup->SetActive(true);
  co_await NextFrame();  // the wheel's sounds wake with it, after this hook
  // The sound setting and gotAward are read after the wait, so that the tick follows their state
  // at that moment.
  if (SettingsManager::Instance().isSoundTurnedOn && rotatingSound && !gotAward) rotatingSound->Play();
  co_await WaitForSeconds(2);
  if (popup) popup->SetActive(false);
}

void FortuneWheel::StartRotate() {
  if (tweener) tweener->StartRotate();
  // Skipped while the sound's object is inactive. On a new visit Intro starts the tick a frame
  // later; for a second spin this is the only place that does.
  if (SettingsManager::Instance().isSoundTurnedOn && rotatingSound && rotatingSound->gameObject().activeInHierarchy())
    rotatingSound->Play();
}

void FortuneWheel::StopRotation() {
  if (tweener) tweener->rotationSpeed = 0;
}

// Pays at once; the popup only shows the result. There is no check for an earlier payment here, so
// the caller must call it once for each spin.
void FortuneWheel::GetAward(Award award) {
  if (rotatingSound) rotatingSound->Stop();
  SettingsManager::Instance().PlayPopVibration();
  if (SettingsManager::Instance().isSoundTurnedOn && hitInWheelSound) hitInWheelSound->Play();
  earnedAward = award;
  TBM::Player& player = TBM::Player::Instance();
  Ref<GameObject> picture;
  switch (award) {
    case Award::oneCoin: player.gold += 1, picture = oneCoinImage; break;
    case Award::threeCoin: player.gold += 3, picture = threeCoinImage; break;
    case Award::oneHeart:
      // The wheel adds a life only up to three: 2 becomes 3, while 3 or more stays as it is.
      if (player.lifeCount <= 2) player.lifeCount += 1;
      picture = heartImage;
      break;
    case Award::oneWeapon: player.gold += 2, picture = weaponImage; break;
    case Award::fiveCoin: player.gold += 5, picture = fiveCoinImage; break;
  }
  if (picture) picture->SetActive(true);
  // Raised after the counters have changed, so that listeners read the new values.
  LevelEvents::Of().updateUI.Raise();
  if (GamePlayManager* gpm = GamePlayManager::Instance()) gpm->piecesOnKnife = 0;
}

void FortuneWheel::ShowAwardPopup() {
  if (!awardPopup) return;
  awardPopup->SetActive(true);
  // Labels join the language changes once shown (a hidden text would not wake to follow them).
  if (awardOkButton) FollowLanguage(awardOkButton->gameObject().GetComponentInChildren<Text>(true), "ok", "OK");
}

// The second chance is used up by making the offer, not by taking it. OK after the first prize
// opens the offer; OK after the second goes straight to BackToPlaying.
void FortuneWheel::ShowRotateAgainPopup() {
  if (awardPopup) awardPopup->SetActive(false);
  if (secondChanceIsAvailable) {
    if (rotateAgainPopup) rotateAgainPopup->SetActive(true);
    if (noThanksButton)
      FollowLanguage(noThanksButton->gameObject().GetComponentInChildren<Text>(true), "noThanks", "No, thanks");
    secondChanceIsAvailable = false;
  } else {
    BackToPlaying();
  }
}

void FortuneWheel::ShowRewardedAd() {
  if (!Device::isNetworkReachable()) {
    ShellEvents::Of().showNoInternetConnection.Raise();
    return;
  }
  AdManager* ads = AdManager::Find();
  // Returning here leaves the offer open, so the player can try again or decline.
  if (!ads || !ads->IsRewardedReady() || ads->showing()) return;
  // One video, one second spin: a request never stacks a second turn.
  Ref<FortuneWheel> self(this);
  // Set before the request, so that AdResult finds it even if the answer comes at once.
  onAdsShowingComplete = [self] {
    if (FortuneWheel* w = self.Get()) w->RotateAgain();
  };
  ads->ShowRewardedAd(0, [self](bool success) {
    if (FortuneWheel* w = self.Get()) w->AdResult(success);
  });
}

// Takes the matching handler out and clears both before running it. A repeated result then finds
// nothing to run, and a handler may set new ones without losing them. If none is set for the
// outcome, nothing happens and the offer stays open.
void FortuneWheel::AdResult(bool success) {
  std::function<void()> done = std::move(success ? onAdsShowingComplete : onAdsShowingFailed);
  onAdsShowingComplete = nullptr;
  onAdsShowingFailed = nullptr;
  if (done) done();
}

void FortuneWheel::RotateAgain() {
  // Must come before the next GetAward, which overwrites the first prize in earnedAward.
  OnStartSpinAgain();
  gotAward = false;
  for (const Ref<GameObject>& p : Pictures())
    if (p) p->SetActive(false);
  RemoveStuckWeapons();
  StartRotate();
  if (rotateAgainPopup) rotateAgainPopup->SetActive(false);
}

// Changes pictures only. After a three-coin prize, for example, threeCoinOnWheel is hidden and the
// five-coin icon at the same spot is shown.
void FortuneWheel::OnStartSpinAgain() {
  auto swap = [](Ref<GameObject>& icon, Ref<GameObject>& instead) {
    if (icon) icon->SetActive(false);
    if (instead) instead->SetActive(true);
  };
  switch (earnedAward) {
    case Award::oneCoin: swap(oneCoinOnWheel, awardInsteadOneCoin); break;
    case Award::threeCoin: swap(threeCoinOnWheel, awardInsteadThreeCoin); break;
    case Award::oneHeart: swap(heartOnWheel, awardInsteadHeart); break;
    case Award::oneWeapon: swap(weaponOnWheel, awardInsteadWeapon); break;
    case Award::fiveCoin: break;
  }
}

void FortuneWheel::BackToPlaying() {
  ResetFortuneWheelData();
  // This brings on OnDisable, which stops the tick and hides the award popup; the reset above
  // leaves both alone.
  gameObject().SetActive(false);
  ShowLevelCat(true);
  LevelEvents::Of().hideGameScreen.Raise();
  // The won level ends here, as it does between wheels: the waiting weapon goes and the gold is kept.
  if (GameManager* gm = GameManager::Instance()) gm->StopGameProcess();
  TBM::Player::Instance().score = 0;
  // Without a map controller the home screen is asked for instead.
  if (MapController* map = MapController::Instance()) {
    map->ShowMap();
  } else {
    LevelEvents::Of().showHome.Raise();
  }
}

// Used both on entering and on leaving, so a visit starts clean however the last one ended.
void FortuneWheel::ResetFortuneWheelData() {
  if (rotateAgainPopup) rotateAgainPopup->SetActive(false);
  RemoveStuckWeapons();
  for (const Ref<GameObject>& p : Pictures())
    if (p) p->SetActive(false);
  // Undoes OnStartSpinAgain for all four pairs, whichever of them was swapped.
  for (Ref<GameObject>* instead : {&awardInsteadOneCoin, &awardInsteadThreeCoin, &awardInsteadHeart, &awardInsteadWeapon})
    if (*instead) (*instead)->SetActive(false);
  for (Ref<GameObject>* icon : {&oneCoinOnWheel, &threeCoinOnWheel, &heartOnWheel, &weaponOnWheel})
    if (*icon) (*icon)->SetActive(true);
}

// Looks two levels deep, at the wheel's children and at theirs, so a weapon attached to the wheel
// or to a sector is found, but nothing deeper. Counting forward, and reading a child after
// Destroy, both rely on Destroy leaving the object in place until later; immediate removal would
// make the loop skip siblings.
void FortuneWheel::RemoveStuckWeapons() {
  Transform& wheel = transform();
  for (int i = 0; i < wheel.childCount(); ++i) {
    Transform* child = wheel.GetChild(i);
    if (child->gameObject().CompareTag("Weapon")) Destroy(&child->gameObject());
    for (int k = 0; k < child->childCount(); ++k) {
      Transform* grandchild = child->GetChild(k);
      if (grandchild->gameObject().CompareTag("Weapon")) Destroy(&grandchild->gameObject());
    }
  }
}
