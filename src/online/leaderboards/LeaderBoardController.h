#pragma once
// Signs the player in to the games service, posts the three board values the
// level save hands it, shows the boards and fetches the player's games-service
// name and picture for the account. The games service is the backend's
// leaderboards with an identity of its own (its own session file), apart from
// the player's account.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/SingleInstance.h"
#include "online/leaderboards/LeaderBoards.h"
#include "online/messages/CloudMessageListener.h"
#include "platform/backend/BackendClient.h"
#include "platform/render/PixelImage.h"

class LeaderBoardController
    : public SingleInstance<LeaderBoardController, Second::DestroysItself, Survives::Yes>,
      public LeaderBoards {
 public:
  using Texture = std::shared_ptr<const engine::PixelImage>;

  // The registered controller; when none is registered, a new one is made and registered.
  static LeaderBoardController& Instance();

  std::string _topLevelLeaderboardID;
  std::string _topScoreLeaderboardID;
  std::string _bossFightLeaderboardID;
  std::function<void(const std::string&, Texture)> _onGetImage;
  engine::RoutineHandle _loadImage{};
  Texture _imageLoaded;
  Texture _avatarSprite;
  bool ImageReady = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Init();
  void Authentication(std::function<void(bool)> onComplete);
  void ShowLeaderBoard();
  void SendScore(int score) override;
  void SendTopLevel(int level) override;
  void SendBossFight(int fight) override;
  void GetImageForServer(std::function<void(const std::string&, Texture)> onComplete);
  Texture GetSprite(Texture texture);
  bool ChekImageURL() const { return !_imageUrl.empty(); }

  bool Authenticated() const;
  // The local player's picture as last read from the games service (null before).
  const Texture& PlayerPicture() const { return _playerPicture; }
  // The most a picture from the games service may hold: what the avatar store keeps.
  static constexpr size_t kMaxPictureBytes = 341 * 353 * 2;
  // The games service's client, for tests and the account; null before Awake.
  engine::BackendClient* client() { return _client.get(); }

 private:
  engine::Routine StartLater();
  engine::Routine LoadImage();
  void RestartLoadImage();
  void FinishSignIn(bool ok);
  void Post(const std::string& board, int64_t value);
  void Report(const std::string& board, int64_t value);
  void ReadIdentity();
  // Reads the picture at the games-service address into _playerPicture, then `done`.
  void LoadPlayerPicture(std::function<void()> done);

  std::unique_ptr<engine::BackendClient> _client;
  // The only backend session the game signs in yet: its messages are the game's cloud messages.
  std::unique_ptr<CloudMessageListener> _messages;
  bool _loadImageRunning = false;
  std::vector<std::function<void(bool)>> _signInWaiting;  // answered by the sign-in in flight
  std::string _userName;  // the games-service name of the local player
  std::string _imageUrl;  // the games-service picture address
  Texture _playerPicture;
  uint64_t _pictureReadsAsked = 0;
  uint64_t _identityReadsAsked = 0;  // games-service identity reads asked; only the latest answer counts
  uint64_t _pictureReadsDone = 0;
};
