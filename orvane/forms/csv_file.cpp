#include "csv_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include "csv_format.h"

namespace orvane::forms {
namespace {

// A line of 32 values is well below this; a first or last line without its
// end within it is none of the monitor's.
constexpr qint64 kLineMost = 4096;
// More monitors than this starting in one second of one folder is none of
// an operator's doing.
constexpr int kNamesPerSecond = 99;

QString Reason(int error) { return QString::fromStdString(std::generic_category().message(error)); }

// The values of one whole line (its end excluded): each is followed by a
// comma, so a line without one, or not ending in one, is not the monitor's.
int LineWidth(const QByteArray& line) {
  if (line.isEmpty() || !line.endsWith(',')) return -1;
  return static_cast<int>(line.count(','));
}

QByteArray ReadAt(int fd, std::uint64_t offset, qint64 count) {
  QByteArray bytes(static_cast<qsizetype>(count), '\0');
  const ssize_t got = pread(fd, bytes.data(), static_cast<std::size_t>(count), static_cast<off_t>(offset));
  bytes.resize(got > 0 ? got : 0);
  return bytes;
}

}  // namespace

QString CsvFileName(const QString& programFolder, const QDateTime& start) {
  return programFolder + QStringLiteral("/CSV/") + start.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
         QStringLiteral(".CSV");
}

QString CsvFileNameBeside(const QString& path, int k) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot <= slash) dot = path.size();
  return path.left(dot) + QStringLiteral("_%1").arg(k) + path.mid(dot);
}

bool CsvFile::Open(const QString& path) {
  Close();
  refusal_.clear();
  name_.clear();
  blocks_ = 0;
  // An existing folder is fine; only a failure to make a missing one counts.
  std::error_code made;
  std::filesystem::create_directories(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString(), made);
  if (made) return Refuse(QString::fromStdString(made.message()));
  for (int k = 1; k <= kNamesPerSecond; ++k) {
    bool heldElsewhere = false;
    if (Take(k == 1 ? path : CsvFileNameBeside(path, k), heldElsewhere)) return true;
    if (!heldElsewhere) return false;
  }
  return Refuse(QStringLiteral("every file of its second is written by another run"));
}

bool CsvFile::Take(const QString& path, bool& heldElsewhere) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return Refuse(Reason(errno));
  // The lock goes with this open file: the run keeps it until the file is
  // closed, and the kernel ends it with a killed monitor.
  int taken;
  do {
    taken = flock(fd, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken != 0) {
    const int error = errno;
    ::close(fd);
    heldElsewhere = error == EWOULDBLOCK;
    return heldElsewhere ? false : Refuse(Reason(error));
  }
  fd_ = fd;
  name_ = path;
  return ReadShape();
}

bool CsvFile::ReadShape() {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return Refuse(Reason(errno));
  firstWidth_ = lastWidth_ = 0;
  end_ = 0;
  // A device (a stand-in for a full disk) has no lines to look at.
  if (!S_ISREG(st.st_mode)) return true;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::uint64_t from = size > static_cast<std::uint64_t>(kLineMost) ? size - kLineMost : 0;
  const QByteArray tail = ReadAt(fd_, from, kLineMost);
  const qsizetype lastEnd = tail.lastIndexOf("\r\n");
  end_ = lastEnd < 0 ? 0 : from + static_cast<std::uint64_t>(lastEnd) + 2;
  if (end_ == 0) {
    // Not one whole line: a first line cut short leaves nothing to keep,
    // anything longer is not the monitor's to cut.
    firstWidth_ = lastWidth_ = from == 0 ? 0 : -1;
  } else {
    const QByteArray head = ReadAt(fd_, 0, kLineMost);
    const qsizetype firstEnd = head.indexOf("\r\n");
    firstWidth_ = firstEnd < 0 ? -1 : LineWidth(head.left(firstEnd));
    const qsizetype before = lastEnd > 0 ? tail.lastIndexOf("\r\n", lastEnd - 1) : -1;
    if (before >= 0) lastWidth_ = LineWidth(tail.mid(before + 2, lastEnd - before - 2));
    else lastWidth_ = from == 0 ? LineWidth(tail.left(lastEnd)) : -1;
  }
  // Lines not the monitor's stay as they are, and the first block refuses.
  if (firstWidth_ < 0 || lastWidth_ < 0) return true;
  // A killed writer's last line cut short goes: the next block starts a
  // line of its own.
  if (end_ < size && ftruncate(fd_, static_cast<off_t>(end_)) != 0) return Refuse(Reason(errno));
  return true;
}

bool CsvFile::WriteBlock(const float* data, int channels, int scans) {
  const std::size_t bound = CsvBlockBound(channels, scans);
  if (fd_ < 0 || data == nullptr || bound == 0) return false;
  if (firstWidth_ < 0 || lastWidth_ < 0) return Refuse(QStringLiteral("it holds lines that are not the monitor's"));
  if (firstWidth_ != 0 && (firstWidth_ != channels || lastWidth_ != channels)) {
    const int held = firstWidth_ != channels ? firstWidth_ : lastWidth_;
    return Refuse(QStringLiteral("it holds blocks of %1 channels").arg(held));
  }
  if (room_ < bound) {
    text_ = std::make_unique_for_overwrite<char[]>(bound);
    room_ = bound;
  }
  const std::size_t length = FormatCsvBlock(text_.get(), data, channels, scans);
  for (std::size_t done = 0; done < length;) {
    const ssize_t put = ::write(fd_, text_.get() + done, length - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    // Whatever of the block reached the file goes again: the file ends with
    // the last whole block.
    const QString reason = put < 0 ? Reason(errno) : Reason(ENOSPC);
    if (ftruncate(fd_, static_cast<off_t>(end_)) != 0) {
      // The cut failed too; the reason for the lost block stays the write's.
    }
    return Refuse(reason);
  }
  end_ += length;
  firstWidth_ = lastWidth_ = channels;
  ++blocks_;
  return true;
}

bool CsvFile::Refuse(const QString& reason) {
  refusal_ = reason;
  Close();
  return false;
}

void CsvFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace orvane::forms
