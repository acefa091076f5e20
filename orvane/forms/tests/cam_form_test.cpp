// The camera form and its files, on the library's camera calls replaced.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QSysInfo>
#include <QWindow>
#include <QtEndian>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "camera_list.h"
#include "csv_file.h"
#include "core/ini_file.h"
#include "scratch_folder.h"
#include "support/fake_camera.h"
#include "support/file_size_limit.h"
#include "support/form_fixture.h"

namespace orvane::forms {
namespace {

using testing::CameraList;
using testing::FakeCamera;
using testing::FileSizeLimit;
using testing::FormTest;
using Strings = std::vector<std::string>;

const std::string kTwoCameras = CameraList({"Cam A", "Cam B", "Cam A"}, "0", {{640, 480}, {1280, 720}, {640, 480}});

class CamTest : public FormTest {
 protected:
  std::unique_ptr<FrmCam> OpenCam() {
    FrmCam::Options o;
    o.programFolder = folder.path();
    o.csvName = [this] { return folder.file("CSV/RUN.CSV"); };
    o.wait = [this] { ++waits; };
    return std::make_unique<FrmCam>(std::move(o));
  }
  FakeCamera cam;
  int waits = 0;
};

template <class T>
T At(const QByteArray& bytes, qsizetype offset) {
  return qFromLittleEndian<T>(bytes.constData() + offset);
}

TEST_F(CamTest, ListReadersTakeQuotedKeysEachEntryOnceAndKeepTheIniPath) {
  const struct {
    const char* addFilter;
    bool available;
  } kCases[] = {{"0", true}, {"-2147024891", false}, {nullptr, false}};
  const std::string path = folder.file("list.ini").toStdString();
  core::SetIniPath("kept.ini");
  for (const auto& c : kCases) {
    folder.write("list.ini", QByteArray::fromStdString(CameraList({"Cam A", "Cam B", "Cam A"}, c.addFilter, {{640, 480}, {1280, 720}, {640, 480}})));
    EXPECT_EQ(IsCameraAvailable(path), c.available) << (c.addFilter ? c.addFilter : "missing");
    EXPECT_EQ(FrameSizes(path).empty(), !c.available);
  }
  EXPECT_EQ(CameraNames(path), (Strings{"Cam A", "Cam B"}));
  folder.write("list.ini", QByteArray::fromStdString(kTwoCameras));
  EXPECT_EQ(FrameSizes(path), (Strings{"640,480", "1280,720", "720,480", "320,240"}));
  EXPECT_EQ(core::GetIniPath(), "kept.ini");
}

TEST_F(CamTest, LoadConnectsAtTheCameraFormatThenAt320x240) {
  cam.listText = kTwoCameras;
  auto f = OpenCam();
  f->Show();
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "CAMERA");
  EXPECT_EQ(f->cmbCamera->count(), 2);
  EXPECT_EQ(f->cmbResolution->currentText(), "320,240");
  EXPECT_EQ(cam.calls, (Strings{"CameraInit", "ListCameras", "SelectCamera 0", "OpenCamera 0 0", "CloseCamera",
                                "SelectCamera 0", "OpenCamera 240 320"}));
}

TEST_F(CamTest, WithoutAUsableCameraTheFormStaysHidden) {
  const struct {
    const char* name;
    std::string list;
    bool dropCalls;
  } kCases[] = {{"no camera", CameraList({}, nullptr, {}), false},
                {"camera refused", CameraList({"Cam A"}, "-1", {}), false},
                {"library without camera calls", kTwoCameras, true}};
  for (const auto& c : kCases) {
    cam.listText = c.list;
    cam.calls.clear();
    core::VekmathCalls table = core::VekmathInUse();
    if (c.dropCalls) {
      table.CameraInit = nullptr;
      core::UseVekmathCalls(&table);
    }
    auto f = OpenCam();
    f->Show();
    EXPECT_FALSE(f->isVisible()) << c.name;
    EXPECT_TRUE(cam.CallsOf("OpenCamera").empty()) << c.name;
    f->Disconnect();
    EXPECT_EQ(waits, 0) << c.name;
  }
}

TEST_F(CamTest, AfterARunThePreviewKeepsTheChosenSize) {
  cam.listText = kTwoCameras;
  auto f = OpenCam();
  f->cmbResolution->setCurrentIndex(f->cmbResolution->findText("640,480"));
  EXPECT_EQ(cam.calls.back(), "OpenCamera 480 640");
  ASSERT_FALSE(f->StartCAM());
  f->EndCAM();
  EXPECT_EQ(cam.calls.back(), "OpenCamera 480 640");
  EXPECT_EQ(waits, 2);
}

TEST_F(CamTest, AStillElsewhereOnThePathIsLeftAndTheListsAreFilled) {
  cam.listText = kTwoCameras;
  folder.write("bin/SAMPLE.BMP", "BM");
  folder.write("cwd/SAMPLE.BMP", "BM");
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", folder.file("bin").toUtf8() + ":" + path);
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(folder.file("cwd").toUtf8().constData()), 0);
  auto f = OpenCam();
  ASSERT_EQ(chdir(cwd), 0);
  std::free(cwd);
  qputenv("PATH", path);
  EXPECT_TRUE(QFile::exists(folder.file("bin/SAMPLE.BMP")));
  EXPECT_FALSE(QFile::exists(folder.file("cwd/SAMPLE.BMP")));
  EXPECT_EQ(f->cmbResolution->count(), 4);
}

