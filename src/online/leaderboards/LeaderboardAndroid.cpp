/*
 * Both entry points go through the shared controller; the sign-in callback looks it up afresh and
 * captures nothing.
 */
#include "online/leaderboards/LeaderboardAndroid.h"

#include "online/leaderboards/LeaderBoardController.h"

void LeaderboardAndroid::Start() {
  LeaderBoardController::Instance().Authentication([](bool success) {
    if (success) LeaderBoardController::Instance().ShowLeaderBoard();
  });
}

void LeaderboardAndroid::ShowUI() { LeaderBoardController::Instance().ShowLeaderBoard(); }
