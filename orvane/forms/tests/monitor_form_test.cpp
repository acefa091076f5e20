/*
 * Tests of the monitor form, each run on a FormTest fixture that writes Init.ini into a temporary
 * program folder, opens and closes forms, and records every board call in `fake`. A test names a
 * board model, opens the form, drives it with QTest keys and clicks or with setText, then checks
 * the logged calls, the caption, the boxes' text, the trace parameters or the layout. A run
 * started by a shortcut, a click or RunAcquisition finishes before the call returns, ended by
 * StopAfter or by the `onReadBlock` hook, so checks after it see an idle form. Layout tests
 * compare Qt geometry with the native window rectangle from GetWindowRect, which the plot library
 * scales by. Open and Close may repeat in one test, and settings saved at one close come back at
 * the next open.
 */
#include <winuser.h>

#include <QApplication>
#include <QSignalSpy>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include "support/form_fixture.h"

namespace orvane::forms {
namespace {

using testing::FormTest;

// isVisibleTo counts a row as shown when it would be visible once the form is, so the count does
// not depend on the form being on screen.
int VisibleRows(FrmMonitor& f) {
  int n = 0;
  for (QWidget* row : f.Picture3) n += row->isVisibleTo(&f) ? 1 : 0;
  return n;
}

// The fake logs each call as its name and arguments; there is one SetTestSine per channel, the
// 16th carrying 16 and 15.
TEST_F(FormTest, StartsOnTheSimulatedBoardNamedInInitIni) {
  WriteInit("DEBUG", "Dev3");
  FrmMonitor& f = Open();
  EXPECT_EQ(f.Board().BoardTypeIndex(), -1);
  EXPECT_EQ(f.ChannelCount(), 16);
  EXPECT_EQ(VisibleRows(f), 16);
  EXPECT_EQ(fake.CallsOf("SelectBoard"), std::vector<std::string>{"SelectBoard -1 1 20"});
  EXPECT_EQ(fake.CallsOf("SetTestSine").size(), 16u);
  EXPECT_EQ(fake.CallsOf("SetTestSine").back(), "SetTestSine 16 15");
  EXPECT_EQ(f.windowTitle(), "ORVANE");
  EXPECT_EQ(f.txtCnt->text(), "0");
  EXPECT_FALSE(f.IsACQ());
  EXPECT_EQ(f.txtCalAD[0]->text(), "31100");
  EXPECT_EQ(f.txtName[4]->text(), "5CH");
  EXPECT_EQ(f.Settings().span, 5000);
  // Entry 31 exists on a 16-channel board, so the trace table is indexed past the shown rows.
  EXPECT_EQ(f.Traces()[31].referenceStep, 0x4000);
}

// With no Init.ini the board gets index 27, 8 channels and the device name Dev1 in the call, where
// the DEBUG board gets 20.
TEST_F(FormTest, MissingInitIniGivesTheDefaultModelAndDevice) {
  FrmMonitor& f = Open();
  EXPECT_EQ(f.Board().BoardTypeIndex(), 27);
  EXPECT_EQ(f.ChannelCount(), 8);
  EXPECT_EQ(VisibleRows(f), 8);
  EXPECT_EQ(fake.CallsOf("SelectBoard"), std::vector<std::string>{"SelectBoard 27 1 Dev1"});
}

// An unknown model string falls back to index 0 and a 16-channel board.
TEST_F(FormTest, UnknownModelSelectsTheFirstType) {
  WriteInit("ni-usb-6001-s");
  FrmMonitor& f = Open();
  EXPECT_EQ(f.Board().BoardTypeIndex(), 0);
  EXPECT_EQ(f.ChannelCount(), 16);
  EXPECT_EQ(fake.CallsOf("SelectBoard"), std::vector<std::string>{"SelectBoard 0 1 20"});
}

// Each board opens and closes its own form, so nothing from the first carries into the second.
TEST_F(FormTest, ABoardWithoutChannelsRefusesTheRunByName) {
  for (const char* board : {"NI-USB-6218-D", "NI-USB-6218-S"}) {
    SCOPED_TRACE(board);
    const QString refusal = QStringLiteral("cannot record %1: it has no channels").arg(QLatin1String(board));
    WriteInit(board);
    FrmMonitor& f = Open();
    EXPECT_EQ(VisibleRows(f), 0);
    EXPECT_EQ(f.LastMessage(), refusal);
    // Guidance is cleared first, so a refusal seen after the click comes from the click, not from
    // the load.
    f.ClearGuidance();
    QTest::mouseClick(f.cmd取込開始, Qt::LeftButton);
    EXPECT_TRUE(fake.CallsOf("SetupSampling").empty());
    EXPECT_FALSE(QDir(folder.file("CSV")).exists());
    EXPECT_EQ(f.LastMessage(), refusal);
    EXPECT_FALSE(f.IsACQ());
    Close();
  }
}

// The caption is one line: a message of several shows each of them, in order.
TEST_F(FormTest, AMessageOfSeveralLinesShowsEveryLineInTheCaption) {
  // In the third case the leading line break, the "\r\r\n" and the line of two spaces all
  // disappear, leaving "first / last".
  const struct {
    const char *text, *shown;
  } kCases[] = {{"one line", "one line"},
                {"エラーコード = 0x1d73\nエラー内容 = DLLがロードできません。\r\n確認してください。\n",
                 "エラーコード = 0x1d73 / エラー内容 = DLLがロードできません。 / 確認してください。"},
                {"\r\nfirst\r\r\n  \nlast", "first / last"}};
  FrmMonitor& f = Open();
  for (const auto& c : kCases) {
    f.Guidance(QString::fromUtf8(c.text));
    // The caption carries the "ORVANE : " prefix; LastMessage holds the joined lines alone.
    EXPECT_EQ(f.windowTitle().toStdString(), std::string("ORVANE : ") + c.shown);
    EXPECT_EQ(f.LastMessage().toStdString(), c.shown);
  }
}

// A board with no device behind it would run and write an empty file.
TEST_F(FormTest, ABoardWithoutADeviceRefusesTheRunByName) {
  const struct {
    const char* board;
    bool records;
  } rows[] = {{"RS58-29-PCI_N", false}, {"RT47-3-PM", false}, {"WZ-9KV-TRACER", false}, {"DEBUG", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.board);
    // Clearing the log per board makes the SetupSampling check count this board's calls only.
    fake.calls.clear();
    WriteInit(row.board);
    FrmMonitor& f = Open();
    StopAfter(1);
    // Ctrl+S in a row box starts the run, which has ended by the time keyClick returns, as the
    // IsACQ check shows.
    QTest::keyClick(f.txtName[0], Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fake.CallsOf("SetupSampling").empty(), !row.records);
    EXPECT_EQ(QDir(folder.file("CSV")).entryList(QDir::Files).size(), row.records ? 1 : 0);
    EXPECT_EQ(f.LastMessage(), row.records ? QString() : QStringLiteral("cannot record %1: no device serves it").arg(row.board));
    EXPECT_FALSE(f.IsACQ());
    Close();
  }
}

// Shift and plain keys type into the box: the selected text gives way to "S", then "q" and "Q"
// follow, giving "SqQ".
TEST_F(FormTest, ShortcutsNeedCtrlOrAlt) {
  WriteInit("DEBUG");
  FrmMonitor& f = Open();
  f.txtName[0]->setFocus();
  f.txtName[0]->selectAll();
  QTest::keyClick(f.txtName[0], 'S', Qt::ShiftModifier);
  EXPECT_TRUE(fake.CallsOf("StartSampling").empty());
  EXPECT_EQ(f.txtName[0]->text(), "S");
  QTest::keyClick(f.txtName[0], 'q');
  EXPECT_EQ(quits, 0);
  QTest::keyClick(f.txtName[0], 'Q', Qt::ShiftModifier);
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(f.txtName[0]->text(), "SqQ");
  // Ctrl+E only stops a run; with none going, the stop box stays unticked.
  QTest::keyClick(f.txtName[0], Qt::Key_E, Qt::ControlModifier);  // idle: nothing
  EXPECT_EQ(f.chk終了->checkState(), Qt::Unchecked);
  QTest::keyClick(f.txtName[0], Qt::Key_Q, Qt::AltModifier);
  EXPECT_EQ(quits, 1);
}

TEST_F(FormTest, DuringARunStartAndQuitDoNothingAndCtrlEStops) {
  WriteInit("DEBUG");
  FrmMonitor& f = Open();
  int starts = 0;
  // The hook fires inside each block read: the start and quit shortcuts pressed there must not
  // start a second run or quit, and Alt+E during block 1 ends the run after two blocks.
  fake.onReadBlock = [&](LONG block) {
    QTest::keyClick(f.txtCalAD[0], Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(f.txtCalAD[0], Qt::Key_Q, Qt::ControlModifier);
    starts = static_cast<int>(fake.CallsOf("StartSampling").size());
    if (block == 1) QTest::keyClick(f.txtCalAD[0], Qt::Key_E, Qt::AltModifier);
  };
  QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(fake.blocksRead, 2);
  EXPECT_EQ(f.txtCalAD[0]->text(), "31100");  // the shortcuts never typed into the box
  EXPECT_FALSE(f.IsACQ());
}

TEST_F(FormTest, UpAndDownWrapAmongTheShownRows) {
  // Up from row 0 wraps to row 7, the last shown row, not to row 31.
  FrmMonitor& f = Open();  // 8 channels of 32 rows
  f.txtUnit[0]->setFocus();
  QTest::keyClick(f.txtUnit[0], Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), f.txtUnit[7]);
  QTest::keyClick(f.txtUnit[7], Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), f.txtUnit[0]);
  QTest::keyClick(f.txtUnit[0], Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), f.txtUnit[1]);
  // Text boxes ignore the modifier and move too.
  QTest::keyClick(f.txtUnit[1], Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), f.txtUnit[0]);
}