TEST_F(CamTest, ASecondInstanceHidesItsCameraForm) {
  cam.listText = kTwoCameras;
  auto first = OpenCam();
  cam.calls.clear();
  auto second = OpenCam();
  second->Show();
  EXPECT_FALSE(second->isVisible());
  EXPECT_TRUE(cam.CallsOf("OpenCamera").empty());
}

// The lock is held by a live monitor, not named in a file: a file naming
// this very process (a container's PID 1 left it, and the next monitor is
// PID 1 again) keeps nothing away; a live holder in another process does,
// until it ends.
TEST_F(CamTest, OnlyALiveHolderOfTheInstanceLockKeepsTheCameraAway) {
  cam.listText = kTwoCameras;
  const QString lock = folder.file("ORVANE.lck");
  folder.write("ORVANE.lck", QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                                 QCoreApplication::applicationName().toUtf8() + "\n" +
                                 QSysInfo::machineHostName().toUtf8() + "\n");
  EXPECT_FALSE(OpenCam()->EarlierInstance());

  QProcess holder;
  holder.start("flock", {"--exclusive", lock, "sh", "-c", "echo held; exec cat"});
  ASSERT_TRUE(holder.waitForStarted(10000));
  ASSERT_TRUE(holder.waitForReadyRead(60000));
  ASSERT_EQ(holder.readLine().trimmed(), "held");
  EXPECT_TRUE(OpenCam()->EarlierInstance());
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(60000));
  EXPECT_FALSE(OpenCam()->EarlierInstance());
}

// The second instance never connects its preview, yet the end of a run
// opens the camera again: the release at program end closes it.
TEST_F(CamTest, ASecondInstanceClosesTheCameraItsRunOpened) {
  cam.listText = kTwoCameras;
  auto first = OpenCam();
  auto second = OpenCam();
  second->StartCAM();
  second->EndCAM();
  cam.calls.clear();
  second->Disconnect();
  EXPECT_EQ(cam.calls, (Strings{"CloseCamera", "CameraExit"}));
}

