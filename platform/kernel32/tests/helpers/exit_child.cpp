// A program that uses one kind of the layer's objects (the case its
// argument names: "pens", "text" or "video") once more as it exits, from an
// exit handler registered before their first use: that handler runs after
// any the layer registered at that use, as a library's detach at exit does.
// It exits with 4 when the layer refused the object then, 0 when all went.
#include <windows.h>
#include <wingdi.h>
#include <vfw.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

HPEN pen = nullptr;
HDC dc = nullptr;
PAVIFILE file = nullptr;
PAVISTREAM stream = nullptr;
BYTE pixels[4 * 4 * 3] = {};

void refusedUnless(bool used) {
  if (!used) ::_exit(4);
}

void deletePen() { refusedUnless(DeleteObject(pen)); }

void measureText() {
  TEXTMETRICA metrics;
  refusedUnless(GetTextMetricsA(dc, &metrics));
}

void writeFrame() {
  refusedUnless(AVIStreamWrite(stream, 1, 1, pixels, sizeof pixels, AVIIF_KEYFRAME, nullptr, nullptr) == AVIERR_OK);
  AVIStreamRelease(stream);
  AVIFileRelease(file);
}

bool makePen() { return (pen = CreatePen(PS_SOLID, 1, 0)) != nullptr; }

// The context is made before the handler: only the font engine is first
// used after it.
void makeContext() { dc = CreateCompatibleDC(nullptr); }

bool makeText() {
  TEXTMETRICA metrics;
  return GetTextMetricsA(dc, &metrics) != FALSE;
}

bool makeVideo() {
  AVIFileInit();
  AVISTREAMINFOA info{};
  info.fccType = streamtypeVIDEO;
  info.dwScale = 1;
  info.dwRate = 30;
  info.rcFrame = RECT{0, 0, 4, 4};
  BITMAPINFOHEADER format{sizeof format, 4, 4, 1, 24, BI_RGB, sizeof pixels, 0, 0, 0, 0};
  return AVIFileOpenA(&file, "C:\\exit_child.avi", OF_WRITE | OF_CREATE, nullptr) == AVIERR_OK &&
         AVIFileCreateStreamA(file, &stream, &info) == AVIERR_OK &&
         AVIStreamSetFormat(stream, 0, &format, sizeof format) == AVIERR_OK &&
         AVIStreamWrite(stream, 0, 1, pixels, sizeof pixels, AVIIF_KEYFRAME, nullptr, nullptr) == AVIERR_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  const struct {
    const char* name;
    void (*before)();
    void (*atExit)();
    bool (*make)();
  } cases[] = {{"pens", nullptr, deletePen, makePen},
               {"text", makeContext, measureText, makeText},
               {"video", nullptr, writeFrame, makeVideo}};
  for (const auto& c : cases) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    if (c.before != nullptr) c.before();
    std::atexit(c.atExit);
    return c.make() ? 0 : 2;
  }
  return 3;
}
