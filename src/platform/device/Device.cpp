/*
 * Records vibrations and opened links, reports network reachability, and shows a buzz as a camera
 * shake. The state lives in DeviceState, one per engine, added on first use, so calls that touch
 * it need a current engine. Vibrate records the buzz and starts a shake, which BeforeUpdate plays
 * out on the main camera frame by frame. OpenURL checks the address with Why, records it, then
 * hands it to the launcher set by the game, to the log in a headless run, or to xdg-open.
 */
#include "platform/device/Device.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace engine {

namespace {

constexpr size_t kMaxUrlLength = 2048;
constexpr float kShakeAmplitude = 0.08f;  // world units at full strength
// In seconds; a buzz of 2000 ms still shakes the camera for only half a second.
constexpr float kLongestShake = 0.5f;

// The device services of one engine run.
class DeviceState final : public EngineSystem {
 public:
  static DeviceState& Get() {
    Engine& e = Engine::Current();
    if (auto* s = e.GetSystem<DeviceState>()) return *s;
    return e.AddSystem<DeviceState>();
  }

  void BeforeUpdate() override {
    // The old offset comes off before the time left is tested, so the frame that ends a shake also
    // puts the camera back. Without this step the offsets would add up and the camera would drift.
    Transform* cam = shakeCamera_.Get();
    // Take back last frame's offset, unless the game has placed the camera since.
    if (cam && cam->position() == shakenPosition_) cam->SetPosition(cam->position() - shakeOffset_);
    shakeOffset_ = glm::vec3(0.0f);
    if (shakeLeft_ <= 0) {
      shakeCamera_.Reset();
      return;
    }
    // Unscaled time is used so that a slowed or paused game does not stretch the shake.
    shakeLeft_ -= Time::unscaledDeltaTime();
    Camera* main = Camera::main();
    // With no main camera the time still runs down, and the offset stays zero, so the next frame
    // has nothing to take back.
    if (!main) return;
    cam = &main->transform();
    shakeCamera_ = cam;
    // The strength scales the radius: at 0.25 the camera moves at most 0.08 * 0.25 = 0.02 units
    // from its place.
    glm::vec2 jitter = Random::insideUnitCircle() * kShakeAmplitude * shakeStrength_;
    shakeOffset_ = glm::vec3(jitter, 0.0f);
    cam->SetPosition(cam->position() + shakeOffset_);
    shakenPosition_ = cam->position();
  }

  void Shake(float seconds, float strength) {
    // A hook replaces the camera shake altogether. It gets the values before they are limited, and
    // is called even when there is no window.
    if (shakeHook_) {
      shakeHook_(seconds, strength);
      return;
    }
    RenderSystem* render = RenderSystem::Find();
    if (!render || !render->windowed()) return;
    // When shakes overlap, the longer time left wins but the newest strength applies. With 0.4 s
    // left, a new shake of 0.05 s at strength 0.25 keeps the 0.4 s and drops to 0.25.
    shakeLeft_ = std::max(shakeLeft_, std::min(seconds, kLongestShake));
    shakeStrength_ = std::clamp(strength, 0.0f, 1.0f);
  }

  void Record(const VibrationRecord& buzz) {
    if (vibrations.capacity() < Device::kVibrationHistory) vibrations.reserve(Device::kVibrationHistory);
    // The oldest record makes room once the history is full, while vibrationCount goes on
    // counting, so it can exceed the size of the list.
    if (vibrations.size() >= Device::kVibrationHistory) vibrations.erase(vibrations.begin());
    vibrations.push_back(buzz);
    ++vibrationCount;
  }

  std::vector<VibrationRecord> vibrations;
  size_t vibrationCount = 0;
  std::vector<std::string> openedLinks;
  std::vector<std::string> appSchemes;
  std::function<bool(const std::string&)> launcher;
  std::function<void(float, float)> shakeHook_;
  bool reachable = true;

