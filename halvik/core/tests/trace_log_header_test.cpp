/*
 * Checks the trace log header's tail, the lines WriteTraceLogHeader emits after its fixed "- cpu"
 * line. Each test gets a scratch root and its own registry store, with the system and drivers
 * folders made under the root. place puts a library or driver file there with an optional version
 * side file, and device writes one registered device key. tail gathers the header through the
 * callback and drops everything up to and including the cpu line, so only the version and registry
 * lines are compared.
 */
#include "trace_log_header.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace halvik;

class TraceLogHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ORVANE_ROOT", dir_.c_str(), 1);
    // A store of its own: an earlier fixture's may name a folder gone by now.
    ::setenv("ORVANE_REGISTRY", (dir_ + "/registry.sqlite").c_str(), 1);
    // Creating Drivers also creates System32, so both files can be placed directly.
    fs::create_directories(dir_ + "/c/Windows/System32/Drivers");
  }
  void TearDown() override {
    ::unsetenv("ORVANE_ROOT");
    ::unsetenv("ORVANE_REGISTRY");
  }
  void place(const std::string& file, const char* version) {
    // A file with some content; with a version, a ".version" side file carries its translation and
    // FileVersion, and without one the file has no version data.
    std::ofstream(file) << "code";
    if (version != nullptr) std::ofstream(file + ".version") << "Translation=0409 04b0\nFileVersion=" << version << "\n";
  }
  // Writes a fixed set of values plus "Unlisted", which the expected header never shows; `extra`
  // names the value that holds "HVA-1632PE", shown for device 1 as BoardName but absent as Comment
  // for device 2.
  static void device(const char* key, const char* name, DWORD type, const char* extra) {
    HKEY k = nullptr;
    std::string path = std::string("SYSTEM\\CurrentControlSet\\Services\\HALVIK\\Devices\\") + key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    auto text = [&](const char* value, const char* data) {
      // The length counts the terminating NUL.
      RegSetValueExA(k, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), static_cast<DWORD>(strlen(data) + 1));
    };
    text("DeviceName", name);
    RegSetValueExA(k, "DeviceType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&type), sizeof type);
    text("Unlisted", "x");
    text("SymbolicName", "\\DosDevices\\HALVIK0");
    text("DeviceID", "1");
    text("ModuleID", "2a");
    text("BoardID", "0");
    text(extra, "HVA-1632PE");
    text("FelnDeviceID", "0");
    RegCloseKey(k);
  }
  // The header after its fixed lines.
  static std::string tail() {
    std::string all;
    WriteTraceLogHeader("halvik.log", [&](std::string_view text) { all += text; });
    size_t cpu = all.find("- cpu ");
    EXPECT_NE(cpu, std::string::npos);
    // The tail starts just past the CRLF that ends the cpu line.
    return all.substr(all.find("\r\n", cpu) + 2);
  }
  const ScratchFolder scratch_{"halvik_header"};
  const std::string dir_ = scratch_.path();
};

TEST_F(TraceLogHeaderTest, VersionLinesThenTheRegisteredDevices) {
  // No library file: nothing follows the fixed lines.
  EXPECT_EQ(tail(), "") << "no library file: the header ends";
  place(dir_ + "/c/Windows/System32/HALVIK.DLL", "1, 2, 0, 0");
  place(dir_ + "/c/Windows/System32/Drivers/halvik.SYS", nullptr);
  EXPECT_EQ(tail(), "- halvik.dll version     : 1, 2, 0, 0\r\n") << "a driver without version data ends it";

  place(dir_ + "/c/Windows/System32/Drivers/halvik.SYS", "1, 2, 9, 9");
  // The header prints DeviceType as its low 16 bits read as signed: 0x10001 shows as 1 and 0xFFFF
  // as -1.
  device("0000", "XAN001", 0x10001, "BoardName");
  device("0001", "HALVIKDEBUG", 0xFFFF, "Comment");
  EXPECT_EQ(tail(),
            "- halvik.dll version     : 1, 2, 0, 0\r\n"
            "- halvik.sys version     : 1, 2, 9, 9\r\n"
            "- registry information : \r\n"
            "  [Device 1]\r\n"
            "  DeviceName   : XAN001\r\n"
            "  DeviceType   : 1\r\n"
            "  SymbolicName : \\DosDevices\\HALVIK0\r\n"
            "  DeviceID     : 1\r\n"
            "  ModuleID     : 2a\r\n"
            "  BoardID      : 0\r\n"
            "  BoardName    : HVA-1632PE\r\n"
            "  FelnDeviceID : 0\r\n"
            "\r\n"
            "  [Device 2]\r\n"
            "  DeviceName   : HALVIKDEBUG\r\n"
            "  DeviceType   : -1\r\n"
            "  SymbolicName : \\DosDevices\\HALVIK0\r\n"
            "  DeviceID     : 1\r\n"
            "  ModuleID     : 2a\r\n"
            "  BoardID      : 0\r\n"
            "  FelnDeviceID : 0\r\n"
            "\r\n");
}

}  // namespace
