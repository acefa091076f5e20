/*
 * Runs the camera window. At load it has the library write a camera list file and fills the camera
 * and size lists from it. It keeps a preview in pbxCam, and it records a video and a frame-time
 * file beside a run. Calls go Form_Load, then StartCAM, then KeepFrameTimesCurrent during the run,
 * then EndCAM, and Disconnect at the end. isPreviewConnected_ and initialised_ record what
 * Disconnect must undo, and keptHidden_ keeps Show from showing a form that has no camera.
 */
#include "cam_form.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "camera_list.h"
#include "core/ini_file.h"
#include "core/toolkit.h"
#include "core/utility.h"
#include "toolkit_text.h"

namespace orvane::forms {
namespace {

constexpr const char* kPreviewSize = "320,240";
constexpr int kWaitSteps = 1001;

// About one second in 1001 steps of 1 ms. Events are processed at each step, so the window stays
// responsive while the camera settles.
void SettlingWait() {
  for (int i = 0; i < kWaitSteps; ++i) {
    QCoreApplication::processEvents();
    usleep(1000);
  }
}

// Removes a file the search path finds; one that cannot be removed stays,
// and the caller goes on as if it had gone.
void DeleteWhenFound(const std::string& name) {
  const std::string found = core::FindFileOnPath(name);
  if (!found.empty()) QFile::remove(QString::fromStdString(found));
}

// The library's status for a video whose file refused a frame (a full
// disk): the file and the tables end with the last frame it took.
constexpr LONG kVideoCutShort = 5;

// Only status 5 gives a message. When GetLastStatus is absent, status stays 0 and nothing is
// reported.
std::optional<QString> VideoCutShort(const core::VekmathCalls& api, int32_t framesKept) {
  LONG status = 0;
  if (api.GetLastStatus) api.GetLastStatus(&status);
  if (status != kVideoCutShort) return std::nullopt;
  return QStringLiteral("video cut short after %1 frames (%2)").arg(framesKept).arg(status);
}

}  // namespace

FrmCam::FrmCam(Options options)
    : options_(std::move(options)), api_(core::VekmathInUse()),
      instanceLock_(options_.programFolder + QStringLiteral("/ORVANE.lck")) {
  if (!options_.wait) options_.wait = SettlingWait;
  // When another holder already has ORVANE.lck, HandlersMayAct hides this form instead of acting.
  earlierInstance_ = !instanceLock_.Held();
  BuildControls();
  Form_Load();
}

FrmCam::~FrmCam() = default;

void FrmCam::BuildControls() {
  setObjectName(QStringLiteral("frmCam"));
  setWindowTitle(QStringLiteral("CAMERA"));
  pbxCam = new PictureBox(this);
  pbxCam->setObjectName(QStringLiteral("pbxCam"));
  pbxCam->setGeometry(8, 8, 320, 240);
  auto* lblCamera = new QLabel(QStringLiteral("Camera"), this);
  lblCamera->setGeometry(8, 256, 80, 22);
  cmbCamera = new QComboBox(this);
  cmbCamera->setObjectName(QStringLiteral("cmbCamera"));
  cmbCamera->setGeometry(88, 256, 240, 22);
  auto* lblResolution = new QLabel(QStringLiteral("Size"), this);
  lblResolution->setGeometry(8, 284, 80, 22);
  cmbResolution = new QComboBox(this);
  cmbResolution->setObjectName(QStringLiteral("cmbResolution"));
  cmbResolution->setGeometry(88, 284, 240, 22);
  txtAVIFileName = new QLineEdit(this);
  txtAVIFileName->setObjectName(QStringLiteral("txtAVIFileName"));
  txtAVIFileName->setGeometry(8, 312, 320, 22);
  txtTIMFileName = new QLineEdit(this);
  txtTIMFileName->setObjectName(QStringLiteral("txtTIMFileName"));
  txtTIMFileName->setGeometry(8, 340, 320, 22);
  cmdStart = new QPushButton(QStringLiteral("Start"), this);
  cmdStart->setObjectName(QStringLiteral("cmdStart"));
  cmdStart->setGeometry(8, 368, 156, 26);
  cmdEnd = new QPushButton(QStringLiteral("End"), this);
  cmdEnd->setObjectName(QStringLiteral("cmdEnd"));
  cmdEnd->setGeometry(172, 368, 156, 26);
  resize(336, 402);
  // The lists' Click: whenever the index changes, code setting it included.
  connect(cmbCamera, &QComboBox::currentIndexChanged, this, [this] { cmbCamera_Click(); });
  connect(cmbResolution, &QComboBox::currentIndexChanged, this, [this] { cmbResolution_Click(); });
}

std::string FrmCam::ListPath() const { return CameraListPath(options_.programFolder.toStdString()); }
std::string FrmCam::BaseFolder() const { return ToAnsi(options_.programFolder + QStringLiteral("/")); }

void FrmCam::Form_Load() {
  // Without the camera calls the list cannot be made: as for no camera.
  if (!api_.CameraInit || !api_.ListCameras) {
    HideForGood();
    return;
  }
  api_.CameraInit();
  initialised_ = true;
  // The old list is removed so that IsCameraAvailable reads only what this ListCameras call wrote.
  DeleteWhenFound(ListPath());
  api_.ListCameras(ToAnsi(QString::fromStdString(ListPath())).c_str(), &CameraStatus);
  if (!IsCameraAvailable(ListPath())) {
    HideForGood();
    return;
  }
  core::SetIniPath(ListPath());
  {
    // The list is filled and set to -1 with signals blocked. Setting index 0 after the blocker
    // goes then fires cmbCamera_Click once, which connects the first camera.
    QSignalBlocker quiet(cmbCamera);
    for (const std::string& name : CameraNames(ListPath())) cmbCamera->addItem(QString::fromStdString(name));
    cmbCamera->setCurrentIndex(-1);
  }
  cmbCamera->setCurrentIndex(0);
  // A still of an earlier start is removed here, in the current folder only:
  // one found elsewhere on the search path is not ours.
  if (QFile::exists(QStringLiteral("SAMPLE.BMP"))) QFile::remove(QStringLiteral("SAMPLE.BMP"));
  FillResolutionList(cmbResolution);
  cmbResolution->setCurrentIndex(cmbResolution->findText(QLatin1String(kPreviewSize)));
}

void FrmCam::HideForGood() {
  keptHidden_ = true;
  hide();
}

void FrmCam::Show() {
  if (!keptHidden_) show();
}

// Handlers act only for the first instance, and only while the list still shows a camera.
// Otherwise the form is hidden for good.
bool FrmCam::HandlersMayAct() {
  if (!earlierInstance_ && IsCameraAvailable(ListPath())) return true;
  HideForGood();
  return false;
}

// Unblocking before the preview size is chosen lets the change from -1 fire cmbResolution_Click
// once. If "320,240" is absent, findText gives -1, the index does not change, and nothing fires.
void FrmCam::FillResolutionList(QComboBox* combo) {
  QSignalBlocker quiet(combo);
  combo->clear();
  for (const std::string& size : FrameSizes(ListPath())) combo->addItem(QString::fromStdString(size));
  combo->setCurrentIndex(-1);
  quiet.unblock();
  combo->setCurrentIndex(combo->findText(QLatin1String(kPreviewSize)));
}

// Any open preview is closed first. OpenCamera takes the height before the width. The flag is set
// even when OpenCamera is absent, so Disconnect still calls CloseCamera.
void FrmCam::Connect() {
  if (isPreviewConnected_ && api_.CloseCamera) api_.CloseCamera(pbxCam->hWnd(), &CameraStatus);
  if (api_.SelectCamera) api_.SelectCamera(cmbCamera->currentIndex());
  if (api_.OpenCamera)
    api_.OpenCamera(pbxCam->hWnd(), BaseFolder().c_str(), previewHeight_, previewWidth_, &CameraStatus);
  isPreviewConnected_ = true;
}

void FrmCam::cmbCamera_Click() {
  if (!HandlersMayAct()) return;
  // Moving the size list may fire cmbResolution_Click, which connects at that entry's size. The
  // Connect below uses the size fields as they stand, and 320×240 is stored only after it.
  cmbResolution->setCurrentIndex(cmbResolution->findText(QLatin1String(kPreviewSize)));
  Connect();
  previewWidth_ = 320;
  previewHeight_ = 240;
}

void FrmCam::cmbResolution_Click() {
  if (!HandlersMayAct()) return;
  if (cmbResolution->currentIndex() < 0) return;  // nothing chosen yet
  // A size the list gave without two numbers leaves the camera as it is.
  try {
    const std::string entry = cmbResolution->currentText().toStdString();
    // "640,480" splits into "640" and "480", then 640 and 480. Both fields are assigned only once
    // both converted, and a CLng overflow is caught and leaves the camera as it is.
    const std::string width = core::PickFields(entry, 1, 1, ","), height = core::PickFields(entry, 2, 2, ",");
    if (!core::IsNumeric(width) || !core::IsNumeric(height)) return;
    const int32_t w = core::CLng(core::Val(width)), h = core::CLng(core::Val(height));
    previewWidth_ = w;
    previewHeight_ = h;
  } catch (const core::ToolkitError&) {
    return;
  }
  Connect();
}

// Both names come from the CSV name, so a CSV name "R1" gives R1.AVI and R1.TIM. Any copies found
// on the search path are deleted first. A nonzero status or a missing AVI file is returned as the
// message.
std::optional<QString> FrmCam::StartCAM() {
  const QString csv = options_.csvName ? options_.csvName() : QString();
  txtAVIFileName->setText(csv + QStringLiteral(".AVI"));
  txtTIMFileName->setText(csv + QStringLiteral(".TIM"));
  for (QLineEdit* box : {txtAVIFileName, txtTIMFileName}) DeleteWhenFound(box->text().toStdString());
  // The first run of a program folder comes before its CSV folder exists.
  QDir().mkpath(QFileInfo(txtAVIFileName->text()).absolutePath());
  if (!api_.StartRecord) return QStringLiteral("video not recorded: the processing library cannot record");
  sinceFrameTimes_.invalidate();
  frameTimesCostNs_ = 0;
  api_.StartRecord(ToAnsi(txtAVIFileName->text()).c_str(), "", ToAnsi(txtTIMFileName->text()).c_str());
  LONG status = 0;
  if (api_.GetLastStatus) api_.GetLastStatus(&status);
  if (status != 0 || !QFile::exists(txtAVIFileName->text()))
    return QStringLiteral("video not recorded (%1)").arg(status);
  return std::nullopt;
}

void FrmCam::KeepFrameTimesCurrent(int32_t blocksKept) {
  constexpr qint64 kCostShare = 10;
  // The file is rewritten only after ten times its last write cost has passed. A 2 ms write blocks
  // the next one for 20 ms. The first call always writes, because the timer was invalidated in
  // StartCAM.
  if (sinceFrameTimes_.isValid() && sinceFrameTimes_.nsecsElapsed() < kCostShare * frameTimesCostNs_) return;
  QElapsedTimer cost;
  cost.start();
  CaptureTables tables = live_.Read(api_);
  tables.KeepBlocks(blocksKept);
  WriteFrameTimeFile(txtTIMFileName->text(), tables);
  frameTimesCostNs_ = cost.nsecsElapsed();
  sinceFrameTimes_.start();
}

std::optional<QString> FrmCam::EndCAM(std::optional<int32_t> blocksKept) {
  // The live reader is let go before EndRecord, and the final tables are read after it. Both
  // problems are gathered, so a cut-short video still gets its frame-time file.
  live_.Release();
  if (api_.EndRecord) api_.EndRecord(1, 1, CameraStatus);
  tables_ = ReadCaptureTables(api_);
  if (blocksKept) tables_.KeepBlocks(*blocksKept);
  QStringList problems;
  for (const std::optional<QString>& problem :
       {VideoCutShort(api_, tables_.Frames()), WriteFrameTimeFile(txtTIMFileName->text(), tables_)}) {
    if (problem) problems << *problem;
  }
  // The waits on each side give CloseCamera time to settle before the preview is reopened.
  Wait();
  if (api_.CloseCamera) api_.CloseCamera(pbxCam->hWnd(), &CameraStatus);
  Wait();
  // The preview comes back at the size the list shows; the release at
  // program end closes it, in a form that never connected one as well.
  if (api_.OpenCamera)
    api_.OpenCamera(pbxCam->hWnd(), BaseFolder().c_str(), previewHeight_, previewWidth_, &CameraStatus);
  isPreviewConnected_ = true;
  if (problems.isEmpty()) return std::nullopt;
  return problems.join(QLatin1Char('\n'));
}

void FrmCam::Disconnect() {
  // Each flag is cleared once its step is done, so a second call does nothing.
  if (isPreviewConnected_) {
    Wait();
    if (api_.CloseCamera) api_.CloseCamera(pbxCam->hWnd(), &CameraStatus);
    Wait();
    isPreviewConnected_ = false;
  }
  if (initialised_ && api_.CameraExit) api_.CameraExit();
  initialised_ = false;
}

void FrmCam::Wait() { options_.wait(); }

}  // namespace orvane::forms
