// The AVI file calls: opening, creating streams, the information records.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "kernel32/paths.h"
#include "media/avi_objects.h"

namespace plat::avi {

// Both live through static destruction: a recording's writer thread and a
// detach at exit still write and release their streams.
LiveObjects<IAVIFile>& liveFiles() {
  static auto* files = new LiveObjects<IAVIFile>;
  return *files;
}
LiveObjects<IAVIStream>& liveStreams() {
  static auto* streams = new LiveObjects<IAVIStream>;
  return *streams;
}

// Does nothing for an empty pointer or while another holder still shares the writer; use_count 1
// means this copy is the last, so finish() runs here. For example, a file with one stream reaches
// 2 when the file is released first and 1 when the stream follows. When this copy goes out of
// scope, the writer's destructor calls finish() again, which returns at once because finished_ is
// already set.
void releaseWriter(std::shared_ptr<AviWriter> writer) {
  if (!writer || writer.use_count() != 1) return;
  SetLastError(writer->finish() ? ERROR_SUCCESS : ERROR_WRITE_FAULT);
}

namespace {

// Counts AVIFileInit calls; AVIFileExit lowers it but never below zero.
std::atomic<int> initCount{0};

// Zero-fills the field and copies at most 63 bytes, so the last byte always stays a terminator and
// longer text is cut.
void copyText(char (&into)[64], const std::string& text) {
  std::memset(into, 0, sizeof into);
  std::memcpy(into, text.data(), std::min(text.size(), sizeof into - 1));
}

// Length and suggested buffer size stay zero from h{}; the writer grows them as samples arrive.
// Frame edges are clamped to 16 bits, so a right edge of 40000 is stored as 32767 and a left edge
// of -40000 as -32768.
StreamHeader headerFrom(const AVISTREAMINFOA& info) {
  auto narrow = [](LONG v) { return static_cast<int16_t>(std::clamp<LONG>(v, INT16_MIN, INT16_MAX)); };
  StreamHeader h{};
  h.type = info.fccType;
  h.handler = info.fccHandler;
  h.flags = info.dwFlags;
  h.priority = info.wPriority;
  h.language = info.wLanguage;
  h.initialFrames = info.dwInitialFrames;
  h.scale = info.dwScale;
  h.rate = info.dwRate;
  h.start = info.dwStart;
  h.quality = info.dwQuality;
  h.sampleSize = info.dwSampleSize;
  h.frameLeft = narrow(info.rcFrame.left);
  h.frameTop = narrow(info.rcFrame.top);
  h.frameRight = narrow(info.rcFrame.right);
  h.frameBottom = narrow(info.rcFrame.bottom);
  return h;
}

// A released or foreign handle gives nullptr here before anything dereferences it.
IAVIFile* liveFile(PAVIFILE file) { return liveFiles().contains(file) ? file : nullptr; }

}  // namespace

}  // namespace plat::avi

using namespace plat::avi;

PLATFORM_API void WINAPI AVIFileInit(void) { ++initCount; }

PLATFORM_API void WINAPI AVIFileExit(void) {
  // compare_exchange_weak reloads count when another thread changed it, so the loop retries until
  // it lowers the count by one or finds it at zero.
  int count = initCount.load();
  while (count > 0 && !initCount.compare_exchange_weak(count, count - 1)) {
  }
}

PLATFORM_API HRESULT WINAPI AVIFileOpenA(PAVIFILE* ppfile, LPCSTR szFile, UINT uMode, void* lpHandler) {
  if (ppfile == nullptr) return AVIERR_BADPARAM;
  *ppfile = nullptr;
  if (szFile == nullptr || *szFile == '\0') return AVIERR_BADPARAM;
  if (lpHandler != nullptr) return AVIERR_UNSUPPORTED;
  const std::string path = plat::mappedOrFail(szFile);
  auto file = std::make_unique<IAVIFile>();
  // Creation is tested before the write flags, so OF_CREATE together with OF_WRITE still creates.
  // AviWriter::create truncates an existing file and returns null for anything that is not a
  // regular file.
  if ((uMode & OF_CREATE) != 0) {
    std::unique_ptr<AviWriter> writer = AviWriter::create(path);
    if (!writer) return AVIERR_FILEOPEN;
    file->writer = std::move(writer);
  } else if ((uMode & (OF_WRITE | OF_READWRITE)) != 0) {
    return AVIERR_UNSUPPORTED;  // existing files are not edited
  } else {
    HRESULT error = AVIERR_OK;
    std::unique_ptr<AviReader> reader = AviReader::open(path, error);
    if (!reader) return error;
    file->reader = std::move(reader);
  }
  *ppfile = liveFiles().add(std::move(file));
  return AVIERR_OK;
}

