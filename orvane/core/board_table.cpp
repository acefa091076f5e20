// The per-type table of the board class, by code from -1 to 34.
#include <algorithm>
#include <iterator>

#include "board.h"
#include "toolkit.h"

namespace orvane::core {
namespace {

// Holds the board table as one constant array of 36 rows, one per code from -1 to 34, and answers
// three questions from it. BoardTypeRow turns a code into a row by offset, so the compile-time
// checks below keep the array the right length and in code order. BoardTypeOf searches the model
// names for a code. IsRecordable checks a code against a separate list of codes that have no
// device behind them. kCom is the device pattern shared by the serial rows, codes 16, 32 and 33.
constexpr const char* kCom = "\\\\.\\COM*";

// A flag a row does not name is clear.
constexpr BoardTypeInfo kBoardTypes[] = {
    {.code = -1, .modelName = "DEBUG", .resolutionBits = 16, .channelCount = 16, .devicePattern = "デバッグ"},
    {.code = 0, .modelName = "RT47-83K-PCI-M", .resolutionBits = 12, .channelCount = 16, .devicePattern = "",
     .inputModeFlag = true, .rangeFlag = true},
    {.code = 1, .modelName = "RS58-29-PCI_N", .resolutionBits = 16, .channelCount = 16, .devicePattern = "",
     .inputModeFlag = true, .rangeFlag = true},
    {.code = 2, .modelName = "RT47-3-PM", .resolutionBits = 12, .channelCount = 16, .devicePattern = "",
     .inputModeFlag = true, .rangeFlag = true},
    {.code = 3, .modelName = "RS58-29K-PCI-NJ", .resolutionBits = 16, .channelCount = 16, .devicePattern = "",
     .inputModeFlag = true, .rangeFlag = true},
    {.code = 4, .modelName = "", .resolutionBits = 12, .channelCount = 16, .devicePattern = "", .deviceFlag = true},
    {.code = 5, .modelName = "MVE-4504K", .resolutionBits = 12, .channelCount = 16, .devicePattern = "SKORRA*",
     .deviceFlag = true, .inputModeFlag = true, .rangeFlag = true},
    {.code = 6, .modelName = "MWU-459793", .resolutionBits = 16, .channelCount = 16, .devicePattern = "SKORRA*",
     .deviceFlag = true, .inputModeFlag = true, .rangeFlag = true},
    {.code = 7, .modelName = "TX-4297ZB-USB", .resolutionBits = 16, .channelCount = 16, .devicePattern = "XAN00*",
     .deviceFlag = true},
    {.code = 8, .modelName = "MWU-459458-K7", .resolutionBits = 12, .channelCount = 16, .devicePattern = "SKORRA*",
     .deviceFlag = true, .inputModeFlag = true, .rangeFlag = true},
    {.code = 9, .modelName = "MWU-459458-K46", .resolutionBits = 12, .channelCount = 16, .devicePattern = "SKORRA*",
     .deviceFlag = true, .inputModeFlag = true, .rangeFlag = true},
    {.code = 10, .modelName = "RQE-73-58-9-CB-L", .resolutionBits = 16, .channelCount = 32, .devicePattern = "XAN00*",
     .deviceFlag = true, .inputModeFlag = true},
    {.code = 11, .modelName = "TXQ-875497GB-USB", .resolutionBits = 16, .channelCount = 32, .devicePattern = "XAN00*",
     .deviceFlag = true, .inputModeFlag = true},
    {.code = 12, .modelName = "NI-USB-6008-D", .resolutionBits = 12, .channelCount = 4, .devicePattern = "Dev*",
     .deviceFlag = true, .rangeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 13, .modelName = "NI-USB-6008-S", .resolutionBits = 11, .channelCount = 8, .devicePattern = "Dev*",
     .deviceFlag = true, .inputModeFlag = true, .rangeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 14, .modelName = "NI-USB-6009-D", .resolutionBits = 14, .channelCount = 4, .devicePattern = "Dev*",
     .deviceFlag = true, .inputModeFlag = true, .rangeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 15, .modelName = "NI-USB-6009-S", .resolutionBits = 13, .channelCount = 8, .devicePattern = "Dev*",
     .deviceFlag = true, .inputModeFlag = true, .rangeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 16, .modelName = "WZ-9KV-TRACER", .resolutionBits = 12, .channelCount = 9, .devicePattern = kCom,
     .deviceFlag = true},
    {.code = 17, .modelName = "NI-USB-6210-D", .resolutionBits = 16, .channelCount = 8, .devicePattern = "Dev*",
     .deviceFlag = true, .inputModeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 18, .modelName = "NI-USB-6210-S", .resolutionBits = 16, .channelCount = 16, .devicePattern = "Dev*",
     .deviceFlag = true, .inputModeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 19, .modelName = "RS58-29K-PCI-NJ-WDM-LO", .resolutionBits = 16, .channelCount = 16,
     .devicePattern = "XAN00*", .deviceFlag = true, .inputModeFlag = true},
    {.code = 20, .modelName = "RS58-29K-PCI-NJ-WDM-HI", .resolutionBits = 16, .channelCount = 16,
     .devicePattern = "XAN00*", .deviceFlag = true, .inputModeFlag = true},
    {.code = 21, .modelName = "TXQ-728846KD8-PE-WDM-LO", .resolutionBits = 16, .channelCount = 16,
     .devicePattern = "XAN00*", .deviceFlag = true, .inputModeFlag = true},
    {.code = 22, .modelName = "TXQ-728846KD8-PE-WDM-HI", .resolutionBits = 16, .channelCount = 16,
     .devicePattern = "XAN00*", .deviceFlag = true, .inputModeFlag = true},
    {.code = 23, .modelName = "NI-USB-6003-D", .resolutionBits = 16, .channelCount = 4, .devicePattern = "Dev*",
     .deviceFlag = true, .inputModeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 24, .modelName = "NI-USB-6003-S", .resolutionBits = 16, .channelCount = 8, .devicePattern = "Dev*",
     .deviceFlag = true, .inputModeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 25, .modelName = "", .resolutionBits = 0, .channelCount = 0, .devicePattern = ""},
    {.code = 26, .modelName = "NI-USB-6001-D", .resolutionBits = 14, .channelCount = 4, .devicePattern = "Dev*",
     .deviceFlag = true, .inputModeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 27, .modelName = "NI-USB-6001-S", .resolutionBits = 14, .channelCount = 8, .devicePattern = "Dev*",
     .deviceFlag = true, .inputModeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 28, .modelName = "", .resolutionBits = 0, .channelCount = 0, .devicePattern = ""},
    {.code = 29, .modelName = "NI-USB-6218-D", .resolutionBits = 16, .channelCount = 0, .devicePattern = "Dev*",
     .deviceFlag = true, .inputModeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 30, .modelName = "NI-USB-6218-S", .resolutionBits = 16, .channelCount = 0, .devicePattern = "Dev*",
     .deviceFlag = true, .inputModeFlag = true, .librarySoftFlag = true, .digitalFlag = true},
    {.code = 31, .modelName = "", .resolutionBits = 0, .channelCount = 0, .devicePattern = ""},
    {.code = 32, .modelName = "", .resolutionBits = 12, .channelCount = 1, .devicePattern = kCom,
     .deviceFlag = true, .librarySoftFlag = true},
    // The unit sends signed 13-bit counts: its band spans 8,192 of them.
    {.code = 33, .modelName = "VADRIQUELMO-8VX", .resolutionBits = 13, .channelCount = 8, .devicePattern = kCom,
     .deviceFlag = true, .librarySoftFlag = true},
    {.code = 34, .modelName = "", .resolutionBits = 12, .channelCount = 8, .devicePattern = "", .deviceFlag = true},
};

// 34 - (-1) + 1 = 36 rows. A row added or dropped without moving kLastBoardType stops the build
// here, not at run time.
static_assert(std::size(kBoardTypes) == kLastBoardType - kFirstBoardType + 1, "one row per code");

// Row i must carry code i + kFirstBoardType: row 0 is code -1 and row 35 is code 34. BoardTypeRow
// relies on this to subtract instead of search.
constexpr bool RowsInCodeOrder() {
  for (size_t i = 0; i < std::size(kBoardTypes); ++i) {
    if (kBoardTypes[i].code != static_cast<int32_t>(i) + kFirstBoardType) return false;
  }
  return true;
}
// Checked at compile time, so a row moved in the initializer list fails the build.
static_assert(RowsInCodeOrder(), "rows in code order");

// The codes the processing library opens nothing for.
constexpr int32_t kCodesWithoutDevice[] = {1, 2, 4, 16, 25, 28, 31};

}  // namespace

// Matching is exact and case-sensitive. "NI-USB-6001-S" gives 27, while "ni-usb-6001-s" or a
// trailing space gives 0. Where two rows share a name, the lower code wins.
int32_t BoardTypeOf(const std::string& modelName) {
  // "DEBUG" is tested first because the loop below starts at code 0 and never reaches the -1 row.
  if (modelName == kSimulatedModel) return kSimulatedBoard;
  for (int32_t code = 0; code <= kLastBoardType; ++code) {
    const char* model = BoardTypeRow(code).modelName;
    // Rows with an empty model name (codes 4, 25, 28, 31, 32, 34) are skipped, so an empty string
    // gives 0 rather than 4. Code 0 is also the fallback, so an unknown name and "RT47-83K-PCI-M"
    // both give 0.
    if (*model != '\0' && modelName == model) return code;
  }
  // Also reached for names that match no row.
  return 0;
}

// A linear search of the seven listed codes: 16 gives false, 27 gives true. The code is not
// checked against -1 to 34, so any code outside the list counts as recordable.
bool IsRecordable(int32_t code) {
  return std::ranges::find(kCodesWithoutDevice, code) == std::end(kCodesWithoutDevice);
}

// CheckSubscript raises the toolkit's subscript error for codes outside -1 to 34. Inside that
// range, code 27 maps to array index 28.
const BoardTypeInfo& BoardTypeRow(int32_t code) {
  CheckSubscript(code, kFirstBoardType, kLastBoardType);
  return kBoardTypes[code - kFirstBoardType];
}

}  // namespace orvane::core
