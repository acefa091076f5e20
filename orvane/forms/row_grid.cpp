#include "row_grid.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace orvane::forms {
namespace {

// As the form was drawn: the titles 30 twips in, the first column at 705
// twips (at 96 dpi, 15 twips a pixel), and 60 twips of room after the last.
constexpr int kTitleLeft = 2;
constexpr int kFirstColumn = 47;
constexpr int kRowEndRoom = 4;

// The room a line edit takes around its line of text: its frame, and the
// margins it keeps inside it (2 pixels beside the text, 1 above and below,
// and 1 for the cursor after the text).
QSize LineEditRoom(const QWidget& form) {
  QLineEdit box;
  box.setFont(form.font());
  QStyleOptionFrame frame;
  frame.initFrom(&box);
  frame.rect = QRect(0, 0, 100, 100);
  frame.lineWidth = form.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &box);
  const QRect text = form.style()->subElementRect(QStyle::SE_LineEditContents, &frame, &box);
  return {100 - text.width() + 2 * 2 + 1, 100 - text.height() + 2 * 1};
}

}  // namespace

RowGrid RowGrid::For(const QWidget& form, const std::array<QString, kColumns>& widest) {
  const QFontMetrics fm(form.font());
  const QSize room = LineEditRoom(form);
  RowGrid g;
  g.lineHeight_ = fm.height() + room.height();
  g.titleWidth_ = std::max({kFirstColumn - kTitleLeft, fm.horizontalAdvance(QStringLiteral("32CH")) + 2,
                            fm.horizontalAdvance(QString::fromUtf8("ｺﾒﾝﾄ")) + 2});
  g.lefts_[0] = kTitleLeft + g.titleWidth_;
  for (int c = 0; c < kColumns; ++c) g.lefts_[c + 1] = g.lefts_[c] + fm.horizontalAdvance(widest[c]) + room.width();
  return g;
}

QRect RowGrid::Box(int column, int line, int span) const {
  return {lefts_[column], line * lineHeight_, lefts_[column + span] - lefts_[column], lineHeight_};
}

QRect RowGrid::Title(int line) const { return {kTitleLeft, line * lineHeight_, titleWidth_, lineHeight_}; }

int RowGrid::RowWidth() const { return lefts_[kColumns] + kRowEndRoom; }

RowSpread SpreadRows(int shownHeight, int rows, int rowNeeds) {
  RowSpread s;
  s.height = std::max(1, shownHeight);
  if (rows <= 0) return s;
  s.rowHeight = std::max(static_cast<double>(s.height) / rows, static_cast<double>(rowNeeds));
  s.height = std::max(s.height, s.Top(rows));
  return s;
}

}  // namespace orvane::forms
