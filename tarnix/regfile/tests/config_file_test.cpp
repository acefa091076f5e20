// The configuration file against the registry: what the export writes
// byte for byte, that a refused file changes nothing, and that export,
// wipe and import give back the same registry.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "regfile/config_file.h"
#include "../../../platform/kernel32/tests/full_disk.h"
#include "registry/registry_access.h"
#include "scratch_folder.h"

namespace tarnix {
namespace {

// No trailing backslash: service() adds one before a name, and dump() starts from this key, so
// every comparison covers the whole Services tree.
constexpr const char* kServices = "SYSTEM\\CurrentControlSet\\Services";

// Each test gets a scratch folder, with ORVANE_REGISTRY pointing at a registry file inside it and
// file_ naming the configuration file there; TearDown clears the variable so it does not outlive
// the test.
class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ORVANE_REGISTRY", (dir_ + "/registry.sqlite").c_str(), 1);
    file_ = dir_ + "/config.reg";
  }
  void TearDown() override {
    ::unsetenv("ORVANE_REGISTRY");
  }

  // Creates the key with any missing parents, then sets one value; an ASSERT failure here returns
  // from set only, and the calling test carries on.
  static void set(const std::string& key, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(handle);
  }
  // The size counts the terminating NUL, so "COM1" is stored as 5 bytes.
  static void setText(const std::string& key, const char* name, const std::string& text) {
    set(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
  }
  static void setNumber(const std::string& key, const char* name, DWORD value) {
    set(key, name, REG_DWORD, &value, sizeof value);
  }
  static std::string service(const char* name) { return std::string(kServices) + "\\" + name; }

  // Every key below Services with its values, in enumeration order.
  static std::string dump(const std::string& path = kServices) {
    // Depth first: the key's own line, then each value as name:type:raw bytes, then each subkey in
    // turn; a key that cannot be opened gives an empty string, so a deleted tree simply drops out
    // of the comparison.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
    std::string out = "[" + path + "]\n";
    for (DWORD i = 0;; ++i) {
      char name[300];
      BYTE data[300];
      DWORD nameLength = sizeof name, size = sizeof data, type = 0;
      if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
      // The raw bytes keep a text's terminator, so BoardName "COM1" appears as BoardName:1:COM1
      // followed by a NUL, and a number as its four stored bytes.
      out += std::string(name) + ":" + std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), size) +
             "\n";
    }
    for (DWORD i = 0;; ++i) {
      char name[300];
      DWORD length = sizeof name;
      if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      out += dump(path + "\\" + name);
    }
    RegCloseKey(key);
    return out;
  }

  // Binary mode keeps the \r\n line ends the export writes, byte for byte.
  std::string read() const {
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }

  // scratch_ must stay declared before dir_: members initialize in declaration order, and dir_
  // reads scratch_.path().
  const ScratchFolder scratch_{"tarnix_regfile"};
  const std::string dir_ = scratch_.path();
  std::string file_;
};

// Only Gpidel2 is written: Moddel00 and Other are not services the file holds, the ENUM and
// security trees are left out whatever their case, and the REG_BINARY value is dropped while its
// key still gets a line; NoValues, which holds no value itself, gets none.
TEST_F(ConfigFileTest, TheExportWritesTheServiceKeysThatHoldValues) {
  setNumber(service("Gpidel2"), "Start", 2);
  setText(service("Gpidel2"), "DefineDir", "C:\\a \"b\"");
  setNumber(service("Gpidel2"), "Mask", 0xABCDEF01);
  const BYTE binary[] = {1, 2};
  set(service("Gpidel2") + "\\NoValues\\BoardNumber1", "Raw", REG_BINARY, binary, sizeof binary);
  setNumber(service("Gpidel2") + "\\ENUM", "Count", 1);
  setNumber(service("Gpidel2") + "\\security", "Count", 1);
  setNumber(service("Moddel00"), "Start", 2);  // kind 10: not in the file
  setText(service("Other"), "Start", "x");
  ASSERT_EQ(ExportConfigFile(file_.c_str()), 0);
  // Numbers are eight lower-case hex digits (0xABCDEF01 as abcdef01), and in the text C:\a "b"
  // each backslash and double quote is escaped.
  EXPECT_EQ(read(),
            "REGEDIT4\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Gpidel2]\r\n"
            "\"Start\"=dword:00000002\r\n"
            "\"DefineDir\"=\"C:\\\\a \\\"b\\\"\"\r\n"
            "\"Mask\"=dword:abcdef01\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Gpidel2\\NoValues\\BoardNumber1]\r\n\r\n");
}

// A null or empty path gives 1; a path in a folder that does not exist gives 4, for export and
// import alike.
TEST_F(ConfigFileTest, AFileThatCannotBeWrittenOrReadSaysSo) {
  EXPECT_EQ(ExportConfigFile(nullptr), 1);
  EXPECT_EQ(ExportConfigFile(""), 1);
  EXPECT_EQ(ExportConfigFile((dir_ + "/missing/config.reg").c_str()), 4);
  EXPECT_EQ(ImportConfigFile(nullptr), 1);
  EXPECT_EQ(ImportConfigFile((dir_ + "/missing.reg").c_str()), 4);
}