// A second monitor in the folder of the first, which has the camera: its
// runs record no video, leave the first's files of the same second as they
// are, and say so once.
TEST_F(CamTest, ASecondMonitorsRunsLeaveTheCameraAndItsFilesToTheFirst) {
  WriteInit("DEBUG");
  cam.listText = kTwoCameras;
  auto first = OpenCam();
  FrmMonitor& f = Open();
  const QString video = "CSV/20250302_090507.CSV.AVI", times = "CSV/20250302_090507.CSV.TIM";
  folder.write(video, "the first monitor's video");
  folder.write(times, "the first monitor's frame times");
  cam.calls.clear();
  Strings told;
  fake.onReadBlock = [&](LONG) {
    told.push_back(f.LastMessage().toStdString());
    f.chk終了->setCheckState(Qt::Checked);
  };
  f.RunAcquisition();
  f.RunAcquisition();
  EXPECT_EQ(told, (Strings{"video not recorded: the camera is in use by another monitor", ""}));
  EXPECT_EQ(cam.calls, Strings{});
  EXPECT_EQ(folder.read(video), "the first monitor's video");
  EXPECT_EQ(folder.read(times), "the first monitor's frame times");
  EXPECT_EQ(folder.read("CSV/20250302_090507.CSV").count('\n'), 2000);
}

// The form opens whole within its screen, a screen of 1000 pixels high
// included, and a later instance a step down and right of the first; the
// camera's window opens over the form, beside it where the screen has room.
TEST_F(CamTest, TheWindowsOpenWithinTheScreenAndTheCameraOverTheForm) {
  QScreen* small = nullptr;
  for (QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().height() == 1000) small = s;
  if (small == nullptr) GTEST_SKIP() << "no screen of 1000 pixels";
  const struct {
    QScreen* screen;
    bool earlierInstance;
    QPoint at;
    bool cameraBeside;
  } kCases[] = {{QGuiApplication::primaryScreen(), false, {0, 0}, true},
                {small, false, {0, 0}, false},
                {small, true, {32, 32}, false}};
  WriteInit("DEBUG");
  cam.listText = kTwoCameras;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.screen->name().toStdString() + (c.earlierInstance ? " later" : " first"));
    std::unique_ptr<FrmCam> first = c.earlierInstance ? OpenCam() : nullptr;
    screen = c.screen;
    FrmMonitor& f = Open();
    const QRect area = c.screen->availableGeometry();
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    EXPECT_EQ(f.frameGeometry().topLeft(), area.topLeft() + c.at);
    if (!c.earlierInstance) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return f.frmCam->isVisible(); }));
      const QRect camera = f.frmCam->frameGeometry();
      EXPECT_TRUE(area.contains(camera));
      EXPECT_EQ(camera.left(), c.cameraBeside ? f.frameGeometry().right() + 1 : area.right() + 1 - camera.width());
      EXPECT_EQ(f.frmCam->windowHandle()->transientParent(), f.windowHandle());
    }
    Close();
  }
}

// The camera's window opens after the form and beside it, but the keys
// stay with the form: Ctrl+S at start records.
// Counts the requests that bring the camera's window to the top.
class CameraRaises : public QObject {
 public:
  CameraRaises() { qApp->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange && watched->objectName() == QLatin1String("frmCam")) ++count;
    return false;
  }
};

// A window manager stacks a window shown without the keys under the active
// one: the camera's is raised over the form, which keeps the keys.
TEST_F(CamTest, TheCameraWindowLeavesTheKeysWithTheForm) {
  WriteInit("DEBUG");
  cam.listText = kTwoCameras;
  CameraRaises raises;
  FrmMonitor& f = Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.frmCam->isVisible(); }));
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &f);
  EXPECT_EQ(raises.count, 1);
  StopAfter(0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(fake.CallsOf("StartSampling").size(), 1u);
}

TEST_F(CamTest, VideoThatIsNotRecordedIsReported) {
  const struct {
    LONG status;
    bool created;
    bool reported;
  } kCases[] = {{0, true, false}, {3, true, true}, {0, false, true}};
  cam.listText = kTwoCameras;
  auto f = OpenCam();
  for (const auto& c : kCases) {
    QFile::remove(folder.file("CSV/RUN.CSV.AVI"));
    cam.lastStatus = c.status;
    cam.createVideo = c.created;
    EXPECT_EQ(f->StartCAM().has_value(), c.reported) << c.status << " " << c.created;
  }
}

