// The monitor recording serial unit A: Init.ini names the unit and COM3,
// COM3 is mapped to a simulated unit's pseudo-terminal, and the CSV file
// carries the unit's known signal through the real processing library.
#include <gtest/gtest.h>
#include <serialunit.h>

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>

#include "monitor_form.h"
#include "support/recorded_block.h"
#include "support/temp_folder.h"

namespace orvane::forms {
namespace {

using serialunit::Protocol;
using testing::ExpectRows;
using testing::ProgramFolder;
using testing::RecordFirstBlock;

constexpr int kChannels = 8;

class SerialRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("ORVANE_ROOT", root.path().toUtf8());
    const core::VekmathCalls& api = core::LoadedVekmath();
    if (!api.ReadBlock || !api.SetupSampling || !api.StartSampling)
      GTEST_SKIP() << "the processing library lacks " << core::MissingVekmathEntries();
    unit = std::make_unique<serialunit::SerialUnit>(serialunit::UnitOptions{Protocol::Commands, kChannels, 0});
    ASSERT_FALSE(unit->portPath().empty());
    QueueLines();
    qputenv("ORVANE_COM3", QByteArray::fromStdString(unit->portPath()));
    folder.write("Init.ini", "[ADBOARD]\r\nBoard=VADRIQUELMO-8VX\r\nDeviceName=COM3\r\n");
    FrmMonitor::Options options;
    options.programFolder = folder.path();
    options.now = [] { return QDateTime(QDate(2025, 6, 7), QTime(8, 9, 10)); };
    options.quit = [] {};
    form = std::make_unique<FrmMonitor>(std::move(options));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override {
    form.reset();
    qunsetenv("ORVANE_COM3");
  }
  // More lines than the run takes: the unit sends them once started.
  virtual void QueueLines() { unit->sendLines(10000); }

  // Line k's count of channel c, signed as the unit sends it, then the
  // row's calibration as it stands by default.
  static double Expected(int64_t k, int c) {
    return (serialunit::valueOf(Protocol::Commands, k, c) + 140.0) * 10.0 / 31100.0;
  }

  QTemporaryDir root;
  ProgramFolder folder;
  std::unique_ptr<serialunit::SerialUnit> unit;
  std::unique_ptr<FrmMonitor> form;
};

TEST_F(SerialRecord, CsvRowsCarryTheUnitsLines) {
  ASSERT_EQ(form->ChannelCount(), kChannels);
  ExpectRows(RecordFirstBlock(*form, folder, "CSV/20250607_080910.CSV"), 2000, kChannels,
             [](int64_t k, int c) { return Expected(k, c); });
  // The unit was started once and told ten times to stop. The last stop
  // may still be on its way through the terminal when the run ends.
  constexpr std::size_t kCommands = 12 + 10 * 11;
  EXPECT_TRUE(unit->waitUntilReceived(kCommands, 10000)) << unit->received().size();
  EXPECT_EQ(unit->received().substr(0, 12), std::string("START     \r\0", 12));
  EXPECT_EQ(unit->received().size(), kCommands);
}

// A unit unplugged after the first block: the run ends with the port's
// message instead of waiting on the silent port until a stop.
TEST_F(SerialRecord, AUnitThatGoesAwayEndsTheRunWithThePortsMessage) {
  QObject::connect(form->txtCnt, &QLineEdit::textChanged, form.get(), [this](const QString& t) {
    if (t.toInt() == 1) unit->unplug();
  });
  // Gives up on a run that never fails, so the test ends either way.
  QTimer::singleShot(10000, form.get(), [this] { form->chk終了->setCheckState(Qt::Checked); });
  form->RunAcquisition();
  EXPECT_TRUE(form->LastMessage().contains(QStringLiteral("753b"))) << form->LastMessage().toStdString();
  EXPECT_FALSE(form->IsACQ());
}

// The unit swings channel 0 between -4,000 and +4,000 counts, line by line;
// row 1 spans its 13-bit counts, -4,096 to +4,096, with -10 to +10.
class SerialFullScale : public SerialRecord {
 protected:
  static constexpr int kSwing = 4000;
  void QueueLines() override {
    for (int k = 0; k < 3000; ++k) {
      std::string line = std::to_string(k % 2 == 0 ? kSwing : -kSwing);
      for (int c = 1; c < kChannels; ++c) line += ",0";
      unit->sendText(line + "\r\n");
    }
  }
};

TEST_F(SerialFullScale, KnownCountsAreDrawnAndConvertedAtFullScale) {
  form->txtRangeMax[0]->setText("10");
  form->txtRangeMin[0]->setText("0");
  form->txtCalAD[0]->setText("4096");
  form->txtBaseAD[0]->setText("0");
  form->DisplayLimitA[0]->setText("10");
  form->DisplayLimitB[0]->setText("-10");
  // A colour no other trace or grid line has.
  form->txtR[0]->setText("0");
  form->txtG[0]->setText("200");
  form->txtB[0]->setText("100");
  const double value = kSwing * 10.0 / 4096.0;
  ExpectRows(RecordFirstBlock(*form, folder, "CSV/20250607_080910.CSV"), 2000, kChannels,
             [value](int64_t k, int c) { return c > 0 ? 140.0 * 10.0 / 31100.0 : k % 2 == 0 ? value : -value; });
  EXPECT_FLOAT_EQ(form->Traces()[0].gain, 1.0f);
  EXPECT_EQ(form->Traces()[0].offset, 0);
  // The trace reaches from 4,000/4,096 of the band's upper half to as far
  // below its middle.
  if (!core::LoadedVekmath().DrawWaveGraph) return;
  const QImage plot = form->Picture1->surfaceImage();
  ASSERT_FALSE(plot.isNull());
  const int band = plot.height() / kChannels;
  int top = band, bottom = -1;
  for (int y = 0; y < band; ++y)
    for (int x = 0; x < plot.width(); ++x)
      if (plot.pixel(x, y) == qRgb(0, 200, 100)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(bottom, top) << "no trace in the band";
  EXPECT_GE(bottom - top + 1, band * kSwing / 4096 - 2) << "band of " << band << " pixels";
}

}  // namespace
}  // namespace orvane::forms
