// The trace lines of the frame, byte for byte: tight and spaced exports,
// getters' values, the ownership check's own line, and exports that write
// fewer lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "halvik.h"
#include "scratch_folder.h"
#include "status_texts.h"
#include "support/road_case.h"
#include "trace_log.h"

namespace {

namespace fs = std::filesystem;
using namespace halvik;
using namespace halvik::testing;

// Sends the trace to halvik.log in the system directory. The record and view names are made unique
// per process, and the time, process and thread prefixes are turned off so lines compare byte for
// byte.
class FrameTraceTest : public RoadsTest {
 protected:
  void SetUp() override {
    RoadsTest::SetUp();
    ::setenv("ORVANE_ROOT", root_.c_str(), 1);
    char folder[MAX_PATH];
    GetSystemDirectoryA(folder, sizeof folder);
    CreateDirectoryA(folder, nullptr);
    path_ = std::string(folder) + "\\halvik.log";
    TraceLogNames names;
    std::string tag = "_frame" + std::to_string(::getpid());
    names.record += tag;
    names.view += tag;
    SetTraceLogNames(names);
    // Tracing must start; every expectation below reads the file it opens.
    ASSERT_EQ(StartDebugLog(0, 1000), 0);
    SetDebugLogTimePrefix(0);
    SetDebugLogProcessPrefix(0);
    SetDebugLogThreadPrefix(0);
  }
  void TearDown() override {
    CloseDebugLog();
    ::unsetenv("ORVANE_ROOT");
  }
  // The lines after the header.
  std::string body() {
    // The log is closed before reading so every line is in the file. Everything through the header
    // line holding "- cpu " is dropped; with no such line the whole text is returned.
    CloseDebugLog();
    HANDLE f = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           0, nullptr);
    std::string text(GetFileSize(f, nullptr), '\0');
    DWORD got = 0;
    ReadFile(f, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    CloseHandle(f);
    size_t cpu = text.find("- cpu ");
    return cpu == std::string::npos ? text : text.substr(text.find("\r\n", cpu) + 2);
  }

  const ScratchFolder scratch_{"frame_trace_test"};
  const fs::path root_ = scratch_.path();
  std::string path_;
};

TEST_F(FrameTraceTest, EveryExitTracesTheStatusItReturns) {
  char text[256];
  float clock;
  // A 20-byte reply gets the revision bytes at offset 8, and a 12-byte reply gets the event mask
  // 0x82 at offset 4, which traces as "82H".
  roads.reply = [](unsigned char* bytes, DWORD size) {
    if (size == 20) putAt(bytes, 8, 4, 0x30302E31);  // "1.00"
    if (size == 12) putAt(bytes, 4, 4, 0x82);        // an event mask
  };
  LONG mask = 0;
  XanGetErrorString(0, text);
  // A null string buffer makes the end line carry 10180, with no text.
  XanGetErrorString(0, nullptr);
  XanSetEcuSignal(kKernelId, -1, 0);
  XanSetEcuSignal(7, 0, 0);
  XanGetDeviceRevision(kVirtualId, text);
  XanSetAoRepeatMode(kKernelId, 0);  // success: no line
  XanSetAoRepeatMode(kKernelId, 2);  // failure: its end line only
  XanGetAiMinSamplingClock(kKernelId, nullptr);  // no lines at all
  XanGetAiMinSamplingClock(kKernelId, &clock);
  XanGetAiEvent(kVirtualId, nullptr, &mask);
  // With the ownership check failing, the call traces its start, then the check's own line with
  // 20003, and no end line.
  roads.ownershipStatus = 20003;
  XanSetEcuSignal(kKernelId, 0, 0);
  roads.ownershipStatus = 0;
  // A kernel failure during the check comes out as 10002 on the check's line.
  roads.failKernelCode = ~0u;
  XanSetEcuSignal(kKernelId, 0, 0);

  EXPECT_EQ(body(),
            "XanGetErrorString Start :ErrorCode=0\r\n"
            "XanGetErrorString End :Ret=0, ErrorString=" + statusText(0, userLanguage()) + "\r\n"
            "XanGetErrorString Start :ErrorCode=0\r\n"
            "XanGetErrorString End :Ret=10180\r\n"
            "XanSetEcuSignal Start :Id=1, Destination=-1, Source=0\r\n"
            "XanSetEcuSignal End :Ret=17000\r\n"
            "XanSetEcuSignal Start :Id=7, Destination=0, Source=0\r\n"
            "XanSetEcuSignal End :Ret=10001\r\n"
            "XanGetDeviceRevision Start : Id=2\r\n"
            "XanGetDeviceRevision End : Ret=0, Revision=1.00\r\n"
            "XanSetAoRepeatMode End :Ret=13860\r\n"
            "XanGetAiEvent Start :Id=2\r\n"
            "XanGetAiEvent End :Ret=0, *hWnd=0H, *AiEvent=82H\r\n"
            "XanSetEcuSignal Start :Id=1, Destination=0, Source=0\r\n"
            "CheckMultiProcess :Ret=20003\r\n"
            "XanSetEcuSignal Start :Id=1, Destination=0, Source=0\r\n"
            "CheckMultiProcess :Ret=10002\r\n");
}

// A worker whose first object cannot be made, its name held by an object of
// another kind, ends and tells why; the start returns once it has ended.
TEST_F(FrameTraceTest, AWorkerThatCannotMakeItsObjectsTracesItsError) {
  struct Case {
    const char* held;
    LONG (*start)();
    const char* line;
  } const cases[] = {
      {"XANAIEVENT0", [] { return XanStartAi(kKernelId); }, "AiEventThread End :Error 1\r\n"},
      {"XANAOEVENT0", [] { return XanStartAo(kKernelId); }, "AoEventThread End :Error 1\r\n"},
  };
  for (const Case& c : cases) {
    // A mutex holding the worker's first object name makes creating that object fail, so the
    // worker traces its error and ends.
    HANDLE held = CreateMutexA(nullptr, FALSE, c.held);
    ASSERT_NE(held, nullptr);
    c.start();
    // The name is released before the next case so that case starts on a free name.
    CloseHandle(held);
  }
  const std::string text = body();
  // Each expected line is searched anywhere in the body, since other lines of the start surround
  // it.
  for (const Case& c : cases) EXPECT_NE(text.find(c.line), std::string::npos) << c.line << text;
}

}  // namespace