TEST_F(FormTest, EnterWalksTheRowInReadingOrder) {
  FrmMonitor& f = Open();
  // Twelve Returns walk row 2's boxes across its three lines and come back to the first, which is
  // why txtRangeMax appears at both ends.
  const RowArray* order[] = {&f.txtRangeMax, &f.txtCalAD, &f.txtName, &f.DisplayLimitA, &f.txtR,
                             &f.txtRangeMin, &f.txtBaseAD, &f.txtUnit, &f.txtG, &f.txtコメント,
                             &f.DisplayLimitB, &f.txtB, &f.txtRangeMax};
  (*order[0])[2]->setFocus();
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), (*order[i])[2]) << "step " << i;
  }
}

// A number too large for a double converts to nothing, as letters do; the
// largest of either sign still steps.
TEST_F(FormTest, ModifiedArrowsStepNumbersOnly) {
  // "&H" followed by 17 F digits is a hex literal wider than 64 bits.
  const QString past64Bits = "&H" + QString(17, 'F');
  const struct {
    RowArray FrmMonitor::*boxes;
    QString text;
    Qt::Key key;
    Qt::KeyboardModifier modifier;
    QString after;
  } kCases[] = {
      {&FrmMonitor::txtCalAD, "31100", Qt::Key_Up, Qt::ShiftModifier, "31101"},
      {&FrmMonitor::txtBaseAD, "-140", Qt::Key_Down, Qt::ControlModifier, "-141"},
      {&FrmMonitor::txtRangeMax, "abc", Qt::Key_Up, Qt::ShiftModifier, "abc"},
      {&FrmMonitor::txtRangeMin, "1e400", Qt::Key_Up, Qt::ShiftModifier, "1e400"},
      {&FrmMonitor::txtR, "3d767", Qt::Key_Down, Qt::AltModifier, "3d767"},
      {&FrmMonitor::txtG, "13.4028235E+380", Qt::Key_Up, Qt::ControlModifier, "13.4028235E+380"},
      {&FrmMonitor::txtB, "1e309", Qt::Key_Down, Qt::ShiftModifier, "1e309"},
      {&FrmMonitor::DisplayLimitA, past64Bits, Qt::Key_Up, Qt::AltModifier, past64Bits},
      {&FrmMonitor::DisplayLimitB, "-1.7976931348623157E+308", Qt::Key_Up, Qt::ShiftModifier, "-1.79769313486232e+308"},
      {&FrmMonitor::txtCalAD, "1.7976931348623157E+308", Qt::Key_Down, Qt::ShiftModifier, "1.79769313486232e+308"},
      {&FrmMonitor::txtBaseAD, "&HFFFFFFFFFFFFFFFF", Qt::Key_Down, Qt::ShiftModifier, "1.84467440737096e+19"},
  };
  // The largest doubles step and are shown with 15 significant digits: -1.7976931348623157E+308
  // plus 1 becomes "-1.79769313486232e+308", and "&HFFFFFFFFFFFFFFFF" is read as
  // 18446744073709551615, so minus 1 shows as "1.84467440737096e+19".
  FrmMonitor& f = Open();
  for (const auto& c : kCases) {
    // Every case uses row 1, so the rows' presets play no part.
    QLineEdit* box = (f.*c.boxes)[1];
    box->setText(c.text);
    QTest::keyClick(box, c.key, c.modifier);
    EXPECT_EQ(box->text(), c.after) << c.text.toStdString();
  }
}

