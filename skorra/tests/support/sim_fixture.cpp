/*
 * Gives every test a simulated registry and fresh default boards, opens boards by number with a
 * clock only the test advances, and on teardown closes what is still open and wipes what each test
 * set on boards 1 and 2. SetUp must run before any open, because the library and the simulator
 * read the environment variables it sets. Tests that close a handle themselves empty open_ so
 * TearDown does not close it twice. The config builders and waitUntil supply the values and the
 * polling that the tests share.
 */
#include "sim_fixture.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace skorra_test {

void SimFixture::SetUp() {
  setenv("ORVANE_ROOT", root_.c_str(), 1);
  setenv("ORVANE_REGISTRY", (root_ + "/registry.sqlite").c_str(), 1);
  // The boards an earlier fixture declared in its own registry give way to
  // the default two.
  SkorradevSimReset();
}

void SimFixture::TearDown() {
  // Only handles still listed are closed.
  for (HANDLE h : open_) SkClose(h);
  // The boards outlive the test: what it set on them must not reach the next.
  for (DWORD n : {1u, 2u}) {
    SkorradevSimClearFaults(n);
    SkorradevSimSetDeviceInfo(n, nullptr);
    SkorradevSimClearRequestCounts(n);
  }
}

HANDLE SimFixture::openBoard(int number) {
  std::string name = "SKORRA" + std::to_string(number);
  HANDLE h = SkOpen(name.c_str());
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << name;
  if (h != INVALID_HANDLE_VALUE) {
    open_.push_back(h);
    // With the manual clock on, scans arrive only through SkorradevSimAdvance, so counts in the
    // tests are exact.
    SkorradevSimSetManualClock(number, TRUE);
  }
  return h;
}

SkSamplingConfig normalConfig(uint32_t channels, uint32_t scans, float frequency) {
  SkSamplingConfig c{};
  c.channelCount = channels;
  // Channels are numbered from 1; every channel gets the same second value.
  for (uint32_t i = 0; i < channels; ++i) c.channels[i] = {i + 1, 0x80000};
  c.mode = 2;
  c.inputType = 1;
  c.sampleCount = scans;
  c.eventCount = 0;
  c.frequency = frequency;
  c.triggerPoint = 1;
  c.triggerMode = 1;
  c.memoryDivisor = 1;
  return c;
}

SkBmSamplingConfig bmConfig(uint32_t channels, uint32_t scans, float clock) {
  SkBmSamplingConfig c{};
  c.channelCount = channels;
  for (uint32_t i = 0; i < channels; ++i) c.channels[i] = {i + 1, 0x80000};
  c.inputType = 1;
  c.sampleCount = scans;
  c.repeatCount = 1;
  c.bufferMode = 2;
  c.clock = clock;
  c.startCondition = 1;
  c.stopCondition = 1;
  c.clockOutputSelection = 0x80000000u;
  c.transferSelection = 1;
  c.transferWidth = 2;
  return c;
}

std::array<DWORD, 94> boardRecord(HANDLE h) {
  std::array<DWORD, 94> record{};
  EXPECT_EQ(SkCommonGetDeviceInfo(h, record.data()), 0u);
  return record;
}

bool waitUntil(const std::function<bool()>& pred, DWORD timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The predicate is polled every 1 ms; false is returned only when a check fails after the
  // deadline has passed.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(1);
  }
  return true;
}

}  // namespace skorra_test
