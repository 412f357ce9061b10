#pragma once
// The device vibrations: a short peek, a pop, and the long handheld one. The
// sound manager provides this (Provided<Vibration>); until it does, each is
// a debug line. The vibration switch is checked by the caller.
#include "foundation/NotYetInGame.h"
#include "foundation/Provided.h"

class Vibration {
 public:
  virtual ~Vibration() = default;
  virtual void Peek() { LogNotYetInGame("Vibration.Peek"); }
  virtual void Pop() { LogNotYetInGame("Vibration.Pop"); }
  virtual void Handheld() { LogNotYetInGame("Vibration.Handheld"); }

  static Vibration& Default() {
    static Vibration logging;
    return logging;
  }
};
