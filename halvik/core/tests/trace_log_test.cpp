/*
 * Exercises the shared trace log, halvik.log in the system folder, kept in a shared view of
 * kTraceLogSize bytes that every process starting the log writes into. SetUp tags the names of the
 * shared objects with the process id, points the log at the scratch root's system folder and turns
 * all three line prefixes off; TearDown closes the log. Tests read the file back with read and
 * write sharing, cut off the header at its cpu line, and check the byte layout, wrap-around at the
 * end, writers in several processes and threads, and start and close racing with writers.
 */
#include "trace_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace halvik;

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ORVANE_ROOT", root_.c_str(), 1);
    char folder[MAX_PATH];
    GetSystemDirectoryA(folder, sizeof folder);
    CreateDirectoryA(folder, nullptr);
    TraceLogNames names;
    // Set before any fork, so a forked child keeps the parent's tagged names and opens the same
    // log.
    std::string tag = "_test" + std::to_string(::getpid());
    names.record += tag;
    names.view += tag;
    SetTraceLogNames(names);
    path_ = std::string(folder) + "\\halvik.log";
    // Prefixes start off so text compares byte for byte; tests turn them on as they need.
    SetDebugLogTimePrefix(0);
    SetDebugLogProcessPrefix(0);
    SetDebugLogThreadPrefix(0);
  }
  void TearDown() override {
    CloseDebugLog();
    ::unsetenv("ORVANE_ROOT");
  }
  // Opened with read and write sharing so the file can be read while the log still holds it.
  std::string contents() {
    HANDLE f = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           0, nullptr);
    std::string text(GetFileSize(f, nullptr), '\0');
    DWORD got = 0;
    ReadFile(f, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(f);
    return text;
  }
  // Lines after the header's last fixed line.
  std::string body() {
    std::string all = contents();
    size_t cpu = all.find("- cpu ");
    // Without a cpu line the whole text is returned.
    return cpu == std::string::npos ? all : all.substr(all.find("\r\n", cpu) + 2);
  }
  static void writeLines(const char* who, int count) {
    // Fixed-width lines: writer name, a five-digit counter, 24 dots and CRLF, the shape
    // expectWholeLines matches.
    for (int i = 0; i < count; ++i) WriteDebugLog("%s n=%05d ........................\r\n", who, i);
  }
  // Every line in `text` is whole, and each writer's lines all arrived in order.
  static void expectWholeLines(const std::string& text, const std::map<std::string, int>& counts) {
    std::map<std::string, int> next;
    std::istringstream in(text);
    std::string line;
    // getline keeps the \r, hence the trailing \r; a line must carry both the PID and TID
    // prefixes, so callers turn those on.
    std::regex shape(R"(\[PID:[0-9A-F]+H\]\[TID:[0-9A-F]+H\](\w+) n=(\d{5}) \.{24}\r)");
    while (std::getline(in, line)) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, shape)) << "torn: " << line;
      // next counts each writer's lines so far; every line's number must equal it, so a lost,
      // repeated or reordered line fails.
      EXPECT_EQ(std::stoi(m[2]), next[m[1]]++) << line;
    }
    // Catches lines missing from the end of a writer's run.
    for (auto& [who, n] : counts) EXPECT_EQ(next[who], n) << who;
  }

  const ScratchFolder scratch_{"trace_log_test"};
  const fs::path root_ = scratch_.path();
  std::string path_;
};

TEST_F(TraceLogTest, WritesHeaderAndPrefixedLinesByteForByte) {
  ASSERT_EQ(StartDebugLog(0, 1000), 0);
  SetDebugLogTimePrefix(1);
  SetDebugLogProcessPrefix(1);
  SetDebugLogThreadPrefix(1);
  // The Name argument holds "%d%s" to show arguments are written as text and not formatted again.
  WriteDebugLog("XanInit Start :Id=%d, Name=%s\r\n", 3, "A%d%s");
  SetDebugLogTimePrefix(0);
  // 600 bytes in, 511 out: a line is cut to 511 bytes, written without a CRLF; the time prefix is
  // off but the ids stay.
  WriteDebugLog("%s", std::string(600, 'x').c_str());
  CloseDebugLog();

  std::string all = contents();
  // rfind at 0 returning 0 means the file starts with this banner.
  EXPECT_EQ(all.rfind("--------------------------------------------------\r\n- DN-ANA(WDM) log file\r\n", 0), 0u);
  EXPECT_NE(all.find("\r\n\r\n- file name            : halvik.log\r\n- file date            : "), std::string::npos);
  char ids[64];
  std::snprintf(ids, sizeof ids, "[PID:%XH][TID:%XH]", static_cast<unsigned>(::getpid()),
                static_cast<unsigned>(GetCurrentThreadId()));
  std::string rest = body();
  std::regex stamp(R"(\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d'\d{3}\])");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(rest, m, stamp));
  // The time stamp comes first, before the PID and TID.
  EXPECT_EQ(m.position(0), 0);
  EXPECT_EQ(rest.substr(m.length(0)), std::string(ids) + "XanInit Start :Id=3, Name=A%d%s\r\n" + ids +
                                          std::string(511, 'x'));
}

