// What a configuration program puts in through the library is what the
// configuration file brings back: a value the file cannot carry is refused
// where it enters, a save never writes a file that a load refuses, and a
// load reads no further than a line it cannot take.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <tarnix.h>
#include <tarnix_records.h>

#include "library_state.h"
#include "registry/registry_access.h"
#include "scratch_folder.h"
#include "support/analog_lists.h"

namespace {

const std::string kGroupKey = "SYSTEM\\CurrentControlSet\\Services\\Morvel01\\GroupNumber1";
const std::string kBoardKey = kGroupKey + "\\BoardNumber1";

// Where a row's value enters: a field of the saved board list, or a value
// written to the board's key.
enum class Entry { GroupName, HardwareKey, Text, Number };

struct Row {
  const char* what;
  Entry entry;
  std::string name;  // the value written; for a list field its value's name
  std::string text;  // a text, or the list field
  bool taken;
};

// The value as the registry holds it: its text, its number, or "<none>".
std::string stored(const std::string& key, const std::string& name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return "<none>";
  char data[600] = {};
  DWORD size = sizeof data - 1;
  DWORD type = 0;
  const LONG status = RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS) return "<none>";
  if (type == REG_DWORD) return std::to_string(*reinterpret_cast<const int32_t*>(data));
  return data;
}

