/*
 * Backs the device tests with a fake kernel driver registered as HVFAKE and fake virtual-device
 * entry points, both answering from per-code maps held in two function-local singletons. SetUp
 * points the platform at a scratch root and registry store, clears the library's device table and
 * both fakes, registers the driver and swaps in the bus entry points; TearDown detaches the
 * library and re-creates its lock so the next test finds it as after a fresh load. A test writes
 * registry subkeys with writeSubkey or addDevice, then calls scan, then fetches records by name.
 * Both fakes log every code they receive so tests can count calls.
 */
#include "devices_fixture.h"

#include <platform/device.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "device_class_key.h"
#include "library_state.h"
#include "transport.h"

namespace devices_test {

namespace drv = halvikdrv;

namespace {

// Only the analog input and output status and stop requests carry a status field; any other code
// gets 0, so dispatch writes the status at the start of the block.
std::size_t statusOffset(DWORD code) {
  if (code == drv::kAiStatus || code == drv::kAiStop) return drv::ai::kStatus;
  if (code == drv::kAoStatus || code == drv::kAoStop) return drv::ao::kStatus;
  return 0;
}

// 0 means the code carries no bits field, and dispatch reads 0 as "skip".
std::size_t bitsOffset(DWORD code) {
  switch (code) {
    case drv::kAiStatus:
      return drv::ai::kStatusBits;
    case drv::kAoStatus:
      return drv::ao::kStatusBits;
    case drv::kCntStatus:
      return drv::cnt::kCounterStatus;
    case drv::kTmStatus:
      return drv::tm::kStatusBits;
    default:
      return 0;
  }
}

// The code is logged before the failing check, so refused requests are counted too. A code with no
// entry in status or bits gets 0, since map operator[] inserts a default. The full output size is
// reported as transferred, whatever was written.
LONG dispatch(PlatRequest* request) {
  FakeDriver& d = Driver();
  d.requests.push_back(request->code);
  if (d.failing[request->code]) return PLAT_STATUS_INVALID_DEVICE_REQUEST;
  auto* block = static_cast<unsigned char*>(request->systemBuffer);
  auto put = [&](std::size_t offset, auto value) {
    // A field is written only if it ends inside outputSize, e.g. a 4-byte status at offset 8 needs
    // outputSize of at least 12; counterChannels is int16_t, so it takes 2 bytes.
    if (offset + sizeof value <= request->outputSize) std::memcpy(block + offset, &value, sizeof value);
  };
  put(statusOffset(request->code), d.status[request->code]);
  if (std::size_t at = bitsOffset(request->code)) put(at, d.bits[request->code]);
  if (request->code == drv::kCntMaxChannels) put(drv::cnt::kMaxChannels, d.counterChannels);
  request->information = request->outputSize;
  return PLAT_STATUS_SUCCESS;
}

LONG create(PlatFile*) { return PLAT_STATUS_SUCCESS; }

// Only create and dispatch are set.
PlatDeviceDriver g_driver{nullptr, create, nullptr, nullptr, dispatch, nullptr, nullptr};

// Every open returns this one nonzero handle; busClose and busIo ignore the handle they are given.
HANDLE const kBusHandle = reinterpret_cast<HANDLE>(0x5000);

HANDLE WINAPI busOpen(DWORD, const char*, const char*) {
  ++VirtualBus().opens;
  return kBusHandle;
}

DWORD WINAPI busClose(DWORD, HANDLE) {
  ++VirtualBus().closes;
  return 0;
}

// The command is cut to its low 16 bits and logged. A nonzero callResult for it is returned before
// the buffer is touched; otherwise the status goes into the first 4 bytes of `in`, and for the
// four status commands the bits go at offset 4 when the buffer holds 8 bytes.
DWORD WINAPI busIo(DWORD, HANDLE, DWORD command, void* in, DWORD inLength, void*, DWORD, DWORD*, OVERLAPPED*) {
  FakeBus& b = VirtualBus();
  auto code = static_cast<WORD>(command);
  b.commands.push_back(code);
  if (DWORD rc = b.callResult[code]) return rc;
  auto* bytes = static_cast<unsigned char*>(in);
  int32_t status = b.status[code], bits = b.bits[code];
  std::memcpy(bytes, &status, 4);
  if (inLength >= 8 && (code == drv::kCmdAiStatus || code == drv::kCmdAoStatus || code == drv::kCmdCntStatus ||
                        code == drv::kCmdTmStatus))
    std::memcpy(bytes + 4, &bits, 4);
  return 0;
}

}  // namespace

// Counts repeats too: two requests with one code count as 2.
int FakeDriver::count(DWORD code) const { return static_cast<int>(std::count(requests.begin(), requests.end(), code)); }
int FakeBus::count(WORD command) const {
  return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

// One instance shared by dispatch and the tests; SetUp resets it by assigning a fresh FakeDriver.
FakeDriver& Driver() {
  static FakeDriver d;
  return d;
}

FakeBus& VirtualBus() {
  static FakeBus b;
  return b;
}

void DevicesTest::SetUp() {
  setenv("ORVANE_ROOT", root_.c_str(), 1);
  setenv("ORVANE_REGISTRY", (root_ + "/registry.sqlite").c_str(), 1);
  // Cleared so a system version set by an earlier test does not carry over; TearDown clears it as
  // well.
  unsetenv("ORVANE_WINVER");
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, sizeof system);
  std::filesystem::create_directories(root_);
  CreateDirectoryA(system, nullptr);
  halvik::DeviceTable().clear();
  Driver() = FakeDriver{};
  VirtualBus() = FakeBus{};
  // An assertion failure here stops SetUp, so no test body runs without the fake driver.
  ASSERT_TRUE(PlatRegisterDevice("HVFAKE", &g_driver));
  // From here the library's virtual-device calls reach busOpen, busClose and busIo.
  halvik::Bus().HalvikVmOpenHandle = busOpen;
  halvik::Bus().HalvikVmCloseHandle = busClose;
  halvik::Bus().HalvikVmIoControl = busIo;
}

void DevicesTest::TearDown() {
  halvik::DetachLibrary();
  // The process goes on past the detach: the next test finds the library's
  // lock as a fresh load would.
  InitializeCriticalSection(&halvik::Library().lock);
  halvik::Library().lockReady = true;
  halvik::DeviceTable().clear();
  PlatUnregisterDevice("HVFAKE");
  unsetenv("ORVANE_WINVER");
}

void DevicesTest::writeSubkey(const std::string& subkey, const std::vector<RegValue>& values, const char* classKey) {
  // The class key defaults to kClassKeyNt; the subkey follows a backslash.
  std::string path = std::string(classKey != nullptr ? classKey : halvik::kClassKeyNt) + "\\" + subkey;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const RegValue& v : values) {
    // A DWORD is stored as REG_DWORD; a string as REG_SZ whose length counts the terminating NUL.
    if (const DWORD* word = std::get_if<DWORD>(&v.data)) {
      RegSetValueExA(key, v.name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(word), sizeof *word);
    } else {
      const std::string& text = std::get<std::string>(v.data);
      RegSetValueExA(key, v.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1));
    }
  }
  RegCloseKey(key);
}

