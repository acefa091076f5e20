// frmCam, the monitor's camera form: the camera and frame-size lists, the
// live picture that the processing library paints into pbxCam's window,
// and the video recorded beside every run with its frame-time file. Without
// a usable camera it hides itself at load and stays hidden.
#pragma once
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/vekmath_calls.h"
#include "frame_time_file.h"
#include "instance_lock.h"
#include "picture_box.h"

namespace orvane::forms {

class FrmCam : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString programFolder;  // App.Path: the list file lives here
    // The run's CSV file name, which names the two recording files.
    std::function<QString()> csvName;
    // One settling wait while the streaming thread finishes its pictures;
    // default: 1,001 times window events and 1 ms.
    std::function<void()> wait;
  };

  // Builds the form and runs its load sequence.
  explicit FrmCam(Options options);
  ~FrmCam() override;

  PictureBox* pbxCam;
  QComboBox* cmbCamera;
  QComboBox* cmbResolution;
  QLineEdit* txtAVIFileName;
  QLineEdit* txtTIMFileName;
  QPushButton* cmdStart;
  QPushButton* cmdEnd;

  // Shows the form modeless, unless it hid itself (no camera to use, or
  // an earlier instance has it).
  void Show();
  bool KeptHidden() const { return keptHidden_; }
  // An earlier instance of the program runs in this folder: the camera is
  // its own, and this one records no video.
  bool EarlierInstance() const { return earlierInstance_; }

  // Starts the video beside the run; the reason when it is not recorded
  // (the run goes on without it).
  std::optional<QString> StartCAM();
  // Ends the video, writes the frame-time file and restarts the preview at
  // the size the list shows; the reasons, one a line, when the video was
  // cut short or the file was not written. With the blocks the run's CSV
  // file holds, the file stamps no more than those.
  std::optional<QString> EndCAM(std::optional<int32_t> blocksKept = std::nullopt);
  // Brings the frame-time file up to the blocks the run's CSV file holds
  // while the video goes on, so that a monitor killed during the run leaves
  // one that ties the frames to those blocks. It goes as often as its cost
  // allows (a tenth of the time at most); the end of the run writes it
  // whole again and reports a failure.
  void KeepFrameTimesCurrent(int32_t blocksKept);
  // Releases the camera at program end.
  void Disconnect();

  bool IsPreviewConnected() const { return isPreviewConnected_; }
  int32_t PreviewHeight() const { return previewHeight_; }
  int32_t PreviewWidth() const { return previewWidth_; }
  // The tables of the last recording, as the frame-time file holds them.
  const CaptureTables& Tables() const { return tables_; }

 private:
  void BuildControls();
  void Form_Load();
  void cmbCamera_Click();
  void cmbResolution_Click();
  void FillResolutionList(QComboBox* combo);
  // The handlers act only with a usable camera in the first instance of
  // the program; otherwise they hide the form.
  bool HandlersMayAct();
  void HideForGood();
  void Connect();
  void Wait();
  std::string ListPath() const;
  std::string BaseFolder() const;

  Options options_;
  const core::VekmathCalls& api_;
  InstanceLock instanceLock_;
  bool earlierInstance_ = false;
  bool keptHidden_ = false;
  bool initialised_ = false;
  // modCAMERA's state.
  LONG CameraStatus = 0;
  bool isPreviewConnected_ = false;
  int32_t previewHeight_ = 0;
  int32_t previewWidth_ = 0;
  CaptureTables tables_;
  LiveCaptureTables live_;
  QElapsedTimer sinceFrameTimes_;
  qint64 frameTimesCostNs_ = 0;
};

}  // namespace orvane::forms
