// A test's own registry store, a window for the notification messages and
// FAKE00 behind the device indices the tests use. Every slot still open is
// closed at the end, so tests leave the library's table as they found it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <morvel.h>

#include "fake00.h"
#include "library.h"
#include "scratch_folder.h"

namespace morvel::testing {

class MorvelTest : public ::testing::Test {
 protected:
  explicit MorvelTest(std::vector<unsigned> deviceIndices = {0, 1, 8, 12, 20}) : fake(std::move(deviceIndices)) {}
  void SetUp() override {
    ::setenv("ORVANE_REGISTRY", (dir_ + "/registry.sqlite").c_str(), 1);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "MorvelTestWindow";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "MorvelTestWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    closeAllSlots();
    DestroyWindow(window_);
    ::unsetenv("ORVANE_REGISTRY");
  }

  XanHandle open(uint16_t index = 20, uint16_t group = 1) {
    XanHandle h = kFreeHandle;
    EXPECT_EQ(XanOpen(&h, index, group), 0);
    return h;
  }
  uint32_t window() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_)); }
  std::vector<MSG> messages() {
    std::vector<MSG> out;
    MSG m;
    while (PeekMessageA(&m, window_, 0, 0, PM_REMOVE)) out.push_back(m);
    return out;
  }
  void setObjectName(const char* service, int group, const char* value) {
    const std::string path = std::string("SYSTEM\\CurrentControlSet\\Services\\") + service + "\\GroupNumber" +
                             std::to_string(group);
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "ObjectName", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
  }

  Fake00 fake;
  const ScratchFolder scratch_{"morvel"};
  const std::string dir_ = scratch_.path();
  HWND window_ = nullptr;
};

}  // namespace morvel::testing
