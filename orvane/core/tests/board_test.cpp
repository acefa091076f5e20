/*
 * Tests Board against RecordingVekmath, which replaces the processing library's board, sine,
 * calibration and grid calls with recorders. CoreBoardTest adds a fresh folder and an Init.ini
 * writer. The tests cover table lookups and their range errors, the model-name lookup, data
 * format, the default model, the selection calls and their buffer, and the device lists.
 */
#include "core/board.h"

#include <gtest/gtest.h>
#include <winbase.h>

#include <algorithm>
#include <cstdlib>

#include "acquisition/board_table.h"
#include "core/ini_file.h"
#include "core/toolkit.h"
#include "core/vekmath_calls.h"
#include "support/core_fixture.h"

namespace orvane::core {
namespace {

using testing::RecordingVekmath;

class CoreBoardTest : public testing::CoreTest {
 protected:
  std::string WriteInit(const std::string& body) {
    std::string path = dir_ + "/Init.ini";
    WriteFile(path, body);
    return path;
  }
};

// -2 and 35 are the first codes outside the table on each side. Code 29 really does have 0
// channels, and code 16's pattern is the COM wildcard.
TEST(CoreBoardTable, CodesOutsideTheTableRaise) {
  RecordingVekmath vk;
  Board board;
  EXPECT_THROW(board.ResolutionBits(-2), ToolkitError);
  EXPECT_THROW(board.DigitalFlag(35), ToolkitError);
  EXPECT_EQ(board.ChannelCount(29), 0);
  EXPECT_EQ(board.DeviceName(16), "\\\\.\\COM*");
}

// The monitor refuses a run on exactly the codes the processing library
// serves with nothing: a family the library gains is recorded at once.
TEST(CoreBoardTable, TheCodesThatRecordAreTheLibrarysCodesWithADevice) {
  // groupOf comes from the acquisition side's own table. The two sides must agree on which codes
  // have no device.
  for (int32_t code = kFirstBoardType; code <= kLastBoardType; ++code) {
    const vekmath::BoardGroup group = vekmath::groupOf(code);
    EXPECT_EQ(IsRecordable(code), group != vekmath::BoardGroup::None && group != vekmath::BoardGroup::NoBackEnd)
        << "code " << code;
  }
}

TEST(CoreBoardTable, EveryModelNameMapsBackToItsCode) {
  RecordingVekmath vk;
  Board board;
  // Starts at 0 because code -1 maps from "DEBUG", which OpeningDebugSetsUpSixteenTestSines tests
  // separately.
  for (int32_t code = 0; code <= kLastBoardType; ++code) {
    const char* model = BoardTypeRow(code).modelName;
    if (*model != '\0') {
      EXPECT_EQ(board.GetBoardType(model), code) << model;
    }
  }
  EXPECT_EQ(board.GetBoardType("ni-usb-6001-s"), 0);
  EXPECT_EQ(board.GetBoardType(""), 0);
  EXPECT_EQ(board.GetBoardType("NI-USB-6001-S "), 0);
  // The lookups must not have set up any test sines.
  EXPECT_TRUE(vk->sines.empty());
}

// The lookup alone sets nothing up; opening the simulated board does.
TEST_F(CoreBoardTest, OpeningDebugSetsUpSixteenTestSines) {
  RecordingVekmath vk;
  Board board;
  EXPECT_EQ(board.GetBoardType("DEBUG"), -1);
  EXPECT_EQ(board.ResolutionBits(-1), 16);
  EXPECT_EQ(board.ChannelCount(-1), 16);
  EXPECT_TRUE(vk->sines.empty());
  board.OpenFromIni(WriteInit("[ADBOARD]\r\nBoard=DEBUG\r\n"));
  ASSERT_EQ(vk->sines.size(), 16u);
  // Sine i has cycles i + 1, 10000 points, and channel i: channel 0 gets 1 cycle and channel 15
  // gets 16.
  for (LONG i = 0; i < 16; ++i) EXPECT_EQ(vk->sines[static_cast<size_t>(i)], (std::array<LONG, 3>{i + 1, 10000, i}));
}

TEST(CoreBoardTable, DataFormatIsSignedOnlyForThreeTypes) {
  RecordingVekmath vk;
  Board board;
  // The vector starts with one stale entry, so a size of 32 shows the call replaces the contents
  // instead of appending.
  std::vector<int32_t> format{7};
  for (int32_t code = kFirstBoardType; code <= kLastBoardType; ++code) {
    board.SetBoardTypeIndex(code);
    board.GetADDataFormat_Signed_Unsigned(format);
    ASSERT_EQ(format.size(), 32u);
    int32_t want = (code == 16 || code == 33 || code == 34) ? 1 : 0;
    EXPECT_EQ(std::count(format.begin(), format.end(), want), 32) << code;
  }
}

TEST_F(CoreBoardTest, NoInitFileGivesTheDefaultModel) {
  RecordingVekmath vk;
  SetIniPath("previous.ini");
  Board board;
  board.OpenFromIni(dir_ + "/Init.ini");
  // With no file, the default model NI-USB-6001-S is used: code 27, 14 bits, 8 channels.
  EXPECT_EQ(board.BoardTypeIndex(), 27);
  EXPECT_EQ(board.ResolutionBits(board.BoardTypeIndex()), 14);
  EXPECT_EQ(board.ChannelCount(board.BoardTypeIndex()), 8);
  EXPECT_EQ(board.CurrentDeviceName(), "Dev1");
  EXPECT_EQ(GetIniPath(), "previous.ini");
  ASSERT_EQ(vk->selects.size(), 1u);
  EXPECT_EQ(vk->selects[0].type, 27);
  EXPECT_EQ(vk->selects[0].value, 1);
  EXPECT_EQ(vk->selects[0].name, "Dev1");
  // "Dev1" takes 4 bytes, leaving 84 zero bytes in the 88-byte buffer.
  EXPECT_EQ(vk->selects[0].zeroTail, 84u);  // the whole 88-byte buffer, zero-padded
  SetIniPath("");
}

TEST_F(CoreBoardTest, LowCodesSelectWithTwentyWhateverTheName) {
  // Codes -1, 0, 3 and the unknown name (which maps to 0) all pass "20" to the library. The stored
  // device name stays at the INI's XAN001.
  for (const char* model : {"DEBUG", "RT47-83K-PCI-M", "RS58-29K-PCI-NJ", "junk"}) {
    RecordingVekmath vk;
    Board board;
    board.OpenFromIni(WriteInit(std::string("[ADBOARD]\r\nBoard=") + model + "\r\nDeviceName=XAN001\r\n"));
    ASSERT_EQ(vk->selects.size(), 1u) << model;
    EXPECT_EQ(vk->selects[0].name, "20") << model;
    EXPECT_EQ(board.CurrentDeviceName(), "XAN001");
  }
}

TEST_F(CoreBoardTest, TheNameTheLibraryLeavesBecomesTheDeviceName) {
  RecordingVekmath vk;
  vk->rewriteName = "Dev2";
  Board board;
  // The text after ';' is not part of the model, since the type comes out as 12. The recorder
  // writes Dev2 into the buffer, and that becomes the device name.
  board.OpenFromIni(WriteInit("[ADBOARD]\r\nBoard=NI-USB-6008-D ; the small one\r\nDeviceName=Dev1\r\n"));
  EXPECT_EQ(board.BoardTypeIndex(), 12);
  EXPECT_EQ(vk->selects.at(0).name, "Dev1");
  EXPECT_EQ(board.CurrentDeviceName(), "Dev2");

  // A name beyond the library's 88-byte buffer is cut to fit it.
  vk->rewriteName.clear();
  board.OpenFromIni(WriteInit("[ADBOARD]\r\nBoard=TX-4297ZB-USB\r\nDeviceName=" + std::string(200, 'x') + "\r\n"));
  // 200 bytes are cut to 87 plus the terminator, which fills the 88-byte buffer.
  EXPECT_EQ(vk->selects.at(1).name, std::string(87, 'x'));
}

TEST_F(CoreBoardTest, DeviceListsComeFromTheLibraryAtTheFixedPath) {
  ::setenv("ORVANE_LIBRARY_PATH", ORVANE_CORE_STUB_DIR, 1);
  RecordingVekmath vk;
  Board board;
  EXPECT_EQ(board.DeviceNameList(), (std::vector<std::string>{"XAN001", "SKORRA1"}));
  EXPECT_EQ(board.ModelList(), (std::vector<std::string>{"TX-4297ZB-USB", "MWU-459793"}));
  board.ReleaseLibrary();
  ::unsetenv("ORVANE_LIBRARY_PATH");
}

TEST_F(CoreBoardTest, NoLibraryAtTheFixedPathLeavesTheListsEmpty) {
  // A real library at the fixed path would fill the lists, so the empty-list check only holds
  // without one.
  if (HMODULE installed = LoadLibraryA(kFixedLibraryPath)) {
    FreeLibrary(installed);
    GTEST_SKIP() << "a library is installed at the fixed path";
  }
  RecordingVekmath vk;
  Board board;
  EXPECT_TRUE(board.DeviceNameList().empty());
  EXPECT_TRUE(board.ModelList().empty());
}

}  // namespace
}  // namespace orvane::core
