/*
 * Checks the board installer against the library's card factory and the slot bus. A board
 * installed in a simulated PCI slot is rebuilt by the factory from its registry key and matches a
 * directly built board, a foreign card is rebuilt with its interrupt line, and an uninstall leaves
 * nothing to rebuild. Specs that fail the check and slots already taken are refused, both when
 * installing and when plugging. Each test gets its own scratch root and registry, the clock runs
 * manually for the whole suite, and each test ends by unplugging every card.
 */
#include <installer.h>
#include <stdlib.h>
#include <windows.h>

#include <cstring>
#include <filesystem>

#include "board_fixture.h"
#include "scratch_folder.h"

namespace morvelboard {
namespace {

class MorvelInstallerTest : public ::testing::Test {
 protected:
  // No clock worker: these checks are about slots and the registry, and a
  // worker reading the installed cards meanwhile only adds timing to them.
  static void SetUpTestSuite() { plat::bus::SetClockMode(plat::bus::ClockMode::Manual); }
  // The spec starts from the model's table entry and then gets its own base, line, id and config
  // byte; the first test's port 0xE026 is this base plus 6.
  void SetUp() override {
    ::setenv("ORVANE_ROOT", dir_.c_str(), 1);
    ::setenv("ORVANE_REGISTRY", (dir_ + "/registry.sqlite").c_str(), 1);
    // Dereferenced without a check, so the model must be in the table.
    spec_ = *SpecForModel("mva-1616mpci");
    spec_.ioBase = 0xE020;
    spec_.interruptLine = 11;
    spec_.boardId = 2;
    spec_.configByte = kConfigDoubled;
  }
  // Unplugging here keeps a board plugged by one test from leaving slot 0.5.0 taken for the next.
  void TearDown() override {
    plat::bus::UnplugAll();
    ::unsetenv("ORVANE_REGISTRY");
    ::unsetenv("ORVANE_ROOT");
  }
  // Reads a string value under the slot's key, or "" when the key does not open. One byte is held
  // back so a value that fills the buffer stays terminated, and a failed query leaves the zeroed
  // buffer, which also reads as "".
  static std::string text(const plat::bus::Slot& slot, const char* name) {
    char value[64] = {};
    DWORD size = sizeof value - 1;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, SlotKey(slot).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return value;
  }

  const ScratchFolder scratch_{"morvelboard"};
  const std::string dir_ = scratch_.path();
  BoardSpec spec_;
  const plat::bus::Slot slot_{0, 5, 0};
};

TEST_F(MorvelInstallerTest, AnInstalledBoardComesBackFromTheFactoryAsTheBusLoadsIt) {
  ASSERT_TRUE(InstallBoard(slot_, spec_));
  EXPECT_EQ(SlotKey(slot_), "HARDWARE\\Simulated\\PCI\\0.5.0");
  EXPECT_EQ(text(slot_, "Library"), kLibraryName);
  EXPECT_EQ(text(slot_, "Model"), "MVA-1616MPCI");

  HMODULE library = LoadLibraryA(text(slot_, "Library").c_str());
  ASSERT_NE(library, nullptr);
  auto factory = reinterpret_cast<plat::bus::CardFactory>(GetProcAddress(library, plat::bus::kCardFactorySymbol));
  ASSERT_NE(factory, nullptr);
  // This call gives the key with an "HKLM\\" prefix, while the foreign card below is found from
  // the bare key, so the factory takes both forms.
  std::unique_ptr<plat::bus::Card> card(factory("MVA-1616MPCI", ("HKLM\\" + SlotKey(slot_)).c_str()));
  ASSERT_NE(card, nullptr);
  // Only the first 64 bytes of configuration space are compared.
  uint8_t installed[64], direct[64];
  card->ReadConfig(0, installed, sizeof installed);
  MorvelBoard(spec_).ReadConfig(0, direct, sizeof direct);
  EXPECT_EQ(std::memcmp(installed, direct, sizeof direct), 0);
  card->Out(0xE026, 1, kCmdConfig);
  EXPECT_EQ(card->In(0xE027, 1), kConfigDoubled);

  // An unknown model gets null even from a slot that holds an installed board.
  EXPECT_EQ(factory("NO-SUCH-BOARD", SlotKey(slot_).c_str()), nullptr);
  ASSERT_TRUE(InstallForeign({0, 6, 0}, 11));
  std::unique_ptr<plat::bus::Card> other(factory(kForeignModel, SlotKey({0, 6, 0}).c_str()));
  ASSERT_NE(other, nullptr);
  uint8_t line = 0;
  // Offset 0x3C of the standard PCI configuration header is the interrupt line, so this reads back
  // the 11 given to InstallForeign.
  other->ReadConfig(0x3C, &line, 1);
  EXPECT_EQ(line, 11);
  ASSERT_TRUE(Uninstall(slot_));
  // Once the slot is uninstalled, the factory finds nothing there for the model.
  EXPECT_EQ(factory("MVA-1616MPCI", SlotKey(slot_).c_str()), nullptr);
  FreeLibrary(library);
}

TEST_F(MorvelInstallerTest, BadSpecsAndTakenSlotsAreRefused) {
  BoardSpec misaligned = spec_;
  // 0xE024 is refused where 0xE020 is taken, and CheckSpec reports a refusal as non-empty text.
  misaligned.ioBase = 0xE024;
  EXPECT_FALSE(CheckSpec(misaligned).empty());
  EXPECT_FALSE(InstallBoard(slot_, misaligned));
  // A refused install writes nothing under the slot's key.
  EXPECT_EQ(text(slot_, "Model"), "");
  EXPECT_EQ(PlugBoard(slot_, misaligned), nullptr);
  // The spec itself is valid here, so only the slot {0, 32, 0} can cause this refusal.
  EXPECT_FALSE(InstallBoard({0, 32, 0}, spec_));

  auto board = PlugBoard(slot_, spec_);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(plat::bus::CardAt(slot_), board);
  // A slot holding a card refuses any second card, of either kind, while an empty slot still
  // accepts one.
  EXPECT_EQ(PlugBoard(slot_, spec_), nullptr);
  EXPECT_EQ(PlugForeign(slot_, 11), nullptr);
  EXPECT_NE(PlugForeign({0, 6, 0}, 11), nullptr);
}

}  // namespace
}  // namespace morvelboard
