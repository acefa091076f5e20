/*
 * Keeps one process-wide table from 32-bit handle to drawing object (pen, brush, font, bitmap,
 * device context), all guarded by the table's mutex. Stock objects sit at fixed handles from 0x100
 * and are never erased. Other objects get handles counting up from 0x1000. A context's four slots
 * hold the handles selected into it. Each non-stock object's `selected` count tracks how many
 * slots hold it, and deleteObject refuses while that count is above zero. Context lookups go
 * through a per-thread cache, and deleteDc voids every cache by advancing an epoch.
 */
#include "gdi32/objects.h"

#include <winbase.h>

#include <atomic>
#include <cstring>
#include <unordered_map>

namespace plat::gdi {

namespace {

constexpr uint32_t kStockBase = 0x100;
constexpr int kStockCount = 18;
// 0x140 lies past the stock range 0x100..0x111, so stockObject never hands this bitmap out; only
// memory contexts reach it, through addDc.
constexpr uint32_t kDefaultBitmap = kStockBase + 0x40;
constexpr uint32_t kFirstHandle = 0x1000;
// Upper bound shared by handleValue and add, so no handle the table issues is rejected by
// handleValue.
constexpr uint32_t kLastHandle = 0x7FFFFFFF;

struct Entry {
  Kind kind = Kind::None;
  bool stock = false;
  int selected = 0;  // contexts holding it
  Pen pen;
  Brush brush;
  LOGFONTA font{};
  std::shared_ptr<Bitmap> bitmap;
  DcPtr dc;
};

LOGFONTA systemFont() {
  LOGFONTA f{};
  f.lfHeight = 16;
  f.lfWeight = FW_NORMAL;
  f.lfCharSet = SHIFTJIS_CHARSET;
  return f;
}

// find, add, erase and release expect the caller to hold `mutex`.
class Table {
 public:
  Table() {
    auto stockPen = [&](int i, int style, COLORREF c) {
      Entry& e = stock(i, Kind::Pen);
      e.pen = Pen{style, 1, c};
    };
    auto stockBrush = [&](int i, bool hollow, COLORREF c) {
      Entry& e = stock(i, Kind::Brush);
      e.brush = Brush{hollow, c};
    };
    stockBrush(WHITE_BRUSH, false, 0xFFFFFF);
    stockBrush(LTGRAY_BRUSH, false, 0xC0C0C0);
    stockBrush(GRAY_BRUSH, false, 0x808080);
    stockBrush(DKGRAY_BRUSH, false, 0x404040);
    stockBrush(BLACK_BRUSH, false, 0);
    stockBrush(NULL_BRUSH, true, 0);
    stockPen(WHITE_PEN, PS_SOLID, 0xFFFFFF);
    stockPen(BLACK_PEN, PS_SOLID, 0);
    stockPen(NULL_PEN, PS_NULL, 0);
    stock(SYSTEM_FONT, Kind::Font).font = systemFont();
    stock(DEFAULT_GUI_FONT, Kind::Font).font = systemFont();
    // A 1x1 bitmap of one 32-bit pixel (stride 4 bytes), with its row pointers aimed at its own
    // storage.
    Entry& bitmap = entries_[kDefaultBitmap];
    bitmap.kind = Kind::Bitmap;
    bitmap.stock = true;
    bitmap.bitmap = std::make_shared<Bitmap>();
    Bitmap& b = *bitmap.bitmap;
    b.width = b.height = 1;
    b.storage.assign(1, 0xFF000000u);
    b.stride = 4;
    b.top = reinterpret_cast<uint8_t*>(b.storage.data());
    b.bits = b.top;
  }

  std::mutex mutex;

  Entry* find(uint32_t handle) {
    auto it = entries_.find(handle);
    return it == entries_.end() ? nullptr : &it->second;
  }

