// The video file of a recording: opened by StartRecord, fed by the frame
// callback on the streaming thread and written by a queue's thread beside
// it, closed by EndRecord (or by whoever appends stills to it and then ends
// it).
#pragma once
#include <vfw.h>

#include <cstdint>
#include <mutex>

namespace vekmath {

// The stream geometry of a new video file: the camera's frame size.
struct VideoFormat {
  int32_t width = 0;
  int32_t height = 0;
  long imageSize = 0;
};

// Creates the file at path with one video stream compressed by "DIVX".
// 0, or the first step that failed: 1 the file, 2 the stream, 3 the
// compressed stream (no compressor), 4 the format. A file already open is
// closed first. What did open stays open until CloseAviStream. Once the
// whole file opened, its frame queue is ready for queueVideoFrame.
int32_t OpenAviStream(const char* path, const VideoFormat& format);

// What the file took of the frames queued for it since it opened. The first
// frame it refuses (a full disk, an encoder failure) ends it: none queued
// after that one is written either, so the file holds `count` frames from
// its start with no gap, and a reader takes the last one for the last one
// queued before the refusal. `unfinished`: the close could not complete
// the file (its index or its headers found no room), though it holds
// every frame counted.
struct WrittenFrames {
  int32_t count = 0;
  bool refused = false;
  bool unfinished = false;
};

// Writes every queued frame, then releases the compressed stream, the raw
// stream and the file (the file is written out here) and frees the
// compressor settings. Nothing happens for what is not open. Must not be
// called while an OpenVideoStream lives on the same thread. Returns what
// the file took (nothing for a file that was not open).
WrittenFrames CloseAviStream();

// Copies a frame of at least the format's image size for the file, to be
// written after the frames queued before it as sample `position`; waits
// only while the queue is full. False (nothing queued) without an open
// file or for a shorter frame.
bool queueVideoFrame(const uint8_t* pixels, long length, int32_t position);

// The open compressed stream, held against the queue's writes and
// CloseAviStream for as long as this object lives. stream() is null when
// no video file is open (or its compressed stream could not be made);
// nothing may then be written.
class OpenVideoStream {
 public:
  OpenVideoStream();
  PAVISTREAM stream() const { return stream_; }

 private:
  std::unique_lock<std::mutex> lock_;
  PAVISTREAM stream_ = nullptr;
};

}  // namespace vekmath
