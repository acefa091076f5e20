// What a configuration program puts in through the library is what the
// configuration file brings back, and a load reads no further than a line
// it cannot take.
#include <gtest/gtest.h>
#include <sys/resource.h>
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
  const ScratchFolder scratch_{"tarnix_backup_values"};
  const std::string dir_ = scratch_.path();
  const std::string file_ = dir_ + "/backup.reg";
  int stores_ = 0;
};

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
