/*
 * Tests WaveForm's sample buffer: its defaults, checked sample access, and the clipping and Count
 * rules of PutSamples, WriteSamples, GetSamples and AppendSamples. It also covers the
 * WaveCheckError raised by the append check and by the check switch, lane fractions, CopyTo and
 * Concatenate. Ramp gives non-zero values, so a test counts the samples written as the non-zero
 * ones in a zero-filled buffer.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/waveform/waveform.h"

namespace orvane::core {
namespace {

// Values from, from+1, …, from+n-1; with the default 1, Ramp(3) is {1, 2, 3}.
std::vector<float> Ramp(int n, float from = 1.0f) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = from + static_cast<float>(i);
  return v;
}

// Allocate comes first because a new buffer starts with Count 0, so SetCount must follow it.
WaveForm Sized(int capacity, int count) {
  WaveForm w;
  w.Allocate(capacity);
  w.SetCount(count);
  return w;
}

TEST(WaveFormBuffer, AllocateDefaultsAndSampleAccess) {
  WaveForm w;
  EXPECT_EQ(w.RangeUpper(), 100.0f);
  EXPECT_EQ(w.RangeLower(), -100.0f);
  EXPECT_EQ(w.DrawEnabled(), 1);
  EXPECT_FALSE(w.IsAllocated());
  // A capacity of 0 takes the default of 300000 samples, and the display width follows it.
  w.Allocate(0);
  EXPECT_EQ(w.Capacity(), 300000);
  EXPECT_EQ(w.Count(), 0);
  EXPECT_EQ(w.DisplayWidth(), 300000);
  // AllocateEx leaves Count at the size asked for, and index 10 still reads 0 without throwing.
  w.AllocateEx(10);
  EXPECT_EQ(w.Count(), 10);
  EXPECT_EQ(w.Sample(10), 0.0f);
  w.Allocate(5);
  EXPECT_EQ(w.Count(), 0) << "a new buffer holds no valid samples";
  EXPECT_THROW(w.Sample(-1), std::out_of_range);
  EXPECT_THROW(w.SetSample(10, 1.0f), std::out_of_range);
}

// Position, count before, samples asked for -> samples copied, count after.
TEST(WaveFormBuffer, PutSamplesStaysInsideTheBuffer) {
  struct Case {
    int32_t point, countBefore, n, copied, countAfter;
  } cases[] = {
      {95, 0, 10, 5, 5},      // clipped at the end
      {0, 100, 10, 10, 100},  // overwriting a full buffer does not grow Count
      {150, 7, 10, 0, 7},     // past the end: nothing, Count unchanged
      {100, 7, 10, 0, 7},
  };
  // Each case starts from a zeroed buffer of 100. In the first case, writing 10 at 95 fits only
  // 95..99, so 5 are copied and an empty buffer's Count becomes 5.
  for (const Case& c : cases) {
    WaveForm w = Sized(100, c.countBefore);
    w.PutSamples(Ramp(10), c.point, c.n);
    EXPECT_EQ(w.Count(), c.countAfter) << c.point;
    int copied = 0;
    for (int i = 0; i < 100; ++i) copied += w.Sample(i) != 0.0f;
    EXPECT_EQ(copied, c.copied) << c.point;
  }
  WaveForm w = Sized(100, 0);
  EXPECT_THROW(w.PutSamples(Ramp(10), -1, 10), std::out_of_range);
  // A start of INT32_MAX makes the end position overflow, which throws overflow_error instead of
  // clipping. A source shorter than n throws out_of_range.
  EXPECT_THROW(w.PutSamples(Ramp(10), INT32_MAX, 10), std::overflow_error);
  EXPECT_THROW(w.PutSamples(Ramp(3), 0, 10), std::out_of_range);  // source shorter than asked
  EXPECT_EQ(w.Count(), 0);
}

TEST(WaveFormBuffer, WriteAndGetWriteBackTheClampedCount) {
  struct Case {
    int32_t start, number, countBefore, numberAfter, countAfter;
  } cases[] = {
      {5, 3, 0, 3, 8},     // empty buffer: Count = start + number
      {5, 3, 2, 3, 2},     // non-empty: unchanged
      {8, 5, 0, 2, 10},    // clipped, written back
      {12, 5, 4, 0, 4},    // past the end: nothing copied
  };
  // WriteSamples writes the number actually copied back through its reference. Example: start 8,
  // number 5 in 10 copies indices 8 and 9, number becomes 2, and an empty buffer's Count becomes 8
  // + 2 = 10.
  for (const Case& c : cases) {
    WaveForm w = Sized(10, c.countBefore);
    int32_t start = c.start, number = c.number;
    w.WriteSamples(Ramp(5), start, number);
    EXPECT_EQ(number, c.numberAfter) << c.start;
    EXPECT_EQ(w.Count(), c.countAfter) << c.start;
  }
  WaveForm w = Sized(10, 10);
  w.SetSamples(Ramp(10));
  std::vector<float> out(5, 0.0f);
  int32_t n = 5;
  // From 7, only indices 7..9 exist, holding 8, 9 and 10, so n becomes 3 and the last two entries
  // of out keep their zeros.
  w.GetSamples(out, 7, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(out, (std::vector<float>{8, 9, 10, 0, 0}));
  n = 5;
  w.GetSamples(out, 20, n);
  EXPECT_EQ(n, 0);
  n = 5;
  std::vector<float> small(2);
  // An output vector of 2 cannot take the 5 asked for, so this throws out_of_range.
  EXPECT_THROW(w.GetSamples(small, 0, n), std::out_of_range);
}

// Into 3000 samples, the first call puts its first value at index 1000 and leaves Count at 0. Into
// 2000, the 1500-sample call raises WaveCheckError 30000 before index 1500 is written. A zero
// third argument is a domain_error, and a count of INT32_MAX / 2 overflows.
TEST(WaveFormBuffer, AppendSamplesChecksAlways) {
  WaveForm w = Sized(3000, 0);
  w.AppendSamples(Ramp(1000), 7, 3, 1000);
  EXPECT_EQ(w.Sample(1000), 1.0f);
  EXPECT_EQ(w.Sample(999), 0.0f);
  EXPECT_EQ(w.Count(), 0);

  WaveForm small = Sized(2000, 0);
  try {
    small.AppendSamples(Ramp(1500), 1, 3, 1500);
    ADD_FAILURE();
  } catch (const WaveCheckError& e) {
    EXPECT_EQ(e.Number(), 30000);
  }
  EXPECT_EQ(small.Sample(1500), 0.0f);
  try {
    small.AppendSamples(Ramp(10), 0, 3, 20);
    ADD_FAILURE();
  } catch (const WaveCheckError& e) {
    EXPECT_STREQ(e.what(), "sngWaveのサイズが、lAddPoint で指定されたサイズを下回るサイズしか確保されていません。");
  }
  EXPECT_THROW(small.AppendSamples(Ramp(10), 1, 0, 10), std::domain_error);
  EXPECT_THROW(small.AppendSamples(Ramp(10), 3, 4, INT32_MAX / 2), std::overflow_error);
}

// With the switch set to "1", GetSamples raises WaveCheckError instead of out_of_range when the
// caller's array is too small. PutSamples past the end also raises instead of clipping, and Count
// stays 0.
TEST(WaveFormBuffer, CheckSwitchTestsTheCallersArray) {
  WaveForm w = Sized(10, 0);
  w.SetWaveCheckSwitch("1");
  std::vector<float> out(2);
  int32_t n = 3;
  try {
    w.GetSamples(out, 0, n);
    ADD_FAILURE();
  } catch (const WaveCheckError& e) {
    EXPECT_STREQ(e.what(), "sngWaveのサイズが、lGetPointで指定されたサイズを下回るサイズしか確保されていません。");
  }
  EXPECT_THROW(w.PutSamples(Ramp(10), 5, 10), WaveCheckError);
  EXPECT_EQ(w.Count(), 0);
}

TEST(WaveFormBuffer, LaneFractionsAndCopy) {
  WaveForm w;
  w.SetLaneIndex(1);
  w.SetLaneCount(4);
  // Lane 1 of 4 spans 0.25 to 0.5.
  EXPECT_EQ(w.LaneTop(), 0.5f);
  EXPECT_EQ(w.LaneBottom(), 0.25f);
  // A count of 0 leaves LaneTop at the value it had.
  w.SetLaneCount(0);
  EXPECT_EQ(w.LaneTop(), 0.5f);
  w.SetLaneCount(4);
  w.SetTitle("ch1");
  w.SetSamples(Ramp(3));
  w.SetCount(3);
  w.SetMarginBelow(7.0f);
  w.SetMarginAbove(9.0f);

  WaveForm copy;  // its own lane index is 0
  w.CopyTo(copy);
  EXPECT_EQ(copy.LaneTop(), 0.5f);  // this wave's lane, not the copy's old one
  EXPECT_EQ(copy.LaneBottom(), 0.25f);
  EXPECT_EQ(copy.Samples(), Ramp(3));
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.Title(), "ch1");
  EXPECT_EQ(copy.MarginBelow(), 7.0f);
  EXPECT_EQ(copy.MarginAbove(), 9.0f);
}

// An empty second array is first filled with the first, so out becomes second followed by first:
// {1,2,1,2}. With second = {9} it is {9,1,2}.
TEST(WaveFormBuffer, ConcatenateFillsAnEmptySecondArray) {
  std::vector<float> second, out;
  WaveForm::Concatenate({1, 2}, second, out);
  EXPECT_EQ(second, (std::vector<float>{1, 2}));
  EXPECT_EQ(out, (std::vector<float>{1, 2, 1, 2}));
  second = {9};
  WaveForm::Concatenate({1, 2}, second, out);
  EXPECT_EQ(out, (std::vector<float>{9, 1, 2}));
}

}  // namespace
}  // namespace orvane::core
