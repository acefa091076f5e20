// A fresh registry and platform root per test with one device of each road
// installed, and short ways to send requests over the real roads.
#pragma once
#include <gtest/gtest.h>
#include <installer.h>
#include <outside/halvikdrv.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"

// Each test gets a scratch folder as the platform root and registry, four installed devices, and
// three open handles: one on a kernel device and one on each sibling library.
class HalviksimTest : public ::testing::Test {
 protected:
  // Both variables are set before any install, so the installs and the rescan write to this test's
  // scratch registry. An ASSERT here only returns from SetUp, and handles not yet opened stay
  // INVALID_HANDLE_VALUE.
  void SetUp() override {
    ::setenv("ORVANE_ROOT", dir_.c_str(), 1);
    ::setenv("ORVANE_REGISTRY", (dir_ + "/registry.sqlite").c_str(), 1);
    // An empty answer from an install counts as a failure.
    ASSERT_FALSE(halviksim::InstallDevice({"HVA1", "HVA-1632PE", 1, "", 1}).empty());
    ASSERT_FALSE(halviksim::InstallDevice({"HVA2", "HVA-1216PCI", 1, "", 2}).empty());
    // The 10 and "HVM0" given here are the values vmOpen uses below, just as the unit's 3 and
    // "KB0" match busOpen.
    ASSERT_FALSE(halviksim::InstallDevice({"DEMO0", "Demo", 10, "HVM0", 3}).empty());
    ASSERT_FALSE(
        halviksim::InstallUnit({{"HVU", "HVU-1608USB", 3, "KB0", 5}, {{0, "HVU00", "HVU-1608USB"}, {2, "HVU02", "HVU-1608USB"}}})
            .empty());
    // The rescan comes after every install so that the opens below can find all of them.
    halviksim::Rescan();
    // This must run before vmOpen and busOpen, which are null until bind fills them.
    bind();
    kernel_ = CreateFileA("\\\\.\\HVA1", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(kernel_, INVALID_HANDLE_VALUE);
    vm_ = vmOpen(10, "HVM0", "0");
    ASSERT_NE(vm_, INVALID_HANDLE_VALUE);
    bus_ = busOpen(3, "KB0", 0);
    ASSERT_NE(bus_, INVALID_HANDLE_VALUE);
  }

  // Each handle is closed the way it was opened, and the sibling closes get the same number that
  // their open was given.
  void TearDown() override {
    CloseHandle(kernel_);
    vmClose(10, vm_);
    busClose(3, bus_);
    ::unsetenv("ORVANE_REGISTRY");
    ::unsetenv("ORVANE_ROOT");
  }

  // The sibling entries, found as the library finds them.
  static void bind() {
    // These are static, so each library is loaded once per process and never freed, and the
    // pointers stay valid across tests.
    static HMODULE vm = LoadLibraryA("HalvikVm.dll");
    static HMODULE bus = LoadLibraryA("Kelbus.dll");
    ASSERT_NE(vm, nullptr);
    ASSERT_NE(bus, nullptr);
    vmOpen = reinterpret_cast<halvikdrv::HalvikVmOpenHandleProc>(GetProcAddress(vm, "HalvikVmOpenHandle"));
    // The close and I/O entries of both libraries share the Bus procedure types.
    vmClose = reinterpret_cast<halvikdrv::BusCloseHandleProc>(GetProcAddress(vm, "HalvikVmCloseHandle"));
    vmIo = reinterpret_cast<halvikdrv::BusIoControlProc>(GetProcAddress(vm, "HalvikVmIoControl"));
    busOpen = reinterpret_cast<halvikdrv::KelbusOpenHandleProc>(GetProcAddress(bus, "KelbusOpenHandle"));
    busOpenEx = reinterpret_cast<halvikdrv::KelbusOpenHandleExProc>(GetProcAddress(bus, "KelbusOpenHandleEx"));
    busClose = reinterpret_cast<halvikdrv::BusCloseHandleProc>(GetProcAddress(bus, "KelbusCloseHandle"));
    busIo = reinterpret_cast<halvikdrv::BusIoControlProc>(GetProcAddress(bus, "KelbusIoControl"));
    busInfo = reinterpret_cast<halvikdrv::KelbusGetDeviceInfoProc>(GetProcAddress(bus, "KelbusGetDeviceInfo"));
    ASSERT_TRUE(vmOpen && vmClose && vmIo && busOpen && busOpenEx && busClose && busIo && busInfo);
  }

  // A kernel request on one block; false when the call failed.
  static bool kernel(HANDLE h, DWORD code, std::vector<unsigned char>& block) {
    // The block serves as both input and output, so the answer overwrites the request in place;
    // the byte count is dropped.
    DWORD done = 0;
    const DWORD size = static_cast<DWORD>(block.size());
    return DeviceIoControl(h, code, block.data(), size, block.data(), size, &done, nullptr) != FALSE;
  }

  // A sibling command on one record: the call's result.
  static DWORD command(halvikdrv::BusIoControlProc io, DWORD kind, HANDLE h, DWORD code,
                       std::vector<unsigned char>& record) {
    DWORD done = 0;
    const DWORD size = static_cast<DWORD>(record.size());
    return io(kind, h, code, record.data(), size, record.data(), size, &done, nullptr);
  }

  // memcpy reads unaligned values safely; the caller must keep offset plus sizeof(T) within the
  // vector.
  template <class T>
  static T at(const std::vector<unsigned char>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
  }
  template <class T>
  static void put(std::vector<unsigned char>& bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
  }

  // Static inline members let the static bind fill them; every test in the process shares them.
  static inline halvikdrv::HalvikVmOpenHandleProc vmOpen;
  static inline halvikdrv::BusCloseHandleProc vmClose;
  static inline halvikdrv::BusIoControlProc vmIo;
  static inline halvikdrv::KelbusOpenHandleProc busOpen;
  static inline halvikdrv::KelbusOpenHandleExProc busOpenEx;
  static inline halvikdrv::BusCloseHandleProc busClose;
  static inline halvikdrv::BusIoControlProc busIo;
  static inline halvikdrv::KelbusGetDeviceInfoProc busInfo;

  // Declaration order matters here: scratch_ is built before dir_, which takes its path from it.
  const ScratchFolder scratch_{"halviksim"};
  const std::string dir_ = scratch_.path();
  HANDLE kernel_ = INVALID_HANDLE_VALUE;
  HANDLE vm_ = INVALID_HANDLE_VALUE;
  HANDLE bus_ = INVALID_HANDLE_VALUE;
};
