// Where the monitor's windows open: each whole within its screen's
// available area, frame and title bar included, since a window that opens
// past the bottom of a small screen hides its lowest rows and its edge.
#pragma once
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace orvane::forms {

// The client rectangle of a window of the wanted size whose frame (these
// margins) is asked to start at `at`: cut to what the area holds with the
// frame, and moved back so that the frame lies in the area.
QRect FitInArea(const QRect& area, const QMargins& frame, QPoint at, QSize wanted);

// The frame a window has, or before it is first shown the one it can
// expect: the window manager tells it only once the window is up.
QMargins FrameOf(const QWidget& window);

}  // namespace orvane::forms