// A colour packs R + 256·G + 65536·B: row 1's G of 120 gives 30720, and row 2's B of 255 gives
// 16711680.
TEST_F(FormTest, ColourPresetsAndClampedComponents) {
  WriteInit("DEBUG");
  FrmMonitor& f = Open();
  QTest::mouseClick(f.lblRGB, Qt::LeftButton);
  EXPECT_EQ(f.txtR[0]->text(), "255");
  EXPECT_EQ(f.txtG[1]->text(), "120");
  EXPECT_EQ(f.txtB[2]->text(), "255");
  EXPECT_EQ(f.Traces()[0].colour, 255);
  EXPECT_EQ(f.Traces()[1].colour, 120 * 256);
  EXPECT_EQ(f.Traces()[2].colour, 255 * 65536);
  EXPECT_EQ(f.Traces()[3].colour, 0);
  // setText alone updates the trace; "300" is clamped to 255, giving 65280 rather than carrying
  // into blue.
  f.txtG[3]->setText("300");
  EXPECT_EQ(f.Traces()[3].colour, 255 * 256);  // clamped, not bled into blue
  f.txtG[3]->setText("-1");
  EXPECT_EQ(f.Traces()[3].colour, 255 * 256);  // an error keeps the colour
  f.txtG[3]->setText("x");
  EXPECT_EQ(f.Traces()[3].colour, 255 * 256);
}

