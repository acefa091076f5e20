// One pipeline for every conversion: demux the source, decode its sound or
// its video, bring the frames to the encoder's format, encode and mux. The
// targets differ only in their row of the table below.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "kernel32/paths.h"
#include "kernel32/whole_file_target.h"
#include "media/media_source.h"

namespace plat::media {

namespace {

// Each row maps a Target to the muxer name given to avformat_alloc_output_context2, the encoder's
// codec id, the media type whose best source stream is decoded, and the codec tag forced onto the
// output stream.
struct TargetRow {
  Target target;
  const char* muxer;
  AVCodecID codec;
  AVMediaType media;
  uint32_t tag;  // 0: the muxer's own tag for the codec
};

// rowFor searches this table linearly and dereferences the result unchecked, so every Target that
// reaches Convert needs a row here.
constexpr TargetRow kTargets[] = {
    {Target::MpegAudioWave, "wav", AV_CODEC_ID_MP2, AVMEDIA_TYPE_AUDIO, 0},
    {Target::Pcm16Wave, "wav", AV_CODEC_ID_PCM_S16LE, AVMEDIA_TYPE_AUDIO, 0},
    {Target::Mpeg4Avi, "avi", AV_CODEC_ID_MPEG4, AVMEDIA_TYPE_VIDEO, MKTAG('D', 'I', 'V', 'X')},
};

// Layer II at 64 kbit/s a channel is a rate both its sample-rate families
// offer.
constexpr int64_t kMpegAudioBitsPerChannel = 64000;
// Sample count of each PCM frame; such encoders take any.
constexpr int kPcmFrameSamples = 1024;
// setUpVideo falls back to this when the guessed rate is unusable, giving the encoder a time base
// of 1/25.
constexpr AVRational kFallbackFrameRate{25, 1};

const TargetRow& rowFor(Target target) {
  return *std::find_if(std::begin(kTargets), std::end(kTargets),
                       [target](const TargetRow& row) { return row.target == target; });
}

// A null list means the encoder names no rates, so any rate passes; otherwise the list ends at 0,
// and a list of 44100 and 48000 refuses 22050.
bool offersRate(const AVCodec& codec, int rate) {
  if (codec.supported_samplerates == nullptr) return true;
  for (const int* r = codec.supported_samplerates; *r != 0; ++r) {
    if (*r == rate) return true;
  }
  return false;
}

// Only the channel count is compared, so a layout of the right count but another channel order
// still passes; a null list means no restriction, and the list ends at an entry with zero
// channels.
bool offersChannels(const AVCodec& codec, int channels) {
  if (codec.ch_layouts == nullptr) return true;
  for (const AVChannelLayout* l = codec.ch_layouts; l->nb_channels != 0; ++l) {
    if (l->nb_channels == channels) return true;
  }
  return false;
}

// The output under a temporary name beside its destination; removed unless
// it was renamed onto the destination.
class PartialFile {
 public:
  // mkstemp swaps the six X's for unique characters and creates the file beside the destination,
  // so commitTo's rename stays on one filesystem. On failure the path is cleared and errno kept
  // for Convert to report. The mode is raised to 0644 because mkstemp creates the file readable
  // only by its owner, and the descriptor is closed because the muxer reopens the file by its
  // path.
  explicit PartialFile(const std::string& destination) : path_(destination + ".XXXXXX") {
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) {
      error_ = errno;
      path_.clear();
      return;
    }
    ::fchmod(fd, 0644);
    ::close(fd);
  }
  // An empty path means either creation failed or the file was renamed onto the destination, so
  // only an uncommitted temporary file is removed.
  ~PartialFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  // A copy would unlink the same temporary path a second time, after a commit or while the other
  // is in use.
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  const std::string& path() const { return path_; }
  int error() const { return error_; }
  // On failure the path is kept, so the destructor still removes the temporary file and errno
  // still holds rename's error for the caller.
  bool commitTo(const std::string& destination) {
    if (::rename(path_.c_str(), destination.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  std::string path_;
  int error_ = 0;
};

// Calls must come in order: openSource, then openOutput, whose sound and video settings are read
// from the opened decoder, then run. row_ refers to an entry of the static kTargets table.
class Pipeline {
 public:
  Pipeline(const TargetRow& row, const Request& request) : row_(row), request_(request) {}

  // Opens the container, picks its best stream of the row's media type, and opens a decoder for
  // it; a source with no such stream gives kStatusNotFound.
  HRESULT openSource(const std::string& source) {
    HRESULT hr = media::openSource(source, input_);
    if (FAILED(hr)) return hr;
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(input_.get(), row_.media, -1, -1, &decoder, 0);
    if (stream_ < 0) return kStatusNotFound;
    decoder_.reset(avcodec_alloc_context3(decoder));
    if (!decoder_) return E_OUTOFMEMORY;
    if (avcodec_parameters_to_context(decoder_.get(), input_->streams[stream_]->codecpar) < 0 ||
        avcodec_open2(decoder_.get(), decoder, nullptr) < 0) {
      return kStatusCannotConnect;
    }
    // A layout of unspecified order is replaced by the default layout of the same count, so two
    // such channels become plain stereo, which the resampler and the encoder's layout can map.
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      const int channels = decoder_->ch_layout.nb_channels;
      av_channel_layout_uninit(&decoder_->ch_layout);
      av_channel_layout_default(&decoder_->ch_layout, channels);
    }
    return S_OK;
  }

  HRESULT openOutput(const std::string& path) {
    AVFormatContext* file = nullptr;
    if (avformat_alloc_output_context2(&file, nullptr, row_.muxer, nullptr) < 0) return E_OUTOFMEMORY;
    output_.reset(file);
    // BITEXACT keeps the muxer from writing library version strings into the file, so identical
    // input gives identical output.
    file->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* codec = avcodec_find_encoder(row_.codec);
    if (codec == nullptr) return kStatusNotFound;
    encoder_.reset(avcodec_alloc_context3(codec));
    if (!encoder_) return E_OUTOFMEMORY;
    // This must be set before avcodec_open2 so the encoder puts its extradata into the container's
    // header rather than into the packets.
    if (file->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    HRESULT hr = row_.media == AVMEDIA_TYPE_AUDIO ? setUpSound(*codec) : setUpVideo();
    if (FAILED(hr)) return hr;
    // The encoder is opened before the resampler and before its parameters are copied, so both see
    // its final format and extradata.
    if (avcodec_open2(encoder_.get(), codec, nullptr) < 0) return kStatusCannotConnect;
    if (row_.media == AVMEDIA_TYPE_AUDIO) {
      hr = openResampler();
      if (FAILED(hr)) return hr;
    }

    AVStream* stream = avformat_new_stream(file, nullptr);
    if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, encoder_.get()) < 0) {
      return E_OUTOFMEMORY;
    }
    // A tag of 0 leaves the muxer to pick its own for the codec; a nonzero row tag overrides it.
    stream->codecpar->codec_tag = row_.tag;
    stream->time_base = encoder_->time_base;
    // The "file:" prefix keeps a path containing a colon from being taken as another protocol.
    if (avio_open(&file->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE) < 0) return statusFromErrno(errno, path);
    if (avformat_write_header(file, nullptr) < 0) return kStatusCannotConnect;
    return S_OK;
  }

  // Packets of other streams are released without being decoded. After end of input the three
  // stages are drained in order, decoder then converter then encoder, each flush coming after the
  // one before it so its leftovers still reach the next stage.
  HRESULT run() {
    Packet packet(av_packet_alloc());
    decoded_.reset(av_frame_alloc());
    if (!packet || !decoded_) return E_OUTOFMEMORY;
    int read = 0;
    while ((read = av_read_frame(input_.get(), packet.get())) >= 0) {
      HRESULT hr = S_OK;
      if (packet->stream_index == stream_) hr = decode(packet.get());
      av_packet_unref(packet.get());
      if (FAILED(hr)) return hr;
    }
    // A read error other than end of file fails the whole run, and Convert then never renames the
    // partial output.
    if (read != AVERROR_EOF) return E_FAIL;
    HRESULT hr = decode(nullptr);
    if (SUCCEEDED(hr)) hr = convert(nullptr);
    if (SUCCEEDED(hr)) hr = encode(nullptr);
    if (FAILED(hr)) return hr;
    if (av_write_trailer(output_.get()) < 0 || avio_closep(&output_->pb) < 0) return E_FAIL;
    return S_OK;
  }

 private:
  // The sample format is fixed at signed 16-bit, and a 1/rate time base makes each pts a sample
  // count; a source reporting zero channels, or a rate or count the encoder does not list, is
  // refused.
  HRESULT setUpSound(const AVCodec& codec) {
    const int rate = request_.rate != 0 ? request_.rate : decoder_->sample_rate;
    const int channels = decoder_->ch_layout.nb_channels;
    if (channels == 0 || !offersRate(codec, rate) || !offersChannels(codec, channels)) return kStatusCannotConnect;
    encoder_->sample_fmt = AV_SAMPLE_FMT_S16;
    encoder_->sample_rate = rate;
    encoder_->time_base = AVRational{1, rate};
    av_channel_layout_default(&encoder_->ch_layout, channels);
    // Two channels give 128000 bit/s.
    if (row_.codec == AV_CODEC_ID_MP2) encoder_->bit_rate = kMpegAudioBitsPerChannel * channels;
    return S_OK;
  }

  // Width and height are kept and only the pixel format changes to YUV420P.
  HRESULT setUpVideo() {
    if (decoder_->width <= 0 || decoder_->height <= 0) return kStatusCannotConnect;
    AVRational rate = av_guess_frame_rate(input_.get(), input_->streams[stream_], nullptr);
    // The encoder counts time in at most 16-bit units.
    if (rate.num <= 0 || rate.den <= 0 || rate.num > 65535) rate = kFallbackFrameRate;
    encoder_->width = decoder_->width;
    encoder_->height = decoder_->height;
    encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
    // The time base is the inverse of the frame rate, so pts counts frames: 30000/1001 gives
    // 1001/30000.
    encoder_->time_base = av_inv_q(rate);
    encoder_->framerate = rate;
    encoder_->codec_tag = row_.tag;
    return S_OK;
  }

  // Maps from the decoder's layout, format and rate to the encoder's.
  HRESULT openResampler() {
    SwrContext* resampler = nullptr;
    if (swr_alloc_set_opts2(&resampler, &encoder_->ch_layout, encoder_->sample_fmt, encoder_->sample_rate,
                            &decoder_->ch_layout, decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr) < 0) {
      return E_OUTOFMEMORY;
    }
    resampler_.reset(resampler);
    if (swr_init(resampler) < 0) return kStatusCannotConnect;
    // The FIFO starts with room for one sample; av_audio_fifo_write enlarges it as needed.
    fifo_.reset(av_audio_fifo_alloc(encoder_->sample_fmt, encoder_->ch_layout.nb_channels, 1));
    return fifo_ ? S_OK : E_OUTOFMEMORY;
  }

  // A null packet drains the decoder. Damaged packets are skipped as a
  // player skips them.
  HRESULT decode(const AVPacket* packet) {
    // A packet the decoder rejects as invalid data is skipped; any other send error ends the run.
    const int sent = avcodec_send_packet(decoder_.get(), packet);
    if (sent < 0 && sent != AVERROR_INVALIDDATA) return E_FAIL;
    for (;;) {
      const int got = avcodec_receive_frame(decoder_.get(), decoded_.get());
      // EAGAIN means the decoder needs more input, and EOF comes only after the null-packet drain;
      // both end this call without error.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return S_OK;
      if (got == AVERROR_INVALIDDATA) continue;
      if (got < 0) return E_FAIL;
      const HRESULT hr = convert(decoded_.get());
      // The frame is released before the next receive, which needs an empty frame to fill.
      av_frame_unref(decoded_.get());
      if (FAILED(hr)) return hr;
    }
  }

  // A null frame drains what the converter still holds.
  HRESULT convert(const AVFrame* frame) {
    return row_.media == AVMEDIA_TYPE_AUDIO ? convertSound(frame) : convertPicture(frame);
  }

  HRESULT convertSound(const AVFrame* frame) {
    const int inCount = frame != nullptr ? frame->nb_samples : 0;
    // This is the most output the resampler can give for inCount more input samples plus what it
    // already buffers; with a null frame inCount is 0 and it covers only what remains to flush.
    const int room = swr_get_out_samples(resampler_.get(), inCount);
    if (room > 0) {
      if (!prepare(room)) return E_OUTOFMEMORY;
      const int made = swr_convert(resampler_.get(), buffer_->data, room,
                                   frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                   inCount);
      if (made < 0) return E_FAIL;
      // A short or negative count from the FIFO write is reported as an allocation failure.
      if (made > 0 && av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(buffer_->data), made) < made) {
        return E_OUTOFMEMORY;
      }
    }
    // A null frame marks the end, so sendSound also sends the partial remainder.
    return sendSound(frame == nullptr);
  }

