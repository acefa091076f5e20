// Where the boxes of a channel row go. A row keeps its arrangement: a title
// column, then six columns of boxes on three lines; the sizes follow the
// font, so that every box shows its column's widest text and a line of text
// whole, whatever font the desktop gives the form.
#pragma once
#include <QRect>
#include <QString>
#include <QWidget>
#include <array>

namespace orvane::forms {

class RowGrid {
 public:
  static constexpr int kColumns = 6;
  // Measured for the line edits and labels of this widget's font and style,
  // each column as wide as its widest text needs.
  static RowGrid For(const QWidget& form, const std::array<QString, kColumns>& widest);

  // A box in a column (0 to 5) and a line (0 to 2), spanning this many
  // columns; boxes touch and never overlap.
  QRect Box(int column, int line, int span = 1) const;
  // The row title and the comment caption, left of the first column.
  QRect Title(int line) const;
  int LineHeight() const { return lineHeight_; }
  // A row's width, and the height its three lines need.
  int RowWidth() const;
  int RowNeeds() const { return 3 * lineHeight_; }

 private:
  int titleWidth_ = 0;
  std::array<int, kColumns + 1> lefts_{};  // and the right end of the last
  int lineHeight_ = 0;
};

// How rows share the height they are shown in: each gets an equal part, at
// least what its three lines need; what they then take together (at least
// the height shown) scrolls when it is more than the height shown.
struct RowSpread {
  double rowHeight = 0;
  int height = 0;
  int Top(int row) const { return static_cast<int>(rowHeight * row); }
  int Height(int row) const { return Top(row + 1) - Top(row); }
};
RowSpread SpreadRows(int shownHeight, int rows, int rowNeeds);

}  // namespace orvane::forms
