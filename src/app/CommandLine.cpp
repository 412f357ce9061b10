/*
 * Turns the game's arguments into a CommandLine, or into a message saying what is wrong with them.
 * ParseCommandLine walks the arguments once, checking values as it meets them, and tests the rules
 * between options only after the walk. Nothing is printed or started here: the caller reads
 * ParseResult::error first and then acts on the options.
 */
#include "app/CommandLine.h"

#include <charconv>

#include "app/EmbeddedRooms.h"
#include "services/ads/LocalVideoAds.h"

namespace {
// Succeeds only when the whole text is the number. For "12x" from_chars stops at the x, so `end`
// falls short and the result is false; empty text, leading spaces, a plus sign and values that
// overflow T fail as well, as does a minus sign when T is unsigned.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

// Kept by hand beside ParseCommandLine: an option added there does not show up here by itself.
std::string UsageText() {
  return "usage: tabbymunch [options]\n"
         "  --scene NAME     scene to open (default: Start, the game from its logo)\n"
         "  --frames N       stop after N frames\n"
         "  --headless       run without a window\n"
         "  --screenshot FILE  save the last frame as PNG\n"
         "  --data-dir DIR   where stored settings and the log live\n"
         "  --assets DIR     where catalogues, scenes and art are read from\n"
         "  --seed N         fix the random sequence\n"
         "  --offline        behave as if there were no network\n"
         "  --server ADDRESS  the shared backend to use (http://host:port) instead of the built-in one\n"
         "  --room-server HOST:PORT  the shared room service to use instead of the built-in one\n"
         "  --level N        start simple level N (in the Main scene)\n"
         "  --now \"YYYY-MM-DD HH:MM\"  the local date and time the game starts at\n"
         "  --autoplay       a built-in player plays the level and reports how it went\n"
         "  --autothrow      a built-in player plays every level and challenge the game starts,\n"
         "                   while the menus stay yours (with --skill)\n"
         "  --skill K        the built-in player's skill from 0 to 1 (default 1; 0.5 is a casual\n"
         "                   player: 250 ms reaction delay, taps off by 60 ms)\n"
         "  --challenge boss|time  start the current boss or time challenge (in the Main scene)\n"
         "  --index N        with --challenge: challenge N (1 = the first) becomes the current one\n"
         "  --ads MODE       rewarded videos: ready (default), none, fail or skip\n"
         "  --challenge-demo-wait FILE  with --scene challenge-demo: sign in, write the user id\n"
         "                   into FILE and accept the first friend challenge\n"
         "  --challenge-demo-ask FILE   with --scene challenge-demo: challenge the user FILE names\n"
         "  --room-demo ROOM  with --scene room-demo: sign in, meet the other player in ROOM and\n"
         "                   exchange properties, remote calls and the round types\n"
         "  --renderer auto|soft|gpu  how the window draws: the engine's raster (soft), the GPU,\n"
         "                   or (auto, the default) the raster only when no GPU draws\n"
         "  --verbose        print debug lines too\n"
         "  --help           this text\n";
}

// Stops at the first bad argument and returns with the options read so far still filled in, so
// they mean something only while `error` is empty. The first element must be an option, not the
// program's name.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  CommandLine& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the argument after the current option and moves `i` past it, so the loop does not read
    // it as an option. `a` stays bound to the option's name, which the messages use. The value is
    // taken whatever it looks like: "--scene --headless" asks for a scene called "--headless".
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    // Does not end the parsing, so a mistake further along still sets an error next to `help`.
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--server") {
      if (!value(v)) return r;
      // rfind with position 0 can match only at the start, which makes it a prefix test. It is
      // case-sensitive.
      const bool web = v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
      if (!web || v.find_first_of(" \t\r\n") != std::string::npos) {
        r.error = "--server needs an address like http://host:port, not '" + v + "'";
        return r;
      }
      o.server = v;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--autothrow") {
      o.autothrow = true;
    } else if (a == "--skill") {
      if (!value(v)) return r;
      float k = 0;
      // Written as a negated range so that NaN is refused too: from_chars accepts "nan", and a
      // test of k < 0 || k > 1 would let it through.
      if (!ParseNumber(v, k) || !(k >= 0 && k <= 1)) {
        r.error = "--skill needs a number from 0 to 1, not '" + v + "'";
        return r;
      }
      o.skill = k;
    } else if (a == "--level") {
      if (!value(v)) return r;
      int n = 0;
      if (!ParseNumber(v, n) || n < 1) {
        r.error = "--level needs a level number from 1, not '" + v + "'";
        return r;
      }
      o.level = n;
    } else if (a == "--challenge") {
      if (!value(v)) return r;
      if (v != "boss" && v != "time") {
        r.error = "--challenge needs boss or time, not '" + v + "'";
        return r;
      }
      o.challenge = v;
    } else if (a == "--index") {
      if (!value(v)) return r;
      int n = 0;
      if (!ParseNumber(v, n) || n < 1) {
        r.error = "--index needs a challenge number from 1, not '" + v + "'";
        return r;
      }
      o.challengeIndex = n;
    } else if (a == "--renderer") {
      if (!value(v)) return r;
      auto choice = engine::ParseWindowRenderer(v);
      if (!choice) {
        r.error = "--renderer needs auto, soft or gpu, not '" + v + "'";
        return r;
      }
      o.renderer = *choice;
    } else if (a == "--now") {
      if (!value(v)) return r;
      // Stored before it is tested: an empty result marks the error here, and an untouched `now`
      // means the option was not given.
      o.now = engine::Clock::Parse(v);
      if (!o.now) {
        r.error = "--now needs a date and time as \"YYYY-MM-DD HH:MM\", not '" + v + "'";
        return r;
      }
    } else if (a == "--ads") {
      if (!value(v)) return r;
      // The name is only checked here; the option keeps the text, not the mode.
      if (!AdsModeNamed(v)) {
        r.error = "--ads needs ready, none, fail or skip, not '" + v + "'";
        return r;
      }
      o.ads = v;
    } else if (a == "--room-server") {
      if (!value(v)) return r;
      // Parsed just to test the text, then dropped. EmbeddedRooms parses the stored string again
      // with the same function, so an address accepted here is accepted there.
      rooms::RoomEndpoint endpoint;
      if (!EmbeddedRooms::ParseAddress(v, endpoint)) {
        r.error = "--room-server needs an address like host:port, not '" + v + "'";
        return r;
      }
      o.roomServer = v;
    } else if (a == "--room-demo") {
      // This option and the path and scene options below write straight into their field
      // unchecked. An empty value looks the same as an option that was not given.
      if (!value(o.roomDemo)) return r;
    } else if (a == "--challenge-demo-wait") {
      if (!value(o.challengeDemoWait)) return r;
    } else if (a == "--challenge-demo-ask") {
      if (!value(o.challengeDemoAsk)) return r;
    } else if (a == "--scene") {
      if (!value(o.scene)) return r;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return r;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return r;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return r;
    } else if (a == "--frames") {
      if (!value(v)) return r;
      int64_t n = 0;
      // 0 is allowed and differs from leaving the option out, which keeps `frames` empty.
      if (!ParseNumber(v, n) || n < 0) {
        r.error = "--frames needs a whole number of at least 0, not '" + v + "'";
        return r;
      }
      o.frames = n;
    } else if (a == "--seed") {
      if (!value(v)) return r;
      uint64_t n = 0;
      if (!ParseNumber(v, n)) {
        r.error = "--seed needs a whole number, not '" + v + "'";
        return r;
      }
      o.seed = n;
    } else {
      r.error = "unknown option '" + a + "'";
      return r;
    }
  }
  // These rules wait until all arguments are read, so order does not matter: "--index 3
  // --challenge boss" passes just like the reverse. The chain of else reports only the first
  // broken rule. Both challenge-demo options and --room-demo need their scene named explicitly,
  // because an empty `scene` fails the comparison.
  if (o.challengeIndex && o.challenge.empty()) r.error = "--index needs --challenge boss or time";
  else if (o.level && !o.challenge.empty()) r.error = "--level and --challenge cannot go together";
  else if (!o.challengeDemoWait.empty() && !o.challengeDemoAsk.empty())
    r.error = "--challenge-demo-wait and --challenge-demo-ask cannot go together";
  else if ((!o.challengeDemoWait.empty() || !o.challengeDemoAsk.empty()) && o.scene != "challenge-demo")
    r.error = "--challenge-demo-wait and --challenge-demo-ask go with --scene challenge-demo";
  else if (!o.roomDemo.empty() && o.scene != "room-demo")
    r.error = "--room-demo goes with --scene room-demo";
  return r;
}