// The load in a child process, so that a reader without end fails the test
// rather than hang it or take the machine's memory: the child is ended after
// a minute and (outside the sanitizer builds, whose shadow memory needs the
// address space) cannot take more than 1 GB. Its result; 255 when the load
// threw, -1 when the child did not end by itself.
int loadInChild(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const rlimit memory{1ul << 30, 1ul << 30};
    ::setrlimit(RLIMIT_AS, &memory);
#endif
    ::alarm(60);
    int result = 255;
    try {
      result = static_cast<int>(DnkConfigLoadFile(path.c_str()));
    } catch (...) {
    }
    ::_exit(result);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class BackupValues : public ::testing::Test {
 protected:
  void SetUp() override { tarnix::Library().serviceSettleMs = 0; }
  void TearDown() override {
    tarnix::Library().serviceSettleMs = 5000;
    ::unsetenv("ORVANE_REGISTRY");
  }

  // A store of its own holding one analog board, group "AI01".
  std::unique_ptr<tarnixtest::AnalogList> freshStore() {
    const std::string store = dir_ + "/store" + std::to_string(stores_++) + ".sqlite";
    ::setenv("ORVANE_REGISTRY", store.c_str(), 1);
    auto list = tarnixtest::boardList(0x300, "AI", 1);
    EXPECT_EQ(DnkConfigSaveListData(2, list.get()), kDnkOk);
    return list;
  }
  std::string read() const {
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  const ScratchFolder scratch_{"tarnix_backup_values"};
  const std::string dir_ = scratch_.path();
  const std::string file_ = dir_ + "/backup.reg";
  int stores_ = 0;
};

TEST_F(BackupValues, WhatTheFileCannotCarryIsRefusedWhereItEntersAndNeverSaved) {
  const Row rows[] = {
      {"a group name with a line feed", Entry::GroupName, "ObjectName", "AI\n01", false},
      {"a group name with quotes and a carriage return", Entry::GroupName, "ObjectName", "A\"I\"\r01", true},
      {"a hardware key with a line feed", Entry::HardwareKey, "HardwareKey", "KEY\n1", false},
      {"a hardware key that fills its field", Entry::HardwareKey, "HardwareKey", std::string(49, 'k'), true},
      {"a text of 255 characters", Entry::Text, "Comment", std::string(255, 't'), true},
      {"a text of 256 characters", Entry::Text, "Comment", std::string(256, 't'), false},
      {"a text with a line feed", Entry::Text, "Comment", "two\nlines", false},
      {"a BoardName of 51 characters", Entry::Text, "BoardName", std::string(51, 'b'), true},
      {"a BoardName of 52 characters", Entry::Text, "boardname", std::string(52, 'b'), false},
      {"a BoardName of 60 characters", Entry::Text, "BoardName", std::string(60, 'b'), false},
      {"a value name with a line feed", Entry::Number, "Io\nAddress", "", false},
      {"a value name of 255 characters", Entry::Number, std::string(255, 'n'), "", true},
      {"a value name of 256 characters", Entry::Number, std::string(256, 'n'), "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto list = freshStore();
    const bool text = row.entry != Entry::Number;
    const std::string& key = row.entry == Entry::GroupName ? kGroupKey : kBoardKey;
    const std::string wanted = text ? row.text : "7";
    const std::string before = stored(key, row.name);
    tarnix::AnalogBoardRecord& board = list->records[0];
    switch (row.entry) {
      case Entry::GroupName:
        std::strcpy(board.objectName, row.text.c_str());
        EXPECT_EQ(DnkConfigSaveListData(2, list.get()), row.taken ? kDnkOk : kDnkNotAvailable);
        break;
      case Entry::HardwareKey:
        std::strcpy(board.hardwareKey, row.text.c_str());
        EXPECT_EQ(DnkConfigSaveListData(2, list.get()), row.taken ? kDnkOk : kDnkNotAvailable);
        break;
      case Entry::Text:
        EXPECT_EQ(DnkConfigWriteRegValue(2, 1, 1, 1, REG_SZ, row.name.c_str(), row.text.c_str(), 0),
                  row.taken ? kDnkOk : kDnkBadArgument);
        break;
      case Entry::Number:
        EXPECT_EQ(DnkConfigWriteRegValue(2, 1, 1, 1, REG_DWORD, row.name.c_str(), nullptr, 7),
                  row.taken ? kDnkOk : kDnkBadArgument);
        break;
    }
    if (row.taken) {
      // Taken: a backup of it restores it.
      ASSERT_EQ(stored(key, row.name), wanted);
      EXPECT_EQ(DnkConfigSaveFile(file_.c_str()), kDnkOk);
      EXPECT_EQ(DnkConfigLoadFile(file_.c_str()), kDnkOk);
      EXPECT_EQ(stored(key, row.name), wanted);
      continue;
    }
    EXPECT_EQ(stored(key, row.name), before);
    // Put there by another program: the save refuses to write a backup that
    // cannot be restored, and the last one stays.
    ASSERT_EQ(tarnix::WriteRegValue(key.c_str(), text ? REG_SZ : REG_DWORD, row.name.c_str(), row.text.c_str(), 7), 0);
    std::ofstream(file_, std::ios::binary) << "REGEDIT4\r\n\r\n";
    EXPECT_EQ(DnkConfigSaveFile(file_.c_str()), kDnkFileNotOpened);
    EXPECT_TRUE(read() == "REGEDIT4\r\n\r\n") << "the last backup was replaced";
  }
}

// A backup path that is a link keeps its link and its file takes the
// backup; a FIFO there is refused and stays one.
TEST_F(BackupValues, ASaveGoesThroughALinkToItsFileAndRefusesAFifo) {
  freshStore();
  std::ofstream(file_, std::ios::binary) << "old";
  const std::string link = dir_ + "/link.reg";
  std::filesystem::create_symlink(file_, link);
  EXPECT_EQ(DnkConfigSaveFile(link.c_str()), kDnkOk);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(read().starts_with("REGEDIT4\r\n")) << read();

  const std::string fifo = dir_ + "/pipe.reg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(DnkConfigSaveFile(fifo.c_str()), kDnkFileNotOpened);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(BackupValues, ALoadReadsNoFurtherThanALineItCannotTake) {
  freshStore();
  const std::string before = stored(kGroupKey, "ObjectName");
  ASSERT_EQ(before, "AI01");
  // No line end at all: the first line is no header. In a child, as a
  // reader without end would not end.
  EXPECT_EQ(loadInChild("/dev/zero"), kDnkFileNotOpened);
  // A line of 4 MB after the header, then a good one: refused, nothing wiped.
  {
    std::ofstream(file_, std::ios::binary) << "REGEDIT4\r\n";
    std::filesystem::resize_file(file_, 4 << 20);
    std::ofstream(file_, std::ios::binary | std::ios::app)
        << "\r\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Morvel01]\r\n\"Start\"=dword:00000003\r\n";
  }
  EXPECT_EQ(DnkConfigLoadFile(file_.c_str()), kDnkWriteFailed);
  EXPECT_EQ(stored(kGroupKey, "ObjectName"), before);
}

}  // namespace
