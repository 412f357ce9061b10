/*
 * Plays a rewarded "video" as a drawn panel with a timer. Awake builds the panel once, hidden, and
 * offers it as the VideoPanel. Play takes the caller's playback, resets the panel and starts the
 * Run routine, which updates the countdown, grants the reward at the end and may close the panel
 * itself. A skip, a tap on the button, the timeout and the destruction of the component all leave
 * through Close, which reports the result through the playback's closed callback.
 */
#include "services/screens/RewardedVideoScreen.h"

#include <cmath>

namespace ui = engine::ui;
using engine::Color;

namespace {
constexpr Color kGold = Color::Hex(0xFFC83D);
constexpr Color kTrack = Color::Hex(0xF7E3C0);
}  // namespace

void RewardedVideoScreen::Awake() {
  Build();
  // Offered after Build, because Play refuses to run without a canvas.
  Provided<VideoPanel>::Provide(*this, this);
}

void RewardedVideoScreen::Build() {
  engine::GameObject* holder = engine::GameObject::Create("Video Canvas", &transform());
  holder->AddComponent<ui::RectTransform>();
  auto* canvas = holder->AddComponent<ui::Canvas>();
  canvas->sortingOrder = sortingOrder;
  _canvas = holder;
  engine::Transform& root = holder->transform();

  // The "video": the kitchen, the plate of pizza and the hungry cat, under a dark frame.
  ui::CreateBlocker(root, "Backdrop", ui::theme::kOutline);
  ui::Image* film = ui::CreatePicture(root, "Film", "art/backgrounds/bg_simple.svg", {0, 40}, {1040, 1480});
  // Stretches the picture to the given size instead of keeping its own proportions.
  film->preserveAspect = false;
  ui::CreatePicture(root, "Plate", "art/plate/plate.svg", {0, 260}, {620, 620});
  const float slices[][2] = {{-110, 330}, {0, 390}, {110, 330}, {-70, 200}, {70, 200}};
  for (const auto& s : slices) ui::CreatePicture(root, "Pizza", "art/food/pizza_piece.svg", {s[0], s[1]}, {150, 170});
  ui::CreatePicture(root, "Knife", "art/weapons/knife_icon.svg", {330, -120}, {260, 260});
  // The cat of the game, from its own parts (positions from its bottom centre), mouth open.
  struct Part {
    const char* file;
    float w, h, x, y, pivotX, pivotY;
  };
  // Each row holds the size, then the pivot's place from the cat's bottom centre, then the pivot
  // as a fraction of the part's size.
  const Part cat[] = {{"art/cat/tail.svg", 140, 204, 52, 26, 0.171f, 0.108f},
                      {"art/cat/body.svg", 216, 188, 0, 0, 0.5f, 0},
                      {"art/cat/belly.svg", 100, 128, 0, 74, 0.5f, 0.5f},
                      {"art/cat/ear_left.svg", 94, 120, -59, 292, 0.521f, 0.233f},
                      {"art/cat/ear_right.svg", 94, 120, 59, 292, 0.479f, 0.233f},
                      {"art/cat/head.svg", 268, 202, 0, 156, 0.5f, 0.089f},
                      {"art/cat/eyes_open.svg", 144, 70, 0, 239, 0.5f, 0.5f},
                      {"art/cat/mouth_open.svg", 68, 66, 0, 214, 0.5f, 0.879f}};
  const float catScale = 1.35f;
  const engine::ui::Vector2 catFoot{-190, -540};
  for (const Part& part : cat) {
    // Moves from the pivot to the part's centre. The tail: 52 + (0.5 - 0.171) * 140 = 98.06 and 26
    // + (0.5 - 0.108) * 204 = 105.97; scaled by 1.35 and added to catFoot this gives about (-57.6,
    // -396.9).
    engine::ui::Vector2 centre{part.x + (0.5f - part.pivotX) * part.w, part.y + (0.5f - part.pivotY) * part.h};
    ui::CreatePicture(root, "Cat", part.file, catFoot + centre * catScale, {part.w * catScale, part.h * catScale});
  }
  ui::Text* title = ui::CreateText(root, "Title", "Tabbymunch", 96, Color::White(), {0, 640}, {900, 130});
  title->bold = true;
  title->outlineWidth = 8;
  title->outlineColor = ui::theme::kOutline;
  ui::Text* line =
      ui::CreateText(root, "Line", "Slice the food, feed the cat!", 52, ui::theme::kText, {0, -600}, {960, 90});
  line->bold = true;

  // The label of a rewarded video, the countdown ring and the close button along the top.
  ui::Image* tag = ui::CreatePanel(root, "Tag", {-300, 860}, {400, 110});
  tag->cornerRadius = 40;
  ui::CreateText(tag->transform(), "Label", "Rewarded video", 40, ui::theme::kText, {0, 0}, {380, 100})->bold = true;

  ui::Image* ring = ui::CreateImage(root, "Countdown", kTrack, {130, 860}, {130, 130});
  // Half the side of 130, which rounds the square into a circle; the fill inside does the same
  // with 56 of 112.
  ring->cornerRadius = 65;
  ring->outlineWidth = ui::theme::kOutlineWidth;
  ui::Image* left = ui::CreateImage(ring->transform(), "Left", kGold, {0, 0}, {112, 112});
  left->cornerRadius = 56;
  left->fillMethod = ui::FillMethod::Radial360;
  left->fillOrigin = 2;
  left->raycastTarget = false;
  _countdownRing = left;
  ui::Text* seconds = ui::CreateText(ring->transform(), "Seconds", "5", 60, ui::theme::kText, {0, 0}, {120, 120});
  seconds->bold = true;
  _countdown = seconds;

  ui::Button* close = ui::CreateButton(root, "Close", "Skip", {390, 860}, {230, 140}, ui::theme::kSecondary);
  close->onClick.AddListener([this] { OnClickClose(); });
  _closeButton = close;
  _closeBody = close->GetComponent<ui::Image>();
  // Relies on CreateButton making the label the button's first child; a change there breaks this
  // lookup.
  _closeLabel = close->transform().GetChild(0)->gameObject().GetComponent<ui::Text>();

  // The way to the reward along the bottom.
  ui::Image* card = ui::CreatePanel(root, "Reward Card", {0, -800}, {960, 200});
  ui::Image* coin = ui::CreatePicture(card->transform(), "Coin", "art/ui/coin.svg", {-390, 0}, {120, 120});
  _rewardCoin = coin;
  ui::Text* caption = ui::CreateText(card->transform(), "Caption", "", 48, ui::theme::kText, {60, 36}, {780, 70});
  caption->bold = true;
  _caption = caption;
  ui::Image* track = ui::CreateImage(card->transform(), "Track", kTrack, {60, -44}, {760, 48});
  track->cornerRadius = 24;
  track->outlineWidth = ui::theme::kOutlineWidth;
  // 16 smaller than the track in both directions, which leaves a rim of 8 on each side.
  ui::Image* bar = ui::CreateImage(track->transform(), "Bar", ui::theme::kPrimary, {0, 0}, {744, 32});
  bar->cornerRadius = 16;
  bar->fillMethod = ui::FillMethod::Horizontal;
  bar->raycastTarget = false;
  _progress = bar;

  holder->SetActive(false);
}

