/*
 * Tests the float reductions: sum, mean, RMS, sample standard deviation, max/min and max/min with
 * index. It pins down what each reduction writes for empty or negative counts and that sums
 * accumulate in double. It also checks that one standard deviation of 1.5 million values gives the
 * same result on four threads at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "vekmath.h"

namespace {

TEST(ArrayStatistics, SumMeanRmsAndTheirEmptyRules) {
  const float v[] = {1.0f, 2.0f, 3.0f, 4.0f};
  float sum = -1, mean = -1, rms = -1;
  ArraySum(&sum, v, 4);
  ArrayMean(&mean, v, 4);
  ArrayRms(&rms, v, 4);
  EXPECT_EQ(sum, 10.0f);
  EXPECT_EQ(mean, 2.5f);
  // The squares are 1 + 4 + 9 + 16 = 30, so the mean square is 30 / 4 = 7.5.
  EXPECT_EQ(rms, static_cast<float>(std::sqrt(7.5)));

  sum = mean = rms = 9;
  ArraySum(&sum, v, 0);
  ArrayMean(&mean, v, 0);
  ArrayRms(&rms, v, -4);
  // An empty sum writes 0, while mean and RMS leave their output unchanged.
  EXPECT_EQ(sum, 0.0f);
  EXPECT_EQ(mean, 9.0f);
  EXPECT_EQ(rms, 9.0f);

  // In single, adding 1 to 2^24 is lost each time; in double the ones add up.
  std::vector<float> big(1001, 1.0f);
  // 2^24 plus a thousand ones should give 16778216; a float accumulator would stay at 16777216.
  big[0] = 16777216.0f;
  ArraySum(&sum, big.data(), 1001);
  EXPECT_EQ(sum, 16778216.0f);
}

TEST(ArrayStatistics, SampleStandardDeviation) {
  const float v[] = {2, 4, 4, 4, 5, 5, 7, 9};
  float sd = 0;
  ArrayStdDev(&sd, v, 8);
  // The mean is 5 and the squared deviations sum to 32; dividing by n - 1 = 7 makes this the
  // sample form.
  EXPECT_EQ(sd, static_cast<float>(std::sqrt(32.0 / 7.0)));  // about 2.138
  // With fewer than two values the deviation is written as 0.
  for (LONG n : {1, 0, -1}) {
    sd = 9;
    ArrayStdDev(&sd, v, n);
    EXPECT_EQ(sd, 0.0f) << n;
  }
}

TEST(ArrayStatistics, StandardDeviationTakesMoreThanAMillionValuesOnAnyThread) {
  std::vector<float> v(1500000);
  for (size_t i = 0; i < v.size(); ++i) v[i] = (i % 2 == 0) ? 1.0f : -1.0f;
  const LONG n = static_cast<LONG>(v.size());
  // Mean 0, every square 1: sqrt(n / (n - 1)).
  const float expected = static_cast<float>(std::sqrt(static_cast<double>(n) / (n - 1)));
  float results[4] = {};
  std::vector<std::thread> threads;
  // Four threads run the same reduction at once, and each must get the single-threaded result.
  for (float& out : results) threads.emplace_back([&v, n, &out] { ArrayStdDev(&out, v.data(), n); });
  for (std::thread& t : threads) t.join();
  for (float r : results) EXPECT_EQ(r, expected);
}

TEST(ArrayStatistics, MaxMin) {
  const float v[] = {3.0f, -7.5f, 12.0f, 0.0f};
  float hi = 0, lo = 0;
  ArrayMaxMin(&hi, &lo, v, 4);
  EXPECT_EQ(hi, 12.0f);
  EXPECT_EQ(lo, -7.5f);
  // An empty count still reports the first element; no array, nothing.
  ArrayMaxMin(&hi, &lo, v, 0);
  EXPECT_EQ(hi, 3.0f);
  EXPECT_EQ(lo, 3.0f);
  ArrayMaxMin(&hi, &lo, nullptr, 0);
  EXPECT_EQ(hi, 3.0f);
}

TEST(ArrayStatistics, IndexIsWrittenOnlyWhenALaterElementWins) {
  LONG index = -99;
  float value = 0;
  const float firstIsLargest[] = {5, 1, 3};
  ArrayMaxIndex(&value, &index, firstIsLargest, 3);
  EXPECT_EQ(value, 5.0f);
  // The first element starts as the best, and only a strictly greater later element writes the
  // index, so -99 remains.
  EXPECT_EQ(index, -99);

  const float tie[] = {1, 5, 5};
  ArrayMaxIndex(&value, &index, tie, 3);
  EXPECT_EQ(value, 5.0f);
  // Of two equal maxima the first one, at index 1, wins.
  EXPECT_EQ(index, 1);

  index = -99;
  const float mins[] = {4, 2, std::numeric_limits<float>::quiet_NaN(), -1, -1};
  ArrayMinIndex(&value, &index, mins, 5);
  EXPECT_EQ(value, -1.0f);
  // NaN never wins a comparison, so it is passed over, and the tied -1 at index 4 does not replace
  // index 3.
  EXPECT_EQ(index, 3);

  index = -99;
  ArrayMinIndex(&value, &index, mins, 0);
  EXPECT_EQ(value, 4.0f);
  EXPECT_EQ(index, -99);
  ArrayMaxIndex(&value, &index, nullptr, 3);
  EXPECT_EQ(index, -99);
}

}  // namespace
