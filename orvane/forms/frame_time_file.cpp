/*
 * Copies the library's capture tables into vectors and turns them into the frame-time file. A
 * finished recording is read once, sized by the counts the library reports. A running one is read
 * through LiveCaptureTables, whose full-size buffers are filled and then cut to the counts taken
 * before the copy. Either way each table ends in one 0 entry, and KeepBlocks can shorten the block
 * times to the blocks a run kept. WriteFrameTimeFile serialises the tables and replaces the file
 * only when every byte was written and flushed.
 */
#include "frame_time_file.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <platform/host_files.h>
#include <string>

namespace orvane::forms {
namespace {

// Negative counts read as 0, and counts above the tables' room read as kCaptureTableEntries; a
// count of -5 gives a table holding only its closing 0.
int32_t Bounded(LONG count) { return std::clamp<int32_t>(count, 0, kCaptureTableEntries); }

template <class T>
void Append(QByteArray& out, T value) {
  char bytes[sizeof(T)];
  // The bytes are little-endian on any host, as the file's layout requires.
  qToLittleEndian(value, bytes);
  out.append(bytes, sizeof(T));
}

}  // namespace

CaptureTables ReadCaptureTables(const core::VekmathCalls& api) {
  LONG frames = 0, blocks = 0;
  // Without the count call both counts stay 0, and each table is only its closing entry.
  if (api.GetCaptureCounts) api.GetCaptureCounts(&frames, &blocks);
  CaptureTables t;
  t.positions.assign(static_cast<std::size_t>(Bounded(frames)) + 1, 0);
  t.times.assign(t.positions.size(), 0.0);
  t.blockTimes.assign(static_cast<std::size_t>(Bounded(blocks)) + 1, 0);
  // The int32 vectors are handed over as LONG arrays, which holds only while the two types have
  // the same size.
  static_assert(sizeof(LONG) == sizeof(int32_t));
  LONG grabbed = 0;
  if (api.GetCaptureTimes)
    api.GetCaptureTimes(reinterpret_cast<LONG*>(t.positions.data()), reinterpret_cast<LONG*>(t.blockTimes.data()),
                        t.times.data(), &grabbed);
  // Whatever the library copied, each table ends in its unfilled entry.
  t.positions.back() = 0;
  t.times.back() = 0.0;
  t.blockTimes.back() = 0;
  t.grabbed = grabbed;
  return t;
}

CaptureTables LiveCaptureTables::Read(const core::VekmathCalls& api) {
  CaptureTables t;
  LONG frames = 0, blocks = 0;
  if (api.GetCaptureCounts) api.GetCaptureCounts(&frames, &blocks);
  if (positions_.empty()) {
    positions_.assign(static_cast<std::size_t>(kCaptureTableEntries) + 1, 0);
    times_.assign(positions_.size(), 0.0);
    blockTimes_.assign(positions_.size(), 0);
  }
  LONG grabbed = 0;
  if (api.GetCaptureTimes)
    api.GetCaptureTimes(reinterpret_cast<LONG*>(positions_.data()), reinterpret_cast<LONG*>(blockTimes_.data()),
                        times_.data(), &grabbed);
  // Only the first n and m entries are copied, so anything the library wrote after the count is
  // left behind.
  const auto n = static_cast<std::ptrdiff_t>(Bounded(frames)), m = static_cast<std::ptrdiff_t>(Bounded(blocks));
  t.positions.assign(positions_.begin(), positions_.begin() + n);
  t.times.assign(times_.begin(), times_.begin() + n);
  t.blockTimes.assign(blockTimes_.begin(), blockTimes_.begin() + m);
  t.positions.push_back(0);
  t.times.push_back(0.0);
  t.blockTimes.push_back(0);
  t.grabbed = grabbed;
  return t;
}

void LiveCaptureTables::Release() {
  positions_ = {};
  times_ = {};
  blockTimes_ = {};
}

void CaptureTables::KeepBlocks(int32_t blocks) {
  // A negative count, or one not below the present Blocks(), changes nothing. With Blocks() at 5,
  // KeepBlocks(3) leaves 4 entries, the last set to 0, and Blocks() becomes 3.
  if (blocks < 0 || blocks >= Blocks()) return;
  blockTimes.resize(static_cast<std::size_t>(blocks) + 1);
  blockTimes.back() = 0;
}

QByteArray FrameTimeBytes(const CaptureTables& t) {
  QByteArray out;
  // Two counts come first, then 4 + 8 bytes for each position and time entry and 4 bytes for each
  // block entry. N = 2 and M = 1 give 8 + 36 + 8 = 52 bytes.
  out.reserve(static_cast<qsizetype>(8 + 12 * t.positions.size() + 4 * t.blockTimes.size()));
  Append<int32_t>(out, t.Frames());
  Append<int32_t>(out, t.Blocks());
  for (int32_t p : t.positions) Append(out, p);
  for (double v : t.times) Append(out, v);
  for (int32_t b : t.blockTimes) Append(out, b);
  return out;
}

std::optional<QString> WriteFrameTimeFile(const QString& path, const CaptureTables& tables) {
  // A link's own file takes the tables; a FIFO, a device or a folder there
  // is refused, as the save's rename would put a file in its place.
  std::string target;
  if (!plat::WholeFileTarget(QFile::encodeName(path).toStdString(), target)) {
    return QStringLiteral("cannot write %1: not a regular file").arg(path);
  }
  QSaveFile file(QFile::decodeName(target.c_str()));
  const QByteArray bytes = FrameTimeBytes(tables);
  // The write only fills the buffer: a full disk shows at the flush, which
  // the commit would pass over and put the cut copy in place of the file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
    const QString reason = file.errorString();
    // Cancelling drops the partial copy, so no commit happens and the file at the path stays as it
    // was.
    file.cancelWriting();
    return QStringLiteral("cannot write %1: %2").arg(path, reason);
  }
  if (!file.commit()) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  return std::nullopt;
}

}  // namespace orvane::forms
