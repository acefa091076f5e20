// The message buffer and the building of one message.
#include "status/message.h"

#include <windows.h>
#include <platform/ansi_text.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "acquisition/library_object.h"
#include "vekmath.h"

namespace vekmath {
namespace {

// Converted from UTF-8 to the system's ANSI code page when the buffer is built, so a caller that
// reads before any status is published sees this request.
constexpr const char* kInitialText = "この変数に状態を表す文字列を設定してください。";

struct MessageBuffer {
  std::mutex lock;
  char bytes[kMessageBufferSize] = {};
  // The constructor stores without taking the lock because nothing else can reach the buffer yet.
  MessageBuffer() { store(plat::Utf8ToAnsi(kInitialText)); }
  // Caller holds the lock (or is the constructor).
  void store(const std::string& text) {
    // The limit always leaves the last byte zero, and cp932PrefixLength cuts before a two-byte
    // character that would cross it.
    std::size_t length = cp932PrefixLength(text, kMessageBufferSize - 1);
    std::memcpy(bytes, text.data(), length);
    // Zeroing the whole tail removes the bytes of a longer earlier message, because
    // copyMessageBuffer hands out every byte.
    std::memset(bytes + length, 0, kMessageBufferSize - length);
  }
};

MessageBuffer& messageBuffer() { return libraryObject<MessageBuffer>(); }

}  // namespace

StatusMessage::StatusMessage(const char* label, uint32_t code) {
  char digits[16];
  // Lower-case hex without padding, so 30007 gives "7537"; 16 bytes hold the 8 digits of any
  // uint32_t and the terminator.
  std::snprintf(digits, sizeof digits, "%x", code);
  text_ = plat::Utf8ToAnsi(label);
  text_ += digits;
  text_ += '\n';
}

StatusMessage& StatusMessage::add(const char* utf8) {
  if (utf8 != nullptr) text_ += plat::Utf8ToAnsi(utf8);
  return *this;
}

StatusMessage& StatusMessage::addCp932(const char* bytes) {
  // Bytes already in CP932 are appended as they are, with no conversion.
  if (bytes != nullptr) text_ += bytes;
  return *this;
}

void StatusMessage::publish() {
  MessageBuffer& buffer = messageBuffer();
  std::lock_guard<std::mutex> guard(buffer.lock);
  buffer.store(text_);
}

void publishPlainText(const char* utf8) {
  MessageBuffer& buffer = messageBuffer();
  // The conversion runs before the lock is taken, so the lock covers only the copy.
  const std::string text = plat::Utf8ToAnsi(utf8);
  std::lock_guard<std::mutex> guard(buffer.lock);
  buffer.store(text);
}

std::string messageText() {
  MessageBuffer& buffer = messageBuffer();
  std::lock_guard<std::mutex> guard(buffer.lock);
  return std::string(buffer.bytes, strnlen(buffer.bytes, kMessageBufferSize));
}

void copyMessageBuffer(char* out) {
  if (out == nullptr) return;
  MessageBuffer& buffer = messageBuffer();
  std::lock_guard<std::mutex> guard(buffer.lock);
  // Copies all kMessageBufferSize bytes, including the zero tail, so out must hold that many.
  std::memcpy(out, buffer.bytes, kMessageBufferSize);
}

}  // namespace vekmath

DLL_EXPORT void WINAPI GetErrorText(char* text) { vekmath::copyMessageBuffer(text); }
