#include <gtest/gtest.h>

#include <QDir>
#include <future>
#include <latch>
#include <optional>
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
  CsvFile file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_TRUE(file.WriteBlock(first, 2, 2));
  EXPECT_EQ(file.Blocks(), 1);
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  // The next run counts only the blocks it writes itself.
  ASSERT_TRUE(file.Open(path));
  EXPECT_EQ(file.Blocks(), 0);
  EXPECT_TRUE(file.WriteBlock(second, 2, 1));
  EXPECT_TRUE(file.WriteBlock(first, 2, 2));  // a larger block after a smaller one
  EXPECT_EQ(file.Blocks(), 2);
  file.Close();
  EXPECT_EQ(folder.read("CSV/20250302_090507.CSV"),
            QByteArray("1.25,-2,\r\n3,0.5,\r\n0,1E+30,\r\n1.25,-2,\r\n3,0.5,\r\n"));
}

// A file of the same second left by another run: blocks of its width
// follow its last whole line (a line a killed writer cut short goes), and
// a block of another width, or after lines not the monitor's, stays out.
TEST(CsvFile, TakesOnlyBlocksOfTheWidthItHoldsAfterItsLastWholeLine) {
  const QByteArray sixteen = QByteArray("1,").repeated(16) + "\r\n";
  const struct {
    QByteArray held;
    int channels;
    const char* refusal;
    std::optional<QByteArray> kept;  // what stays of the file before the block; all of it when unset
  } kCases[] = {{"", 16, "", std::nullopt},
                {sixteen, 16, "", std::nullopt},
                {QByteArray("1,").repeated(32) + "\r\n", 16, "it holds blocks of 32 channels", std::nullopt},
                {"1,\r\n", 32, "it holds blocks of 1 channels", std::nullopt},
                {"1,\r\n1,2,\r\n", 2, "it holds blocks of 1 channels", std::nullopt},
                {"1,2,\r\n1,\r\n", 2, "it holds blocks of 1 channels", std::nullopt},
                {QByteArray(5000, '1'), 1, "it holds lines that are not the monitor's", std::nullopt},
                {"\r\n1,\r\n", 1, "it holds lines that are not the monitor's", std::nullopt},
                {"1,\r\n1\r\n", 1, "it holds lines that are not the monitor's", std::nullopt},
                {"7,8", 2, "", ""},
                {"1,2,\r\n7,8", 2, "", "1,2,\r\n"},
                {"1,2,\r\n7,8,\r", 2, "", "1,2,\r\n"},
                {sixteen + sixteen.left(20), 16, "", sixteen}};
  ProgramFolder folder;
  const std::vector<float> block(32, 2.0f);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.held.toStdString());
    folder.write("CSV/x.CSV", c.held);
    CsvFile file;
    ASSERT_TRUE(file.Open(folder.file("CSV/x.CSV")));
    EXPECT_EQ(file.WriteBlock(block.data(), c.channels, 1), !*c.refusal) << c.channels;
    EXPECT_EQ(file.Refusal().toStdString(), c.refusal);
    file.Close();
    const QByteArray line = QByteArray("2,").repeated(c.channels) + "\r\n";
    EXPECT_EQ(folder.read("CSV/x.CSV"), *c.refusal ? c.held : c.kept.value_or(c.held) + line) << c.channels;
  }
}

// Two monitors whose runs start in the same second: each run keeps a file
// of its own for as long as it writes, whatever the widths, the second
// listed right after the first; once both ended, a later run continues the
// first file.
TEST(CsvFile, TwoLiveRunsOfOneSecondEachWriteAFileOfTheirOwn) {
  constexpr int kBlocks = 20, kScans = 50;
  for (const int otherWidth : {16, 32}) {
    SCOPED_TRACE(otherWidth);
    ProgramFolder folder;
    const QString path = folder.file("CSV/20250302_090507.CSV");
    std::latch bothOpen(2);
    auto write = [&](int channels) {
      const std::vector<float> block(static_cast<std::size_t>(channels) * kScans, 1.0f);
      CsvFile file;
      const bool opened = file.Open(path);
      bothOpen.count_down();
      bothOpen.wait();
      int written = 0;
      while (opened && written < kBlocks && file.WriteBlock(block.data(), channels, kScans)) ++written;
      return std::pair(written, file.Path());
    };
    std::future<std::pair<int, QString>> one = std::async(std::launch::async, write, 16);
    std::future<std::pair<int, QString>> other = std::async(std::launch::async, write, otherWidth);
    const auto [oneBlocks, onePath] = one.get();
    const auto [otherBlocks, otherPath] = other.get();
    EXPECT_EQ(oneBlocks, kBlocks);
    EXPECT_EQ(otherBlocks, kBlocks);
    EXPECT_EQ(QDir(folder.file("CSV")).entryList(QDir::Files, QDir::Name),
              (QStringList{"20250302_090507.CSV", "20250302_090507_2.CSV"}));
    for (const auto& [name, width] : {std::pair(onePath, 16), std::pair(otherPath, otherWidth)}) {
      QFile file(name);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
      QList<QByteArray> lines = file.readAll().split('\n');
      lines.removeLast();
      EXPECT_EQ(lines.size(), kBlocks * kScans);
      for (const QByteArray& line : lines) ASSERT_EQ(line.count(','), width) << name.toStdString();
    }
    CsvFile later;
    ASSERT_TRUE(later.Open(path));
    EXPECT_EQ(later.Path(), path);
  }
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
