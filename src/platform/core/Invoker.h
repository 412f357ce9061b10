#pragma once
// Timed calls by name (Invoke, InvokeRepeating, CancelInvoke), in scaled time.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

class Invoker {
 public:
  void Add(Component* host, std::string_view name, double at, double repeat, std::function<void()> call);
  void Cancel(const Component* host, std::string_view name);  // empty name: all of the host's
  bool IsInvoking(const Component* host, std::string_view name) const;
  void RunDue();
  void Clear();

 private:
  struct Call {
    Component* host;
    uint32_t slot, generation;
    std::string name;
    double at;
    double repeat;  // 0: once
    std::function<void()> call;
    bool cancelled;
  };
  std::vector<Call> calls_;
  bool running_ = false;
};

}  // namespace engine
