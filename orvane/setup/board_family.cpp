// Tells tools/run what a monitor run on the board Init.ini names needs
// beside it, read as the monitor reads the file:
//   orvane_board_family INI
// One line, its fields separated by tabs: the family (simulated, older,
// halvik, vendor-b, ni, serial, or none for a board the monitor refuses to
// record), the channel count, the resolution in bits, the serial port the
// device name opens (0 for none, by the layer's own rule) and the device
// name.
#include <platform/serial_port_name.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/board.h"
#include "core/ini_file.h"

namespace {

using orvane::core::BoardTypeInfo;

// The families whose devices a run reaches by a device name, by the form of
// that name.
constexpr struct {
  const char* devicePattern;
  const char* family;
} kNamedFamilies[] = {
    {"XAN00*", "halvik"},
    {"SKORRA*", "vendor-b"},
    {"Dev*", "ni"},
    {"\\\\.\\COM*", "serial"},
};

const char* FamilyOf(int32_t code) {
  using namespace orvane::core;
  if (code == kSimulatedBoard) return "simulated";
  if (!IsRecordable(code) || BoardTypeRow(code).channelCount == 0) return "none";
  if (IsOlderLibraryBoard(code)) return "older";
  for (const auto& row : kNamedFamilies) {
    if (std::strcmp(BoardTypeRow(code).devicePattern, row.devicePattern) == 0) return row.family;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvane::core;
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvane_board_family INI\n");
    return 2;
  }
  const std::string model = ReadIniFile(argv[1], kBoardSection, "Board", kDefaultBoardModel);
  const int32_t code = BoardTypeOf(model);
  const char* family = FamilyOf(code);
  if (family == nullptr) {
    std::fprintf(stderr, "orvane_board_family: no family known for board %s (code %d)\n", model.c_str(), code);
    return 1;
  }
  const BoardTypeInfo& row = BoardTypeRow(code);
  const std::string device = ReadIniFile(argv[1], kBoardSection, "DeviceName", kDefaultDeviceName);
  std::printf("%s\t%d\t%d\t%d\t%s\n", family, row.channelCount, row.resolutionBits, plat::comPortNumber(device.c_str()),
              device.c_str());
  return 0;
}
