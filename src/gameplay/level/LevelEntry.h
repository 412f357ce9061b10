#pragma once
// Starting a simple level the way pressing it on the map does: the cat's
// costume, the broken-bit pool for the level's food, then the game manager.
#include "gameplay/cat/Cat.h"
#include "platform/Engine.h"

// The costume the cat wears on a level, by the level's place on the map.
Countries CountryOfLevel(int level);

// Does what pressing `level` on the map does; false when the level is not in the catalogue.
bool EnterLevel(int level);

// Makes an object that enters `level` in the first frame (once the scene has
// started) and, with `autoplay`, lets the built-in player play it.
// A level that does not exist ends the run as failed.
void StartLevelFromCommandLine(int level, bool autoplay);

// Whether the level started from the command line was won or lost.
bool LevelFromCommandLineDecided();

// The two kinds of challenge.
enum class ChallengeKind { boss, time };

// Does what the challenge menu's entry does: the cat's costume (boss or normal),
// then the game manager starts the current challenge of that kind.
void EnterChallenge(ChallengeKind kind);

// The number of challenges of a kind in its catalogue (0 when it cannot be read).
int ChallengeCount(ChallengeKind kind);

// Like StartLevelFromCommandLine, for the current challenge of `kind`; with an
// `index` (1 = the first) that challenge becomes the current one first.
// An index outside the catalogue ends the run as failed.
void StartChallengeFromCommandLine(ChallengeKind kind, int index, bool autoplay);