void DevicesTest::addDevice(const std::string& subkey, const std::string& name, int id, const std::string& model,
                            DWORD busKind) {
  // Bus kind 0 gives a symbolic name that opens the fake driver; any other kind gives "VM" plus
  // the device name.
  writeSubkey(subkey, {{"CategoryType", DWORD{2}},
                       {"DeviceName", name},
                       {"DriverDesc", "Xan " + model},
                       {"SymbolicName", busKind == 0 ? std::string("\\DosDevices\\HVFAKE") : "VM" + name},
                       {"DeviceID", std::to_string(id)},
                       {"ModuleID", "1A"},
                       {"DeviceType", busKind},
                       {"FelnDeviceID", "0"},
                       {"BoardID", "0"}});
}

void DevicesTest::scan() {
  // Expects the scan to report 1, then sets processId as the attach would.
  ASSERT_EQ(halvik::ScanRegisteredDevices(), 1);
  halvik::Library().processId = GetCurrentProcessId();
}

halvik::DeviceRecord& DevicesTest::record(const char* name) {
  // The lookup is only checked with EXPECT, so the test goes on using whatever index is left.
  uint16_t index = 0;
  EXPECT_EQ(halvik::FindDeviceByName(name, &index), 1) << name;
  return halvik::DeviceTable()[index];
}

}  // namespace devices_test