TEST_F(CamTest, FrameTimeFileHoldsTheReportedTablesBoundedEachEndingInZero) {
  const struct {
    LONG frames, blocks;
    int32_t n, m;
  } kCases[] = {{2, 3, 2, 3}, {0, 2, 0, 2}, {-4, -1, 0, 0}, {kCaptureTableEntries + 9, 1, kCaptureTableEntries, 1}};
  cam.listText = kTwoCameras;
  QDir().mkpath(folder.file("CSV"));
  auto f = OpenCam();
  for (const auto& c : kCases) {
    cam.reportedFrames = c.frames;
    cam.reportedBlocks = c.blocks;
    cam.positions.assign(static_cast<std::size_t>(std::max(0, c.n)), -7);
    cam.times.assign(cam.positions.size(), 0.5);
    cam.blockTimes.assign(static_cast<std::size_t>(std::max(0, c.m)), 1234);
    f->StartCAM();
    ASSERT_FALSE(f->EndCAM());
    const QByteArray b = folder.read("CSV/RUN.CSV.TIM");
    ASSERT_EQ(b.size(), 8 + 12 * (c.n + 1) + 4 * (c.m + 1)) << c.frames;
    EXPECT_EQ(At<int32_t>(b, 0), c.n);
    EXPECT_EQ(At<int32_t>(b, 4), c.m);
    if (c.n > 0) {
      EXPECT_EQ(At<int32_t>(b, 8), -7);
      EXPECT_EQ(At<double>(b, 8 + 4 * (c.n + 1)), 0.5);
    }
    if (c.m > 0) {
      EXPECT_EQ(At<int32_t>(b, 8 + 12 * (c.n + 1)), 1234);
    }
    EXPECT_EQ(At<int32_t>(b, 8 + 4 * c.n), 0);
    EXPECT_EQ(At<double>(b, 8 + 4 * (c.n + 1) + 8 * c.n), 0.0);
    EXPECT_EQ(At<int32_t>(b, b.size() - 4), 0);
  }
}

// While the recording goes on, frames and blocks keep counts of their own
// (a slow camera gives fewer frames than blocks, a fast one more), read
// after read into the same room.
TEST_F(CamTest, LiveTablesTakeTheFramesAndTheBlocksEachAtItsOwnCount) {
  LiveCaptureTables live;
  for (const auto& [frames, blocks] : {std::pair(1, 3), std::pair(3, 1)}) {
    cam.reportedFrames = frames;
    cam.reportedBlocks = blocks;
    cam.positions.assign(static_cast<std::size_t>(frames), 5);
    cam.times.assign(cam.positions.size(), 0.5);
    cam.blockTimes.assign(static_cast<std::size_t>(blocks), 100);
    const CaptureTables t = live.Read(core::VekmathInUse());
    EXPECT_EQ(t.Frames(), frames);
    EXPECT_EQ(t.Blocks(), blocks);
    EXPECT_EQ(t.blockTimes.front(), 100);
    EXPECT_EQ(t.blockTimes.back(), 0);
  }
}

TEST_F(CamTest, AFrameTimeFileThatCannotBeWrittenIsReported) {
  cam.listText = kTwoCameras;
  auto f = OpenCam();
  f->StartCAM();
  QDir(folder.file("CSV")).removeRecursively();
  EXPECT_TRUE(f->EndCAM().has_value());
}

// A disk that fills up while the tables are written: the file that was
// there stays, and the end of the recording says why the new one is not.
TEST_F(CamTest, AFullDiskKeepsTheOldFrameTimeFileAndIsReported) {
  cam.listText = kTwoCameras;
  cam.reportedFrames = 10;
  cam.positions.assign(10, 1);
  cam.times.assign(10, 0.5);
  auto f = OpenCam();
  f->StartCAM();
  folder.write("CSV/RUN.CSV.TIM", "old");
  std::optional<QString> problem;
  {
    const FileSizeLimit limit(64);  // the file takes 144 bytes
    problem = f->EndCAM();
  }
  ASSERT_TRUE(problem.has_value());
  EXPECT_TRUE(problem->startsWith("cannot write")) << problem->toStdString();
  EXPECT_EQ(folder.read("CSV/RUN.CSV.TIM"), "old");
  EXPECT_EQ(QDir(folder.file("CSV")).entryList({"RUN.CSV.TIM*"}, QDir::Files | QDir::Hidden),
            QStringList{"RUN.CSV.TIM"});  // no part-written copy left beside it
}

