#pragma once
// "boards-demo": the main scene posting a run's values of its own (from the
// seed) to the three boards, then opening the boards screen (2 s), for looking
// at it headless. Several runs on one data folder, each with a fresh
// games-service identity, fill the boards with several players.
void RegisterBoardsDemoScene();