  // Tries at most 1024 handles in a row, skipping any that are occupied. For example, when next_
  // is 0x7FFFFFFF that handle is tried and next_ wraps to 0x1000. If all 1024 are taken, the last
  // error is set and 0 is returned.
  uint32_t add(Entry entry) {
    for (uint32_t tries = 0; tries < 1024; ++tries) {
      uint32_t h = next_;
      next_ = next_ >= kLastHandle ? kFirstHandle : next_ + 1;
      if (entries_.count(h)) continue;
      entries_.emplace(h, std::move(entry));
      return h;
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }

  void erase(uint32_t handle) { entries_.erase(handle); }

  // Unknown handles, 0 and stock objects are ignored, and the count never goes below zero. This
  // lets callers release whatever a slot held without checking it.
  void release(uint32_t handle) {
    Entry* e = find(handle);
    if (e && !e->stock && e->selected > 0) --e->selected;
  }

 private:
  Entry& stock(int index, Kind kind) {
    Entry& e = entries_[kStockBase + static_cast<uint32_t>(index)];
    e.kind = kind;
    e.stock = true;
    return e;
  }

  std::unordered_map<uint32_t, Entry> entries_;
  uint32_t next_ = kFirstHandle;
};

// Lives through static destruction: a detach at exit releases its
// contexts and pens, and a library's thread may still draw meanwhile.
Table& table() {
  static auto* t = new Table;
  return *t;
}

// Drawing calls come in long runs on one context from one thread; the last
// context a thread found is looked up again without the table's lock. Any
// context's deletion moves the epoch on and so voids every thread's entry.
std::atomic<uint64_t> g_dcEpoch{0};

struct LastDc {
  uint32_t handle = 0;
  uint64_t epoch = 0;
  DcPtr dc;
};
// Set only by findDc on a successful lookup under the lock.
thread_local LastDc t_lastDc;

uint32_t addEntry(Entry e) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return t.add(std::move(e));
}

}  // namespace

// A pointer value above 0x7FFFFFFF cannot be a table handle, so it maps to 0, which no entry has.
// For example, 0x80000000 yields 0.
uint32_t handleValue(const void* handle) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  return v > kLastHandle ? 0 : static_cast<uint32_t>(v);
}

uint32_t addPen(const Pen& pen) {
  Entry e;
  e.kind = Kind::Pen;
  e.pen = pen;
  return addEntry(std::move(e));
}

uint32_t addBrush(const Brush& brush) {
  Entry e;
  e.kind = Kind::Brush;
  e.brush = brush;
  return addEntry(std::move(e));
}

uint32_t addFont(const LOGFONTA& font) {
  Entry e;
  e.kind = Kind::Font;
  e.font = font;
  return addEntry(std::move(e));
}

uint32_t addBitmap(std::shared_ptr<Bitmap> bitmap) {
  Entry e;
  e.kind = Kind::Bitmap;
  e.bitmap = std::move(bitmap);
  return addEntry(std::move(e));
}

// A new context holds the stock black pen, white brush and system font; a memory context also
// holds the default bitmap. All of these are stock, so no selected counts change.
uint32_t addDc(DcPtr dc) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  dc->pen = kStockBase + BLACK_PEN;
  dc->penData = t.find(dc->pen.load())->pen;
  dc->brush = kStockBase + WHITE_BRUSH;
  dc->brushData = t.find(dc->brush.load())->brush;
  dc->font = kStockBase + SYSTEM_FONT;
  dc->fontData = t.find(dc->font.load())->font;
  if (dc->memory) {
    dc->bitmap = kDefaultBitmap;
    dc->bitmapData = t.find(kDefaultBitmap)->bitmap;
  }
  Entry e;
  e.kind = Kind::Dc;
  e.dc = std::move(dc);
  return t.add(std::move(e));
}

Kind kindOf(uint32_t handle) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry* e = t.find(handle);
  return e ? e->kind : Kind::None;
}

// The epoch is read before the lookup. A deletion that happens after this read advances the epoch,
// so the cache entry stamped below is already stale and is not reused.
DcPtr findDc(uint32_t handle) {
  LastDc& last = t_lastDc;
  const uint64_t epoch = g_dcEpoch.load(std::memory_order_acquire);
  if (handle != 0 && last.handle == handle && last.epoch == epoch) return last.dc;
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry* e = t.find(handle);
  if (!e || e->kind != Kind::Dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  last = LastDc{handle, epoch, e->dc};
  return e->dc;
}

bool findBrush(uint32_t handle, Brush* out) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry* e = t.find(handle);
  if (!e || e->kind != Kind::Brush) return false;
  *out = e->brush;
  return true;
}

