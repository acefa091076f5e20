// The single drawing target's state: target, margins, ranges, scales, pen.
#include "drawing/draw_target.h"

#include "drawing/fonts.h"
#include "vekmath.h"

namespace vekmath {

// Copies the range into the frame and sets units per pixel as the range divided by the plot size,
// which is the size less both margins. Example: width 420 with margins 60 and 40 leaves 320
// pixels, so a range of 0 to 100 gives 0.3125 per pixel.
void DrawTarget::recompute() {
  frame.xMin = xMin;
  frame.yMin = yMin;
  frame.xMax = xMax;
  frame.yMax = yMax;
  const double plotWidth = static_cast<double>(frame.width) - frame.right - frame.left;
  const double plotHeight = static_cast<double>(frame.height) - frame.bottom - frame.top;
  frame.xUnits = (static_cast<double>(xMax) - xMin) / plotWidth;
  frame.yUnits = (static_cast<double>(yMax) - yMin) / plotHeight;
}

}  // namespace vekmath

using vekmath::drawTarget;

DLL_EXPORT void WINAPI SetDrawTarget(HWND window, HDC dc) {
  vekmath::DrawTarget& t = drawTarget();
  t.window = window;
  t.frame.dc = dc;
  RECT r{};
  // A null window or a failed GetWindowRect gives a 0x0 frame.
  if (window == nullptr || !GetWindowRect(window, &r)) r = RECT{0, 0, 0, 0};
  t.frame.width = r.right - r.left;
  t.frame.height = r.bottom - r.top;
  t.labelFont = vekmath::labelFont();
  t.textTemplate = vekmath::fontTemplate();
  // The text template is the shared template with its height replaced by kTextFontHeight.
  t.textTemplate.lfHeight = vekmath::kTextFontHeight;
  t.recompute();
}

DLL_EXPORT void WINAPI SetDrawArea(LONG left, LONG right, LONG top, LONG bottom) {
  vekmath::DrawTarget& t = drawTarget();
  t.frame.left = left;
  t.frame.right = right;
  t.frame.top = top;
  t.frame.bottom = bottom;
  // Every setter ends in recompute, so the scales follow the latest target, area and range in any
  // call order.
  t.recompute();
}

DLL_EXPORT void WINAPI SetDrawRange(FLOAT xMin, FLOAT yMin, FLOAT xMax, FLOAT yMax) {
  vekmath::DrawTarget& t = drawTarget();
  t.xMin = xMin;
  t.yMin = yMin;
  t.xMax = xMax;
  t.yMax = yMax;
  t.recompute();
}

DLL_EXPORT void WINAPI SetPen(LONG style, LONG colour) {
  drawTarget().penStyle = style;
  drawTarget().penColour = colour;
}

DLL_EXPORT void WINAPI SetPen2(LONG style, LONG colour, LONG width) {
  SetPen(style, colour);
  drawTarget().penWidth = width;
}
