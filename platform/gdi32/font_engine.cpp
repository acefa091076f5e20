/*
 * Measures and lays out text with FreeType on one face loaded at first use, sized from GDI-style
 * LOGFONTA fields. A single Engine holds the library, the face, and the face's ascent, descent and
 * 'x' advance in font units. fontMetrics, textAdvance and layoutText each lock its mutex and
 * resize the face to the font before use, so concurrent calls do not disturb each other's size or
 * transform. decodeText turns code page 932 bytes into UTF-16 for these calls, and layoutText
 * hands each rendered monochrome glyph to a callback with the pen in 26.6 fixed point.
 */
#include "gdi32/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <winbase.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <mutex>

namespace plat::gdi {

namespace {

// A monospaced Japanese gothic face first, then any face that can at least
// draw Latin text.
const char* const kFacePaths[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// Cell height in pixels used when lfHeight is 0.
constexpr LONG kDefaultCell = 16;
constexpr LONG kMaxEm = 4096;  // keeps absurd heights from rendering giant masks

class Engine {
 public:
  Engine() {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return;
    }
    // The first path that opens wins; when none does, face_ stays null and size fails with
    // ERROR_FILE_NOT_FOUND.
    for (const char* path : kFacePaths) {
      if (FT_New_Face(library_, path, 0, &face_) == 0) break;
      face_ = nullptr;
    }
    if (!face_) return;
    FT_Select_Charmap(face_, FT_ENCODING_UNICODE);
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    // The OS/2 table's Windows ascent and descent match GDI's cell; the face's own ascender and
    // descender serve when the table is missing or both are zero.
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      ascentUnits_ = os2->usWinAscent;
      descentUnits_ = os2->usWinDescent;
    } else {
      ascentUnits_ = face_->ascender;
      descentUnits_ = -face_->descender;
    }
    xUnits_ = face_->units_per_EM / 2;
    // The advance of 'x' stands for the average width; half the em is used when it cannot be
    // loaded or is not positive.
    if (FT_Load_Char(face_, 'x', FT_LOAD_NO_SCALE) == 0) xUnits_ = face_->glyph->advance.x;
    if (xUnits_ <= 0) xUnits_ = face_->units_per_EM / 2;
  }
  ~Engine() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  std::mutex mutex;

  FT_Face face() const { return face_; }

  // Sets the face to the font's size; the metrics follow.
  bool size(const LOGFONTA& font, FontMetrics* m) {
    if (!face_) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
    const double upem = face_->units_per_EM;
    const double cellUnits = ascentUnits_ + descentUnits_;
    double em;
    // A negative lfHeight is the em height in pixels; a positive one is the cell height, scaled by
    // em over cell units, so 16 with upem 1000 and cell units 1160 gives 13.8, rounded to 14.
    if (font.lfHeight < 0) {
      em = -static_cast<double>(font.lfHeight);
    } else {
      const double cell = font.lfHeight > 0 ? font.lfHeight : kDefaultCell;
      em = cell * upem / cellUnits;
    }
    em = std::clamp(std::round(em), 1.0, double{kMaxEm});
    double emWidth = em;
    // A positive lfWidth asks for that average width, so lfWidth 8 with an 'x' advance of 500 and
    // upem 1000 gives an em width of 16.
    if (font.lfWidth > 0) emWidth = std::clamp(std::round(font.lfWidth * upem / xUnits_), 1.0, double{kMaxEm});
    if (FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(emWidth), static_cast<FT_UInt>(em)) != 0) return false;
    m->emHeight = static_cast<LONG>(em);
    // Ascent and descent round up so the cell is at least the scaled extent.
    m->ascent = static_cast<LONG>(std::ceil(ascentUnits_ * em / upem));
    m->descent = static_cast<LONG>(std::ceil(descentUnits_ * em / upem));
    m->aveWidth = static_cast<LONG>(std::lround(xUnits_ * emWidth / upem));
    m->maxWidth = static_cast<LONG>(std::ceil(face_->max_advance_width * emWidth / upem));
    return true;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  double ascentUnits_ = 0, descentUnits_ = 0, xUnits_ = 0;
};

// Lives through static destruction, as the objects table does: text may
// still be drawn while the process ends.
Engine& engine() {
  static auto* e = new Engine;
  return *e;
}

constexpr FT_Int32 kLoad = FT_LOAD_TARGET_MONO;

}  // namespace

