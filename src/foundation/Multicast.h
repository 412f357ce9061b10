#pragma once
// A multicast list of handlers, as the room connector's events are: handlers are added
// and removed one registration at a time, and a handler is its object and method (or a
// plain function), so adding the same one twice runs it twice and one removal takes one
// registration away. With no handlers a raise does nothing. Raising works on the list
// as it was when the raise began; a handler may add or remove handlers.
// (Event, beside it, is the other kind: a named seam that logs when nobody listens.)
#include <array>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <vector>

template <typename... Args>
class Multicast {
 public:
  template <typename T>
  void Add(T* object, void (T::*method)(Args...)) {
    handlers_.push_back({object, &typeid(method), Bytes(method),
                         [object, method](Args... args) { (object->*method)(args...); }});
  }
  template <typename T>
  void Remove(T* object, void (T::*method)(Args...)) {
    RemoveOne(object, &typeid(method), Bytes(method));
  }
  void Add(void (*function)(Args...)) {
    handlers_.push_back({nullptr, &typeid(function), Bytes(function), function});
  }
  void Remove(void (*function)(Args...)) { RemoveOne(nullptr, &typeid(function), Bytes(function)); }

  // Runs every handler; with none, nothing happens.
  void Raise(Args... args) const {
    if (handlers_.empty()) return;
    std::vector<Handler> now = handlers_;
    for (const Handler& h : now) h.call(args...);
  }
  size_t size() const { return handlers_.size(); }
  bool empty() const { return handlers_.empty(); }

 private:
  using Key = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Handler {
    const void* object;
    const std::type_info* type;
    Key method;
    std::function<void(Args...)> call;
  };
  template <typename M>
  static Key Bytes(M method) {
    static_assert(sizeof(M) <= sizeof(Key), "a method pointer larger than two words");
    Key key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }
  void RemoveOne(const void* object, const std::type_info* type, const Key& method) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
      if (it->object == object && *it->type == *type && it->method == method) {
        handlers_.erase(it);
        return;
      }
    }
  }
  std::vector<Handler> handlers_;
};
