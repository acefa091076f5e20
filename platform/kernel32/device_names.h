// Names under which devices and serial ports are opened.
#pragma once
#include <windows.h>

#include <string>

#include <platform/serial_port_name.h>

namespace plat {

// "NAME" of "\\.\NAME" or "\\?\NAME"; nullptr for other names and for the
// file-system forms "\\?\C:\..." and "\\?\UNC\...".
const char* deviceNameOf(const char* path);

// Opens the device registered under `name`; false when there is none.
bool openRegisteredDevice(const char* name, DWORD access, DWORD share, DWORD flags, HANDLE& result);

}  // namespace plat
