#pragma once
// Size-class memory pool for objects the engine makes and unmakes all the time
// (coroutine frames, scene objects, components): after warm-up, no heap traffic.
#include <cstddef>
#include <vector>

namespace engine {

class Pool {
 public:
  static void* Allocate(std::size_t size);
  static void Free(void* block, std::size_t size) noexcept;
  // Blocks taken from the heap so far (benchmarks check this stays flat).
  static std::size_t HeapBlocks();
};

// Standard allocator over the pool, for the lists every object carries.
template <typename T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <typename U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(Pool::Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Pool::Free(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using PoolVector = std::vector<T, PoolAllocator<T>>;

}  // namespace engine
