#pragma once
// "boards-demo": the main scene posting a run's values of its own (from the
// seed) to the three boards, storing a picture of its own as the games-service
// avatar and asking for it back, then opening the boards screen (2 s) and
// logging its lines; the run ends once the picture has come. Several runs, each
// with a fresh games-service identity, fill the boards with several players.
void RegisterBoardsDemoScene();
