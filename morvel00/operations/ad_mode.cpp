// The software-timed scan that single and background input run on.
#include <morvel_requests.h>

#include "board_locate.h"
#include "board_operations.h"
#include "registers/xan_registers.h"
#include "types/board_types.h"

namespace morvel00 {

namespace {

// Writes the interrupt level for the machine type; a line above 0xFF has no 8-bit code and is
// skipped.
void SetLevelCode(const XanBoardRecord* rec) {
  if (rec->interruptLine > 0xFF) return;  // no line: no level code exists
  const auto line = static_cast<uint8_t>(rec->interruptLine);
  if (rec->machineType != 0) {
    XanExSetIntLevel98(rec->ioBase[0], line);
  } else {
    XanExSetIntLevelPC(rec->ioBase[0], line);
  }
}

// Sets up board b for one sample per channel. The sampling clock is n * (scanNs / 1000): with
// scanNs 10000 and four channels, 40. Channels are listed in ascending local order, not request
// order.
void ProgramScan(const XanBoardRecord* rec, int b) {
  const uint16_t base = rec->ioBase[b];
  const uint16_t n = rec->scanChannels[b];
  const uint32_t scanNs = BoardTypeOf(rec->boardType[b]).scanClock.softwareNs;
  XanExSetAIFunction(base, n == 1 ? kFunctionEnable : kFunctionEnable | kFunctionScanList);
  XanExSetScanClock(base, scanNs);
  XanExSetSamplingClock(base, n * (scanNs / 1000));
  XanExSetStartTrgRptNum(base, 0);
  XanExSetSamplingNum(base, 1);
  XanExSetDelayNum(base, 0);
  uint16_t physical[kListPositions];
  uint8_t listed = 0;
  for (uint16_t ch = 0; ch < kListPositions && listed < n; ++ch) {
    if (rec->listPosition[b][ch] != 0) physical[listed++] = ch;
  }
  XanExSetAIChannel(base, physical, listed);
}

}  // namespace

// Count must be 1..inputTotal, and each channel below the total and locatable on a board.
int16_t XanCheckChannelList(const XanBoardRecord* rec, const uint16_t* channels, int count) {
  if (count < 1 || count > rec->inputTotal) return XAN_E_CHANNEL_COUNT;
  for (int i = 0; i < count; ++i) {
    if (channels[i] >= rec->inputTotal || LocateInput(rec, channels[i]).board < 0) return XAN_E_CHANNEL;
  }
  return XAN_OK;
}

// Resets every board, marks each local channel once, and programs only boards with at least one
// marked channel.
int16_t XanSetADMode(XanBoardRecord* rec, const uint16_t* channels, int count) {
  if (const int16_t check = XanCheckChannelList(rec, channels, count); check != XAN_OK) return check;
  const int boards = BoardCount(rec);
  for (int b = 0; b < boards; ++b) {
    XanExResetMemory(rec->ioBase[b]);
    XanExSetDelayNum(rec->ioBase[b], 0);
    XanExSetStartTrgRptNum(rec->ioBase[b], 0);
  }
  for (int b = 0; b < boards; ++b) {
    rec->scanChannels[b] = 0;
    for (uint16_t& position : rec->listPosition[b]) position = 0;
  }
  for (int i = 0; i < count; ++i) {
    const BoardChannel at = LocateInput(rec, channels[i]);
    if (at.board < 0 || at.local >= kListPositions) continue;
    uint16_t& position = rec->listPosition[at.board][at.local];
    if (position != 0) continue;  // a repeat: scanned once, copied to its other positions
    // Stored as i + 1, so 0 means the channel is not scanned.
    position = static_cast<uint16_t>(i + 1);
    ++rec->scanChannels[at.board];
  }
  for (int b = 0; b < boards; ++b) {
    if (rec->scanChannels[b] != 0) ProgramScan(rec, b);
  }
  XanExSetIntMask(rec->ioBase[0], 0xCFFF);
  if (rec->timeBase != 0 || rec->backMode == 1) SetLevelCode(rec);
  return XAN_OK;
}

// Nothing to copy when every entry was scanned. Otherwise each repeat takes the value of its first
// occurrence: for channels {3, 5, 3}, values[2] = values[0].
void XanCopyDuplicates(const XanBoardRecord* rec, const uint16_t* channels, int count, uint16_t* values) {
  int scanned = 0;
  for (int b = 0; b < BoardCount(rec); ++b) scanned += rec->scanChannels[b];
  if (scanned >= count) return;
  for (int i = 1; i < count; ++i) {
    for (int j = 0; j < i; ++j) {
      if (channels[j] == channels[i]) {
        values[i] = values[j];
        break;
      }
    }
  }
}

}  // namespace morvel00