bool findPen(uint32_t handle, LOGPEN* out) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry* e = t.find(handle);
  if (!e || e->kind != Kind::Pen) return false;
  *out = LOGPEN{static_cast<UINT>(e->pen.style), POINT{e->pen.width, 0}, e->pen.color};
  return true;
}

bool findFont(uint32_t handle, LOGFONTA* out) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry* e = t.find(handle);
  if (!e || e->kind != Kind::Font) return false;
  *out = e->font;
  return true;
}

std::shared_ptr<Bitmap> findBitmap(uint32_t handle) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry* e = t.find(handle);
  if (!e || e->kind != Kind::Bitmap) return nullptr;
  return e->bitmap;
}

// Valid indices are 0..17; an index in range that was never registered in the constructor yields
// 0.
uint32_t stockObject(int index) {
  if (index < 0 || index >= kStockCount) return 0;
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  const uint32_t h = kStockBase + static_cast<uint32_t>(index);
  return t.find(h) ? h : 0;
}

// Returns the handle previously in the slot of the object's kind, or 0 with the last error set.
uint32_t selectInto(uint32_t dcHandle, uint32_t object) {
  // Selecting what is selected changes nothing; the live strips do it for
  // every line they draw with the pen of the line before.
  if (object != 0) {
    // The slots are read without the table lock. When the object already sits in one of them, it
    // is returned as its own previous value, and nothing else changes.
    if (DcPtr held = findDc(dcHandle)) {
      constexpr auto relaxed = std::memory_order_relaxed;
      if (held->pen.load(relaxed) == object || held->brush.load(relaxed) == object ||
          held->font.load(relaxed) == object || held->bitmap.load(relaxed) == object) {
        return object;
      }
    }
  }
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry* d = t.find(dcHandle);
  Entry* o = t.find(object);
  if (!d || d->kind != Kind::Dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  Dc& dc = *d->dc;
  std::lock_guard<std::mutex> dcLock(dc.mutex);
  std::atomic<uint32_t>* slot = nullptr;
  switch (o->kind) {
    case Kind::Pen:
      slot = &dc.pen;
      dc.penData = o->pen;
      break;
    case Kind::Brush:
      slot = &dc.brush;
      dc.brushData = o->brush;
      break;
    case Kind::Font:
      slot = &dc.font;
      dc.fontData = o->font;
      break;
    case Kind::Bitmap:
      // A bitmap lives in one memory context at a time.
      if (!dc.memory || (o->selected > 0 && dc.bitmap != object)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      slot = &dc.bitmap;
      dc.bitmapData = o->bitmap;
      break;
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
  }
  // The new object's count is raised before the old one is released. When previous equals object,
  // counts and slot stay as they are.
  const uint32_t previous = slot->load();
  if (previous != object) {
    if (!o->stock) ++o->selected;
    t.release(previous);
    slot->store(object);
  }
  return previous;
}

// Stock objects report success but stay in the table. A selected object returns false without
// setting the last error. Contexts must go through deleteDc.
bool deleteObject(uint32_t handle) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry* e = t.find(handle);
  if (!e || e->kind == Kind::Dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (e->stock) return true;
  if (e->selected > 0) return false;
  t.erase(handle);
  return true;
}

// The caller's `memory` flag must match the context, and a window context must also match its
// hwnd; otherwise the handle counts as invalid.
bool deleteDc(uint32_t handle, bool memory, HWND hwnd) {
  Table& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  Entry* e = t.find(handle);
  if (!e || e->kind != Kind::Dc || e->dc->memory != memory || (!memory && e->dc->hwnd != hwnd)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  // Keeps the context alive after the table entry is erased, both for the release below and for
  // threads that still hold it from findDc.
  DcPtr dc = e->dc;
  t.erase(handle);
  // Advancing the epoch after the erase makes every thread's cached lookup miss and fall back to
  // the table, where the handle is now gone.
  g_dcEpoch.fetch_add(1, std::memory_order_release);
  std::lock_guard<std::mutex> dcLock(dc->mutex);
  // A window context's bitmap slot may hold 0, which release ignores.
  for (uint32_t h : {dc->pen.load(), dc->brush.load(), dc->font.load(), dc->bitmap.load()}) t.release(h);
  dc->bitmapData.reset();
  return true;
}

}  // namespace plat::gdi
