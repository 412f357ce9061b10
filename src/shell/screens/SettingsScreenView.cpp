// The settings screen's look: one panel under the crying cat with the two
// switches, the language list, the account buttons and the two social pages.
#include "gameplay/screens/LevelScreenKit.h"
#include "services/configuration/GameConfiguration.h"
#include "services/localisation/Languages.h"
#include "shell/screens/SettingsScreen.h"
#include "shell/screens/popups/PopupView.h"
#include "shell/screens/startup/CatLogo.h"
#include "shell/ui/UiText.h"

using namespace engine;
using namespace engine::ui;
using namespace levelscreens;

namespace {

// A row's icon and its caption in the current language.
void RowLabel(Transform& panel, const char* name, const char* svg, const std::string& key,
              const std::string& english, float y) {
  // The icon ends at x -275 and the caption starts at -260, so the texts of all rows line up. The
  // caption ends at 120, clear of the switch, which begins at 160.
  Icon(panel, name, svg, {-330, y}, {110, 110});
  Text* t = Label(panel, "Caption", 50, {-70, y}, {380, 90});
  t->alignment = TextAnchor::MiddleLeft;
  FollowLanguage(t, key, english);
}

// A switch: a button over a slider that only shows the value, with its fill.
Button* Switch(Transform& panel, const char* name, float y, Ref<Slider>& toggle, Ref<Image>& fill) {
  Button* b = CreateButton(panel, name, "", {270, y}, {220, 110}, Color::Hex(0xF7E3C0));
  // Half the height of 110 makes the ends round. The fill (98 high, radius 49) and the knob (90,
  // radius 45) follow the same rule.
  b->GetComponent<Image>()->cornerRadius = 55;
  Image* on = CreateImage(b->transform(), "Fill", theme::kSecondary, {0, 0}, {208, 98});
  on->cornerRadius = 49;
  // SetSwitch sets the fill amount to 0 or 1, so the colour is either absent or covers the whole
  // switch.
  on->fillMethod = FillMethod::Horizontal;
  // The fill, like the knob below, lets taps through to the button that carries the click.
  on->raycastTarget = false;
  fill = on;
  GameObject* track = CreateElement(b->transform(), "Track", {0, 0}, {120, 98});
  Slider* s = track->AddComponent<Slider>();
  s->wholeNumbers = true;
  // The player cannot drag the slider; its value changes only when SetSwitch moves it.
  s->interactable = false;
  Image* knob = CreateImage(track->transform(), "Knob", Color::White(), {0, 0}, {90, 90});
  knob->cornerRadius = 45;
  knob->outlineWidth = theme::kOutlineWidth;
  knob->raycastTarget = false;
  s->SetHandleRect(knob->GetComponent<RectTransform>());
  // The height is relative to the 98 of the track: 98 - 8 = 90, equal to the width, which keeps
  // the knob a circle.
  knob->GetComponent<RectTransform>()->sizeDelta = {90, -8};  // the handle spans the track's height
  // The references are the screen's own fields, so SetSwitch can reach the slider and the fill
  // after building.
  toggle = s;
  return b;
}

// A social page's button with the coin mark of its unpaid reward.
Button* SocialButton(Transform& panel, const char* name, const char* svg, const std::string& key,
                     const std::string& english, float x, float y, Ref<GameObject>& coin) {
  Text* label = nullptr;
  // IconButton hands the caption back through `label`; FollowLanguage then supplies the words, and
  // the smaller font replaces the one it was created with.
  Button* b = IconButton(panel, name, svg, " ", {x, y}, {400, 150}, theme::kSecondary, &label);
  FollowLanguage(label, key, english);
  label->fontSize = 32;
  // The mark overhangs the button's top right corner: it spans x 90 to 210 and y 38 to 102, while
  // the button ends at 200 and 75.
  Image* mark = CreateImage(b->transform(), "Coin", Color::Hex(0xFFFFFF), {150, 70}, {120, 64});
  mark->cornerRadius = 32;
  mark->outlineWidth = theme::kOutlineWidth;
  mark->raycastTarget = false;
  Icon(mark->transform(), "Icon", "art/ui/coin.svg", {-30, 0}, {48, 48});
  Text* reward = Label(mark->transform(), "Reward", 34, {22, 0}, {70, 50});
  // Taken from the constant that RewardFirstFollow pays, so the "+10" shown cannot drift from the
  // gold received.
  reward->text = "+" + std::to_string(SettingsScreen::kSocialReward);
  // The icon and the number are children of the mark, so switching off this one object removes the
  // whole reward sign.
  coin = &mark->gameObject();
  return b;
}

}  // namespace

