#include "platform/core/Pool.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace engine {

namespace {
// Sanitizer builds use the plain heap so use-after-free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64;  // blocks up to 4 KiB are pooled

struct FreeBlock {
  FreeBlock* next;
};

struct PoolState {
  std::mutex mutex;  // frames may be made on a worker thread (queued routines)
  FreeBlock* heads[kClasses] = {};
  std::atomic<std::size_t> heapBlocks{0};
};
PoolState& State() {
  static PoolState* state = new PoolState;  // never destroyed: frames may outlive statics
  return *state;
}
}  // namespace

void* Pool::Allocate(std::size_t size) {
  std::size_t cls = (size + kGranule - 1) / kGranule;
  if (!kPooling || cls >= kClasses || cls == 0) {
    ++State().heapBlocks;
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
  }
  PoolState& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (FreeBlock* b = s.heads[cls]) {
      s.heads[cls] = b->next;
      return b;
    }
  }
  ++s.heapBlocks;
  void* p = std::malloc(cls * kGranule);
  if (!p) throw std::bad_alloc();
  return p;
}

std::size_t Pool::HeapBlocks() { return State().heapBlocks.load(); }

void Pool::Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  std::size_t cls = (size + kGranule - 1) / kGranule;
  if (!kPooling || cls >= kClasses || cls == 0) {
    std::free(block);
    return;
  }
  PoolState& s = State();
  std::lock_guard lock(s.mutex);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = s.heads[cls];
  s.heads[cls] = b;
}

}  // namespace engine
