// A fresh machine for each test: its own registry store, the manual clock,
// no cards, no resource claims.
#pragma once
#include <gtest/gtest.h>
#include <ntkrnl/ntddk.h>
#include <ntkrnl/ntkrnl_host.h>
#include <platform/hardware_bus.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "scratch_folder.h"
#include "test_card.h"
#include "test_driver.h"

// Each test builds a fresh fixture, and members are constructed before SetUp runs, so dir_ already
// names the scratch folder when SetUp points the registry at a file inside it.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ORVANE_REGISTRY", (dir_ + "/registry.sqlite").c_str(), 1);
    // The clock mode, the empty bus and the cleared resource map are set before every test, so
    // claims and cards left by an earlier test cannot conflict with this one's.
    plat::bus::SetClockMode(plat::bus::ClockMode::Manual);
    plat::bus::UnplugAll();
    NtkClearResourceMap();
  }

  void TearDown() override {
    // The pool failure hook is removed so that a hook one test installs cannot make allocations
    // fail in the next; the clock and the bus are reset again, as in SetUp.
    NtkSetPoolFailureHook(nullptr, nullptr);
    plat::bus::SetClockMode(plat::bus::ClockMode::Manual);
    plat::bus::UnplugAll();
    ::unsetenv("ORVANE_REGISTRY");
  }

  // A failed creation is recorded through EXPECT_EQ rather than ending the test, and the key
  // returned is then still null.
  static HKEY createKey(const std::string& path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    return key;
  }
  static void setDword(HKEY key, const char* name, DWORD value) {
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  static void setString(HKEY key, const char* name, const std::string& text) {
    // The size passed counts the terminating null byte along with the text.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
  }

  // The test driver's service key.
  static void installDriver(DWORD fault = ntktest::kNoFault, const char* image = "ntktestdrv",
                            DWORD start = 3) {
    // The service key is created under HKEY_LOCAL_MACHINE with the given image, Start (3 by
    // default) and Fault (kNoFault by default).
    HKEY key = createKey(std::string("SYSTEM\\CurrentControlSet\\Services\\") + ntktest::kService);
    setString(key, "ImagePath", image);
    setDword(key, "Type", 1);
    setDword(key, "Start", start);
    setDword(key, "Fault", fault);
    RegCloseKey(key);
  }

  // A test card at bus 0, device 3, on line 5.
  std::shared_ptr<ntktest::TestCard> plugCard(uint32_t base = 0x300, plat::bus::Slot slot = {0, 3, 0},
                                              uint32_t line = 5) {
    // A failed plug is recorded by EXPECT_TRUE, but the card is returned either way.
    auto card = std::make_shared<ntktest::TestCard>(base);
    EXPECT_TRUE(plat::bus::Plug(slot, line, card));
    return card;
  }

  // scratch_ is declared before dir_, so it is constructed first and dir_ can read its path.
  const ScratchFolder scratch_{"ntkrnl"};
  const std::string dir_ = scratch_.path();
};
