// The README's table of environment variables names the variables the test
// programs and tools/test take out of every test's environment
// (cmake/system_variables.txt): a variable added to one and not the other
// fails here, and the failure prints both lists. A variable the sources
// read that the list lacks would reach the tests from a developer's shell:
// it fails here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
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

// Whether a listed name stands for `name`: the name itself, or a name
// ending in n whose stem is followed by digits, or by nothing where a source
// puts the number after the stem itself.
bool Covers(const std::string& listed, const std::string& name) {
  if (listed == name) return true;
  if (!listed.ends_with('n')) return false;
  const std::string stem = listed.substr(0, listed.size() - 1);
  return name.starts_with(stem) && name.find_first_not_of("0123456789", stem.size()) == std::string::npos;
}

// Every "ORVANE_..." literal of the tree's C and C++ sources outside its
// tests and build folders: a source names a variable it reads so, in the
// call or in a constant the call takes.
std::set<std::string> QuotedNames(const std::filesystem::path& tree) {
  namespace fs = std::filesystem;
  const std::string quote = "\"ORVANE_";
  std::set<std::string> names;
  for (auto at = fs::recursive_directory_iterator(tree); at != fs::recursive_directory_iterator(); ++at) {
    const fs::path& path = at->path();
    const std::string leaf = path.filename().string();
    if (at->is_directory()) {
      if (leaf.starts_with('.') || leaf == "tests" || fs::exists(path / "CMakeCache.txt")) at.disable_recursion_pending();
      continue;
    }
    const std::string extension = path.extension().string();
    if ((extension != ".cpp" && extension != ".h" && extension != ".c") || leaf.ends_with("_test.cpp")) continue;
    std::ifstream in(path, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    for (std::size_t from = text.find(quote); from != std::string::npos; from = text.find(quote, from + 1)) {
      const std::size_t end = text.find('"', from + 1);
      if (end != std::string::npos) names.insert(text.substr(from + 1, end - from - 1));
    }
  }
  return names;
}

TEST(SystemVariables, TheListHasEveryVariableTheSourcesRead) {
  const std::vector<std::string> listed = ListedVariables();
  const std::set<std::string> read = QuotedNames(ORVANE_SOURCE_TREE);
  ASSERT_TRUE(read.contains("ORVANE_ROOT")) << "no sources found under " << ORVANE_SOURCE_TREE;
  std::string missing;
  for (const std::string& name : read) {
    if (std::none_of(listed.begin(), listed.end(), [&](const std::string& l) { return Covers(l, name); })) {
      missing += name + "\n";
    }
  }
  EXPECT_EQ(missing, "") << "read by the sources, missing from " << ORVANE_SYSTEM_VARIABLES;
}

TEST(ReadmeEnvironment, TheReadmeNamesTheListedVariablesInTheirOrder) {
  const std::vector<std::string> listed = ListedVariables();
  ASSERT_FALSE(listed.empty()) << ORVANE_SYSTEM_VARIABLES;
  EXPECT_EQ(Joined(ReadmeVariables()), Joined(listed)) << "the README's environment table should name, in order:\n"
                                                       << Joined(listed);
}

}  // namespace
