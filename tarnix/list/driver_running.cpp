// Whether a board's driver runs: a started service under NT, a loaded VxD
// under Windows 9x.
#include <platform/owned_handle.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "list/conversion.h"

#ifndef FILE_FLAG_DELETE_ON_CLOSE
// Supplies the flag's value where the headers lack it.
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000u
#endif

namespace tarnix {

namespace {

// Closes the handle it holds on destruction unless it is null; copying is deleted so that one
// handle is never closed twice.
struct ServiceHandle {
  SC_HANDLE value;
  explicit ServiceHandle(SC_HANDLE h) : value(h) {}
  ~ServiceHandle() {
    if (value != nullptr) CloseServiceHandle(value);
  }
  ServiceHandle(const ServiceHandle&) = delete;
  ServiceHandle& operator=(const ServiceHandle&) = delete;
};

// "\\.\" + name + ".vxd" must fit this, its NUL included.
constexpr std::size_t kVxdPathBytes = 32;

}  // namespace

// Returns 1 only when the service manager and the service both open, the status query succeeds and
// the state is SERVICE_RUNNING; a failure at any step reads as 0.
int32_t IsDriverServiceRunning(const char* serviceName) {
  if (serviceName == nullptr) return 0;
  ServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (manager.value == nullptr) return 0;
  ServiceHandle service(OpenServiceA(manager.value, serviceName, SERVICE_QUERY_STATUS));
  SERVICE_STATUS status{};
  if (service.value == nullptr || !QueryServiceStatus(service.value, &status)) return 0;
  return status.dwCurrentState == SERVICE_RUNNING ? 1 : 0;
}

int32_t IsVxdLoaded(const char* driverName) {
  if (driverName == nullptr) return 0;
  const std::string path = std::string("\\\\.\\") + driverName + ".vxd";
  // Names too long for kVxdPathBytes are answered 0 without trying to open anything: "Comdel"
  // gives a 14-character path plus NUL, and a name of 24 characters or more does not fit.
  if (path.size() + 1 > kVxdPathBytes) return 0;
  const plat::OwnedHandle device(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return device.valid() ? 1 : 0;
}

}  // namespace tarnix
