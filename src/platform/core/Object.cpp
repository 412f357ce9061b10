#include "platform/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
// Slot table: slot -> current generation. A handle is alive while its
// generation matches and the slot is occupied. Slots are reused, generations never.
struct SlotTable {
  std::vector<uint32_t> generation{0};
  std::vector<bool> occupied{false};
  std::vector<uint32_t> freeSlots;
};
SlotTable& Slots() {
  static SlotTable table;
  return table;
}
}  // namespace

Object::Object() {
  SlotTable& t = Slots();
  if (!t.freeSlots.empty()) {
    slot_ = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(t.generation.size());
    t.generation.push_back(0);
    t.occupied.push_back(false);
  }
  generation_ = ++t.generation[slot_];
  t.occupied[slot_] = true;
}

Object::~Object() {
  SlotTable& t = Slots();
  t.occupied[slot_] = false;
  t.freeSlots.push_back(slot_);
}

bool Object::IsAlive(uint32_t slot, uint32_t generation) {
  const SlotTable& t = Slots();
  return slot < t.generation.size() && t.occupied[slot] && t.generation[slot] == generation;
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
