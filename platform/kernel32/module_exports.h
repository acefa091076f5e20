// What a loaded library exports, copied once while it is surely mapped.
//
// GetProcAddress answers from this copy: it needs neither the dynamic
// loader, whose lock a program's own unload holds while the library's
// detach waits for the very thread that asks, nor the library's memory,
// which another thread's unload may free at any moment.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace plat {

struct ModuleExports {
  std::unordered_map<std::string, void*> byName;
  std::unordered_map<WORD, std::string> nameOfOrdinal;

  // nullptr when the library has no such export of its own.
  void* named(const char* name) const;
  void* ofOrdinal(WORD ordinal) const;
};

// The exports that a loaded object (a link map) defines itself, with its
// ordinal table; the caller keeps the object mapped while this reads it.
std::shared_ptr<const ModuleExports> ReadModuleExports(const void* object);

}  // namespace plat
