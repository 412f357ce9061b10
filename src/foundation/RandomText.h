#pragma once
// Unguessable text from the system's random device: made-up sign-in names and
// passwords of identities the game keeps only in a session file.
#include <string>

// 2 × `bytes` lower-case hex digits.
std::string RandomHex(int bytes);