// Each setText recomputes the gain and offset at once; a limit too large for them leaves both as
// they were.
TEST_F(FormTest, AnOverflowingDisplayLimitKeepsTheTrace) {
  FrmMonitor& f = Open();
  f.DisplayLimitA[0]->setText("5");
  const TraceParams before = f.Traces()[0];
  EXPECT_NE(before.gain, 1.0f);
  f.DisplayLimitA[0]->setText("1E+30");
  EXPECT_EQ(f.Traces()[0].gain, before.gain);
  EXPECT_EQ(f.Traces()[0].offset, before.offset);
  f.DisplayLimitA[0]->setText("-10");  // equal limits: a flat trace
  EXPECT_EQ(f.Traces()[0].gain, 0.0f);
}

TEST_F(FormTest, RowsShareThePlotHeightAndTheFormKeepsItsMinimum) {
  WriteInit("NI-USB-6008-D");  // 4 channels
  FrmMonitor& f = Open();
  ASSERT_EQ(f.ChannelCount(), 4);
  f.resize(1000, 900);
  QApplication::processEvents();
  // The row panel beside the plot takes the plot's height, and four rows share it, each a quarter
  // within a pixel.
  const int plot = f.Picture1->height();
  EXPECT_EQ(f.Picture2->height(), plot);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.Picture3[i]->height(), plot / 4.0, 1.0);
    EXPECT_NEAR(f.Picture3[i]->y(), i * plot / 4.0, 1.0);
    EXPECT_EQ(f.DisplayLimitB[i]->y(), f.txtコメント[i]->y());  // on its row's third line
  }
  // The plot lies right of the rows and reaches to 270 twips from the edge.
  const int plotLeft = f.Picture1->mapTo(&f, QPoint()).x();
  EXPECT_GT(plotLeft, f.Picture2->mapTo(&f, QPoint()).x() + f.Picture2->width());
  // At 15 twips a pixel, 270 twips is 18 pixels, so the plot ends at x = 982 on a 1000-pixel form.
  EXPECT_EQ(plotLeft + f.Picture1->width(), 1000 - 270 / 15);
  // The library scales the traces by the plot window's rectangle.
  RECT r{};
  // The library draws into the native window, so its rectangle must match the Qt size exactly.
  ASSERT_TRUE(GetWindowRect(f.Picture1->hWnd(), &r));
  EXPECT_EQ(r.right - r.left, f.Picture1->width());
  EXPECT_EQ(r.bottom - r.top, plot);
  f.resize(1000, 300);
  QTest::qWait(20);
  // 13410 twips is 894 pixels: asking for 300 leaves the form at its minimum height.
  EXPECT_EQ(f.height(), 13410 / 15);
}

