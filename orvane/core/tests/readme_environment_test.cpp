// The README's table of environment variables names the variables the test
// programs and tools/test take out of every test's environment
// (cmake/system_variables.txt): a variable added to one and not the other
// fails here, and the failure prints both lists.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return text;
}

// The first column of each row of the table under "## Environment".
std::vector<std::string> ReadmeVariables() {
  std::ifstream in(ORVANE_README);
  std::vector<std::string> names;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("## ")) inSection = line == "## Environment";
    if (!inSection || !line.starts_with("| `")) continue;
    const std::size_t end = line.find('`', 3);
    if (end != std::string::npos) names.push_back(line.substr(3, end - 3));
  }
  return names;
}

std::vector<std::string> ListedVariables() {
  std::ifstream in(ORVANE_SYSTEM_VARIABLES);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') names.push_back(line);
  }
  return names;
}

TEST(ReadmeEnvironment, TheReadmeNamesTheListedVariablesInTheirOrder) {
  const std::vector<std::string> listed = ListedVariables();
  ASSERT_FALSE(listed.empty()) << ORVANE_SYSTEM_VARIABLES;
  EXPECT_EQ(Joined(ReadmeVariables()), Joined(listed)) << "the README's environment table should name, in order:\n"
                                                       << Joined(listed);
}

}  // namespace
