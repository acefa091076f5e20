#include "media/stream_connection.h"

#include <algorithm>
#include <set>
#include <utility>

#include "kernel32/process_end.h"

namespace plat::camera {

namespace {

// Every connection of the process. Once the process begins to end, each
// stream is stopped and none starts again: a streaming thread would
// otherwise run on into the exit handlers, among the back end's and the
// callback's objects as their libraries destroy them.
class Connections {
 public:
  Connections() { AtProcessEnd([] { connections().stopAll(); }); }

  // Lives through static destruction: connections go from other libraries'
  // destructors at exit.
  static Connections& connections() {
    static Connections* instance = new Connections;
    return *instance;
  }

  void add(StreamConnection* c) {
    std::lock_guard<std::mutex> lock(mutex_);
    all_.insert(c);
  }
  void remove(StreamConnection* c) {
    std::lock_guard<std::mutex> lock(mutex_);
    all_.erase(c);
  }
  // Run reads it under the connection's control lock, which stopAll takes
  // only after setting it: a stream Run starts before it sees the end is
  // one that stopAll then stops.
  bool ended() const { return ended_.load(); }

 private:
  void stopAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_.store(true);
    for (StreamConnection* c : all_) c->Stop();
  }

  std::mutex mutex_;
  std::set<StreamConnection*> all_;
  std::atomic<bool> ended_{false};
};

}  // namespace

StreamConnection::StreamConnection(CameraInfo info, std::unique_ptr<Device> device,
                                   std::unique_ptr<FrameSource> source, ModuleHold module)
    : info_(std::move(info)), module_(std::move(module)), device_(std::move(device)), source_(std::move(source)) {
  takeGeometry();
  Connections::connections().add(this);
}

StreamConnection::~StreamConnection() {
  Connections::connections().remove(this);
  Stop();
  std::lock_guard<std::mutex> lock(control_);
  if (thread_.joinable()) thread_.join();  // stopped from its own callback before
  source_.reset();
  device_.reset();
}

bool StreamConnection::SetFormat(int32_t width, int32_t height, int64_t interval100ns) {
  std::lock_guard<std::mutex> lock(control_);
  if (running_.load() || !info_.hasStreamConfig) return false;
  auto listed = std::find_if(info_.sizes.begin(), info_.sizes.end(),
                             [&](const FrameSize& s) { return s.width == width && s.height == height; });
  if (listed == info_.sizes.end()) return false;
  // A camera of 29.97 frames a second asked for 30 still runs at that size.
  const int64_t interval =
      interval100ns <= 0 ? 0 : std::clamp(interval100ns, listed->minInterval, listed->maxInterval);
  if (!source_->Configure(width, height, interval)) return false;
  takeGeometry();
  return true;
}

void StreamConnection::takeGeometry() {
  width_.store(source_->Width());
  height_.store(source_->Height());
}

int32_t StreamConnection::Width() const { return width_.load(); }

int32_t StreamConnection::Height() const { return height_.load(); }

long StreamConnection::ImageSize() const { return RowBytes(width_.load()) * height_.load(); }

bool StreamConnection::onStreamingThread() const { return streamingId_.load() == std::this_thread::get_id(); }

void StreamConnection::setCallback(Shared callback) {
  Shared old;
  {
    std::lock_guard<std::mutex> lock(slot_);
    old = std::exchange(callback_, std::move(callback));
  }
  // The old callback may be running now; once it has returned it runs no
  // more. From inside a callback there is nothing to wait for.
  if (!onStreamingThread()) std::lock_guard<std::mutex> wait(delivering_);
}

bool StreamConnection::Run(FrameCallback callback) {
  auto shared = std::make_shared<const FrameCallback>(std::move(callback));
  if (onStreamingThread()) {  // from a callback: the stream runs, or is stopping
    if (stopping_.load()) return false;
    setCallback(std::move(shared));
    return true;
  }
  std::lock_guard<std::mutex> lock(control_);
  if (running_.load() && !stopping_.load()) {
    setCallback(std::move(shared));
    return true;
  }
  if (thread_.joinable()) thread_.join();  // stopped from its own callback
  if (Connections::connections().ended()) return false;
  setCallback(std::move(shared));
  const bool started = source_->Start(nullptr);
  takeGeometry();  // the device may have settled on a size of its own
  if (!started) return false;
  stopping_.store(false);
  running_.store(true);
  thread_ = std::thread([this] { stream(); });
  return true;
}

void StreamConnection::stream() {
  streamingId_.store(std::this_thread::get_id());
  Frame frame;
  while (!stopping_.load() && source_->NextFrame(frame)) {
    Shared callback;
    {
      std::lock_guard<std::mutex> lock(slot_);
      callback = callback_;
    }
    std::lock_guard<std::mutex> lock(delivering_);
    if (stopping_.load()) break;
    if (callback && *callback) (*callback)(frame.sampleTime, frame.pixels, frame.length);
  }
  source_->Finish();
  streamingId_.store(std::thread::id{});
  running_.store(false);
}

void StreamConnection::Stop() {
  if (onStreamingThread()) {  // cannot wait for itself: the loop ends after this callback
    stopping_.store(true);
    source_->Interrupt();
    return;
  }
  std::lock_guard<std::mutex> lock(control_);
  if (!thread_.joinable()) return;
  stopping_.store(true);
  source_->Interrupt();
  thread_.join();
}

bool StreamConnection::Running() const { return running_.load() && !stopping_.load(); }

bool StreamConnection::ShowProperties(HWND owner) { return device_->ShowProperties(owner); }

}  // namespace plat::camera