// Beyond 16 rows every row keeps the height of its three lines and the rows
// scroll: each box of all 32 rows can be read and reached.
TEST_F(FormTest, ThirtyTwoRowsKeepTheirBoxesAndScroll) {
  // With 32 rows no row may overlap the one above, and every box stays inside its row.
  WriteInit("RQE-73-58-9-CB-L");
  FrmMonitor& f = Open();
  ASSERT_EQ(f.ChannelCount(), 32);
  QApplication::processEvents();
  for (int i = 0; i < 32; ++i) {
    QWidget* row = f.Picture3[i];
    if (i > 0) {
      EXPECT_GT(row->y(), f.Picture3[i - 1]->geometry().bottom()) << "row " << i;
    }
    for (QLineEdit* box : row->findChildren<QLineEdit*>())
      EXPECT_TRUE(row->rect().contains(box->geometry())) << "row " << i << " " << box->objectName().toStdString();
    EXPECT_GT(f.DisplayLimitB[i]->y(), f.DisplayLimitA[i]->geometry().bottom()) << "row " << i;
  }
  f.txtRangeMin[30]->setFocus();
  QTest::keyClick(f.txtRangeMin[30], Qt::Key_Down);
  ASSERT_EQ(QApplication::focusWidget(), f.txtRangeMin[31]);
  // Moving focus to the last row scrolls it fully into view: its whole rectangle is visible.
  EXPECT_EQ(f.txtRangeMin[31]->visibleRegion().boundingRect(), f.txtRangeMin[31]->rect());
}

// Whether a box shows the whole of this text: its text area, inside the
// frame and the two-pixel margins a line edit keeps, holds the text, the
// cursor after it and a line of the font.
bool ShowsWhole(const QLineEdit* box, const QString& text) {
  QStyleOptionFrame frame;
  frame.initFrom(box);
  frame.rect = box->rect();
  // initFrom leaves lineWidth unset; filling in the style's frame width lets the contents
  // rectangle exclude the frame.
  frame.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box);
  const QRect area = box->style()->subElementRect(QStyle::SE_LineEditContents, &frame, box);
  const QFontMetrics fm(box->font());
  return area.width() - 4 >= fm.horizontalAdvance(text) + 1 && area.height() >= fm.height();
}