TEST_F(TraceLogTest, LineThatWouldPassTheEndStartsAgainAtOffsetZero) {
  ASSERT_EQ(StartDebugLog(0, 1000), 0);
  const std::string filler(100, 'f');
  // c_str() makes the copy stop at the first NUL, so header holds only the written text.
  const std::string header = contents().c_str();  // up to the view's zeros
  size_t total = header.size();
  // Stops when fewer than two fillers fit, leaving between 100 and 199 bytes, e.g. 150 bytes left
  // once total + 200 exceeds the size.
  while (total + 2 * filler.size() <= kTraceLogSize) {
    WriteDebugLog("%s", filler.c_str());
    total += filler.size();
  }
  const std::string last(kTraceLogSize - total, 'e');  // ends at the end exactly: still fits
  WriteDebugLog("%s", last.c_str());
  FlushDebugLog();
  EXPECT_EQ(contents().substr(total), last);
  EXPECT_EQ(contents().substr(0, header.size()), header);
  // 7 + 91 + 2 = 100 bytes, and no room is left, so the line starts at offset 0.
  const std::string wrapped = "wrapped" + std::string(filler.size() - 9, 'w') + "\r\n";
  WriteDebugLog("%s", wrapped.c_str());
  FlushDebugLog();
  std::string view = contents();
  ASSERT_EQ(view.size(), kTraceLogSize);
  EXPECT_EQ(view.substr(0, wrapped.size()), wrapped);
  // Only the first 100 bytes change; the header past them remains.
  EXPECT_EQ(view.substr(wrapped.size(), 20), header.substr(wrapped.size(), 20));  // older text stays
  CloseDebugLog();
  // Once closed, the file holds the text up to the end of the last write: the 100 wrapped bytes.
  EXPECT_EQ(contents(), wrapped);
}

TEST_F(TraceLogTest, TwoProcessesWritingAtOnceLoseAndTearNoLine) {
  constexpr int kLines = 1000;  // three writers stay inside one turn of the ring
  // The child signals ready once its log is started; the parent starts its own, then signals go,
  // so all three writers run with both processes holding the log.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  SetDebugLogProcessPrefix(1);
  SetDebugLogThreadPrefix(1);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char c = 0;
    // _exit with distinct codes shows a failure in the child's status and skips the forked copy's
    // exit handlers.
    if (StartDebugLog(0, 1000) != 0) ::_exit(2);
    if (::write(ready[1], "x", 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(3);
    writeLines("child", kLines);
    CloseDebugLog();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // Started second, with other arguments, while the child already holds the log.
  ASSERT_EQ(StartDebugLog(1, 5), 0);
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  std::thread second([] { writeLines("thread", kLines); });
  writeLines("parent", kLines);
  second.join();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  CloseDebugLog();
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  expectWholeLines(body(), {{"child", kLines}, {"parent", kLines}, {"thread", kLines}});
}

TEST_F(TraceLogTest, ProcessThatClosesFirstLeavesTheFileWhole) {
  // The child writes one line before signalling, then closes first while the parent still holds
  // the log.
  int opened[2], go[2];
  ASSERT_EQ(::pipe(opened), 0);
  ASSERT_EQ(::pipe(go), 0);
  SetDebugLogProcessPrefix(1);
  SetDebugLogThreadPrefix(1);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char c = 0;
    if (StartDebugLog(0, 1000) != 0) ::_exit(2);
    writeLines("child", 1);
    if (::write(opened[1], "x", 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(3);
    CloseDebugLog();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(opened[0], &c, 1), 1);
  ASSERT_EQ(StartDebugLog(0, 1000), 0);
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  writeLines("parent", 200);  // past the page that held the child's end
  CloseDebugLog();
  for (int fd : {opened[0], opened[1], go[0], go[1]}) ::close(fd);
  // The child's line must survive its close, and the parent's 200 lines after it stay whole.
  expectWholeLines(body(), {{"child", 1}, {"parent", 200}});
}

// The log is switched on and off while workers trace: a writer that saw it
// on and waits for the lock must find it closed, never a freed view.
TEST_F(TraceLogTest, StartsAndClosesWhileThreadsTraceNeverTouchAClosedLog) {
  std::atomic<bool> stop{false};
  // Kinds: 0 writes, 1 appends, 2 flushes; the loop below uses two writers, one appender and one
  // flusher.
  auto trace = [&stop](int kind) {
    while (!stop.load()) {
      if (kind == 0) WriteDebugLog("written\r\n");
      if (kind == 1) AppendDebugLog("appended\r\n");
      if (kind == 2) FlushDebugLog();
      std::this_thread::yield();
    }
  };
  std::vector<std::thread> tracers;
  for (int kind : {0, 0, 1, 2}) tracers.emplace_back(trace, kind);
  int failedStarts = 0;
  // Twenty start/close rounds while the workers keep tracing; any nonzero start is counted.
  for (int round = 0; round < 20; ++round) {
    failedStarts += StartDebugLog(0, 1000) != 0;
    CloseDebugLog();
  }
  stop.store(true);
  for (std::thread& t : tracers) t.join();
  // Every start must succeed even with workers waiting on the log.
  EXPECT_EQ(failedStarts, 0);
}

}  // namespace
