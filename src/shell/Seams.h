#pragma once
// Calls from the shell into parts of the game built later (see foundation/Seam.h).
#include "foundation/Seam.h"

namespace seams {
// The home screen redraws its gold, level and name figures.
inline Seam<void()> HomeScreenRefresh{"HomeScreen.UpdateFigures"};
// The sound manager re-applies the background music volume.
inline Seam<void()> ApplyMusicVolume{"SoundManager.UpdateMusicVolume"};
// Device vibrations of the sound and vibration part.
inline Seam<void()> PeekVibration{"Vibration.Peek"};
inline Seam<void()> PopVibration{"Vibration.Pop"};
inline Seam<void()> HandheldVibration{"Vibration.Handheld"};
}  // namespace seams
