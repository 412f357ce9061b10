#pragma once
// The explicit list of scenes (and, later, component types) the game knows.
void RegisterScenes();
