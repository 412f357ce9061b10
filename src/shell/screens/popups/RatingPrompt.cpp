/*
 * Reshapes the shared popup view into a rating panel: the message becomes the title, and stars, a
 * text and a second button are added. Awake does the layout and wiring, while the button labels
 * are set at each enabling.
 */
#include "shell/screens/popups/RatingPrompt.h"

#include "gameplay/screens/LevelScreenKit.h"
#include "platform/device/Device.h"
#include "services/configuration/GameConfiguration.h"
#include "services/sound/GameSounds.h"
#include "shell/screens/popups/PopupView.h"
#include "shell/ui/UiText.h"

using namespace engine;
using namespace engine::ui;

void RatingPrompt::Awake() {
  PopupView view = BuildPopupView(gameObject(), kPopupOrder, false);
  Image* panel = view.panel.Get();
  if (!panel) return;
  // Taller than the shared 860 by 560 panel, to make room for the stars and the text.
  panel->GetComponent<RectTransform>()->sizeDelta = {880, 760};
  Transform& p = panel->transform();
  // Found by the name BuildPopupView gives it. The top edge is now at 380, so y 400 keeps the cat
  // 20 above it, as in the shared layout.
  p.Find("Cat")->GetComponent<RectTransform>()->anchoredPosition = {0, 400};
  if (Text* title = view.message.Get()) {
    title->GetComponent<RectTransform>()->anchoredPosition = {0, 220};
    title->GetComponent<RectTransform>()->sizeDelta = {780, 120};
    title->fontSize = 64;
    FollowLanguage(title, "rateTitle", "Enjoying Tabbymunch?");
  }
  // Centres run from -240 to 240 in steps of 120; 104-wide stars leave gaps of 16.
  for (int i = 0; i < 5; ++i)
    levelscreens::Icon(p, "Star", "art/ui/star.svg", {-240.0f + 120.0f * float(i), 90}, {104, 104});
  Text* text = CreateText(p, "Text", "", 44, theme::kText, {0, -40}, {780, 120});
  FollowLanguage(text, "rateText", "Give the cat five stars in the store!");
  rate_ = view.ok;
  if (Button* ok = rate_.Get()) {
    // This button spans x 0 to 360 and "Later" -360 to -40, so they stay 40 apart.
    ok->GetComponent<RectTransform>()->anchoredPosition = {180, -250};
    ok->GetComponent<RectTransform>()->sizeDelta = {360, 150};
  }
  later_ = CreateButton(p, "Later", "", {-200, -250}, {320, 150}, theme::kSecondary);
  levelscreens::OnClick(rate_.Get(), *this, [this] { OnClickRate(); });
  levelscreens::OnClick(later_.Get(), *this, [this] { OnClickLater(); });
}

void RatingPrompt::OnEnable() {
  Provided<GameSounds>::Get().PlayPopupSound();
  SetButtonLabel(rate_.Get(), "rateNow", "Rate");
  SetButtonLabel(later_.Get(), "later", "Later");
}

void RatingPrompt::OnClickRate() {
  Device::OpenURL(GameConfiguration::Current().storePageUrl);
  gameObject().SetActive(false);
}
