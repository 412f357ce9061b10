#pragma once
// The phone's services as the game reaches them: vibration (recorded, and a short
// screen shake on desktop), network reachability, opening a link, the
// application's version and quitting.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

struct VibrationRecord {
  double time = 0;       // game time
  int milliseconds = 0;  // the standard vibration's length for the standard one
  bool standard = false;
};

class Device {
 public:
  static constexpr int kStandardVibrationMilliseconds = 400;
  // Buzzes kept in the record: a long session's buzzes would otherwise pile up.
  static constexpr size_t kVibrationHistory = 256;

  // Vibrates for `milliseconds` (ignored when not positive).
  static void Vibrate(int milliseconds);
  // The device's standard vibration.
  static void Vibrate();
  // The latest buzzes, oldest first (at most kVibrationHistory).
  static const std::vector<VibrationRecord>& vibrations();
  // Every buzz since the start or the last clear, the dropped ones too.
  static size_t vibrationCount();
  static void ClearVibrations();
  // Desktop stand-in for the buzz: called with the length in seconds and a strength (0..1).
  // A window run shakes the main camera unless another hook is set.
  static void SetScreenShakeHook(std::function<void(float seconds, float strength)> hook);

  // Reachable unless switched off by the setting below or by --offline.
  static NetworkReachability internetReachability();
  static bool isNetworkReachable() { return internetReachability() != NetworkReachability::NotReachable; }
  static void SetNetworkReachable(bool reachable);

  // Opens http and https addresses and app links of the configured kinds ("fb", "instagram", ...),
  // without a shell. False when the address is refused or nothing could be started.
  static bool OpenURL(const std::string& url);
  static void SetAppLinkSchemes(std::vector<std::string> schemes);
  // Whether OpenURL would accept the address (scheme allowed, no spaces or control characters).
  static bool IsOpenableURL(const std::string& url);
  // Every address handed on to be opened.
  static const std::vector<std::string>& openedLinks();
  // What starts a link; headless runs only record it, window runs call xdg-open.
  static void SetLinkLauncher(std::function<bool(const std::string& url)> launcher);

  static std::string version();
  static void Quit();
};

// Starts a program detached from the game (no shell: argv[0] is looked up on PATH).
// False with the reason when it could not be started.
bool LaunchDetached(const std::vector<std::string>& argv, std::string* error = nullptr);
// Runs a program (no shell: argv[0] is looked up on PATH) and waits up to `timeoutSeconds`
// for it to end; true with what it printed when it ended well, false with the reason.
bool RunForOutput(const std::vector<std::string>& argv, double timeoutSeconds, std::string* output,
                  std::string* error = nullptr);

}  // namespace engine
