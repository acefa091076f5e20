// One request to a configuration driver: open the device, send one record
// that is input and output at once, close.
#pragma once
#include <platform/owned_handle.h>
#include <windows.h>

#include <cstdint>

namespace tarnix {

enum class ConfigPath {
  Vxd,      // the 9x VxD
  Nt,       // the NT driver every NT generation has
  Queries,  // the NT device of the resource and version queries
};

class ConfigDevice {
 public:
  explicit ConfigDevice(ConfigPath path);

  bool opened() const { return handle_.valid(); }
  // Synchronous, the same buffer and size both ways.
  bool send(DWORD code, void* record, DWORD size) const;

 private:
  plat::OwnedHandle handle_;
};

}  // namespace tarnix