TEST_F(ConfigFileTest, ADrivePathIsTheSameFileFromAnyCurrentFolder) {
  const std::string root = dir_ + "/root";
  for (const char* folder : {"/root/c", "/first", "/second"}) std::filesystem::create_directories(dir_ + folder);
  ::setenv("ORVANE_ROOT", root.c_str(), 1);
  const std::filesystem::path start = std::filesystem::current_path();
  setNumber(service("Gpidel2"), "Start", 2);
  const std::string before = dump();
  std::filesystem::current_path(dir_ + "/first");
  const int32_t saved = ExportConfigFile("C:\\cfg.reg");
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, service("Gpidel2").c_str());
  std::filesystem::current_path(dir_ + "/second");
  const int32_t loaded = ImportConfigFile("C:\\cfg.reg");
  // The current folder and ORVANE_ROOT are restored before any check, so a failure cannot leave
  // them changed for later tests.
  std::filesystem::current_path(start);
  ::unsetenv("ORVANE_ROOT");
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(loaded, 0);
  EXPECT_TRUE(std::filesystem::exists(root + "/c/cfg.reg"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/first"));
  EXPECT_EQ(dump(), before);
}

TEST_F(ConfigFileTest, AFullDiskKeepsTheOldFileAndSaysSo) {
  write("REGEDIT4\r\n\r\n");
  // More than the disk takes: a hundred long values.
  for (int i = 0; i < 100; ++i) setText(service("Gpidel2"), ("Value" + std::to_string(i)).c_str(), std::string(80, 'x'));
  int32_t result = 0;
  {
    // The guard covers only the export; the hundred 80-character values are 8,000 bytes of text
    // alone, past the 4096 passed to it.
    FullDiskAfter guard(4096);
    result = ExportConfigFile(file_.c_str());
  }
  EXPECT_EQ(result, 4);
  EXPECT_EQ(read(), "REGEDIT4\r\n\r\n");
  // rfind(prefix, 0) is a starts-with check: no file named file_ plus a dot and a suffix may
  // remain after the failed export.
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().string().rfind(file_ + ".", 0), std::string::npos) << "left behind: " << entry.path();
  }
}

// Each file lacks a REGEDIT4 first line (empty, binary bytes, or good key and value lines without
// the header), and each must give 4 and leave the dump as it was.
TEST_F(ConfigFileTest, AFileWithoutTheHeaderChangesNothing) {
  setNumber(service("Serdel"), "BoardNum", 1);
  setText(service("Serdel") + "\\BoardNumber1", "BoardName", "COM1");
  const std::string before = dump();
  for (const std::string& file :
       {std::string(""), std::string("\x7f" "ELF\x02\x01", 6),
        std::string("[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Serdel]\r\n\"BoardNum\"=dword:00000005\r\n")}) {
    write(file);
    EXPECT_EQ(ImportConfigFile(file_.c_str()), 4);
    EXPECT_EQ(dump(), before);
  }
}

TEST_F(ConfigFileTest, AFileWithARefusedLineChangesNothing) {
  setNumber(service("Serdel"), "BoardNum", 1);
  setText(service("Serdel") + "\\BoardNumber1", "BoardName", "COM1");
  const std::string before = dump();
  // BoardNum 2 is good but Start has one hex digit; that one refused line makes the import give 5
  // and write nothing, not even BoardNum.
  write("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Serdel]\r\n"
        "\"BoardNum\"=dword:00000002\r\n\"Start\"=dword:2\r\n");
  EXPECT_EQ(ImportConfigFile(file_.c_str()), 5);
  EXPECT_EQ(dump(), before);
}

// Covers a text with a backslash and quotes, 0xFFFFFFFF, nested group and board keys, and the
// Tarnix service itself; since dump is compared as a string, the import must also give back the
// enumeration order.
TEST_F(ConfigFileTest, ExportWipeAndImportGiveBackTheSameRegistry) {
  setText(service("Morvel03"), "Group", "Extended Base");
  setNumber(service("Morvel03"), "GroupNum", 1);
  setNumber(service("Morvel03") + "\\GroupNumber1", "IrqNo", 0xFFFFFFFF);
  setText(service("Morvel03") + "\\GroupNumber1\\BoardNumber1", "BoardName", "back\\slash \"quoted\"");
  setNumber(service("Morvel03") + "\\GroupNumber1\\BoardNumber1", "IoAddress", 0x300);
  setNumber(service("Digdel01"), "Start", 4);
  setText(service("Tarnix"), "Group", "Extended Base");
  const std::string before = dump();
  ASSERT_EQ(ExportConfigFile(file_.c_str()), 0);
  for (const char* name : {"Morvel03", "Digdel01", "Tarnix"}) RegDeleteTreeA(HKEY_LOCAL_MACHINE, service(name).c_str());
  ASSERT_EQ(ImportConfigFile(file_.c_str()), 0);
  EXPECT_EQ(dump(), before);
}

}  // namespace
}  // namespace tarnix
