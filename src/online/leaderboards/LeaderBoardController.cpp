/*
 * Keeps a games-service identity of its own, posts results to three leaderboards, collects their
 * top rows for the board screen and fetches the player's picture. Awake builds the client that the
 * rest relies on; a second after Start the sign-in is tried. Posting or showing boards while
 * signed out first goes through Authentication, whose waiting callers are answered together by
 * FinishSignIn. Each sign-in attempt, good or bad, ends by restarting the LoadImage routine.
 * Client answers that touch the controller hold a Ref and check it first, since they can outlast
 * it.
 */
#include "online/leaderboards/LeaderBoardController.h"

#include <algorithm>
#include <filesystem>

#include "foundation/Dispatcher.h"
#include "foundation/Provided.h"
#include "foundation/RandomText.h"
#include "online/backend/OnlineServer.h"
#include "online/leaderboards/BoardScreen.h"
#include "platform/render/ImageDecode.h"
#include "services/configuration/GameConfiguration.h"

using namespace engine;

namespace {

constexpr int kShownRows = 10;

// Completions run on the main thread; the dispatcher is made when the scene has none.
std::function<void(std::function<void()>)> MainThreadQueue() {
  if (!Dispatcher::Exists()) {
    GameObject* holder = GameObject::Create("Dispatcher");
    // Must survive scene changes, because the client goes on posting its completions through it.
    DontDestroyOnLoad(*holder);
    holder->AddComponent<Dispatcher>();
  }
  return [](std::function<void()> action) { Dispatcher::Post(std::move(action)); };
}

// The games service keeps pictures in the backend's avatar store: the address is
// a storage path ("usersAvatar/{uid}.jpg") or the backend's own address of one.
// Addresses anywhere else are not fetched.
std::string StoragePathOf(const std::string& address) {
  static const std::string kFolder = "usersAvatar/";
  if (address.starts_with(kFolder)) return address;
  const std::string own = OnlineServer::BackendUrl() + "/v1/storage/";
  // With no backend, `own` would be just "/v1/storage/" and a bare path could match it, hence the
  // empty test. The backend's address followed by "/v1/storage/usersAvatar/a.jpg" gives
  // "usersAvatar/a.jpg"; another folder under storage gives "".
  if (!OnlineServer::BackendUrl().empty() && address.starts_with(own) && address.substr(own.size()).starts_with(kFolder))
    return address.substr(own.size());
  return {};
}

}  // namespace

LeaderBoardController& LeaderBoardController::Instance() { return FindOrMake("LeaderBoardController", true); }

void LeaderBoardController::Awake() {
  const GameConfiguration& config = GameConfiguration::Current();
  _topLevelLeaderboardID = config.topLevelLeaderboardID;
  _topScoreLeaderboardID = config.topScoreLeaderboardID;
  _bossFightLeaderboardID = config.bossFightLeaderboardID;

  BackendConfig backend;
  // Read once: an address given to OnlineServer::Use after this point does not reach this client.
  backend.baseUrl = OnlineServer::BackendUrl();
  // The games-service identity keeps its session apart from the player's account.
  if (!Application::dataFolderReadOnly()) {
    std::filesystem::path folder = std::filesystem::path(Application::persistentDataPath()) / "games-service";
    std::error_code ec;
    // The error_code form reports a failure instead of throwing; dataDir then keeps its default.
    std::filesystem::create_directories(folder, ec);
    if (!ec) backend.dataDir = folder.string();
  }
  backend.post = MainThreadQueue();
  _client = std::make_unique<BackendClient>(std::move(backend));
  _messages = std::make_unique<CloudMessageListener>(*_client);
  // Comes last, so whoever gets the controller through Provided finds its client already made.
  Provided<LeaderBoards>::Provide(*this, this);
}

void LeaderBoardController::Start() { StartRoutine(StartLater()); }

// A post made during this second starts the sign-in itself; Init then joins that wait or finds it
// done.
engine::Routine LeaderBoardController::StartLater() {
  co_await WaitForSeconds(1.0f);
  Init();
}

void LeaderBoardController::OnDestroy() {
  // Withdrawn first so no new caller arrives, then the message listener goes before the client it
  // was built on.
  Provided<LeaderBoards>::Withdraw(*this);
  _messages.reset();
  _client.reset();  // pending completions arrive as Cancelled and find no controller
}

void LeaderBoardController::Init() {
  Log::Debug(Format("Games service '{0}' at '{1}'", GameConfiguration::Current().gamesServiceClientId,
                    OnlineServer::BackendUrl()));
  Authentication(nullptr);
}

bool LeaderBoardController::Authenticated() const { return _client && _client->CurrentUser().SignedIn(); }