void SettingsScreen::BuildView() {
  MakeCanvas(gameObject(), kScreenOrder + 20);
  Transform& root = transform();
  // Created before the panel so that it lies behind it and dims what is under the settings.
  CoverLevel(root, theme::kDim);
  Image* panel = Card(root, "Panel", {0, -60}, {920, 1560}, Color::Hex(0xFFFFFF));
  panel->cornerRadius = 48;
  panel->outlineWidth = theme::kOutlineWidth;
  Transform& p = panel->transform();

  // The panel's upper edge is at 780 in its own coordinates, so a face centred at 800 rises over
  // the edge. The tears are its children and move with it.
  GameObject* face = CreateCatFace(p, "CryingCat", LogoCostume::None, {0, 800}, 0.9f);
  Icon(face->transform(), "TearLeft", "art/ui/tear.svg", {-44, -30}, {40, 54});
  Icon(face->transform(), "TearRight", "art/ui/tear.svg", {44, -30}, {40, 54});
  Animator* crying = face->AddComponent<Animator>();
  crying->LoadController("animations/ui/crying_cat.json");
  // Show and Hide play their clips through this reference, so the animator must sit on the face
  // built here.
  cryingCat = crying;

  Text* title = Label(p, "Title", 84, {0, 560}, {700, 120}, true);
  title->color = theme::kPrimary;
  FollowLanguage(title, "settings", "Settings");
  backButton = IconButton(p, "Back", "art/ui/back.svg", "", {-360, 560}, {140, 140}, theme::kSecondary);

  // Rows are 150 apart (380, 230, 80), and a row's label and switch must be given the same y.
  RowLabel(p, "SoundIcon", "art/ui/sound.svg", "sound", "Sound", 380);
  soundButton = Switch(p, "SoundSwitch", 380, soundToggle, soundFilledImage);
  RowLabel(p, "VibrationIcon", "art/ui/vibration.svg", "vibration", "Vibration", 230);
  vibrationButton = Switch(p, "VibrationSwitch", 230, vibrationToggle, vibrationFilledImage);

  RowLabel(p, "LanguageIcon", "art/ui/globe.svg", "language", "Language", 80);
  const std::vector<std::string>& labels = GameConfiguration::Current().languageLabels;
  std::vector<std::string> entries;
  // Exactly one entry per code, in the order of kLanguages, because Start and OnChangeLanguage use
  // the list's position as an index into that array.
  for (const char* code : kLanguages) {
    int i = languages::VariantIndex(code);
    // A language without a configured label shows its code: with three labels, an index of 4 gives
    // the bare code instead of reading past the end.
    entries.push_back(i >= 0 && size_t(i) < labels.size() ? labels[size_t(i)] : code);
  }
  Dropdown* list = CreateDropdown(p, "Language", entries, {0, -50}, {640, 120});
  languageDropdown = list;

  Text* loginText = nullptr;
  facebookLoginButton =
      IconButton(p, "FacebookLogin", "art/ui/facebook.svg", "Login", {0, -240}, {640, 150}, theme::kPrimary, &loginText);
  // This caption does not follow the language by itself; UpdateLoginMessage chooses between login
  // and logout, and "Login" only stands until its first run.
  _facebookLoginButtonText = loginText;
  Text* signOutText = nullptr;
  signOutButton =
      IconButton(p, "SignOut", "art/ui/logout.svg", " ", {0, -410}, {640, 150}, theme::kPrimary, &signOutText);
  FollowLanguage(signOutText, "signOut", "Sign out");

  // At x -212 and 212 with a width of 400, the two buttons leave a gap of 24 between them.
  facebookPageButton =
      SocialButton(p, "FacebookPage", "art/ui/facebook.svg", "facebookPage", "Our Facebook", -212, -610, _facebookCoin);
  instagramPageButton = SocialButton(p, "InstagramPage", "art/ui/instagram.svg", "instagramPage", "Our Instagram",
                                     212, -610, _instagramCoin);

  OnClick(backButton.Get(), *this, [this] { OnClickBack(); });
  OnClick(soundButton.Get(), *this, [this] { SoundTrigger(); });
  OnClick(vibrationButton.Get(), *this, [this] { VibrateTrigger(); });
  OnClick(facebookLoginButton.Get(), *this, [this] { OnFacebookLoginClick(); });
  OnClick(signOutButton.Get(), *this, [this] { LogOut(); });
  OnClick(facebookPageButton.Get(), *this, [this] { AddFacebook(); });
  OnClick(instagramPageButton.Get(), *this, [this] { AddInstagram(); });
  Ref<SettingsScreen> self(this);
  // Only a choice by the player should arrive here; Start sets the stored language without
  // notifying.
  list->onValueChanged.AddListener([self](int) {
    if (SettingsScreen* s = self.Get()) s->OnChangeLanguage();
  });
}
