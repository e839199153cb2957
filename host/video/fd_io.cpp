/*
 * Backs FFmpeg's I/O contexts with plain descriptor calls and turns their failures into words.
 * Writers use the descriptor's own offset, while a reader keeps a private one in its ReadState, so
 * both can work on one file at once. RouteMuxerOpens joins the two: a muxer that asks to read its
 * output back gets a fresh reader on the same descriptor. Write errors gather in the caller's
 * WriteState, which WriteFailure consults once an FFmpeg call has failed.
 */
#include "host/video/fd_io.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace host::video {

namespace {

constexpr int kBufferSize = 1 << 16;

struct ReadState {
  int fd = -1;
  std::int64_t position = 0;
};

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Loops until the whole buffer is out, as a pipe may take just a part: if it accepts 4096 of 65536
// bytes, the next write starts at data + 4096 with 61440 left. The stall clock restarts on each
// call and whenever bytes are accepted.
int WritePacket(void* opaque, std::uint8_t* data, int size) {
  auto* state = static_cast<WriteState*>(opaque);
  const OutputTarget& target = *state->target;
  std::int64_t last_progress = NowMs();
  int done = 0;
  while (done < size) {
    const ssize_t n = write(target.fd, data + done, static_cast<std::size_t>(size - done));
    if (n > 0) {
      done += static_cast<int>(n);
      last_progress = NowMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Asked before each wait of at most 50 ms, so a stop is noticed while the output stays full.
      // Without a give_up function the loop keeps waiting.
      if (target.give_up && target.give_up(NowMs() - last_progress)) {
        state->gave_up = true;
        return AVERROR_EXIT;
      }
      pollfd p{target.fd, POLLOUT, 0};
      poll(&p, 1, 50);
      continue;
    }
    // A write returning 0 sets no errno, so it counts as EIO. The first error is kept, since later
    // ones may be mere consequences.
    const int e = n < 0 ? errno : EIO;
    if (!state->error) state->error = e;
    return AVERROR(e);
  }
  return done;
}

std::int64_t SeekWriter(void* opaque, std::int64_t offset, int whence) {
  auto* state = static_cast<WriteState*>(opaque);
  // A size query must not move the write offset, hence fstat and no seek to the end.
  if (whence & AVSEEK_SIZE) {
    struct stat st {};
    return fstat(state->target->fd, &st) == 0 ? st.st_size : AVERROR(errno);
  }
  const off_t r = lseek(state->target->fd, offset, whence & ~AVSEEK_FORCE);
  return r < 0 ? AVERROR(errno) : r;
}

int ReadPacket(void* opaque, std::uint8_t* data, int size) {
  auto* state = static_cast<ReadState*>(opaque);
  for (;;) {
    const ssize_t n = pread(state->fd, data, static_cast<std::size_t>(size), state->position);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    state->position += n;
    return static_cast<int>(n);
  }
}

std::int64_t SeekReader(void* opaque, std::int64_t offset, int whence) {
  auto* state = static_cast<ReadState*>(opaque);
  struct stat st {};
  if (fstat(state->fd, &st) != 0) return AVERROR(errno);
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return st.st_size;
    case SEEK_SET: break;
    case SEEK_CUR: offset += state->position; break;
    case SEEK_END: offset += st.st_size; break;
    default: return AVERROR(EINVAL);
  }
  // Offsets past the end are accepted; the next pread then returns 0 and ReadPacket reports the
  // end. In a 100-byte file, SEEK_END with -8 gives 92 and with -101 an error.
  if (offset < 0) return AVERROR(EINVAL);
  state->position = offset;
  return offset;
}

AvioPtr Allocate(int write, void* opaque, int (*read)(void*, std::uint8_t*, int),
                 int (*write_fn)(void*, std::uint8_t*, int), std::int64_t (*seek)(void*, std::int64_t, int)) {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  if (!buffer) return nullptr;
  AVIOContext* io = avio_alloc_context(buffer, kBufferSize, write, opaque, read, write_fn, seek);
  // Once the context exists it holds the buffer, and AvioDeleter frees both; until then the buffer
  // must be freed here.
  if (!io) av_free(buffer);
  return AvioPtr(io);
}

int OpenForMuxer(AVFormatContext* format, AVIOContext** pb, const char*, int flags, AVDictionary**) {
  const auto* target = static_cast<const OutputTarget*>(format->opaque);
  if (!target || !(flags & AVIO_FLAG_READ) || (flags & AVIO_FLAG_WRITE) || !target->seekable)
    return AVERROR(EPERM);
  AvioPtr reader = OpenReader(target->fd, true);
  if (!reader) return AVERROR(ENOMEM);
  *pb = reader.release();
  return 0;
}

int CloseForMuxer(AVFormatContext*, AVIOContext* pb) {
  AvioDeleter()(pb);
  return 0;
}

}  // namespace

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void AvioDeleter::operator()(AVIOContext* io) const {
  if (!io) return;
  // A reader owns its state; a writer's belongs to its encoder.
  if (!io->write_flag) delete static_cast<ReadState*>(io->opaque);
  // Taken from the context because FFmpeg may have replaced the buffer that Allocate supplied.
  av_freep(&io->buffer);
  avio_context_free(&io);
}

AvioPtr OpenWriter(WriteState* state) {
  return Allocate(1, state, nullptr, WritePacket, state->target->seekable ? SeekWriter : nullptr);
}

AvioPtr OpenReader(int fd, bool seekable) {
  auto state = std::make_unique<ReadState>();
  state->fd = fd;
  AvioPtr io = Allocate(0, state.get(), ReadPacket, nullptr, seekable ? SeekReader : nullptr);
  // The context takes over the state just when it exists; otherwise the unique_ptr still frees it.
  if (io) state.release();
  return io;
}

void RouteMuxerOpens(AVFormatContext* format, const OutputTarget* target) {
  // The format keeps a bare pointer, so the target must outlive it. A null target makes
  // OpenForMuxer refuse every open.
  format->opaque = const_cast<OutputTarget*>(target);
  format->io_open = OpenForMuxer;
  format->io_close2 = CloseForMuxer;
}

std::string WriteFailure(const WriteState& state, int av_code) {
  if (state.gave_up) return "nobody reads it";
  if (state.error) return std::strerror(state.error);
  return AvError(av_code);
}

}  // namespace host::video