std::u16string decodeText(const char* text, int count) {
  if (text == nullptr || count <= 0) return {};
  // The first call asks for the length in UTF-16 units and the second fills the string; input that
  // converts to nothing gives an empty string.
  const int n = MultiByteToWideChar(932, 0, text, count, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(932, 0, text, count, out.data(), n);
  return out;
}

bool fontMetrics(const LOGFONTA& font, FontMetrics* out) {
  Engine& e = engine();
  std::lock_guard<std::mutex> lock(e.mutex);
  return e.size(font, out);
}

bool textAdvance(const LOGFONTA& font, const std::u16string& text, LONG* width) {
  Engine& e = engine();
  std::lock_guard<std::mutex> lock(e.mutex);
  FontMetrics m;
  if (!e.size(font, &m)) return false;
  FT_Face face = e.face();
  // Clears any rotation left on the face so the advances are horizontal.
  FT_Set_Transform(face, nullptr, nullptr);
  int64_t total = 0;
  for (char16_t ch : text) {
    if (FT_Load_Char(face, ch, kLoad) != 0) continue;
    // Each 26.6 advance is rounded to the nearest pixel, so 460 (7.19 px) gives 7; characters the
    // face cannot load add nothing, and the sum is clamped to INT32_MAX.
    total += (face->glyph->advance.x + 32) >> 6;
  }
  *width = static_cast<LONG>(std::min<int64_t>(total, INT32_MAX));
  return true;
}

bool layoutText(const LOGFONTA& font, const std::u16string& text, int64_t x64, int64_t y64,
                const std::function<void(int64_t, int64_t, const GlyphInk&)>& ink) {
  Engine& e = engine();
  std::lock_guard<std::mutex> lock(e.mutex);
  FontMetrics m;
  if (!e.size(font, &m)) return false;
  FT_Face face = e.face();
  // lfEscapement is in tenths of a degree; multiples of 3600 count as unrotated.
  const bool turned = font.lfEscapement % 3600 != 0;
  if (turned) {
    const double a = font.lfEscapement / 10.0 * std::numbers::pi / 180.0;
    FT_Matrix r;
    // A counterclockwise rotation by the escapement angle, in 16.16 fixed point.
    r.xx = static_cast<FT_Fixed>(std::lround(std::cos(a) * 65536.0));
    r.xy = static_cast<FT_Fixed>(std::lround(-std::sin(a) * 65536.0));
    r.yx = static_cast<FT_Fixed>(std::lround(std::sin(a) * 65536.0));
    r.yy = r.xx;
    FT_Set_Transform(face, &r, nullptr);
  } else {
    FT_Set_Transform(face, nullptr, nullptr);
  }
  for (char16_t ch : text) {
    if (FT_Load_Char(face, ch, kLoad | FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = face->glyph;
    // Only non-empty monochrome bitmaps with a positive, top-down pitch reach ink; blank
    // characters such as spaces still move the pen.
    if (g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO && g->bitmap.width > 0 && g->bitmap.rows > 0 &&
        g->bitmap.pitch > 0) {
      // The bitmap's offset is relative to the pen; its top is negated because bitmap_top counts
      // upward from the baseline.
      GlyphInk glyph{g->bitmap_left, -g->bitmap_top, static_cast<LONG>(g->bitmap.width),
                     static_cast<LONG>(g->bitmap.rows), g->bitmap.pitch, g->bitmap.buffer};
      ink(x64, y64, glyph);
    }
    // Whole pixels per character, as the extent counts them.
    if (turned) {
      // Rotated text keeps the exact 26.6 advance in both axes, since the advance then has a y
      // part.
      x64 += g->advance.x;
      y64 -= g->advance.y;  // the face's y runs up
    } else {
      x64 += ((g->advance.x + 32) >> 6) << 6;
    }
  }
  // Resets the transform so the next call starts unrotated.
  FT_Set_Transform(face, nullptr, nullptr);
  return true;
}

}  // namespace plat::gdi
