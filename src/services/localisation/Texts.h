#pragma once
// The texts of the current language. The localisation manager provides this
// (Provided<Texts>); in a scene without one a text shows its key.
#include <string>

#include "foundation/Provided.h"

class Texts {
 public:
  virtual ~Texts() = default;
  virtual std::string GetLocalizedValue(const std::string& key) { return key; }

  static Texts& Default() {
    static Texts keys;
    return keys;
  }
  // The text of `key` from whoever provides the texts.
  static std::string Of(const std::string& key) { return Provided<Texts>::Get().GetLocalizedValue(key); }
};
