// The date and time of a file and the product version of its version data.
#include <platform/owned_handle.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "system/system_info.h"

namespace tarnix {
namespace {

void put(uint16_t* out, unsigned value) {
  if (out != nullptr) *out = static_cast<uint16_t>(value);
}

}  // namespace

int32_t GetFileDateTime(const char* path, uint16_t* year, uint16_t* month, uint16_t* day, uint16_t* hour,
                        uint16_t* minute, uint16_t* second) {
  // Every output is zeroed first, so a failure leaves zeros and never earlier values.
  for (uint16_t* out : {year, month, day, hour, minute, second}) put(out, 0);
  if (path == nullptr) return 1;
  BY_HANDLE_FILE_INFORMATION info{};
  {
    // The handle is released at this block's end, before the time conversions.
    const plat::OwnedHandle file(
        CreateFileA(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_ARCHIVE, nullptr));
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return 1;
  }
  FILETIME local{};
  WORD date = 0, time = 0;
  if (!FileTimeToLocalFileTime(&info.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, &date, &time)) {
    return 1;
  }
  // The DOS date packs year minus 1980 in bits 9 to 15, month in 5 to 8 and day in 0 to 4. For
  // example, 4 March 2026 is (46 << 9) | (3 << 5) | 4, which gives 2026, 3 and 4.
  put(year, (date >> 9) + 1980u);
  put(month, (date >> 5) & 0xFu);
  put(day, date & 0x1Fu);
  put(hour, time >> 11);
  put(minute, (time >> 5) & 0x3Fu);
  // DOS time keeps seconds halved, so 12:00:07 comes back as 6 seconds.
  put(second, (time & 0x1Fu) * 2u);
  return 0;
}

int32_t GetProductVersionText(const char* path, char* text) {
  if (path == nullptr || text == nullptr) return 1;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return 1;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoA(path, 0, size, block.data())) return 1;
  void* value = nullptr;
  UINT length = 0;
  // The first translation entry holds a language word and a code-page word, and fewer than 4 bytes
  // means no pair.
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return 1;
  WORD pair[2];
  std::memcpy(pair, value, sizeof pair);
  char query[64];
  // For example, 0409 and 04b0 give "\StringFileInfo\040904b0\ProductVersion".
  std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\ProductVersion", pair[0], pair[1]);
  if (!VerQueryValueA(block.data(), query, &value, &length)) return 1;
  const char* version = static_cast<const char*>(value);
  const std::size_t n = strnlen(version, length);
  // At most 255 bytes plus the NUL are written, so text must hold 256 bytes.
  const std::size_t kept = n < 255 ? n : 255;
  std::memcpy(text, version, kept);
  text[kept] = '\0';
  return 0;
}

}  // namespace tarnix
