// A fresh registry per test, the boards re-read from it, and short ways to
// send the driver's requests.
#pragma once
#include <gtest/gtest.h>
#include <skorradev.h>
#include <stdlib.h>
#include <winreg.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_folder.h"

class SkorradevTest : public ::testing::Test {
 protected:
  // The variables are set before the reset, so the reset reads boards from this test's own
  // registry file.
  void SetUp() override {
    ::setenv("ORVANE_ROOT", dir_.c_str(), 1);
    ::setenv("ORVANE_REGISTRY", (dir_ + "/registry.sqlite").c_str(), 1);
    SkorradevSimReset();
  }

  void TearDown() override {
    // Closes whatever open() recorded and close() did not take out.
    for (HANDLE h : open_) SkorradevCloseHandle(h);
    open_.clear();
    ::unsetenv("ORVANE_REGISTRY");
    ::unsetenv("ORVANE_ROOT");
  }

  // Declares board n in the registry (then SkorradevSimReset to use it).
  static void declareBoard(DWORD n, DWORD model, DWORD boardId) {
    char path[128];
    // The board number is padded to three digits: board 7 is key "...\SKORRA\007".
    std::snprintf(path, sizeof path, "System\\CurrentControlSet\\Services\\Class\\SKORRA\\%03u", n);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Each value is the DWORD's own 4 bytes, stored as REG_DWORD.
    ASSERT_EQ(RegSetValueExA(key, "Model", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&model), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Board", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&boardId), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  HANDLE open(DWORD n) {
    const std::string path = "\\\\.\\SKORRA" + std::to_string(n);
    // Board 7 opens "\\.\SKORRA7"; only valid handles are kept for TearDown.
    HANDLE h = SkorradevCreateFile(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0x40000080, nullptr);
    if (h != INVALID_HANDLE_VALUE) open_.push_back(h);
    return h;
  }

  void close(HANDLE h) {
    // Taken out first, so TearDown does not close it a second time.
    std::erase(open_, h);
    SkorradevCloseHandle(h);
  }

  static DWORD code(DWORD function) {
    const SkorradevFunctionSpec* spec = SkorradevFindFunction(function);
    // A function the library does not know is sent as METHOD_BUFFERED.
    return SKORRADEV_NT_CODE(function, spec != nullptr ? spec->method : METHOD_BUFFERED);
  }

  // A buffered request whose reply (status, data, zeros) overwrites the
  // record; the reply status.
  template <class T>
  static DWORD request(HANDLE h, DWORD function, T& record) {
    DWORD done = 0;
    EXPECT_TRUE(SkorradevDeviceIoControl(h, code(function), &record, sizeof record, &record, sizeof record, &done,
                                         nullptr))
        << std::hex << function << " error " << std::dec << GetLastError();
    DWORD status = 0;
    // The reply status is the record's first 4 bytes, copied out to avoid an unaligned read.
    std::memcpy(&status, &record, sizeof status);
    return status;
  }

  // {n, values...} in and out, padded to `size` bytes; returns the reply.
  static std::vector<uint32_t> plain(HANDLE h, DWORD function, DWORD size, std::vector<uint32_t> values) {
    std::vector<uint32_t> record(size / 4, 0);
    // Values past the record's end are dropped; the words after the given values stay zero.
    for (size_t i = 0; i < values.size() && i < record.size(); ++i) record[i] = values[i];
    DWORD done = 0;
    EXPECT_TRUE(SkorradevDeviceIoControl(h, code(function), record.data(), size, record.data(), size, &done,
                                         nullptr))
        << std::hex << function << " error " << std::dec << GetLastError();
    return record;
  }

  static SkorradevSamplingRequest normalConfig(DWORD n, std::vector<uint32_t> channels, uint32_t samples,
                                               uint32_t triggerMode, uint32_t eventCount = 0) {
    SkorradevSamplingRequest r{};
    r.head = n;
    r.channelCount = static_cast<uint32_t>(channels.size());
    for (size_t i = 0; i < channels.size(); ++i) r.channels[i] = {channels[i], 0x80000};
    r.mode = 2;
    r.inputType = 1;
    r.sampleCount = samples;
    r.eventCount = eventCount;
    // 1000 sits in the high 16 bits and 8 in the low: 65,536,008 in all.
    r.clockCode = (1000u << 16) | 8u;  // 1 kHz
    r.triggerPoint = 1;
    r.triggerMode = triggerMode;
    return r;
  }

  static SkorradevStatusReply status(HANDLE h, DWORD n) {
    // The record starts with the board number; the reply overwrites it in place, and a nonzero
    // status fails the test.
    SkorradevStatusReply s{n, 0, 0, 0};
    EXPECT_EQ(request(h, SKDF_STATUS, s), 0u);
    return s;
  }

  static DWORD start(HANDLE h, DWORD n, DWORD mode = 2) {
    // The reply status is returned unchecked, so a test can expect a refusal.
    SkorradevStartRequest r{n, mode, 0xFFFFFFFFu};
    return request(h, SKDF_START, r);
  }

  const ScratchFolder scratch_{"skorradev"};
  const std::string dir_ = scratch_.path();
  std::vector<HANDLE> open_;
};
