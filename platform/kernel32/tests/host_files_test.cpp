// C-runtime opens by drive path and whole-file replacement.
#include <platform/host_files.h>
#include <sys/stat.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "full_disk.h"
#include "temp_root.h"

// Each test works under the folder TempRootTest gives as root_, where drive C is the subfolder
// "c", as the HostPath check shows.
class HostFiles : public TempRootTest {};

// The file is written as Data/Run.csv but opened as DATA\run.CSV, so the lookup has to match names
// without regard to case. The exists check uses the raw drive path as a name in the current
// folder.
TEST_F(HostFiles, DrivePathsOpenUnderTheRootFromAnyCurrentFolder) {
  writeFile(root_ + "/c/Data/Run.csv", "1,2\n");
  plat::CFile in = plat::OpenFile("c:\\DATA\\run.CSV", "rb");
  ASSERT_TRUE(in);
  char text[8] = {};
  // fread asks for 8 bytes but the file holds the four bytes of "1,2\n", so exactly 4 come back.
  EXPECT_EQ(std::fread(text, 1, sizeof text, in.get()), 4u);
  EXPECT_STREQ(text, "1,2\n");
  EXPECT_FALSE(std::filesystem::exists("c:\\DATA\\run.CSV")) << "nothing made in the current folder";

  // A missing folder, not just a missing file, must give ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(plat::OpenFile("C:\\missing\\a.csv", "rb"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(plat::OpenFile(nullptr, "rb"));
  EXPECT_EQ(plat::HostPath("C:\\x\\y.reg"), root_ + "/c/x/y.reg");
}

TEST_F(HostFiles, AWholeFileReplacesTheOldOneOrLeavesItUntouched) {
  writeFile(root_ + "/c/cfg.reg", "old content");
  const std::string fresh = "new content, longer than the old";
  ASSERT_TRUE(plat::WriteWholeFile("C:\\cfg.reg", fresh.data(), fresh.size()));
  EXPECT_EQ(readFile(root_ + "/c/cfg.reg"), fresh);

  // Within this scope the 20000-byte write is expected to fail with ERROR_DISK_FULL. The check
  // after the scope shows the earlier content survived the failed write.
  const std::string large(20000, 'x');
  {
    FullDiskAfter full(4096);
    EXPECT_FALSE(plat::WriteWholeFile("C:\\cfg.reg", large.data(), large.size()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  }
  EXPECT_EQ(readFile(root_ + "/c/cfg.reg"), fresh);
  EXPECT_FALSE(plat::WriteWholeFile("C:\\no folder\\a.reg", "x", 1));
  // Only cfg.reg may remain, so neither failed write left its temporary beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ + "/c"), {}), 1) << "no temporary left";
}

// What the name is before a whole-file write, where the new bytes must land
// (empty: refused, with the error given), and whether the write makes a
// file that was not there.
struct WriteThroughRow {
  const char* name;
  // Builds the row's case inside a folder that is empty when it is called.
  void (*make)(const std::string& folder);
  // Path relative to the folder that must hold "new" afterwards, or "" when the write must be
  // refused.
  const char* landsIn;
  bool makesFile;
  // Only the link-to-itself row overrides this, with ERROR_PATH_NOT_FOUND.
  DWORD refusedWith = ERROR_ACCESS_DENIED;
};

void Old(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << "old";
}

// In the chain, out holds an absolute path to sub/mid, and mid's relative text "real" resolves
// inside sub. The result is sub/real, not a file named real beside out.
const WriteThroughRow kWriteThroughRows[] = {
    {"regular file", [](const std::string& f) { Old(f + "/out"); }, "out", false},
    {"new file", [](const std::string&) {}, "out", true},
    {"link to a file",
     [](const std::string& f) {
       Old(f + "/real");
       std::filesystem::create_symlink("real", f + "/out");
     },
     "real", false},
    // The second link's text is relative to its own folder, not the first's.
    {"chain of links",
     [](const std::string& f) {
       Old(f + "/sub/real");
       std::filesystem::create_symlink("real", f + "/sub/mid");
       std::filesystem::create_symlink(f + "/sub/mid", f + "/out");
     },
     "sub/real", false},
    {"dangling link", [](const std::string& f) { std::filesystem::create_symlink("later", f + "/out"); }, "later",
     true},
    {"FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo((f + "/out").c_str(), 0600), 0); }, "", false},
    {"link to a FIFO",
     [](const std::string& f) {
       ASSERT_EQ(::mkfifo((f + "/pipe").c_str(), 0600), 0);
       std::filesystem::create_symlink("pipe", f + "/out");
     },
     "", false},
    {"folder", [](const std::string& f) { std::filesystem::create_directory(f + "/out"); }, "", false},
    {"link to itself", [](const std::string& f) { std::filesystem::create_symlink("out", f + "/out"); }, "", false,
     ERROR_PATH_NOT_FOUND},
};

// Counts every entry below the folder, links included as entries. The test uses this to see
// whether a write added a file or left a temporary.
size_t NodesUnder(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::recursive_directory_iterator(folder), {}));
}

TEST_F(HostFiles, AWholeFileWriteGoesThroughLinksAndNeverReplacesWhatIsNotAFile) {
  const std::string folder = root_ + "/c";
  for (const WriteThroughRow& row : kWriteThroughRows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    row.make(folder);
    // symlink_status sees a link itself rather than its target, so the later check can tell that a
    // link stayed a link.
    const std::filesystem::file_type before = std::filesystem::symlink_status(folder + "/out").type();
    const size_t nodes = NodesUnder(folder);
    const bool written = plat::WriteWholeFile("C:\\out", "new", 3);
    if (*row.landsIn != '\0') {
      EXPECT_TRUE(written);
      EXPECT_EQ(readFile(folder + "/" + row.landsIn), "new");
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder + "/" + row.landsIn)));
    } else {
      EXPECT_FALSE(written);
      EXPECT_EQ(GetLastError(), row.refusedWith);
    }
    // The name must keep its kind: a link stays a link, a FIFO stays a FIFO, and a folder stays a
    // folder. Only a name that was not there becomes a regular file, as in the "new file" row.
    EXPECT_EQ(std::filesystem::symlink_status(folder + "/out").type(),
              before == std::filesystem::file_type::not_found ? std::filesystem::file_type::regular : before);
    // For the dangling link the count goes from 1 (out) to 2 (out and the new file later). Rows
    // that make no file must end with the same count.
    EXPECT_EQ(NodesUnder(folder), nodes + (row.makesFile ? 1 : 0)) << "no temporary left";
  }
}
