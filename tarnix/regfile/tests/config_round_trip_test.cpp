// Every value the export writes comes back from the import as it was:
// seeded registry images of the exported service keys, with value names
// that hold double quotes, backslashes and the line's own separators, and
// texts and numbers at their edges, are exported, imported into a fresh
// store and exported again; the two files must be the same.
#include <gtest/gtest.h>
#include <platform/registry_transaction.h>
#include <unistd.h>
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "regfile/config_file.h"
#include "scratch_folder.h"

namespace tarnix {
namespace {

constexpr const char* kServices = "SYSTEM\\CurrentControlSet\\Services\\";
constexpr std::size_t kLongest = 255;
constexpr std::size_t kLongestBoardName = 51;

// Names the line format could mistake: the separators in a name, a name
// ending in a backslash, escapes the export does not write for names.
const std::string kHardNames[] = {
    "q\"uote", "end\\", "a\"=\"b", "\"=\"", "x\"=dword:00000001", "\\\"=", "\\\\", "\"", "=", "", "a\\\"b",
    "\"\"", "[not a key]", ";not a comment", "\x95\x5c", std::string(kLongest, 'n'), "BoardName",
};
// Pieces of random names and texts: CP932 "表" ends in a backslash byte.
const std::string kPieces[] = {"a", "Z", "0", " ", "\"", "\\", "=", "\"=\"", "\"=dword:", "[", "]", ";",
                               "\t", "\r", "\x95\x5c", "\xfe"};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class ImageMaker {
 public:
  explicit ImageMaker(uint32_t seed) : random_(seed) {}

  void fill() {
    for (const char* service : {"Serdel", "Morvel03", "Digdel01", "Gpidel2", "Tarnix"}) {
      const std::string key = std::string(kServices) + service;
      values(key, true);
      values(key + "\\GroupNumber1\\BoardNumber1", false);
      if (chance(2)) values(key + "\\Odd \"key\" = [1]", false);
    }
    // The longest key path the import takes.
    const std::string base = std::string(kServices) + "Serdel\\";
    values(base + std::string(kLongest - base.size(), 'k'), false);
  }

 private:
  bool chance(uint32_t inverse) { return random_() % inverse == 0; }

  std::string randomText(std::size_t pieces) {
    std::string out;
    for (std::size_t i = 0; i < pieces; ++i) out += kPieces[random_() % std::size(kPieces)];
    return out;
  }

  std::string text(const std::string& name) {
    const std::size_t longest = lower(name) == "boardname" ? kLongestBoardName : kLongest;
    switch (random_() % 5) {
      case 0: return "";
      case 1: return std::string(longest - 1, '\\') + "\"";
      case 2: return std::string(longest, 'x');
      default: {
        std::string out = randomText(random_() % 24);
        return out.size() > longest ? out.substr(0, longest) : out;
      }
    }
  }

  DWORD number() {
    const DWORD edges[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    return chance(2) ? edges[random_() % std::size(edges)] : static_cast<DWORD>(random_());
  }

  void values(const std::string& key, bool hardNames) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    std::vector<std::string> names;
    if (hardNames) names.assign(std::begin(kHardNames), std::end(kHardNames));
    for (uint32_t i = random_() % 6; i > 0; --i) names.push_back(randomText(1 + random_() % 12));
    std::set<std::string> seen;  // the registry's names differ in more than case
    for (const std::string& name : names) {
      if (name.size() > kLongest || !seen.insert(lower(name)).second) continue;
      if (chance(2)) {
        const std::string data = text(name);
        ASSERT_EQ(RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>(data.size() + 1)),
                  ERROR_SUCCESS);
      } else {
        const DWORD data = number();
        ASSERT_EQ(RegSetValueExA(handle, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                                 sizeof data),
                  ERROR_SUCCESS);
      }
    }
    RegCloseKey(handle);
  }

  std::mt19937 random_;
};

// The first line of `a` where `b` differs from it, empty when they are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  return a.substr(from, a.find('\n', at) - from);
}

class ConfigRoundTrip : public ::testing::Test {
 protected:
  void TearDown() override {
    ::unsetenv("ORVANE_REGISTRY");
  }

  void freshStore(const std::string& name) const {
    ::setenv("ORVANE_REGISTRY", (dir_ + "/" + name + ".sqlite").c_str(), 1);
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  const ScratchFolder scratch_{"tarnix_round_trip"};
  const std::string dir_ = scratch_.path();
};

TEST_F(ConfigRoundTrip, EveryExportedValueImportsBackAsItWas) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string first = dir_ + "/first" + std::to_string(seed) + ".reg";
    const std::string second = dir_ + "/second" + std::to_string(seed) + ".reg";
    freshStore("image" + std::to_string(seed));
    {
      plat::RegistryTransaction image;  // one write to the store, not one per value
      ASSERT_EQ(image.status(), ERROR_SUCCESS);
      ImageMaker(seed).fill();
      ASSERT_EQ(image.commit(), ERROR_SUCCESS);
    }
    ASSERT_EQ(ExportConfigFile(first.c_str()), 0);
    freshStore("imported" + std::to_string(seed));
    EXPECT_EQ(ImportConfigFile(first.c_str()), 0);
    ASSERT_EQ(ExportConfigFile(second.c_str()), 0);
    const std::string exported = read(first);
    ASSERT_EQ(firstDifference(exported, read(second)), "");
    ASSERT_NE(exported.find("\"end\\\"="), std::string::npos) << "the hard names are in the file";
  }
}

}  // namespace
}  // namespace tarnix
