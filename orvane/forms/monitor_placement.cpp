// Where the monitor's windows open: the form whole within its screen's
// available area, a later instance a step down and right of the first so
// that both title bars show, and the camera's window over the form, beside
// it where the screen has room.
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include "monitor_form.h"
#include "window_placement.h"

namespace orvane::forms {
namespace {

// How far a later instance opens down and right of the first: a title bar.
constexpr int kCascadeStep = 32;

}  // namespace

void FrmMonitor::OpenWithinScreen() {
  QScreen* on = options_.screen ? options_.screen : QGuiApplication::primaryScreen();
  if (on == nullptr) return;
  setScreen(on);
  const int step = frmCam && frmCam->EarlierInstance() ? kCascadeStep : 0;
  openAt_ = on->availableGeometry().topLeft() + QPoint(step, step);
  openSize_ = size();
  FitOnScreen();
}

void FrmMonitor::FitOnScreen() {
  if (screen() == nullptr) return;
  const QRect area = screen()->availableGeometry();
  const QMargins frame = FrameOf(*this);
  // What the area holds of the form from where it opens.
  const QSize room = area.size().shrunkBy(frame) - QSize(openAt_.x() - area.x(), openAt_.y() - area.y());
  leastHeight_ = std::min(drawnLeastHeight_, std::max(1, room.height()));
  setGeometry(FitInArea(area, frame, openAt_, openSize_.boundedTo(room)));
}

void FrmMonitor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // Once this window is up: its frame is known now, and the camera's
  // window opens over it, not under.
  QTimer::singleShot(0, this, [this] {
    FitOnScreen();
    ShowCameraBeside();
  });
}

void FrmMonitor::ShowCameraBeside() {
  if (!frmCam || frmCam->KeptHidden() || !screen()) return;
  // The window manager keeps a window above the one it belongs to.
  frmCam->winId();
  if (frmCam->windowHandle() && windowHandle()) frmCam->windowHandle()->setTransientParent(windowHandle());
  // Not shown yet, it has no frame of its own: the form's is the one the
  // window manager gives it.
  frmCam->setGeometry(FitInArea(screen()->availableGeometry(), FrameOf(*this),
                                frameGeometry().topRight() + QPoint(1, 0), frmCam->size()));
  // The keys the operator is told of are the form's: the camera's window
  // opens above it without taking them.
  frmCam->setAttribute(Qt::WA_ShowWithoutActivating);
  frmCam->Show();
  activateWindow();
  // A window manager stacks a window it does not activate under the active
  // one, and activating the form raises the form: the camera's window is
  // raised after that activation, at once where the form holds the keys
  // already, else when it takes them.
  cameraToRaise_ = true;
  if (isActiveWindow()) RaiseCamera();
}

void FrmMonitor::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) RaiseCamera();
}

void FrmMonitor::RaiseCamera() {
  if (!cameraToRaise_ || !frmCam) return;
  cameraToRaise_ = false;
  frmCam->raise();
}

}  // namespace orvane::forms
