#pragma once
// The debug line of a call whose part of the game is not there yet.
#include <string>

#include "platform/core/Log.h"

inline void LogNotYetInGame(const char* call) { engine::Log::Debug(std::string(call) + " skipped: not in the game yet"); }
