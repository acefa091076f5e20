// The README's table of the board names Init.ini accepts is the monitor's
// board table as it stands: a row changed in one and not in the other fails
// here, and the failure prints the table the README should hold.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/board.h"

namespace orvane::core {
namespace {

std::string BoardNamesTable() {
  std::string table = "| `Board=` | code | channels | bits | `DeviceName=` |\n|---|---|---|---|---|\n";
  for (int32_t code = kFirstBoardType; code <= kLastBoardType; ++code) {
    const BoardTypeInfo& row = BoardTypeRow(code);
    if (*row.modelName == '\0') continue;
    const std::string form =
        *row.devicePattern == '\0' ? std::string("not read") : "`" + std::string(row.devicePattern) + "`";
    table += "| `" + std::string(row.modelName) + "` | " + std::to_string(code) + " | " +
             std::to_string(row.channelCount) + " | " + std::to_string(row.resolutionBits) + " | " + form + " |\n";
  }
  return table;
}

TEST(ReadmeBoards, TheReadmeListsEveryBoardNameAsTheTableHoldsIt) {
  std::ifstream in(ORVANE_README, std::ios::binary);
  ASSERT_TRUE(in) << ORVANE_README;
  std::ostringstream readme;
  readme << in.rdbuf();
  const std::string expected = BoardNamesTable();
  EXPECT_NE(readme.str().find(expected), std::string::npos) << "the README's board table should read:\n" << expected;
}

}  // namespace
}  // namespace orvane::core