  // A fresh frame of `samples` in the encoder's format (the encoder may
  // still hold the one before).
  bool prepare(int samples) {
    buffer_.reset(av_frame_alloc());
    if (!buffer_) return false;
    buffer_->format = encoder_->sample_fmt;
    buffer_->nb_samples = samples;
    buffer_->sample_rate = encoder_->sample_rate;
    return av_channel_layout_copy(&buffer_->ch_layout, &encoder_->ch_layout) >= 0 &&
           av_frame_get_buffer(buffer_.get(), 0) >= 0;
  }

  // Full encoder frames from the FIFO; at the end the rest, padded with
  // silence where the encoder takes only whole frames.
  HRESULT sendSound(bool last) {
    // A frame_size of 0, or a variable-size encoder, takes any count; otherwise each frame must
    // hold exactly frame_size samples. With frame_size 1152 and 2500 samples left at the end,
    // frames of 1152 and 1152 are sent, then 196 samples padded with 956 of silence. With
    // frame_size 0 the chunks are 1024, 1024, then 452 unpadded.
    const bool anySize = encoder_->frame_size == 0 || (encoder_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    const int frameSize = encoder_->frame_size > 0 ? encoder_->frame_size : kPcmFrameSamples;
    while (av_audio_fifo_size(fifo_.get()) >= frameSize || (last && av_audio_fifo_size(fifo_.get()) > 0)) {
      const int count = std::min(frameSize, av_audio_fifo_size(fifo_.get()));
      const int size = anySize ? count : frameSize;
      if (!prepare(size)) return E_OUTOFMEMORY;
      av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(buffer_->data), count);
      if (size > count) {
        av_samples_set_silence(buffer_->data, count, size - count, encoder_->ch_layout.nb_channels, encoder_->sample_fmt);
      }
      // pts advances by the frame's full size, padding included, so timestamps stay continuous in
      // samples.
      buffer_->pts = nextPts_;
      nextPts_ += size;
      const HRESULT hr = encode(buffer_.get());
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }

  // The scaler holds no frames between calls, so the drain has nothing to send.
  HRESULT convertPicture(const AVFrame* frame) {
    if (frame == nullptr) return S_OK;
    // The cached call reuses the context while size and format match and rebuilds it when a
    // frame's geometry or format changes mid-stream; release hands the old context over so the
    // call can free it on a change.
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), encoder_->width, encoder_->height,
                                       encoder_->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler_) return kStatusCannotConnect;
    // Each picture gets a new frame because the encoder may still hold a reference to the previous
    // one.
    buffer_.reset(av_frame_alloc());
    if (!buffer_) return E_OUTOFMEMORY;
    buffer_->format = encoder_->pix_fmt;
    buffer_->width = encoder_->width;
    buffer_->height = encoder_->height;
    if (av_frame_get_buffer(buffer_.get(), 0) < 0) return E_OUTOFMEMORY;
    sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, buffer_->data, buffer_->linesize);
    // Source timestamps are ignored: frames are numbered 0, 1, 2 and so are evenly spaced at the
    // encoder's frame rate.
    buffer_->pts = nextPts_++;
    return encode(buffer_.get());
  }

  // A null frame drains the encoder.
  HRESULT encode(const AVFrame* frame) {
    if (avcodec_send_frame(encoder_.get(), frame) < 0) return E_FAIL;
    Packet packet(av_packet_alloc());
    if (!packet) return E_OUTOFMEMORY;
    for (;;) {
      const int got = avcodec_receive_packet(encoder_.get(), packet.get());
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return S_OK;
      if (got < 0) return E_FAIL;
      // The muxer may change the stream's time base in avformat_write_header, so packet times are
      // rescaled from the encoder's unit to the stream's.
      av_packet_rescale_ts(packet.get(), encoder_->time_base, output_->streams[0]->time_base);
      packet->stream_index = 0;
      if (av_interleaved_write_frame(output_.get(), packet.get()) < 0) return E_FAIL;
    }
  }

  // Sound and video share buffer_ and nextPts_; only the fields of the row's media type are ever
  // set.
  const TargetRow& row_;
  Request request_;
  InputFile input_;
  // Index of the decoded stream in the source; -1 until openSource finds one.
  int stream_ = -1;
  CodecContext decoder_;
  CodecContext encoder_;
  OutputFile output_;
  Resampler resampler_;
  SampleFifo fifo_;
  Scaler scaler_;
  Frame decoded_;
  Frame buffer_;
  // Counts samples for sound and frames for video, in the encoder's time base.
  int64_t nextPts_ = 0;
};