 private:
  Ref<Transform> shakeCamera_;
  glm::vec3 shakeOffset_{0.0f};
  glm::vec3 shakenPosition_{0.0f};
  float shakeLeft_ = 0, shakeStrength_ = 0;
};

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The scheme of `url` in lower case, or "" when it has none.
std::string SchemeOf(const std::string& url) {
  // A scheme needs a letter first, then letters, digits, '+', '-' or '.', up to the first colon.
  // "MyApp:open" gives "myapp"; "1app:open" and ":open" give "".
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return "";
  for (size_t i = 1; i < colon; ++i) {
    char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "";
  }
  return Lower(url.substr(0, colon));
}

// Gives the reason an address is refused, or "" when it may be opened. IsOpenableURL and OpenURL
// both decide by it, so they agree.
std::string Why(const std::string& url) {
  if (url.empty()) return "the address is empty";
  if (url.size() > kMaxUrlLength) return "the address is too long";
  // Read as unsigned, bytes from 0x80 up pass; as negative signed values they would fall below
  // 0x20 and be refused.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return "the address holds spaces or control characters";
  std::string scheme = SchemeOf(url);
  if (scheme.empty()) return "the address has no scheme";
  if (scheme == "http" || scheme == "https") {
    size_t start = scheme.size() + 1;
    if (url.compare(start, 2, "//") != 0 || url.size() <= start + 2 || url[start + 2] == '/')
      return "a web address needs a host";
    return "";
  }
  const auto& allowed = DeviceState::Get().appSchemes;
  if (std::find(allowed.begin(), allowed.end(), scheme) != allowed.end()) return "";
  return "links of the kind '" + scheme + "' are not opened";
}

}  // namespace

void Device::Vibrate(int milliseconds) {
  if (milliseconds <= 0) return;
  DeviceState& s = DeviceState::Get();
  s.Record({Time::timeAsDouble(), milliseconds, false});
  // The strength grows with length up to 200 ms: 50 ms gives a shake of 0.05 s at 0.25, and 200 ms
  // or more gives full strength.
  s.Shake(float(milliseconds) / 1000.0f, std::min(1.0f, float(milliseconds) / 200.0f));
}

void Device::Vibrate() {
  DeviceState& s = DeviceState::Get();
  s.Record({Time::timeAsDouble(), kStandardVibrationMilliseconds, true});
  s.Shake(float(kStandardVibrationMilliseconds) / 1000.0f, 1.0f);
}

const std::vector<VibrationRecord>& Device::vibrations() { return DeviceState::Get().vibrations; }
size_t Device::vibrationCount() { return DeviceState::Get().vibrationCount; }
void Device::ClearVibrations() {
  DeviceState::Get().vibrations.clear();
  DeviceState::Get().vibrationCount = 0;
}
void Device::SetScreenShakeHook(std::function<void(float, float)> hook) { DeviceState::Get().shakeHook_ = std::move(hook); }

NetworkReachability Device::internetReachability() {
  // The answer is the flag set through SetNetworkReachable, true at the start; the network itself
  // is not probed.
  return DeviceState::Get().reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                                      : NetworkReachability::NotReachable;
}

void Device::SetNetworkReachable(bool reachable) { DeviceState::Get().reachable = reachable; }

void Device::SetAppLinkSchemes(std::vector<std::string> schemes) {
  // Lower case comes first so that "File" is caught by the filter below, and so that entries match
  // the lower-case scheme SchemeOf returns. The new list replaces the old one.
  for (auto& s : schemes) s = Lower(s);
  // The web schemes are always allowed; nothing else sneaks in as an "app link".
  schemes.erase(std::remove_if(schemes.begin(), schemes.end(),
                               [](const std::string& s) { return s.empty() || s == "file" || s == "javascript"; }),
                schemes.end());
  DeviceState::Get().appSchemes = std::move(schemes);
}

bool Device::IsOpenableURL(const std::string& url) { return Why(url).empty(); }

bool Device::OpenURL(const std::string& url) {
  std::string why = Why(url);
  if (!why.empty()) {
    Log::Error("Link not opened: " + why);
    return false;
  }
  DeviceState& s = DeviceState::Get();
  // Recorded before the launch is tried, so openedLinks also holds links whose launch failed, but
  // not those Why refused.
  s.openedLinks.push_back(url);
  // The launcher comes before the headless test, so it is called in headless runs too, and its
  // result is returned as it is.
  if (s.launcher) return s.launcher(url);
  if (Engine::Current().options().headless) {
    Log::Info("Link recorded, not opened in a headless run: " + url);
    return true;
  }
  std::string error;
  if (!LaunchDetached({"xdg-open", url}, &error)) {
    Log::Error("Link could not be opened: " + error);
    return false;
  }
  return true;
}

const std::vector<std::string>& Device::openedLinks() { return DeviceState::Get().openedLinks; }
void Device::SetLinkLauncher(std::function<bool(const std::string&)> launcher) {
  DeviceState::Get().launcher = std::move(launcher);
}

std::string Device::version() { return Application::version(); }
void Device::Quit() { Application::Quit(); }

}  // namespace engine
