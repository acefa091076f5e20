#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "csv_file.h"
#include "support/temp_folder.h"

namespace orvane::forms {
namespace {

using testing::ProgramFolder;

// A second run in the same second continues the file: blocks of both runs
// stay, in order, each exactly its lines.
TEST(CsvFile, MakesTheFolderAndAppendsBlocks) {
  ProgramFolder folder;
  const QString path = folder.file("CSV/20250302_090507.CSV");
  const float first[] = {1.25f, 3.0f, -2.0f, 0.5f};  // two channels, two scans
  const float second[] = {-0.0f, 1e30f};             // two channels, one scan
  {
    CsvFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.WriteBlock(first, 2, 2));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
  }
  CsvFile again;
  ASSERT_TRUE(again.Open(path));
  EXPECT_TRUE(again.WriteBlock(second, 2, 1));
  EXPECT_TRUE(again.WriteBlock(first, 2, 2));  // a larger block after a smaller one
  again.Close();
  EXPECT_EQ(folder.read("CSV/20250302_090507.CSV"),
            QByteArray("1.25,-2,\r\n3,0.5,\r\n0,1E+30,\r\n1.25,-2,\r\n3,0.5,\r\n"));
}

// Another monitor's file of the same second: blocks of its width follow
// its own, and one of another width stays out of it.
TEST(CsvFile, TakesOnlyBlocksOfTheWidthItHolds) {
  const struct {
    QByteArray held;
    int channels;
    const char* refusal;
  } kCases[] = {{"", 16, ""},
                {QByteArray("1,").repeated(16) + "\r\n", 16, ""},
                {QByteArray("1,").repeated(32) + "\r\n", 16, "it holds blocks of 32 channels"},
                {"1,\r\n", 32, "it holds blocks of 1 channels"},
                {QByteArray(5000, '1'), 1, "it holds lines that are not the monitor's"}};
  ProgramFolder folder;
  const std::vector<float> block(32, 2.0f);
  for (const auto& c : kCases) {
    folder.write("CSV/x.CSV", c.held);
    CsvFile file;
    ASSERT_TRUE(file.Open(folder.file("CSV/x.CSV")));
    EXPECT_EQ(file.WriteBlock(block.data(), c.channels, 1), !*c.refusal) << c.channels;
    EXPECT_EQ(file.Refusal().toStdString(), c.refusal);
    const QByteArray line = QByteArray("2,").repeated(c.channels) + "\r\n";
    EXPECT_EQ(folder.read("CSV/x.CSV"), *c.refusal ? c.held : c.held + line) << c.channels;
  }
}

// Two runs that write one file at the same time, one of 16 channels and
// one of 32: whichever goes first keeps the file, the other is refused.
TEST(CsvFile, WritersOfTwoWidthsAtOnceNeverMixTheirBlocks) {
  ProgramFolder folder;
  const QString path = folder.file("CSV/20250302_090507.CSV");
  constexpr int kBlocks = 20, kScans = 50;
  auto write = [&](int channels) {
    const std::vector<float> block(static_cast<std::size_t>(channels) * kScans, 1.0f);
    CsvFile file;
    if (!file.Open(path)) return 0;
    int written = 0;
    while (written < kBlocks && file.WriteBlock(block.data(), channels, kScans)) ++written;
    return written;
  };
  std::future<int> narrow = std::async(std::launch::async, write, 16);
  std::future<int> wide = std::async(std::launch::async, write, 32);
  const int narrowBlocks = narrow.get(), wideBlocks = wide.get();
  ASSERT_TRUE((narrowBlocks == kBlocks) != (wideBlocks == kBlocks)) << narrowBlocks << " " << wideBlocks;
  const int width = narrowBlocks == kBlocks ? 16 : 32;
  QList<QByteArray> lines = folder.read("CSV/20250302_090507.CSV").split('\n');
  lines.removeLast();
  EXPECT_EQ(lines.size(), kBlocks * kScans);
  for (const QByteArray& line : lines) ASSERT_EQ(line.count(','), width);
}

// A refusal belongs to its file: the next file opened, whether it fails for
// a reason of its own or takes its blocks, is not reported with it.
TEST(CsvFile, ARefusalGoesWithItsFile) {
  ProgramFolder folder;
  folder.write("CSV/x.CSV", "1,\r\n");
  folder.write("NOFOLDER", "a file where a folder should be");
  const float block[] = {1.0f, 2.0f};
  CsvFile file;
  ASSERT_TRUE(file.Open(folder.file("CSV/x.CSV")));
  ASSERT_FALSE(file.WriteBlock(block, 2, 1));
  ASSERT_FALSE(file.Refusal().isEmpty());
  EXPECT_FALSE(file.Open(folder.file("NOFOLDER/y.CSV")));
  EXPECT_FALSE(file.Refusal().contains("channels")) << file.Refusal().toStdString();
  ASSERT_TRUE(file.Open(folder.file("CSV/y.CSV")));
  EXPECT_TRUE(file.Refusal().isEmpty()) << file.Refusal().toStdString();
  EXPECT_TRUE(file.WriteBlock(block, 2, 1));
}

// Nothing to write is not a written block, and leaves the file as it was.
TEST(CsvFile, RefusesBadBlocksAndClosedFiles) {
  ProgramFolder folder;
  const float block[] = {1.0f};
  CsvFile file;
  EXPECT_FALSE(file.WriteBlock(block, 1, 1));
  ASSERT_TRUE(file.Open(folder.file("CSV/x.CSV")));
  EXPECT_FALSE(file.WriteBlock(nullptr, 1, 1));
  EXPECT_FALSE(file.WriteBlock(block, 0, 1));
  EXPECT_FALSE(file.WriteBlock(block, 1, -1));
  EXPECT_TRUE(file.WriteBlock(block, 1, 1));
  file.Close();
  EXPECT_EQ(folder.read("CSV/x.CSV"), QByteArray("1,\r\n"));
}

}  // namespace
}  // namespace orvane::forms
