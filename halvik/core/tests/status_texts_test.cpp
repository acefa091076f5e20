// The message table read through the library's lookup and the system's
// CP932 conversion, with the rows at each end of the table pinned by their
// texts as a reader sees them.
#include "status_texts.h"

#include <gtest/gtest.h>

#include <platform/ansi_text.h>

#include <cstring>
#include <iterator>
#include <string>

#include "halvik.h"

using namespace halvik;

namespace {

// One pinned row: an id with its English text and its Japanese text in UTF-8, which is converted
// with Utf8ToAnsi before comparing, since messageText answers in the code page.
struct Expected {
  int32_t id;
  const char* english;   // "" for none
  const char* japanese;  // UTF-8, "" for none
};

// The first and the last rows of the table.
const Expected kPinned[] = {
    {0, "Normality completion", "正常終了"},
    {1, "Failed in the acquisition of the resource", "リソースの取得に失敗しました"},
    {2, "Failed in the registration of the interruption routine", "割り込みルーチンの登録に失敗しました"},
    {28304, "The input logic of the control input signal is outside the settable range", "制御入力信号の入力論理が設定可能範囲外です"},
    {28305, "The output data is outside the settable range", "出力データが設定可能範囲外です"},
    {34463, "Reserved error code which isn't being used at present", "現在使用されていない予備のエラーコードです"},
};

// The export's text; checks that nothing past the 256 bytes was written.
std::string exported(LONG code) {
  // Eight bytes longer than kErrorStringSize and filled with 0x7F, so any byte the export writes
  // at or past kErrorStringSize shows up as a changed byte.
  char buffer[kErrorStringSize + 8];
  std::memset(buffer, 0x7F, sizeof buffer);
  EXPECT_EQ(XanGetErrorString(code, buffer), 0) << code;
  for (std::size_t i = kErrorStringSize; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0x7F) << code;
  return buffer;
}

}  // namespace

TEST(StatusTexts, EveryRowReadsItsTextsInBothLanguages) {
  for (std::size_t i = 0; i < kStatusTextRowCount; ++i) {
    const StatusTextRow& row = kStatusTextRows[i];
    // A null English pointer in the table stands for no text, so the lookup must give an empty
    // string for that row.
    EXPECT_EQ(messageText(row.id, Language::English), row.english ? row.english : "") << row.id;
    const std::string japanese = messageText(row.id, Language::Japanese);
    EXPECT_EQ(japanese, row.japanese ? plat::Utf8ToAnsi(row.japanese) : "") << row.id;
    EXPECT_EQ(japanese.find('?'), std::string::npos) << row.id;  // no character the code page lacks
  }
  // Ids in kIdsWithoutText map to themselves as codes, yet their Japanese lookup must still come
  // back empty.
  for (std::size_t i = 0; i < kIdsWithoutTextCount; ++i) {
    EXPECT_EQ(messageIdOf(kIdsWithoutText[i]), kIdsWithoutText[i]);
    EXPECT_EQ(messageText(kIdsWithoutText[i], Language::Japanese), "") << kIdsWithoutText[i];
  }
}

TEST(StatusTexts, TheRowsAtEachEndReadTheirTexts) {
  // Makes sure the table holds at least the six pinned rows, so the index kStatusTextRowCount - 1
  // below is a real row.
  ASSERT_GE(kStatusTextRowCount, std::size(kPinned));
  EXPECT_EQ(kStatusTextRows[0].id, kPinned[0].id);
  // The last row is the reserved id, the one that unknown codes fall to in the next test.
  EXPECT_EQ(kStatusTextRows[kStatusTextRowCount - 1].id, kStatusReserved);
  for (const Expected& e : kPinned) {
    EXPECT_EQ(messageText(e.id, Language::English), e.english) << e.id;
    EXPECT_EQ(messageText(e.id, Language::Japanese), plat::Utf8ToAnsi(e.japanese)) << e.id;
  }
}

TEST(StatusTexts, CodesMapToTheirMessageIds) {
  // Pairs of {code, expected message id}: negative, unknown or too large codes give
  // kStatusReserved; codes in the 28000 range map elsewhere, e.g. 28000 to 28100 and 28032 to
  // 28305; 28100 is an id but not a code, so it also gives kStatusReserved; 10002 and 13521 map to
  // themselves.
  const int32_t cases[][2] = {
      {-1, kStatusReserved}, {12, kStatusReserved}, {99999, kStatusReserved}, {28000, 28100}, {28001, 28201},
      {28010, 28202},        {28032, 28305},        {28100, kStatusReserved}, {10002, 10002}, {13521, 13521},
  };
  for (const auto& c : cases) EXPECT_EQ(messageIdOf(c[0]), c[1]) << c[0];
}

TEST(ErrorStringExport, AnswersInTheUserLanguageWithinTheBuffer) {
  // The export answers in userLanguage(), so each expectation reads messageText in that same
  // language instead of fixing one.
  const Language language = userLanguage();
  EXPECT_EQ(exported(10002), messageText(10002, language));
  EXPECT_EQ(exported(-1), messageText(kStatusReserved, language));
  EXPECT_EQ(exported(28010), messageText(28202, language));
  // A code whose message has no text still succeeds, with an empty string.
  EXPECT_EQ(exported(11000), "");
  // A null buffer is refused with kStatusErrorStringNull instead of 0.
  EXPECT_EQ(XanGetErrorString(0, nullptr), kStatusErrorStringNull);
}

TEST(ErrorStringExport, LongTextIsCutOnACharacterBoundary) {
  const std::string text = plat::Utf8ToAnsi("AあいA");  // 1 + 2 + 2 + 1 bytes
  // Each case is {room, bytes copied}. Room includes the NUL, so room - 1 bytes fit, cut back so
  // no double-byte character is split: the bytes are A at 0, あ at 1-2, い at 3-4 and A at 5, so
  // room 5 allows 4 bytes but byte 3 opens い, leaving 3; room 6 allows 5, ending after い.
  const std::size_t cases[][2] = {{7, 6}, {6, 5}, {5, 3}, {4, 3}, {2, 1}, {1, 0}};
  for (const auto& c : cases) {
    char out[8];
    std::memset(out, 0x7F, sizeof out);
    EXPECT_EQ(copyCut(text, out, c[0]), c[1]) << c[0];
    EXPECT_EQ(std::string(out), text.substr(0, c[1])) << c[0];
    // The byte at index room must keep 0x7F: nothing is written at or beyond the room given,
    // terminator included.
    EXPECT_EQ(out[c[0]], 0x7F) << c[0];
  }
  char untouched = 0x7F;
  // With no room at all, not even a NUL is written.
  EXPECT_EQ(copyCut(text, &untouched, 0), 0u);
  EXPECT_EQ(untouched, 0x7F);
}