// `onComplete` may be empty. It runs before this returns when already signed in or offline,
// otherwise once the sign-up has been answered.
void LeaderBoardController::Authentication(std::function<void(bool)> onComplete) {
  if (Authenticated()) {
    RestartLoadImage();
    if (onComplete) onComplete(true);
    return;
  }
  if (!OnlineServer::Reachable()) {
    Log::Debug("Games service sign-in failed: " + std::string(kOfflineMessage));
    if (onComplete) onComplete(false);
    RestartLoadImage();
    return;
  }
  // Posts made together (a level save) share one sign-in.
  _signInWaiting.push_back(std::move(onComplete));
  // Only the first entry starts a sign-up. With three posts in a row the size is 1, then 2 and 3,
  // so the last two just wait. Empty callbacks are stored as well, otherwise Init's would not
  // count.
  if (_signInWaiting.size() > 1) return;
  Ref<LeaderBoardController> self(this);
  // A first sign-in makes the games-service identity; the password is not kept,
  // the session file carries the sign-in from then on.
  const std::string id = RandomHex(8);
  _client->SignUp("player-" + id + "@games.tabbymunch.invalid", RandomHex(16),
                  [self, id](BackendResult r, BackendUser) {
                    LeaderBoardController* c = self.Get();
                    if (!c) return;
                    if (!r.ok()) {
                      Log::Debug("Games service sign-in failed: " + r.message);
                      c->FinishSignIn(false);
                      return;
                    }
                    Log::Debug("Games service sign-in: signed in");
                    // The sign-in is done once its first identity is stored: a name or picture
                    // the game sets after it can then never be overtaken by this one.
                    c->_client->SetGamesPlayer("Tabby " + id.substr(0, 4), "", [self](BackendResult set) {
                      if (!set.ok()) Log::Debug("Games service identity not stored: " + set.message);
                      if (LeaderBoardController* again = self.Get()) again->FinishSignIn(true);
                    });
                  });
}

void LeaderBoardController::FinishSignIn(bool ok) {
  Ref<LeaderBoardController> self(this);
  // Taken out before the calls: a callback may call Authentication again, which would grow the
  // list being walked. With the member empty, such a call starts a fresh sign-up.
  auto waiting = std::move(_signInWaiting);
  _signInWaiting.clear();
  for (auto& done : waiting)
    if (done) done(ok);
  // Looked up again because a callback may have destroyed the controller.
  if (LeaderBoardController* again = self.Get()) again->RestartLoadImage();
}

void LeaderBoardController::Report(const std::string& board, int64_t value) {
  _client->PostScore(board, value, [board, value](BackendResult r, int64_t best) {
    if (r.ok())
      Log::Debug(Format("Leaderboard '{0}': posted {1}, best {2}", board, value, best));
    else
      Log::Debug(Format("Leaderboard '{0}': posting {1} failed: {2}", board, value, r.message));
  });
}

// If the sign-in fails or the backend is out of reach, the value is dropped; it is neither kept
// nor tried again here.
void LeaderBoardController::Post(const std::string& board, int64_t value) {
  if (Authenticated()) {
    Report(board, value);
    return;
  }
  Ref<LeaderBoardController> self(this);
  Authentication([self, board, value](bool success) {
    LeaderBoardController* c = self.Get();
    if (success && c) c->Report(board, value);
  });
}

void LeaderBoardController::SendScore(int score) { Post(_topScoreLeaderboardID, score); }
void LeaderBoardController::SendTopLevel(int level) { Post(_topLevelLeaderboardID, level); }
void LeaderBoardController::SendBossFight(int fight) { Post(_bossFightLeaderboardID, fight); }

void LeaderBoardController::ShowLeaderBoard() {
  Ref<LeaderBoardController> self(this);
  auto show = [self] {
    LeaderBoardController* c = self.Get();
    if (!c) return;
    struct Pending {
      std::vector<ShownBoard> boards;
      // Must equal the number of boards listed below. If it were smaller, the screen would open
      // before the last answers; if larger, it would not open at all.
      int left = 3;
    };
    auto pending = std::make_shared<Pending>();
    for (auto [id, key] : {std::pair{&c->_topScoreLeaderboardID, "Leaderboard_TopScore"},
                           std::pair{&c->_topLevelLeaderboardID, "Leaderboard_TopLevel"},
                           std::pair{&c->_bossFightLeaderboardID, "Leaderboard_BossFight"}}) {
      ShownBoard b;
      b.id = *id;
      b.titleKey = key;
      pending->boards.push_back(std::move(b));
    }
    // The entries are all in place before the first request, and each answer writes to its own
    // index, so the order stays score, level, boss fight however the answers arrive.
    for (size_t i = 0; i < pending->boards.size(); ++i) {
      c->_client->GetBoard(pending->boards[i].id, kShownRows, [pending, i](BackendResult r, Board rows) {
        pending->boards[i].answered = r.ok();
        pending->boards[i].rows = std::move(rows);
        // A failed board counts down too, 3 to 0 over the three answers, so the screen still opens
        // and shows it with `answered` false.
        if (--pending->left == 0) Provided<BoardScreen>::Get().ShowBoards(pending->boards);
      });
    }
  };
  if (Authenticated()) {
    show();
    return;
  }
  Authentication([show](bool success) {
    if (success) show();
  });
}

// Holds one callback at a time: a second call before the answer replaces the first, which is then
// not run. The wait starts over even if a picture is already there.
void LeaderBoardController::GetImageForServer(std::function<void(const std::string&, Texture)> onComplete) {
  Log::Info(ImageReady ? "GetImageForServer 3" : "GetImageForServer 2");
  _onGetImage = std::move(onComplete);
  RestartLoadImage();
}

