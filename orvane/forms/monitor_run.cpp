// The form's side of the acquisition run: one blocking loop on the window
// thread that reads, converts, shows and records block after block until
// the stop request.
#include <QTimer>

#include "camera_list.h"
#include "core/toolkit.h"
#include "monitor_form.h"
#include "sweep_span.h"
#include "toolkit_text.h"

namespace orvane::forms {

QString FrmMonitor::CSVFILENAME() const {
  // The file the run took, which the video files are named after.
  if (run_ && !run_->CsvPath().isEmpty()) return run_->CsvPath();
  auto start = ParseDateText(txt取込開始時間->text());
  return CsvFileName(options_.programFolder, start.value_or(options_.now()));
}

bool FrmMonitor::Failed(LONG status, const char* step) {
  if (status == 0) return false;
  QString text;
  if (api_.GetErrorText) {
    std::vector<char> buf(2048 + 1, '\0');
    api_.GetErrorText(buf.data());
    text = FromAnsi(buf.data(), static_cast<int>(strnlen(buf.data(), 2048))).trimmed();
  }
  if (text.isEmpty()) text = QStringLiteral("%1 failed (%2)").arg(QLatin1String(step)).arg(status);
  Guidance(text);
  return true;
}

QString FrmMonitor::NoChannelsText() const {
  const QString model = QString::fromUtf8(core::BoardTypeRow(board_->BoardTypeIndex()).modelName);
  return QStringLiteral("cannot record %1: it has no channels").arg(model);
}

std::vector<RowTexts> FrmMonitor::RowsAsTheyStand() const {
  std::vector<RowTexts> rows;
  for (int i = 0; i < channels_ && i < kRows; ++i) {
    rows.push_back(RowTexts{lblCH[i]->text(), txtRangeMax[i]->text(), txtRangeMin[i]->text(), txtCalAD[i]->text(),
                            txtBaseAD[i]->text(), txtName[i]->text(), txtUnit[i]->text()});
  }
  return rows;
}

bool FrmMonitor::StartRun(AcquisitionRun& run, int32_t spanSamples) {
  const core::VekmathCalls& api = api_;
  if (!api.SetupSampling || !api.StartSampling || !api.ReadBlock || !api.ConvertBlock) {
    Guidance(QStringLiteral("the processing library lacks %1").arg(QLatin1String(core::MissingVekmathEntries())));
    return false;
  }
  run.Scaling().SetupGridLines(Picture1->hWnd(), run.Channels());
  std::vector<int32_t> format;
  board_->GetADDataFormat_Signed_Unsigned(format);
  if (Failed(run.Configure(format), "SetupSampling")) return false;
  for (int i = 0; i < run.Channels(); ++i) SetupChannelDisplay(i);
  settings_.span = spanSamples;
  settings_.gridInterval = 1000;
  if (api.SetupWaveGraph) api.SetupWaveGraph(Picture1->hWnd(), &settings_, traces_.data(), 0);
  if (api.SetupWaveGraph2) api.SetupWaveGraph2(1);
  if (Failed(run.Start(), "StartSampling")) return false;
  // The file is made only once the board runs, and before the video, which
  // is named after the file the run took.
  if (!run.OpenCsv(CSVFILENAME())) {
    CsvFailed(run);
    return false;
  }
  // The video goes beside the run; without it the run goes on. The camera
  // of an earlier monitor is its own: this one records nothing, touches
  // none of the video files of the second and says so once.
  if (frmCam && IsCameraAvailable(CameraListPath(options_.programFolder.toStdString()))) {
    if (frmCam->EarlierInstance()) {
      if (!cameraInUseTold_) Guidance(QStringLiteral("video not recorded: the camera is in use by another monitor"));
      cameraInUseTold_ = true;
    } else {
      videoStarted_ = true;
      if (auto problem = frmCam->StartCAM()) Guidance(*problem);
    }
  }
  return true;
}

void FrmMonitor::CsvFailed(const AcquisitionRun& run) {
  const QString& refusal = run.CsvRefusal();
  Guidance(QStringLiteral("cannot write %1").arg(CSVFILENAME()) +
           (refusal.isEmpty() ? QString() : QStringLiteral(": ") + refusal));
}

void FrmMonitor::ShowLiveValues() {
  if (!run_) return;
  for (int c = 0; c < run_->Channels(); ++c) {
    txt換算前[c]->setText(QString::number(run_->FirstRaw(c)));
    txt換算後[c]->setText(QString::fromStdString(core::SingleText(run_->FirstValue(c))));
    txt換算前[c]->setCursorPosition(0);
    txt換算後[c]->setCursorPosition(0);
  }
}

bool FrmMonitor::WriteCsvBlock() { return run_ && run_->WriteBlock(); }

void FrmMonitor::RunAcquisition() {
  if (IsACQ() || endingRun_) return;
  const int n = channels_;
  if (n <= 0) {
    Guidance(NoChannelsText());
    return;
  }
  // A board with nothing behind it would run and write an empty file.
  if (const int32_t type = board_->BoardTypeIndex(); !core::IsRecordable(type)) {
    const QString model = QString::fromUtf8(core::BoardTypeRow(type).modelName);
    Guidance(QStringLiteral("cannot record %1: no device serves it").arg(model));
    return;
  }
  // A row whose calibration cannot convert would write values that are not
  // numbers: such a run does not start.
  auto run = std::make_unique<AcquisitionRun>(*board_, n);
  if (auto problem = run->Prepare(RowsAsTheyStand())) {
    Guidance(*problem);
    return;
  }
  const SweepSpan span = SweepSpanFor(txt掃引時間->text());
  if (!span.problem.isEmpty()) {
    Guidance(span.problem);
    return;
  }
  // What an earlier start or run reported no longer holds; this start
  // reports its own.
  ClearGuidance();
  txt取込開始時間->setText(DateText(options_.now()));
  chkAcq->setCheckState(Qt::Checked);
  ApplyTraceColours();
  chk終了->setCheckState(Qt::Unchecked);
  txtCnt->setText(QStringLiteral("0"));
  cmd取込開始->setEnabled(false);
  SetCameraChoicesEnabled(false);
  // The old scaling goes with its run; the limit handlers take the new one.
  run_ = std::move(run);
  AcquisitionRun& current = *run_;

  QTimer watch;
  watch.setInterval(50);
  connect(&watch, &QTimer::timeout, this, [this, &current] {
    if (IsACQ() && chk終了->checkState() != Qt::Unchecked) current.WatchStop(options_.stopGraceMs);
  });
  watch.start();

  bool failed = !StartRun(current, span.samples);
  if (!failed) {
    for (;;) {
      if (const LONG status = current.ReadBlock(); status != 0) {
        // A stop we asked for ends the wait without a block; anything else
        // is a failure. Neither block is written: its data is not fresh.
        if (!(current.StopForced() && status == vekmath::kStatusParameter)) failed = Failed(status, "ReadBlock");
        break;
      }
      ShowLiveValues();
      if (!WriteCsvBlock()) {
        CsvFailed(current);
        failed = true;
        break;
      }
      if (videoStarted_) frmCam->KeepFrameTimesCurrent(current.CsvBlocks());
      if (chk終了->checkState() == Qt::Checked) break;
      // The operator may type into the counter: what does not convert counts 0.
      const double count = core::ValIfInRange(txtCnt->text().toStdString()).value_or(0.0);
      txtCnt->setText(QString::number(count + 1, 'g', 15));
      DoEvents();
    }
  }
  watch.stop();
  EndRun(failed);
}

void FrmMonitor::SetCameraChoicesEnabled(bool enabled) {
  if (!frmCam) return;
  frmCam->cmbCamera->setEnabled(enabled);
  frmCam->cmbResolution->setEnabled(enabled);
}

void FrmMonitor::EndRun(bool runFailed) {
  run_->CloseCsv();
  chkAcq->setCheckState(Qt::Unchecked);
  chk終了->setCheckState(Qt::Unchecked);
  run_->Stop();
  if (videoStarted_) {
    videoStarted_ = false;
    endingRun_ = true;
    // The failure that ended the run lost data; the frame-time file's
    // after it does not hide it.
    if (auto problem = frmCam->EndCAM(run_->CsvBlocks()); problem && !runFailed) Guidance(*problem);
    endingRun_ = false;
  }
  cmd取込開始->setEnabled(true);
  cmd取込開始->setFocus();
  SetCameraChoicesEnabled(true);
  FileCSV_Refresh();
  if (closePending_) {
    closePending_ = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

}  // namespace orvane::forms
