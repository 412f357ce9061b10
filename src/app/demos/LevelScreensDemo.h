#pragma once
// "level-screens-demo-NAME": the main scene with level 1 entered and one level
// screen brought up the way play brings it up, for looking at it headless
// (NAME: game, pause, continue, gameover, timewon, bosslost, bossdefeated).
void RegisterLevelScreensDemo();