// Device and inode are compared, so another name or a hard link for the source is still caught; a
// destination that does not exist yet never matches.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

// The source is opened before the destination is checked, so a source that cannot be read fails
// with the destination untouched. Output goes to a temporary file beside the destination and is
// renamed onto it only once the whole run has succeeded; on any failure PartialFile's destructor
// removes it.
HRESULT Convert(const char* ansiSource, const char* ansiDestination, const Request& request) {
  const std::string source = mappedOrFail(ansiSource);
  const std::string named = mappedOrFail(ansiDestination);
  Pipeline pipeline(rowFor(request.target), request);
  HRESULT hr = pipeline.openSource(source);
  if (FAILED(hr)) return hr;
  if (named.empty()) return kStatusPathNotFound;
  // A link's file is the destination; what is not a file is never replaced.
  std::string destination;
  // The refused Win32 code is wrapped as HRESULT_FROM_WIN32 would wrap it: 5 becomes 0x80070005.
  if (const DWORD refused = wholeFileTarget(named, destination); refused != ERROR_SUCCESS) {
    return static_cast<HRESULT>(0x80070000u | (refused & 0xFFFFu));
  }
  if (sameFile(source, destination)) return E_INVALIDARG;
  // Otherwise an existing destination stays in place until the successful rename replaces it.
  if (request.removeExisting) ::unlink(destination.c_str());
  PartialFile partial(destination);
  if (partial.path().empty()) return statusFromErrno(partial.error(), destination);
  hr = pipeline.openOutput(partial.path());
  if (SUCCEEDED(hr)) hr = pipeline.run();
  if (FAILED(hr)) return hr;
  if (!partial.commitTo(destination)) return statusFromErrno(errno, destination);
  return S_OK;
}

}  // namespace plat::media
