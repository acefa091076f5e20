// The recording's AVI file. The objects live here behind one lock: the
// frame queue's thread writes while the caller's thread opens and closes,
// and the layer's objects are not made for sharing.
#include "recording/video_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "recording/frame_queue.h"

#include "acquisition/library_object.h"

namespace vekmath {
namespace {

// A quarter of a second at 30 frames a second, longer than any stall of
// the encoder or the disk seen beside a run; fewer for frames so large that
// eight would hold more than 64 MiB, at least two.
constexpr int kQueuedFrames = 8;
constexpr long kQueueBytes = 64L << 20;

int queuedFramesFor(long frameBytes) {
  return static_cast<int>(std::clamp<long>(kQueueBytes / std::max(frameBytes, 1L), 2, kQueuedFrames));
}

struct VideoFile {
  std::mutex lock;
  PAVIFILE file = nullptr;
  PAVISTREAM raw = nullptr;
  PAVISTREAM compressed = nullptr;
  COMPVARS compressor{};
  WrittenFrames written;
  // The frames still to be written, apart from `lock`, which the writes
  // hold: the callback queues while a write goes on.
  std::mutex queueLock;
  std::unique_ptr<FrameQueue> queue;
};

// Kept by the library state, never freed: no queue thread is ended among
// the program's exit handlers.
VideoFile& videoFile() { return libraryObject<VideoFile>(); }

// Writes what is queued and ends the queue's thread; frames that come later
// find no queue.
void endQueue(VideoFile& v) {
  std::unique_ptr<FrameQueue> ending;
  {
    std::lock_guard<std::mutex> hold(v.queueLock);
    ending = std::move(v.queue);
  }
  ending.reset();  // outside queueLock: the writes it waits for take `lock`
}

void startQueue(VideoFile& v, long frameBytes) {
  auto write = [&v](const uint8_t* pixels, long length, int32_t position) {
    std::lock_guard<std::mutex> hold(v.lock);
    // A frame written after a refused one would be read as its successor,
    // and the frame times would no longer name the frames they stand for.
    if (v.compressed == nullptr || v.written.refused) return;
    if (AVIStreamWrite(v.compressed, position, 1, const_cast<uint8_t*>(pixels), static_cast<LONG>(length),
                       AVIIF_KEYFRAME, nullptr, nullptr) == AVIERR_OK) {
      ++v.written.count;
    } else {
      v.written.refused = true;
    }
  };
  auto queue = std::make_unique<FrameQueue>(frameBytes, queuedFramesFor(frameBytes), write);
  std::lock_guard<std::mutex> hold(v.queueLock);
  v.queue = std::move(queue);
}

constexpr DWORD kDivx = mmioFOURCC('D', 'I', 'V', 'X');

AVISTREAMINFOA streamHeader(const VideoFormat& format) {
  AVISTREAMINFOA info{};
  info.fccType = streamtypeVIDEO;
  info.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
  info.dwScale = 1;
  info.dwRate = 60;
  info.dwStart = 0;
  info.dwLength = 600;
  info.dwQuality = static_cast<DWORD>(-1);
  info.dwSampleSize = 0;
  info.rcFrame = RECT{0, 0, format.width, format.height};
  std::strcpy(info.szName, "Video #1");
  return info;
}

BITMAPINFOHEADER frameFormat(const VideoFormat& format) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = format.width;
  h.biHeight = format.height;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(format.imageSize);
  return h;
}

AVICOMPRESSOPTIONS compressOptions() {
  AVICOMPRESSOPTIONS o{};
  o.fccType = streamtypeVIDEO;
  o.fccHandler = kDivx;
  o.dwKeyFrameEvery = 0;
  o.dwQuality = static_cast<DWORD>(ICQUALITY_DEFAULT);
  o.dwBytesPerSecond = 0;
  o.dwFlags = AVICOMPRESSF_VALID;
  o.dwInterleaveEvery = 0;
  return o;
}

// Whether the file, when one was open, was completed whole.
bool closeLocked(VideoFile& v) {
  if (v.compressed != nullptr) AVIStreamRelease(v.compressed);
  if (v.raw != nullptr) AVIStreamRelease(v.raw);
  bool whole = true;
  if (v.file != nullptr) {
    // Released last, so this release completes the file.
    SetLastError(ERROR_SUCCESS);
    AVIFileRelease(v.file);
    whole = GetLastError() == ERROR_SUCCESS;
  }
  v.compressed = v.raw = nullptr;
  v.file = nullptr;
  v.written = WrittenFrames{};
  if (v.compressor.cbSize != 0) ICCompressorFree(&v.compressor);
  v.compressor = COMPVARS{};
  return whole;
}

// Opens the file's objects in place of those open now; the open's result.
int32_t openLocked(VideoFile& v, const char* path, const VideoFormat& format) {
  std::lock_guard<std::mutex> hold(v.lock);
  closeLocked(v);
  AVISTREAMINFOA header = streamHeader(format);
  BITMAPINFOHEADER bitmap = frameFormat(format);
  AVIFileInit();
  v.compressor.cbSize = sizeof(COMPVARS);
  v.compressor.dwFlags = ICMF_COMPVARS_VALID;
  v.compressor.fccType = ICTYPE_VIDEO;
  v.compressor.fccHandler = kDivx;
  v.compressor.lQ = ICQUALITY_DEFAULT;
  AVICOMPRESSOPTIONS options = compressOptions();
  // Each step works on what the one before made, so the first failure ends
  // the opening; what did open is closed with the rest.
  if (path == nullptr || AVIFileOpenA(&v.file, path, OF_WRITE | OF_CREATE | OF_SHARE_DENY_NONE, nullptr) != 0) {
    v.file = nullptr;
    return 1;
  }
  if (AVIFileCreateStreamA(v.file, &v.raw, &header) != 0) {
    v.raw = nullptr;
    return 2;
  }
  if (AVIMakeCompressedStream(&v.compressed, v.raw, &options, nullptr) != 0) {
    v.compressed = nullptr;
    return 3;
  }
  if (AVIStreamSetFormat(v.compressed, 0, &bitmap, sizeof(bitmap)) != 0) return 4;
  return 0;
}

}  // namespace

int32_t OpenAviStream(const char* path, const VideoFormat& format) {
  VideoFile& v = videoFile();
  endQueue(v);
  const int32_t result = openLocked(v, path, format);
  // Made before the first frame, so no frame waits for its buffers.
  if (result == 0) startQueue(v, format.imageSize);
  return result;
}

WrittenFrames CloseAviStream() {
  VideoFile& v = videoFile();
  endQueue(v);
  std::lock_guard<std::mutex> hold(v.lock);
  WrittenFrames written = v.written;
  written.unfinished = !closeLocked(v);
  return written;
}

bool queueVideoFrame(const uint8_t* pixels, long length, int32_t position) {
  VideoFile& v = videoFile();
  std::lock_guard<std::mutex> hold(v.queueLock);
  return v.queue != nullptr && v.queue->push(pixels, length, position);
}

void freeCompressorSettings() {
  VideoFile& v = videoFile();
  std::lock_guard<std::mutex> hold(v.lock);
  if (v.compressor.cbSize != 0) ICCompressorFree(&v.compressor);
  v.compressor = COMPVARS{};
}

OpenVideoStream::OpenVideoStream() : lock_(videoFile().lock), stream_(videoFile().compressed) {}

}  // namespace vekmath
