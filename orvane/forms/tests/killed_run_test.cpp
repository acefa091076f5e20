// A run killed mid-way, in a process of its own on the real library and its
// simulated board, keeps every whole block written before the kill.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#if __has_include(<simcamera.h>)
#include <simcamera.h>
#endif

#include "csv_file.h"
#include "support/temp_folder.h"
#include "core/vekmath_calls.h"

namespace orvane::forms {
namespace {

using testing::ProgramFolder;

// Runs a monitor on the simulated board in a process of its own until it
// has written `blocks` blocks, then kills it (SIGKILL: no close, no flush,
// no unload).
void RecordAndKill(const ProgramFolder& folder, const QString& root, int blocks) {
  folder.write("Init.ini", "[ADBOARD]\r\nBoard=DEBUG\r\nDeviceName=Dev1\r\n");
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ORVANE_ROOT", root);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.setWorkingDirectory(root);  // the camera's size trace goes there
  child.start(ORVANE_RECORD_CHILD, {folder.path(), QString::number(blocks)});
  ASSERT_TRUE(child.waitForStarted(10000));
  int reported = 0;
  // One bound for the whole run, not one a block: a sanitized child on a
  // loaded machine can take most of a minute to load and send its first.
  QDeadlineTimer deadline(100000);
  while (reported < blocks && child.state() == QProcess::Running && !deadline.hasExpired()) {
    if (!child.canReadLine() && !child.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
    while (child.canReadLine()) reported = child.readLine().trimmed().toInt();
  }
  ASSERT_EQ(reported, blocks) << "the child stopped early";
  child.kill();
  ASSERT_TRUE(child.waitForFinished(10000));
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
}

bool ProcessLacksTheLibrary() {
  const core::VekmathCalls& api = core::LoadedVekmath();
  return !api.ReadBlock || !api.SetupSampling || !api.StartSampling;
}

TEST(KilledRun, KeepsEveryWholeBlockWrittenBeforeTheKill) {
  if (ProcessLacksTheLibrary()) GTEST_SKIP() << "the processing library lacks " << core::MissingVekmathEntries();
  QTemporaryDir root;
  ProgramFolder folder;
  constexpr int kBlocks = 3;
  RecordAndKill(folder, root.path(), kBlocks);
  if (::testing::Test::HasFatalFailure()) return;

  const QByteArray text = folder.read("CSV/20240131_235959.CSV");
  ASSERT_TRUE(text.endsWith("\r\n"));
  QList<QByteArray> lines = text.split('\n');
  lines.pop_back();
  EXPECT_EQ(lines.size(), kBlocks * 1000);
  for (qsizetype k = 0; k < lines.size(); ++k) {
    const QList<QByteArray> values = lines[k].split(',');
    ASSERT_EQ(values.size(), 17) << "line " << k;  // 16 channels, each value followed by a comma
    ASSERT_EQ(values[16], "\r") << "line " << k;
  }
  // The killed run's hold on its file went with it: a run of the same
  // second continues that file.
  CsvFile next;
  ASSERT_TRUE(next.Open(folder.file("CSV/20240131_235959.CSV")));
  EXPECT_EQ(next.Path(), folder.file("CSV/20240131_235959.CSV"));
}

#if __has_include(<simcamera.h>)
// A monitor killed while it records video: the frame-time file ties frames
// to blocks the CSV file holds, and the video's headers count the frames
// that went in whole.
TEST(KilledRun, LeavesFrameTimesAndAVideoItsHeadersDescribe) {
  if (ProcessLacksTheLibrary()) GTEST_SKIP() << "the processing library lacks " << core::MissingVekmathEntries();
  QTemporaryDir root;
  qputenv("ORVANE_ROOT", root.path().toUtf8());
  qputenv("ORVANE_REGISTRY", (root.path() + "/registry.sqlite").toUtf8());
  ASSERT_TRUE(simcamera::InstallCamera(0, simcamera::CameraSpec{}));
  ProgramFolder folder;
  constexpr int kBlocks = 3;
  RecordAndKill(folder, root.path(), kBlocks);
  simcamera::UninstallAll();
  if (::testing::Test::HasFatalFailure()) return;

  const QByteArray tim = folder.read("CSV/20240131_235959.CSV.TIM");
  ASSERT_GE(tim.size(), 8);
  const int32_t n = qFromLittleEndian<int32_t>(tim.constData()), m = qFromLittleEndian<int32_t>(tim.constData() + 4);
  EXPECT_EQ(tim.size(), 8 + 12 * (n + 1) + 4 * (m + 1));
  EXPECT_GE(m, 1);
  EXPECT_LE(m, kBlocks);
  // The main header's frame count: its fifth field, after the RIFF, hdrl
  // and avih headers.
  const QByteArray avi = folder.read("CSV/20240131_235959.CSV.AVI");
  ASSERT_GE(avi.size(), 12 + 12 + 8 + 20);
  EXPECT_GT(qFromLittleEndian<uint32_t>(avi.constData() + 12 + 12 + 8 + 16), 0u);
}
#endif

}  // namespace
}  // namespace orvane::forms
