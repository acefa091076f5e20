// Linked into every test program. The variables users set for the system
// (the README's environment table) would reach each test from the caller's
// shell: an exported state folder made parallel tests share one, an
// exported version or command line changed what the tests check. So every
// test starts without any of them, at the program's start and again before
// each test (a test that leaves one set reaches no other), and sets what
// it needs itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The names of cmake/system_variables.txt, each followed by a blank or the
// end. A name ending in a lower-case n takes a number in the n's place.
constexpr char kVariables[] = ORVANE_SYSTEM_VARIABLES;

// Whether the name of an environment entry, its first `length` bytes, is
// the listed name of nameLength bytes at `name`.
bool isNamed(const char* entry, std::size_t length, const char* name, std::size_t nameLength) {
  if (nameLength == 0) return false;
  if (name[nameLength - 1] != 'n') return length == nameLength && std::strncmp(entry, name, length) == 0;
  const std::size_t prefix = nameLength - 1;
  if (length <= prefix || std::strncmp(entry, name, prefix) != 0) return false;
  for (std::size_t i = prefix; i < length; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(entry[i]))) return false;
  }
  return true;
}

// Whether an environment entry ("NAME=value") is one of the variables.
bool isSystemVariable(const char* entry) {
  const char* equals = std::strchr(entry, '=');
  if (equals == nullptr) return false;
  const std::size_t length = static_cast<std::size_t>(equals - entry);
  for (const char* name = kVariables; *name != '\0';) {
    const std::size_t nameLength = std::strcspn(name, " ");
    if (isNamed(entry, length, name, nameLength)) return true;
    name += nameLength;
    name += std::strspn(name, " ");
  }
  return false;
}

// Takes no memory: it also runs before the C library is set up.
void clearEnvironment(char** environment) {
  char** kept = environment;
  for (char** entry = environment; *entry != nullptr; ++entry) {
    if (!isSystemVariable(*entry)) *kept++ = *entry;
  }
  *kept = nullptr;
}

class ClearEnvironment : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { clearEnvironment(environ); }
};

// Before any library's own start, which may read a variable once for the
// process (the version a library asks for when it is loaded), and before
// the C library takes the environment it is given.
void clearAtStart(int, char**, char** environment) { clearEnvironment(environment); }
__attribute__((section(".preinit_array"), used)) void (*const clearEarly)(int, char**, char**) = clearAtStart;

const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ClearEnvironment);
  return true;
}();

}  // namespace
