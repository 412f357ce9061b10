#include "platform/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <atomic>
#include <stdexcept>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
// Slot table: slot -> generation and whether it is occupied. A handle is alive
// while the slot is occupied with its generation. Slots are reused, generations
// never. Chunks never move, so worker threads may test handles (the dispatcher's
// instance is read from them) while the main thread makes objects.
constexpr uint32_t kChunkBits = 12;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kMaxChunks = 1u << 12;  // 16 million live objects

struct SlotEntry {
  std::atomic<uint32_t> generation{0};
  std::atomic<bool> occupied{false};
};
struct SlotTable {
  std::atomic<SlotEntry*> chunks[kMaxChunks] = {};
  uint32_t used = 1;  // slot 0 is never handed out: a zero handle is empty
  std::vector<uint32_t> freeSlots;
};
SlotTable& Slots() {
  static SlotTable* table = new SlotTable;  // outlives every static that holds objects
  return *table;
}
SlotEntry* Entry(uint32_t slot) {
  SlotEntry* chunk = Slots().chunks[slot >> kChunkBits].load(std::memory_order_acquire);
  return chunk ? &chunk[slot & (kChunkSize - 1)] : nullptr;
}
}  // namespace

Object::Object() {
  SlotTable& t = Slots();
  if (!t.freeSlots.empty()) {
    slot_ = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    if (t.used >= kChunkSize * kMaxChunks) throw std::runtime_error("Too many objects");
    slot_ = t.used++;
    uint32_t c = slot_ >> kChunkBits;
    if (!t.chunks[c].load(std::memory_order_relaxed)) t.chunks[c].store(new SlotEntry[kChunkSize], std::memory_order_release);
  }
  SlotEntry* e = Entry(slot_);
  generation_ = e->generation.load(std::memory_order_relaxed) + 1;
  if (generation_ == 0) generation_ = 1;
  e->generation.store(generation_, std::memory_order_relaxed);
  e->occupied.store(true, std::memory_order_release);
}

Object::~Object() {
  Entry(slot_)->occupied.store(false, std::memory_order_release);
  Slots().freeSlots.push_back(slot_);
}

bool Object::IsAlive(uint32_t slot, uint32_t generation) {
  if (slot == 0 || (slot >> kChunkBits) >= kMaxChunks) return false;
  SlotEntry* e = Entry(slot);
  return e && e->occupied.load(std::memory_order_acquire) && e->generation.load(std::memory_order_relaxed) == generation;
}

const char* DemangledName(const char* mangled) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::string> names;
  std::lock_guard lock(mutex);
  auto it = names.find(mangled);
  if (it != names.end()) return it->second.c_str();
  int status = 0;
  char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && text) ? text : mangled;
  std::free(text);
  // Drop namespaces: logs show the class as the game knows it.
  size_t lt = name.find('<');
  size_t colon = name.rfind("::", lt == std::string::npos ? std::string::npos : lt);
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return names.emplace(mangled, name).first->second.c_str();
}

}  // namespace engine