// The file a link names takes the tables and the link stays; a FIFO is
// refused with its reason and stays one.
TEST(FrameTimeFile, IsWrittenThroughALinkAndRefusedOnAFifo) {
  const ScratchFolder scratch("orvane_tim");
  const QString dir = QString::fromStdString(scratch.path());
  const CaptureTables tables{{5, 0}, {0.5, 0.0}, {0}, 1};
  ASSERT_TRUE(QFile::link("real.TIM", dir + "/RUN.CSV.TIM"));
  EXPECT_EQ(WriteFrameTimeFile(dir + "/RUN.CSV.TIM", tables), std::nullopt);
  EXPECT_TRUE(QFileInfo(dir + "/RUN.CSV.TIM").isSymLink());
  EXPECT_EQ(QFileInfo(dir + "/real.TIM").size(), 8 + 12 * 2 + 4);

  const QString fifo = dir + "/PIPE.TIM";
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const std::optional<QString> problem = WriteFrameTimeFile(fifo, tables);
  ASSERT_TRUE(problem.has_value());
  EXPECT_TRUE(problem->startsWith("cannot write")) << problem->toStdString();
  EXPECT_EQ(QFileInfo(fifo).isFile(), false);
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

TEST_F(CamTest, ARunRecordsVideoBesideItsCsvWithTheChoicesDisabled) {
  WriteInit("DEBUG");
  cam.listText = kTwoCameras;
  cam.reportedBlocks = 2;
  cam.blockTimes = {10, 20};
  FrmMonitor& f = Open();
  ASSERT_TRUE(f.frmCam->isVisible());
  bool enabledDuringRun = true;
  fake.onReadBlock = [&](LONG block) {
    enabledDuringRun = enabledDuringRun && (f.frmCam->cmbCamera->isEnabled() || f.frmCam->cmbResolution->isEnabled());
    if (block == 1) f.chk終了->setCheckState(Qt::Checked);
  };
  f.RunAcquisition();  // the first run: the CSV folder is made during it
  EXPECT_TRUE(f.LastMessage().isEmpty()) << f.LastMessage().toStdString();
  const QString csv = folder.file("CSV/20250302_090507.CSV");
  EXPECT_EQ(cam.CallsOf("StartRecord"),
            Strings{"StartRecord " + (csv + ".AVI").toStdString() + " " + (csv + ".TIM").toStdString()});
  EXPECT_EQ(cam.CallsOf("EndRecord"), Strings{"EndRecord 1 1"});
  EXPECT_FALSE(enabledDuringRun);
  EXPECT_TRUE(f.frmCam->cmbCamera->isEnabled() && f.frmCam->cmbResolution->isEnabled());
  EXPECT_EQ(QFile(csv + ".TIM").size(), 8 + 12 + 12);
  EXPECT_EQ(folder.read("CSV/20250302_090507.CSV").count('\n'), 2000);
}

// Another monitor's run of the same second still writes its file: this run
// takes the file beside it, and its video files are named after that one.
TEST_F(CamTest, ARunBesideALiveRunOfTheSameSecondTakesAFileOfItsOwn) {
  WriteInit("DEBUG");
  cam.listText = kTwoCameras;
  FrmMonitor& f = Open();
  const QByteArray other = QByteArray("1,").repeated(16) + "\r\n";
  folder.write("CSV/20250302_090507.CSV", other);
  CsvFile live;
  ASSERT_TRUE(live.Open(folder.file("CSV/20250302_090507.CSV")));
  StopAfter(1);
  f.RunAcquisition();
  EXPECT_TRUE(f.LastMessage().isEmpty()) << f.LastMessage().toStdString();
  EXPECT_EQ(folder.read("CSV/20250302_090507.CSV"), other);
  EXPECT_EQ(folder.read("CSV/20250302_090507_2.CSV").count('\n'), 2000);
  const QString csv = folder.file("CSV/20250302_090507_2.CSV");
  EXPECT_EQ(cam.CallsOf("StartRecord"),
            Strings{"StartRecord " + (csv + ".AVI").toStdString() + " " + (csv + ".TIM").toStdString()});
  EXPECT_TRUE(QFile::exists(csv + ".TIM"));
}

// A run that ends without writing the block it began to read (a full disk,
// a board stopped after its grace): the frame-time file stamps the blocks
// the CSV file holds, not the one more the library stamped.
TEST_F(CamTest, TheFrameTimeFileStampsTheBlocksTheCsvFileHolds) {
  stopGraceMs = 20;
  WriteInit("DEBUG");
  cam.listText = kTwoCameras;
  FrmMonitor& f = Open();
  const QString csv = folder.file("CSV/20250302_090507.CSV");
  for (const bool diskFull : {true, false}) {
    SCOPED_TRACE(diskFull ? "disk full" : "stopped after its grace");
    std::optional<FileSizeLimit> limit;
    fake.onReadBlock = [&](LONG block) {
      // As the library stamps a block as its read begins.
      cam.reportedBlocks = block + 1;
      cam.blockTimes.push_back(100 * (block + 1));
      if (block < 2) return;
      if (diskFull) limit.emplace(static_cast<rlim_t>(QFileInfo(csv).size()));
      fake.deliverNothing = !diskFull;
      f.chk終了->setCheckState(Qt::Checked);
    };
    const qint64 before = QFileInfo(csv).size();
    cam.blockTimes.clear();
    f.RunAcquisition();
    limit.reset();
    fake.deliverNothing = false;
    ASSERT_EQ(f.LastMessage().startsWith("cannot write"), diskFull) << f.LastMessage().toStdString();
    EXPECT_EQ(folder.read("CSV/20250302_090507.CSV").mid(before).count('\n'), 2000);
    const QByteArray tim = folder.read("CSV/20250302_090507.CSV.TIM");
    ASSERT_EQ(tim.size(), 8 + 12 + 4 * 3);
    EXPECT_EQ(At<int32_t>(tim, 4), 2);
    EXPECT_EQ(At<int32_t>(tim, 8 + 12), 100);
    EXPECT_EQ(At<int32_t>(tim, 8 + 12 + 4), 200);
    EXPECT_EQ(At<int32_t>(tim, 8 + 12 + 8), 0);
  }
}

// What a monitor killed during a run leaves: a frame-time file kept up to
// the blocks its CSV file holds as they land, never past them.
TEST_F(CamTest, TheFrameTimeFileFollowsTheBlocksWrittenDuringTheRun) {
  WriteInit("DEBUG");
  cam.listText = kTwoCameras;
  cam.reportedFrames = 2;
  cam.positions = {500, 1500};
  cam.times = {0.5, 1.5};
  FrmMonitor& f = Open();
  std::vector<int32_t> stamped;
  fake.onReadBlock = [&](LONG block) {
    const QByteArray tim = folder.read("CSV/20250302_090507.CSV.TIM");
    if (block == 0) {
      EXPECT_TRUE(tim.isEmpty());
    } else {
      ASSERT_GE(tim.size(), 8);
      const int32_t m = At<int32_t>(tim, 4);
      EXPECT_EQ(tim.size(), 8 + 12 * 3 + 4 * (m + 1));
      EXPECT_EQ(At<int32_t>(tim, 8 + 4), 1500);
      stamped.push_back(m);
    }
    cam.reportedBlocks = block + 1;
    cam.blockTimes.push_back(100 * (block + 1));
    if (block == 3) f.chk終了->setCheckState(Qt::Checked);
  };
  f.RunAcquisition();
  ASSERT_EQ(stamped.size(), 3u);
  EXPECT_EQ(stamped[0], 1);
  for (std::size_t k = 1; k < stamped.size(); ++k) {
    EXPECT_GE(stamped[k], stamped[k - 1]);
    EXPECT_LE(stamped[k], static_cast<int32_t>(k) + 1);
  }
}

// A failure's message goes with the next start that succeeds: during that
// run and after it the caption shows nothing stale. A video the disk cut
// short is told after its run.
TEST_F(CamTest, AStartThatSucceedsClearsTheMessageOfAFailure) {
  WriteInit("DEBUG");
  cam.listText = kTwoCameras;
  FrmMonitor& f = Open();
  const struct {
    const char* max;
    LONG videoStatus;
    std::optional<LONG> statusAfterEnd;
    const char* message;
  } kCases[] = {{"abc", 0, std::nullopt, "row 4CH: calibration MAX \"abc\" is not a number"},
                {"10", 4, std::nullopt, "video not recorded (4)"},
                {"10", 0, 5, "video cut short after 0 frames (5)"}};
  Strings seenDuringRun;
  fake.onReadBlock = [&](LONG) {
    seenDuringRun.push_back(f.LastMessage().toStdString());
    f.chk終了->setCheckState(Qt::Checked);
  };
  for (const auto& c : kCases) {
    f.txtRangeMax[3]->setText(c.max);
    cam.lastStatus = c.videoStatus;
    cam.statusAfterEnd = c.statusAfterEnd;
    f.RunAcquisition();
    ASSERT_EQ(f.LastMessage().toStdString(), c.message);
    f.txtRangeMax[3]->setText("10");
    cam.lastStatus = 0;
    cam.statusAfterEnd.reset();
    seenDuringRun.clear();
    f.RunAcquisition();
    EXPECT_EQ(seenDuringRun, Strings{""}) << c.message;
    EXPECT_EQ(f.windowTitle().toStdString(), "ORVANE") << c.message;
  }
}

// A CSV folder that cannot take files: the caption keeps the CSV file's
// failure, the one that loses data, over the frame-time file's after it.
TEST_F(CamTest, ACsvFileThatCannotBeWrittenIsTheMessageOverTheFrameTimeFile) {
  WriteInit("DEBUG");
  cam.listText = kTwoCameras;
  FrmMonitor& f = Open();
  folder.write("CSV", "a file where the folder should be");
  f.RunAcquisition();
  EXPECT_EQ(f.LastMessage().toStdString(),
            ("cannot write " + folder.file("CSV/20250302_090507.CSV") + ": Not a directory").toStdString());
}

TEST_F(CamTest, StartAndCloseDuringTheVideoEndWaitForIt) {
  WriteInit("DEBUG");
  cam.listText = kTwoCameras;
  FrmMonitor& f = Open();
  StopAfter(0);
  int waitsAfterTheRun = 0;
  cameraWait = [&] {
    if (cam.CallsOf("EndRecord").empty()) return;
    ++waitsAfterTheRun;
    QTest::keyClick(f.txtName[0], Qt::Key_S, Qt::ControlModifier);
    if (waitsAfterTheRun == 1) f.close();
  };
  QTest::keyClick(f.txtName[0], Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(fake.CallsOf("StartSampling").size(), 1u);
  EXPECT_TRUE(cam.CallsOf("CameraExit").empty());  // not while the run ends
  EXPECT_EQ(cam.calls.back(), "OpenCamera 240 320");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }));
  EXPECT_EQ(cam.calls.back(), "CameraExit");
  EXPECT_EQ(waitsAfterTheRun, 4);  // two as the run ends, two as the camera is released
  EXPECT_EQ(fake.CallsOf("StartSampling").size(), 1u);
}

TEST_F(CamTest, WithoutACameraARunRecordsNoVideo) {
  WriteInit("DEBUG");
  cam.listText = CameraList({}, nullptr, {});
  FrmMonitor& f = Open();
  StopAfter(1);
  f.RunAcquisition();
  EXPECT_FALSE(f.frmCam->isVisible());
  EXPECT_TRUE(cam.CallsOf("StartRecord").empty());
  EXPECT_TRUE(cam.CallsOf("EndRecord").empty());
  EXPECT_FALSE(QFile::exists(folder.file("CSV/20250302_090507.CSV.TIM")));
}

}  // namespace
}  // namespace orvane::forms
