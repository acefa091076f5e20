// The CSV file of one run: opened for append (a later run in the same
// second continues the file), one write per block, so that a run killed
// mid-way keeps every whole block written before, and a write that fails
// part-way (a full disk) leaves no half line behind. The file belongs to
// its run: the run holds a lock on it while it is open, so that another
// monitor whose run starts in the same second takes a file of its own
// beside it, and blocks of two live runs never mix. A file continued takes
// only blocks of the width of its lines, after its last whole line.
#pragma once
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orvane::forms {

// <program folder>/CSV/yyyymmdd_hhnnss.CSV
QString CsvFileName(const QString& programFolder, const QDateTime& start);

// The name a run takes when the file of its second is another live run's:
// the k-th of that second (k from 2) as yyyymmdd_hhnnss_k.CSV, listed
// right after the first.
QString CsvFileNameBeside(const QString& path, int k);

class CsvFile {
 public:
  CsvFile() = default;
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;
  ~CsvFile() { Close(); }

  // Creates the CSV folder when missing and takes the file at path, or the
  // next one beside it that no live run holds; a last line cut short (a
  // monitor killed during its write) is cut off. False, with the reason in
  // Refusal, when no file could be taken.
  bool Open(const QString& path);
  // Appends the block (column-major, scans lines); false when it was not
  // written whole, and for no data or a count that is not positive. A
  // block written only in part is cut off again, back to the end of the
  // last whole block, and the file is closed. A file that holds lines of
  // another width takes nothing and is closed. Refusal tells why.
  bool WriteBlock(const float* data, int channels, int scans);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The file the last Open took; empty when it took none.
  const QString& Path() const { return name_; }
  // The blocks written whole since the last Open.
  std::int32_t Blocks() const { return blocks_; }
  // Why the file could not be taken or refused the last block; empty when
  // neither happened since the last Open.
  const QString& Refusal() const { return refusal_; }

 private:
  bool Refuse(const QString& reason);
  bool Take(const QString& path, bool& heldElsewhere);
  // What the file holds, looked at once it is taken.
  bool ReadShape();

  int fd_ = -1;
  QString name_;
  // Where the last whole line, then block, ends.
  std::uint64_t end_ = 0;
  // The values of the first and of the last whole line: 0 for an empty
  // file, -1 for lines that are not the monitor's.
  int firstWidth_ = 0;
  int lastWidth_ = 0;
  std::int32_t blocks_ = 0;
  // The text of one block, kept from block to block: formatting goes
  // straight into it, with no fill or growth per block.
  std::unique_ptr<char[]> text_;
  std::size_t room_ = 0;
  QString refusal_;
};

}  // namespace orvane::forms
