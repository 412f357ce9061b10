#pragma once
// The words a screen shows for a text key: the current language's once the
// languages are in the game (Provided<Texts>), its English words until then.
#include <string>

#include "services/localisation/Texts.h"

inline std::string UiText(const std::string& key, const std::string& english) {
  return Provided<Texts>::Find() ? Texts::Of(key) : english;
}