// At the size the form opens with, every box of every shown row is whole,
// clear of its neighbours, wide enough for a live value, seen once scrolled
// to (16 rows are all seen at once), and the row sits beside its own trace
// band of the plot, as the library divides the plot's window.
TEST_F(FormTest, EveryRowShowsItsBoxesWholeBesideItsTrace) {
  // Stays null when no screen is 1000 pixels high, and that case then opens on the fixture's
  // default screen.
  QScreen* small = nullptr;  // 1000 pixels high: its 16 rows are all shown too
  for (QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().height() == 1000) small = s;
  const struct {
    const char* board;
    int channels;
    bool allShown;
    QScreen* screen;
  } kCases[] = {{"NI-USB-6008-D", 4, true, nullptr}, {"NI-USB-6008-S", 8, true, nullptr},
                {"WZ-9KV-TRACER", 9, true, nullptr}, {"DEBUG", 16, true, nullptr},
                {"DEBUG", 16, true, small},          {"RQE-73-58-9-CB-L", 32, false, nullptr}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.board) + (c.screen ? " on " + c.screen->name().toStdString() : ""));
    // The fixture's screen is set before Open, so the form opens on it.
    screen = c.screen;
    WriteInit(c.board);
    FrmMonitor& f = Open();
    ASSERT_EQ(f.ChannelCount(), c.channels);
    QApplication::processEvents();
    if (c.allShown) {
      EXPECT_EQ(f.rowsArea->verticalScrollBar()->maximum(), 0);
    }
    RECT plot{};
    ASSERT_TRUE(GetWindowRect(f.Picture1->hWnd(), &plot));
    ASSERT_EQ(plot.bottom - plot.top, f.Picture1->height());
    // Each channel owns an equal band of the plot; a 800-pixel plot with 16 channels gives bands
    // of 50, and row i's middle must fall in [50i, 50i + 50).
    const double band = static_cast<double>(f.Picture1->height()) / c.channels;
    for (int i = 0; i < c.channels; ++i) {
      QWidget* row = f.Picture3[i];
      const QList<QWidget*> pieces = row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
      // The row's boxes stay together on its three lines, however tall its band.
      QRect together;
      for (QWidget* piece : pieces) together |= piece->geometry();
      // However tall the band, the boxes stay within three box heights.
      EXPECT_LE(together.height(), 3 * f.txtName[i]->height()) << "row " << i;
      for (QWidget* piece : pieces) {
        const std::string name = piece->objectName().toStdString();
        EXPECT_TRUE(row->rect().contains(piece->geometry())) << "row " << i << " " << name;
        for (QWidget* other : pieces)
          EXPECT_TRUE(other == piece || !other->geometry().intersects(piece->geometry()))
              << "row " << i << " " << name << " under " << other->objectName().toStdString();
        auto* box = qobject_cast<QLineEdit*>(piece);
        if (!box) continue;
        // A live value may take the longest text of a single.
        const bool live = box == f.txt換算前[i] || box == f.txt換算後[i];
        EXPECT_TRUE(ShowsWhole(box, live ? "-1.1754944E-38" : "-9.975563")) << "row " << i << " " << name;
        const QPoint centre = box->mapTo(f.rowsArea->widget(), box->rect().center());
        // Margins of half the box plus one scroll the whole box into view around its centre.
        f.rowsArea->ensureVisible(centre.x(), centre.y(), box->width() / 2 + 1, box->height() / 2 + 1);
        EXPECT_EQ(box->visibleRegion().boundingRect(), box->rect()) << "row " << i << " " << name;
      }
      // The comment is laid over the first four columns of the last line.
      EXPECT_EQ(f.txtコメント[i]->x(), f.txtRangeMax[i]->x()) << "row " << i;
      EXPECT_EQ(f.txtコメント[i]->geometry().right() + 1, f.DisplayLimitB[i]->x()) << "row " << i;
      // The row's middle is mapped into the plot's parent and measured from the plot's top, so it
      // compares directly with the bands.
      const int middle = row->mapTo(f.Picture1->parentWidget(), together.center()).y() - f.Picture1->y();
      EXPECT_GE(middle, band * i) << "row " << i;
      EXPECT_LT(middle, band * (i + 1)) << "row " << i;
    }
    Close();
  }
}

TEST_F(FormTest, AStoreThatCannotBeWrittenAtCloseIsReported) {
  // The folder stands where the settings file goes, so the save at close fails and the fixture
  // collects one warning naming the file.
  QDir().mkpath(folder.file("Debug/Property.ini"));  // a folder where the file should be
  Open();
  Close();
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains("Property.ini")) << warnings[0].toStdString();
}

TEST_F(FormTest, ClosingStopsTheBoardAndKeepsTheControlsForTheNextStart) {
  WriteInit("DEBUG");
  FrmMonitor& f = Open();
  f.txtName[2]->setText(QString::fromUtf8("圧力"));
  f.txt掃引時間->setText("2.5");
  f.txtR[15]->setText("17");
  f.chkCSVOut->setCheckState(Qt::Checked);
  Close();
  // Closing stops sampling and closes the board, each exactly once, before saving the controls.
  EXPECT_EQ(fake.CallsOf("StopSampling").size(), 1u);
  EXPECT_EQ(fake.CallsOf("CloseBoard").size(), 1u);
  ASSERT_TRUE(QFile::exists(folder.file("Debug/Property.ini")));
  // The second form reads the file the first wrote, including the UTF-8 name and the ticked CSV
  // box.
  FrmMonitor& again = Open();
  EXPECT_EQ(again.txtName[2]->text(), QString::fromUtf8("圧力"));
  EXPECT_EQ(again.txt掃引時間->text(), "2.5");
  EXPECT_EQ(again.txtR[15]->text(), "17");
  EXPECT_EQ(again.chkCSVOut->checkState(), Qt::Checked);
  EXPECT_EQ(again.txtCnt->text(), "0");  // cleared at load whatever was saved
  EXPECT_TRUE(warnings.isEmpty());
}

}  // namespace
}  // namespace orvane::forms

