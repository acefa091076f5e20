#include "window_placement.h"

#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace orvane::forms {
namespace {

// A usual window manager's title bar and border, in pixels, for a window
// whose frame is not known yet.
constexpr int kTitleBarRoom = 32;
constexpr int kBorderRoom = 4;

}  // namespace

QRect FitInArea(const QRect& area, const QMargins& frame, QPoint at, QSize wanted) {
  const QSize room = area.size().shrunkBy(frame);
  const QSize size(std::clamp(wanted.width(), 1, std::max(1, room.width())),
                   std::clamp(wanted.height(), 1, std::max(1, room.height())));
  // The frame's furthest start that keeps its right and bottom in the area;
  // the area's own start when even that would not.
  const int lastLeft = area.right() + 1 - size.width() - frame.left() - frame.right();
  const int lastTop = area.bottom() + 1 - size.height() - frame.top() - frame.bottom();
  const int left = std::max(area.left(), std::min(at.x(), lastLeft));
  const int top = std::max(area.top(), std::min(at.y(), lastTop));
  return {QPoint(left + frame.left(), top + frame.top()), size};
}

QMargins FrameOf(const QWidget& window) {
  if (window.isVisible() && window.windowHandle() != nullptr) {
    const QMargins known = window.windowHandle()->frameMargins();
    if (!known.isNull()) return known;
  }
  return {kBorderRoom, kTitleBarRoom, kBorderRoom, kBorderRoom};
}

}  // namespace orvane::forms
