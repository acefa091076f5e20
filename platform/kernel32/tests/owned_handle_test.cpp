#include <gtest/gtest.h>
#include <platform/owned_handle.h>
#include <windows.h>

#include <utility>
#include <vector>

namespace {

bool isOpen(HANDLE event) { return SetEvent(event) != FALSE; }

}  // namespace

// Owners held in a growing list are moved at every regrowth: a handle stays
// open while any owner holds it, is closed once by its last one, and one
// handed on by release is left to its taker.
TEST(OwnedHandle, ClosesOnceWithItsLastOwnerWhereverItMoved) {
  HANDLE first = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE handedOn = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(handedOn, nullptr);
  {
    plat::OwnedHandle taker;
    {
      std::vector<plat::OwnedHandle> owners;
      owners.emplace_back(first);
      owners.emplace_back(handedOn);
      for (int i = 0; i < 16; ++i) owners.emplace_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
      EXPECT_TRUE(isOpen(first)) << "closed by an owner it moved away from";
      taker = std::move(owners[0]);
      EXPECT_FALSE(owners[0].valid());
      EXPECT_EQ(owners[1].release(), handedOn);
    }
    EXPECT_TRUE(isOpen(first)) << "closed by the list it moved out of";
    EXPECT_TRUE(isOpen(handedOn)) << "closed after it was handed on";
    taker.reset(nullptr);
    EXPECT_FALSE(isOpen(first));
    EXPECT_FALSE(taker.valid());
  }
  EXPECT_TRUE(CloseHandle(handedOn));
}