// Passing null asks for the texture kept last; anything else replaces it.
LeaderBoardController::Texture LeaderBoardController::GetSprite(Texture texture) {
  if (texture) _avatarSprite = std::move(texture);
  return _avatarSprite;
}

// Each call starts the waits from the beginning. The flag keeps a finished routine from being
// stopped, and the identity is asked for first so that its answer can arrive during the routine's
// opening wait.
void LeaderBoardController::RestartLoadImage() {
  if (_loadImageRunning) StopRoutine(_loadImage);
  _loadImageRunning = true;
  ReadIdentity();
  _loadImage = StartRoutine(LoadImage());
}

// The games-service name and picture address of the signed-in player.
void LeaderBoardController::ReadIdentity() {
  if (!Authenticated()) return;
  Ref<LeaderBoardController> self(this);
  // Answers may come back out of order: only the latest read's counts, so an
  // older answer (before the picture was set) cannot blank the address again.
  const uint64_t read = ++_identityReadsAsked;
  _client->GetGamesPlayer([self, read](BackendResult r, std::string name, std::string imageUrl) {
    LeaderBoardController* c = self.Get();
    // With reads 1 and 2 asked, a late answer to 1 is dropped because the counter stands at 2. A
    // failed read keeps the name and address already held.
    if (!c || !r.ok() || read != c->_identityReadsAsked) return;
    c->_userName = std::move(name);
    c->_imageUrl = std::move(imageUrl);
  });
}

// `done` runs on success and failure alike, or LoadImage would wait forever. It is skipped only
// when the controller is gone, because it points into it.
void LeaderBoardController::LoadPlayerPicture(std::function<void()> done) {
  const std::string path = StoragePathOf(_imageUrl);
  if (path.empty() || !Authenticated()) {
    Log::Warning("LoadImage - the picture address is not on the games service");
    done();
    return;
  }
  Ref<LeaderBoardController> self(this);
  _client->GetFile(path, kMaxPictureBytes, [self, done = std::move(done)](BackendResult r, std::string bytes) {
    LeaderBoardController* c = self.Get();
    if (!c) return;
    if (!r.ok()) {
      Log::Warning("LoadImage - the picture could not be read: " + r.message);
    } else {
      auto picture = std::make_shared<PixelImage>();
      std::string error;
      // Decoded into a new image that is published only on success, so bad data leaves the earlier
      // picture in place.
      if (DecodeImage(bytes, *picture, &error, {kMaxPictureBytes, 2048}))
        c->_playerPicture = std::move(picture);
      else
        Log::Warning("LoadImage - the picture could not be read: " + error);
    }
    done();
  });
}

// Waits for an address, reads the picture, then gives the name and picture to the callback of
// GetImageForServer. With a picture at hand the fixed waits alone come to 5 + 2 + 2 = 9 seconds.
engine::Routine LeaderBoardController::LoadImage() {
  Log::Info("LoadImage - 1");
  _imageLoaded = _playerPicture;
  co_await WaitForSeconds(5.0f);
  co_await WaitUntil([this] { return ChekImageURL(); });
  Log::Info("LoadImage - url not null");
  co_await WaitForEndOfFrame();
  // Reads are numbered: a restart may come while one is under way. The routine
  // keeps no owning locals across its waits (GCC 12 destroyed a shared one twice).
  const uint64_t read = ++_pictureReadsAsked;
  // If a restart asks read 2 while read 1 is under way, the answer to 1 sets the mark to 1 and the
  // routine waits on, as 1 < 2. If 2 is answered first, max keeps a late 1 from lowering the mark.
  LoadPlayerPicture([this, read] { _pictureReadsDone = std::max(_pictureReadsDone, read); });
  co_await WaitUntil([this, read] { return _pictureReadsDone >= read; });
  Log::Info("LoadImage - 2");
  // About 300 passes of 0.2 seconds. The wait is useful after a failed read because an older read,
  // still under way, may yet deliver a picture.
  float countdown = 60.0f;
  for (;;) {
    if (_playerPicture && !_playerPicture->empty()) {
      Log::Info("LoadImage - stop");
      co_await WaitForSeconds(2.0f);
      _imageLoaded = _playerPicture;
      ImageReady = true;
      co_await WaitForSeconds(2.0f);
      break;
    }
    countdown -= 0.2f;
    co_await WaitForSeconds(0.2f);
    if (countdown <= 0) {
      // Set without a picture too: ImageReady says the waiting is over, not that there is an
      // image, and the callback must cope with a null one.
      ImageReady = true;
      co_await WaitForSeconds(2.0f);
      break;
    }
  }
  if (_onGetImage) {
    // Moved out and cleared before the call, so each callback is answered once and a new one set
    // from inside it is not wiped.
    auto answer = std::move(_onGetImage);
    _onGetImage = nullptr;
    answer(_userName, _playerPicture);
    Log::Info("LoadImage - 3");
  }
  _loadImageRunning = false;
}
