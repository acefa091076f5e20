// The CSV file of one run: opened for append (a run in the same second
// continues the file), one write and one flush per block, so that a run
// killed mid-way keeps every whole block written before, and a write that
// fails part-way (a full disk) leaves no half line behind. Another monitor
// may write the file of the same second at the same time: each block goes
// in under a lock shared with it, and only into a file whose lines have
// the block's width, since blocks of different widths in one file could no
// longer be told apart.
#pragma once
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>

namespace orvane::forms {

// <program folder>/CSV/yyyymmdd_hhnnss.CSV
QString CsvFileName(const QString& programFolder, const QDateTime& start);

class CsvFile {
 public:
  // Creates the CSV folder when missing; false when the folder or the file
  // cannot be made or opened.
  bool Open(const QString& path);
  // Appends the block (column-major, scans lines); false when it was not
  // written whole, and for no data or a count that is not positive. A
  // block written only in part is cut off again, back to the end of the
  // last whole block, and the file is closed. A file that holds lines of
  // another width, or that another writer holds too long, takes nothing
  // and is closed, with the reason in Refusal.
  bool WriteBlock(const float* data, int channels, int scans);
  void Close();
  bool IsOpen() const { return out_.is_open(); }
  // Why the last block was refused; empty when it was not.
  const QString& Refusal() const { return refusal_; }

 private:
  bool Refuse(const QString& reason);

  std::ofstream out_;
  QString name_;
  std::filesystem::path path_;
  // Where the last whole block ends.
  std::uintmax_t end_ = 0;
  // The text of one block, kept from block to block: formatting goes
  // straight into it, with no fill or growth per block.
  std::unique_ptr<char[]> text_;
  std::size_t room_ = 0;
  QString refusal_;
};

}  // namespace orvane::forms
