#pragma once
// "challenge-demo": two game processes challenging each other through the backend
// tree. Started with --challenge-demo-wait FILE, the run signs in, listens for a
// challenge, writes its user id into FILE, accepts the first challenge and waits
// for the battle start and the push message. Started with --challenge-demo-ask
// FILE, it signs in, waits for FILE to name a user, challenges that user, and on
// the answer writes the battle start. Each side logs "Challenge demo: ..." lines
// and quits once its side is done; it fails with one line otherwise (30 s at most).
#include <string>

enum class ChallengeDemoRole { None, Wait, Ask };

void SetChallengeDemoRole(ChallengeDemoRole role, const std::string& uidFile);
void RegisterChallengeDemoScene();