namespace orvane::forms {
namespace {

using testing::FormTest;

// The label naming a row box: in the box's column, on the heads' line that
// matches the box's line within the row (the RGB label starts the first).
QLabel* HeadOf(FrmMonitor& f, QLineEdit* box) {
  // A head lines up with the box's x, and its y is lblRGB's y plus the box's offset in its row;
  // the first such label wins, and nullptr means none lines up.
  for (QLabel* l : f.picPanel->findChildren<QLabel*>())
    if (l != f.lblRGB && l->x() == box->x() && l->y() == f.lblRGB->y() + box->y()) return l;
  return nullptr;
}

TEST_F(FormTest, EveryColumnHasItsHeadAboveItsBoxes) {
  WriteInit("DEBUG");
  FrmMonitor& f = Open();
  const struct {
    RowArray FrmMonitor::*boxes;
    const char* head;
  } kExpected[] = {{&FrmMonitor::txtRangeMax, "MAX"}, {&FrmMonitor::txtRangeMin, "MIN"},
                   {&FrmMonitor::txtCalAD, "AD"},      {&FrmMonitor::txtBaseAD, "OFFSET"},
                   {&FrmMonitor::txtName, "名前"},     {&FrmMonitor::txtUnit, "単位"},
                   {&FrmMonitor::txt換算前, "換算前"}, {&FrmMonitor::txt換算後, "換算後"},
                   {&FrmMonitor::DisplayLimitA, "レンジ"}};
  for (const auto& e : kExpected) {
    // Row 0's boxes line up with the heads.
    QLabel* head = HeadOf(f, (f.*e.boxes)[0]);
    ASSERT_NE(head, nullptr) << e.head;
    EXPECT_EQ(head->text(), QString::fromUtf8(e.head));
    // The heads stay in the panel, clear of the plot and the rows below.
    EXPECT_LE(head->geometry().bottom(), f.picPanel->height());
  }
}

// Only .CSV files are listed, in either case, sorted by name; notes.txt stays out.
TEST_F(FormTest, TheFileListShowsTheCsvFolderAtLoadAndAfterARun) {
  WriteInit("NI-USB-6008-D");
  folder.write("CSV/20240101_000000.CSV", "1,\r\n");
  folder.write("CSV/old.csv", "1,\r\n");
  folder.write("CSV/notes.txt", "x");
  FrmMonitor& f = Open();
  auto listed = [&f] {
    QStringList names;
    for (int i = 0; i < f.FileCSV->count(); ++i) names << f.FileCSV->item(i)->text();
    return names;
  };
  EXPECT_EQ(listed(), (QStringList{"20240101_000000.CSV", "old.csv"}));
  // StopAfter(0) ends the run at once, yet it still leaves a file named for the fixture's clock,
  // which then sorts between the two old names.
  StopAfter(0);
  f.RunAcquisition();
  EXPECT_EQ(listed(), (QStringList{"20240101_000000.CSV", "20250302_090507.CSV", "old.csv"}));
}

TEST_F(FormTest, TheAxesStyleRecordHoldsSixColoursOfThirtyTwoValues) {
  FrmMonitor& f = Open();
  const AxesStyle& a = f.AxesStyleRecord();
  // Packed as R + 256·G + 65536·B: the second entry is 14745568 and the third 12632319.
  const LONG expected[6] = {-1, 224 + 256 * 255 + 65536 * 224, 255 + 256 * 192 + 65536 * 192, 65536 * 127, -1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], expected[i]) << i;
  for (int i = 6; i < 32; ++i) EXPECT_EQ(a[i], 0) << i;
}

// Selection on focus arrives through the event loop, hence processEvents before checking it.
TEST_F(FormTest, EnteringARowBoxSelectsItsText) {
  WriteInit("DEBUG");
  FrmMonitor& f = Open();
  f.txtCalAD[2]->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(f.txtCalAD[2]->selectedText(), "31100");
  QTest::keyClicks(f.txtCalAD[2], "500");
  EXPECT_EQ(f.txtCalAD[2]->text(), "500");  // typing replaces the selection
  f.txtCalAD[2]->deselect();
  // After deselect, SelText selects all of "500" again: start 0, length 3.
  f.SelText(f.txtCalAD[2]);
  EXPECT_EQ(f.txtCalAD[2]->selectionStart(), 0);
  EXPECT_EQ(f.txtCalAD[2]->selectionLength(), 3);
}

}  // namespace
}  // namespace orvane::forms
