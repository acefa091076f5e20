// tools/run learns from orvane_board_family what a run on the board of an
// Init.ini needs beside the monitor: each family is told by its line, and
// every board of the monitor's table belongs to one of them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "core/board.h"
#include "scratch_folder.h"

namespace orvane::core {
namespace {

// exitCode stays -1 when popen fails or the child does not exit normally. line holds all of the
// child's stdout joined together.
struct Answer {
  int exitCode = -1;
  std::string line;
};

class CoreBoardFamily : public ::testing::Test {
 protected:
  // The program's answer for an Init.ini of the given text.
  Answer familyOf(const std::string& ini) {
    // Every call rewrites the same Init.ini in the scratch folder, so the calls must run one after
    // another.
    const std::string path = scratch_.path() + "/Init.ini";
    std::ofstream(path, std::ios::binary) << ini;
    Answer answer;
    // Both paths are single-quoted for the shell, and stderr is dropped, so only stdout is
    // compared against the expected line.
    FILE* pipe = popen(("'" ORVANE_BOARD_FAMILY "' '" + path + "' 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return answer;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) answer.line += buffer;
    const int status = pclose(pipe);
    // A child killed by a signal is reported as -1, just like a popen failure.
    answer.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return answer;
  }

  const ScratchFolder scratch_{"board_family"};
};

// Each expected line is family, channels, bits, port and device, separated by tabs. With no Board=
// the default NI-USB-6001-S gives ni 8 14. With no DeviceName= the device is Dev1. The port 3 in
// the serial case comes from COM3.
TEST_F(CoreBoardFamily, EachFamilyIsToldWithTheBoardsChannelsBitsPortAndDevice) {
  struct Case {
    const char* ini;
    const char* line;
  } const cases[] = {
      {"[ADBOARD]\r\nBoard=DEBUG\r\n", "simulated\t16\t16\t0\tDev1\n"},
      {"[ADBOARD]\r\nBoard=RT47-83K-PCI-M\r\n", "older\t16\t12\t0\tDev1\n"},
      {"[ADBOARD]\r\nBoard=TX-4297ZB-USB\r\nDeviceName=XAN001\r\n", "halvik\t16\t16\t0\tXAN001\n"},
      {"[ADBOARD]\r\nBoard=MVE-4504K\r\nDeviceName=SKORRA1\r\n", "vendor-b\t16\t12\t0\tSKORRA1\n"},
      {"[ADBOARD]\r\nDeviceName=Dev2\r\n", "ni\t8\t14\t0\tDev2\n"},
      {"[ADBOARD]\r\nBoard=VADRIQUELMO-8VX\r\nDeviceName=\\\\.\\COM3\r\n", "serial\t8\t13\t3\t\\\\.\\COM3\n"},
      {"[ADBOARD]\r\nBoard=NI-USB-6218-D\r\n", "none\t0\t16\t0\tDev1\n"},
  };
  for (const Case& c : cases) {
    const Answer answer = familyOf(c.ini);
    EXPECT_EQ(answer.exitCode, 0) << c.ini;
    EXPECT_EQ(answer.line, c.line) << c.ini;
  }
}

TEST_F(CoreBoardFamily, EveryBoardOfTheTableHasAFamilyAndEveryFamilyABoard) {
  std::set<std::string> families;
  for (int32_t code = kFirstBoardType; code <= kLastBoardType; ++code) {
    const BoardTypeInfo& row = BoardTypeRow(code);
    // Rows with an empty model name are skipped because no Board= value selects them.
    if (*row.modelName == '\0') continue;
    const Answer answer = familyOf(std::string("[ADBOARD]\r\nBoard=") + row.modelName + "\r\n");
    EXPECT_EQ(answer.exitCode, 0) << row.modelName;
    // The family is the text before the first tab. A line with no tab counts as one whole family
    // and then fails the set comparison.
    families.insert(answer.line.substr(0, answer.line.find('\t')));
  }
  // Set equality proves two things: the table reaches all seven families, and it reaches no
  // others.
  EXPECT_EQ(families, (std::set<std::string>{"simulated", "older", "halvik", "vendor-b", "ni", "serial", "none"}));
}

}  // namespace
}  // namespace orvane::core