// A refusal leaves the running video as it is and calls none of the new playback's callbacks.
bool RewardedVideoScreen::Play(VideoPlayback playback) {
  if (_playing || !_canvas) return false;
  _playback = std::move(playback);
  _playing = true;
  _ended = false;
  // Undoes what ShowEndCard changed in an earlier video, before the canvas is shown, so the old
  // end card does not appear.
  _closeLabel->text = "Skip";
  _closeBody->color = ui::theme::kSecondary;
  _rewardCoin->color = Color(1, 1, 1, 0.45f);
  ShowRemaining(_playback.seconds);
  _canvas->SetActive(true);
  if (_playback.started) _playback.started();
  // The handle is kept so that Close can stop the routine when a tap ends the video.
  _run = StartRoutine(Run());
  return true;
}

engine::Routine RewardedVideoScreen::Run() {
  // Subtracted as double and narrowed afterwards, so a long running time does not coarsen the
  // elapsed seconds.
  const double start = engine::Time::realtimeAsDouble();
  for (;;) {
    co_await engine::NextFrame();
    float elapsed = float(engine::Time::realtimeAsDouble() - start);
    // A negative viewerSkipsAt means no automatic skip. Tested before the end, so with both times
    // at 5 s the skip wins and no reward is given.
    if (!_ended && _playback.viewerSkipsAt >= 0 && elapsed >= _playback.viewerSkipsAt) {
      Close(false, true);
      co_return;
    }
    if (!_ended) {
      ShowRemaining(_playback.seconds - elapsed);
      if (elapsed >= _playback.seconds) {
        // Set before the reward callback, and it makes that callback run once per video. From here
        // on a tap on the button counts as watched to the end.
        _ended = true;
        // Has to follow ShowRemaining, which writes the same caption.
        ShowEndCard();
        if (_playback.rewarded) _playback.rewarded();
      }
    } else if (elapsed >= _playback.seconds + _playback.closesAfterEnd) {
      // With a 5 s video and closesAfterEnd at 3, the end card closes by itself at 8 s.
      Close(true, true);
      co_return;
    }
  }
}

void RewardedVideoScreen::ShowRemaining(float left) {
  // The lower bound keeps a video of zero length from dividing by zero below.
  float length = std::max(_playback.seconds, 0.01f);
  left = std::clamp(left, 0.0f, length);
  // Rounds up, so 0 appears only when the time is over. With 4.2 s left of 5 it shows 5, the ring
  // is filled to 0.84 and the bar to 0.16.
  _secondsShown = int(std::ceil(left));
  _countdown->text = std::to_string(_secondsShown);
  _countdownRing->fillAmount = left / length;
  _progress->fillAmount = 1.0f - left / length;
  _caption->text = "Reward in " + std::to_string(_secondsShown) + " s";
}

void RewardedVideoScreen::ShowEndCard() {
  _closeLabel->text = "Close";
  _closeBody->color = ui::theme::kPrimary;
  _rewardCoin->color = Color::White();
  _caption->text = "Reward earned!";
  _countdown->text = "0";
}

void RewardedVideoScreen::OnDestroy() {
  // A video that goes with its panel was not watched to the end, and says so.
  if (_playing) Close(false, true);
}

void RewardedVideoScreen::OnClickClose() {
  // Before the end this is a skip and reports false; on the end card it reports true.
  if (_playing) Close(_ended, false);
}

// The one way out of a video. `fromRun` is true when the routine itself calls and then ends with
// co_return, so it is not stopped from inside; a tap passes false and stops it here.
void RewardedVideoScreen::Close(bool watchedToEnd, bool fromRun) {
  if (!_playing) return;
  // Cleared before the callback, so `closed` is called once per video and may call Play again at
  // once.
  _playing = false;
  if (!fromRun) StopRoutine(_run);
  // The canvas may already be gone when this comes from OnDestroy.
  if (engine::GameObject* canvas = _canvas.Get()) canvas->SetActive(false);
  // Taken out first: the answer may start the next video.
  auto closed = std::move(_playback.closed);
  // Lets go of the remaining callbacks and what they captured; doing it after `closed` would wipe
  // a playback started there.
  _playback = VideoPlayback{};
  if (closed) closed(watchedToEnd);
}
