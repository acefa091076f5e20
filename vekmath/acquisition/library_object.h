// The objects of a part of the library whose type only that part knows (a
// back end and its state), and the tables of many megabytes that only a
// recording fills: each is made at its first use and then kept by the
// library state (library_state.h) with the rest of it, for the process.
#pragma once
#include <memory>

namespace vekmath {

// Hands the object to the library state, which keeps it for the process.
void keepLibraryObject(std::shared_ptr<void> object);

// The one object of type T for the library.
template <typename T>
T& libraryObject() {
  static T* const object = [] {
    auto owned = std::make_shared<T>();
    keepLibraryObject(owned);
    return owned.get();
  }();
  return *object;
}

}  // namespace vekmath