PLATFORM_API ULONG WINAPI AVIFileRelease(PAVIFILE pfile) {
  // A file being written is completed once its streams are released too.
  std::unique_ptr<IAVIFile> file = liveFiles().take(pfile);
  // The file's share is moved out, so the writer completes only if no stream from AVIFileGetStream
  // or AVIFileCreateStreamA still holds it. The result is 0 whatever remains.
  if (file) releaseWriter(std::move(file->writer));
  return 0;
}

PLATFORM_API HRESULT WINAPI AVIFileInfoA(PAVIFILE pfile, LPAVIFILEINFOA pfi, LONG lSize) {
  IAVIFile* file = liveFile(pfile);
  if (file == nullptr) return AVIERR_BADHANDLE;
  if (pfi == nullptr || lSize < 0) return AVIERR_BADPARAM;
  // AVIFileOpenA sets exactly one of reader and writer. For a writer, the header is computed from
  // the streams and samples so far.
  const MainHeader main = file->reader ? file->reader->mainHeader() : file->writer->mainHeader();
  AVIFILEINFOA info{};
  info.dwMaxBytesPerSec = main.maxBytesPerSec;
  info.dwFlags = main.flags;
  info.dwCaps = AVIFILECAPS_CANREAD | (file->writer ? AVIFILECAPS_CANWRITE : 0u);
  info.dwStreams =
      static_cast<DWORD>(file->reader ? file->reader->streams().size() : file->writer->streamCount());
  info.dwSuggestedBufferSize = main.suggestedBufferSize;
  info.dwWidth = main.width;
  info.dwHeight = main.height;
  // The rate is fixed at one million, so rate/scale gives frames per second: 40000 µs per frame
  // reads as 25.
  info.dwScale = main.microSecPerFrame;
  info.dwRate = 1000000;
  info.dwLength = main.totalFrames;
  copyText(info.szFileType, "AVI");
  // Only lSize bytes are copied, so a smaller caller structure receives a prefix, and 0 copies
  // nothing.
  std::memcpy(pfi, &info, std::min<size_t>(static_cast<size_t>(lSize), sizeof info));
  return AVIERR_OK;
}

PLATFORM_API HRESULT WINAPI AVIFileGetStream(PAVIFILE pfile, PAVISTREAM* ppavi, DWORD fccType, LONG lParam) {
  if (ppavi == nullptr) return AVIERR_BADPARAM;
  *ppavi = nullptr;
  IAVIFile* file = liveFile(pfile);
  if (file == nullptr) return AVIERR_BADHANDLE;
  const size_t count = file->reader ? file->reader->streams().size() : file->writer->streamCount();
  LONG seen = 0;
  for (size_t i = 0; i < count; ++i) {
    const FOURCC type = file->reader ? file->reader->streams()[i].header.type : file->writer->header(i).type;
    if (fccType != 0 && type != fccType) continue;
    // lParam counts only the streams that match the type, with 0 matching all. For vids, auds,
    // vids and lParam 1, the third stream (i = 2) is chosen. A negative lParam matches none and
    // ends in AVIERR_NODATA.
    if (seen++ != lParam) continue;
    auto stream = std::make_unique<IAVIStream>();
    // The handle shares the file's reader or writer, so the file is completed only after this
    // stream is released as well.
    stream->reader = file->reader;
    stream->writer = file->writer;
    stream->index = i;
    *ppavi = liveStreams().add(std::move(stream));
    return AVIERR_OK;
  }
  return AVIERR_NODATA;
}

PLATFORM_API HRESULT WINAPI AVIFileCreateStreamA(PAVIFILE pfile, PAVISTREAM* ppavi, AVISTREAMINFOA* psi) {
  if (ppavi == nullptr) return AVIERR_BADPARAM;
  *ppavi = nullptr;
  IAVIFile* file = liveFile(pfile);
  if (file == nullptr) return AVIERR_BADHANDLE;
  if (psi == nullptr) return AVIERR_BADPARAM;
  if (!file->writer) return AVIERR_READONLY;
  // strnlen stops at the field's size, so an unterminated name is not read past its end.
  const std::string name(psi->szName, strnlen(psi->szName, sizeof psi->szName));
  // addStream refuses once the first sample is written or 100 streams exist.
  if (!file->writer->addStream(headerFrom(*psi), name)) return AVIERR_UNSUPPORTED;
  auto stream = std::make_unique<IAVIStream>();
  stream->writer = file->writer;
  stream->index = file->writer->streamCount() - 1;
  *ppavi = liveStreams().add(std::move(stream));
  return AVIERR_OK;
}
