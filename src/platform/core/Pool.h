#pragma once
// Size-class memory pool for objects the engine makes and unmakes all the time
// (coroutine frames, scene objects, components): after warm-up, no heap traffic.
#include <cstddef>

namespace engine {

class Pool {
 public:
  static void* Allocate(std::size_t size);
  static void Free(void* block, std::size_t size) noexcept;
};

}  // namespace engine
