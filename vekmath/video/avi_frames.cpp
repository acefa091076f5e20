/*
 * Opens an AVI file, picks one of its video streams, decodes a single frame and hands the frame's
 * pixels and bitmap header to a painter; ReadAviFrames is the exported form that paints into a
 * window through DrawFrame. Each failing step returns its error at once and leaves the owning
 * wrappers to release what was opened.
 */
#include "video/avi_frames.h"

#include <vekmath/video_files.h>
#include <vfw.h>

#include <cstring>

#include "camera/camera_state.h"
#include "video/avi_handles.h"

namespace vekmath {

LONG paintAviFrame(const char* path, LONG frame, const FramePainter& paint) {
  PAVIFILE opened = nullptr;
  const HRESULT open = AVIFileOpenA(&opened, path, OF_SHARE_DENY_NONE, nullptr);
  if (open != AVIERR_OK) return open;
  AviFilePtr file(opened);
  AVIFILEINFOA fileInfo{};
  if (const HRESULT info = AVIFileInfoA(file.get(), &fileInfo, sizeof fileInfo); info != AVIERR_OK) return info;
  // A file without streams reports 0, the same value as a painted frame.
  if (fileInfo.dwStreams == 0) return 0;

  // The video stream of lowest priority; the first one on a tie.
  AviStreamPtr video;
  WORD priority = 0;
  for (DWORD i = 0; i < fileInfo.dwStreams; ++i) {
    PAVISTREAM got = nullptr;
    if (const HRESULT r = AVIFileGetStream(file.get(), &got, 0, static_cast<LONG>(i)); r != AVIERR_OK) return r;
    AviStreamPtr stream(got);
    AVISTREAMINFOA info{};
    if (const HRESULT r = AVIStreamInfoA(stream.get(), &info, sizeof info); r != AVIERR_OK) return r;
    if (info.fccType != streamtypeVIDEO || (video && info.wPriority >= priority)) continue;
    video = std::move(stream);
    priority = info.wPriority;
  }
  // With streams but no video stream, the stream count is returned, e.g. 1 for a sound-only file.
  if (!video) return static_cast<LONG>(fileInfo.dwStreams);

  AviFramesPtr frames(AVIStreamGetFrameOpen(video.get(), nullptr));
  if (!frames) return 0;
  const auto* packed = static_cast<const uint8_t*>(AVIStreamGetFrame(frames.get(), frame));
  if (packed == nullptr) return AVIERR_NODATA;
  BITMAPINFOHEADER header;
  // Copied out rather than cast, and the pixels are taken to start right after the header.
  std::memcpy(&header, packed, sizeof header);
  paint(packed + sizeof header, header);
  // release() hands the frames to an explicit close so its result can be returned, and the wrapper
  // never closes them a second time.
  if (const HRESULT r = AVIStreamGetFrameClose(frames.release()); r != AVIERR_OK) return r;
  // The stream is let go before the file's own release below.
  video.reset();
  return static_cast<LONG>(AVIFileRelease(file.release()));
}

}  // namespace vekmath

DLL_EXPORT LONG WINAPI ReadAviFrames(HWND window, const char* path, LONG frame) {
  return vekmath::paintAviFrame(path, frame, [window](const uint8_t* pixels, const BITMAPINFOHEADER& header) {
    vekmath::DrawFrame(window, pixels, header);
  });
}
