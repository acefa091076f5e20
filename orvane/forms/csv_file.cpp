#include "csv_file.h"

#include <sys/file.h>

#include <cerrno>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "csv_format.h"

namespace orvane::forms {
namespace {

// How long a block waits for another writer's block to go in.
constexpr int kLockWaitMs = 5000;
// A line of 32 values is well below this; a first line without its end
// within it is none of the monitor's.
constexpr qint64 kFirstLineMost = 4096;

// Holds the open file against every other writer that asks the same, until
// it is closed; the hold ends with its process. False when another writer
// keeps it past the wait.
bool HoldAgainstWriters(QFile& file) {
  QElapsedTimer waited;
  waited.start();
  while (flock(file.handle(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (waited.elapsed() >= kLockWaitMs) return false;
    QThread::msleep(1);
  }
  return true;
}

// The values on the file's first line; 0 for an empty file, -1 for a first
// line that is not a whole CSV line.
int FirstLineWidth(QFile& file) {
  const QByteArray head = file.read(kFirstLineMost);
  if (head.isEmpty()) return 0;
  const qsizetype end = head.indexOf("\r\n");
  return end < 0 ? -1 : static_cast<int>(head.left(end).count(','));
}

}  // namespace

QString CsvFileName(const QString& programFolder, const QDateTime& start) {
  return programFolder + QStringLiteral("/CSV/") + start.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
         QStringLiteral(".CSV");
}

bool CsvFile::Open(const QString& path) {
  Close();
  refusal_.clear();
  const QString folder = QFileInfo(path).absolutePath();
  // An existing folder is fine; only a failure to make a missing one counts.
  if (!QDir().mkpath(folder)) return false;
  name_ = path;
  path_ = QFile::encodeName(path).toStdString();
  out_.open(path_, std::ios::binary | std::ios::app);
  if (!out_.is_open() || !out_.good()) return false;
  std::error_code ec;
  end_ = std::filesystem::file_size(path_, ec);
  if (ec) end_ = 0;
  return true;
}

bool CsvFile::WriteBlock(const float* data, int channels, int scans) {
  const std::size_t bound = CsvBlockBound(channels, scans);
  if (!out_.is_open() || data == nullptr || bound == 0) return false;
  // Held until this block is in; the hold goes as `held` closes.
  QFile held(name_);
  if (!held.open(QIODevice::ReadOnly)) return Refuse(held.errorString());
  if (!HoldAgainstWriters(held)) return Refuse(QStringLiteral("another writer holds it"));
  if (const int width = FirstLineWidth(held); width != 0 && width != channels) {
    return Refuse(width < 0 ? QStringLiteral("it holds lines that are not the monitor's")
                            : QStringLiteral("it holds blocks of %1 channels").arg(width));
  }
  // Another writer's blocks may have gone in since: a cut goes back to
  // the end of the file as this block finds it.
  std::error_code sized;
  if (const std::uintmax_t size = std::filesystem::file_size(path_, sized); !sized) end_ = size;
  if (room_ < bound) {
    text_ = std::make_unique_for_overwrite<char[]>(bound);
    room_ = bound;
  }
  const std::size_t length = FormatCsvBlock(text_.get(), data, channels, scans);
  out_.write(text_.get(), static_cast<std::streamsize>(length));
  out_.flush();
  if (out_.good()) {
    end_ += length;
    return true;
  }
  // Whatever of the block reached the file goes again: the file ends with
  // the last whole line.
  Close();
  std::error_code ec;
  if (std::filesystem::is_regular_file(path_, ec)) std::filesystem::resize_file(path_, end_, ec);
  return false;
}

bool CsvFile::Refuse(const QString& reason) {
  refusal_ = reason;
  Close();
  return false;
}

void CsvFile::Close() {
  if (out_.is_open()) out_.close();
  out_.clear();
}

}  // namespace orvane::forms
