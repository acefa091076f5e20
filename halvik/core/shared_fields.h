// Record fields that one thread writes while others read them without a
// lock. Each access is one atomic access: a writer publishes with release,
// so whoever loads the field also sees what was made before it.
#pragma once
#include <atomic>

namespace halvik {

template <class T>
T load(const T& field) {
  return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
}
template <class T>
void store(T& field, T value) {
  std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

}  // namespace halvik
