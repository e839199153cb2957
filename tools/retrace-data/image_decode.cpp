/*
 * Turns the bytes of a picture held in memory into a SourcePicture, either palette indexes with
 * their palette or packed RGB, and scales packed RGB to another size. DecodeImage sends SVG to its
 * own decoder and lets libavformat read other input through callbacks over the byte span.
 * FirstFrame then decodes one frame, whose pixels are copied or converted, and StandUpright
 * applies the orientation last. Failures leave as exceptions, and the library objects are held by
 * owners that free them on the way out.
 */
#include "tools/retrace-data/image_decode.h"

#include "tools/retrace-data/format_table.h"
#include "tools/retrace-data/picture_fit.h"
#include "tools/retrace-data/svg_decode.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace rdata {

namespace {

// Limit for each side, in pixels. At the limit the RGBA buffer in DecodeImage takes 16384 * 16384
// * 4 bytes, which is 1 GiB, so sizes are computed in size_t.
constexpr int kLargest = 16384;

// Only demuxers of still pictures are let read the bytes.
constexpr const char* kPictureDemuxers =
    "png_pipe,jpeg_pipe,jpegls_pipe,webp_pipe,bmp_pipe,tiff_pipe,gif,gif_pipe,ppm_pipe,pgm_pipe,pbm_pipe,pam_pipe,"
    "pgmyuv_pipe,qoi_pipe,psd_pipe,dds_pipe,j2k_pipe,sgi_pipe,sunrast_pipe,xwd_pipe,xpm_pipe,pcx_pipe,pictor_pipe,"
    "photocd_pipe,exr_pipe,hdr_pipe,jpegxl_pipe,image2";  // image2 only for Targa, named as such below

// The read position shared by ReadBytes and SeekBytes. The span owns nothing, so the bytes must
// outlive the reading. Both callbacks keep at between 0 and bytes.size().
struct Memory {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

int ReadBytes(void* opaque, std::uint8_t* buffer, int size) {
  auto* m = static_cast<Memory*>(opaque);
  // Cannot wrap below zero, because at never passes the end. With 100 bytes and at = 96, a request
  // for 16 copies 4, and the next one reports the end of the file.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), m->bytes.size() - m->at);
  if (n == 0) return AVERROR_EOF;
  std::memcpy(buffer, m->bytes.data() + m->at, n);
  m->at += n;
  return static_cast<int>(n);
}

std::int64_t SeekBytes(void* opaque, std::int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(opaque);
  const auto size = static_cast<std::int64_t>(m->bytes.size());
  // AVSEEK_SIZE is a question, not a move: the answer is the total size and the position stays
  // where it was.
  if (whence & AVSEEK_SIZE) return size;
  std::int64_t to = offset;
  // AVSEEK_FORCE may be added to whence as a flag, so it is masked off before comparing. SEEK_SET
  // needs no branch, since to already holds the offset.
  if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) to += static_cast<std::int64_t>(m->at);
  if ((whence & ~AVSEEK_FORCE) == SEEK_END) to += size;
  // A position equal to size is allowed: it is the end, where the next read gives AVERROR_EOF. A
  // refused seek leaves at unchanged.
  if (to < 0 || to > size) return -1;
  m->at = static_cast<std::size_t>(to);
  return to;
}

// A demuxer that would open a second resource (a playlist, a list of files) is refused.
int RefuseToOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

std::string Why(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

// Frees what the libraries allocate by handing their free function its address.
template <auto Free>
struct FreedByAddress {
  template <typename T>
  void operator()(T* p) const {
    // The free function sets the pointer it is given to null. Here that is the local p, which is
    // enough because unique_ptr drops its own copy.
    Free(&p);
  }
};
// avio_context_free does not free the buffer, so that goes first. It is taken from io->buffer, not
// from the pointer first allocated, because the library may have replaced the buffer meanwhile.
struct IoFree {
  void operator()(AVIOContext* io) const {
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FreedByAddress<avformat_close_input>>;
using DecoderPtr = std::unique_ptr<AVCodecContext, FreedByAddress<avcodec_free_context>>;
using FramePtr = std::unique_ptr<AVFrame, FreedByAddress<av_frame_free>>;
using PacketPtr = std::unique_ptr<AVPacket, FreedByAddress<av_packet_free>>;
using ScalePtr = std::unique_ptr<SwsContext, decltype(&sws_freeContext)>;

[[noreturn]] void NotAPicture(const std::string& why) { throw DataError("cannot read the picture: " + why); }

// Returns the first frame of the best video stream, which is how libavformat presents a still
// picture. The frame holds its own reference to its data, so it stays valid after the decoder is
// freed here.
FramePtr FirstFrame(AVFormatContext* format) {
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) NotAPicture("it holds no picture");
  const AVCodecParameters* parameters = format->streams[stream]->codecpar;
  // Checked before the decoder is opened, so that an oversized picture is refused before its
  // pixels are decoded. The decoded frame's own size is checked again in DecodeImage.
  if (parameters->width > kLargest || parameters->height > kLargest) {
    throw DataError("the picture is " + std::to_string(parameters->width) + " x " + std::to_string(parameters->height) +
                    ", larger than the 16384 x 16384 the tool reads");
  }
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) NotAPicture("no decoder for its format");
  DecoderPtr decoder(avcodec_alloc_context3(codec));
  if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0) NotAPicture("cannot start its decoder");
  if (const int e = avcodec_open2(decoder.get(), codec, nullptr); e < 0) NotAPicture(Why(e));
  PacketPtr packet(av_packet_alloc());
  FramePtr frame(av_frame_alloc());
  if (!packet || !frame) throw std::bad_alloc();
  bool sent_end = false;
  while (true) {
    const int got = avcodec_receive_frame(decoder.get(), frame.get());
    if (got == 0) return frame;
    // EAGAIN means the decoder wants more input, which is normal until the end has been sent.
    // After that every result but a frame stops the loop, so it cannot run forever.
    if (got != AVERROR(EAGAIN) || sent_end) NotAPicture(got == AVERROR_EOF ? "it holds no picture" : Why(got));
    const int read = av_read_frame(format, packet.get());
    if (read < 0) {
      // A null packet tells the decoder that no more input comes, so that it gives out a frame it
      // was holding back. A read error is handled like the end of the file.
      avcodec_send_packet(decoder.get(), nullptr);
      sent_end = true;
      continue;
    }
    if (packet->stream_index == stream) {
      if (const int e = avcodec_send_packet(decoder.get(), packet.get()); e < 0 && e != AVERROR(EAGAIN)) NotAPicture(Why(e));
    }
    // The same packet is used for each read, so its data is released first, also when it belonged
    // to another stream.
    av_packet_unref(packet.get());
  }
}

// The EXIF orientation the decoder found (1 to 8), or 1: how the stored pixels must be
// turned or mirrored to stand upright, as a camera held on its side records it.
int Orientation(const AVFrame& frame) {
  const AVDictionaryEntry* tag = av_dict_get(frame.metadata, "Orientation", nullptr, 0);
  if (tag == nullptr) return 1;
  const std::string text = tag->value;
  const auto digit = text.find_first_not_of(" ");
  // Leading spaces are skipped and exactly one digit from 1 to 8 must remain: "   6" gives 6,
  // while "12", "0" or an empty value gives 1.
  if (digit == std::string::npos || text.size() - digit != 1 || text[digit] < '1' || text[digit] > '8') return 1;
  return text[digit] - '0';
}

// The picture as it stands upright: each pixel taken from where the orientation stored it.
template <typename Pixel>
std::vector<Pixel> Upright(const std::vector<Pixel>& from, int w, int h, int channels, int orientation, int& out_w, int& out_h) {
  // Orientations 5 to 8 exchange rows and columns, so width and height trade places.
  const bool swapped = orientation >= 5;
  out_w = swapped ? h : w;
  out_h = swapped ? w : h;
  std::vector<Pixel> out(from.size());
  for (int y = 0; y < out_h; y++) {
    for (int x = 0; x < out_w; x++) {
      // sx and sy are the place in the stored picture. With w = 3, h = 2 and orientation 6 the
      // result is 2 x 3, and its top left pixel (0, 0) comes from sx = 0, sy = 1, the stored
      // bottom left: pixel 1 * 3 + 0 = 3.
      int sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y; sy = x; break;
        case 6: sx = y; sy = h - 1 - x; break;
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;
        case 8: sx = w - 1 - y; sy = x; break;
        default: break;
      }
      const std::size_t to = (static_cast<std::size_t>(y) * out_w + x) * channels;
      const std::size_t at = (static_cast<std::size_t>(sy) * w + sx) * channels;
      for (int c = 0; c < channels; c++) out[to + c] = from[at + c];
    }
  }
  return out;
}

// Turns whichever pixel data the picture has: one value per pixel for indexes, three for RGB. The
// palette is untouched, as turning moves indexes without changing them. Width and height are
// replaced only afterwards, because Upright needs the stored size.
void StandUpright(SourcePicture& picture, int orientation) {
  if (orientation == 1) return;
  int w = 0, h = 0;
  if (picture.paletted) {
    picture.indexes = Upright(picture.indexes, picture.width, picture.height, 1, orientation, w, h);
  } else {
    picture.rgb = Upright(picture.rgb, picture.width, picture.height, 3, orientation, w, h);
  }
  picture.width = w;
  picture.height = h;
}

// A Targa header: no or a one-byte-entry colour map, a picture type Targa has (colour
// mapped, true colour or grey, plain or run-length encoded), a size, and a pixel depth it has.
bool LooksLikeTarga(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 18) return false;
  const int map_type = bytes[1], type = bytes[2], depth = bytes[16];
  // Sizes are stored low byte first: bytes 0x00 0x02 give 0 | 2 << 8 = 512.
  const int width = bytes[12] | bytes[13] << 8, height = bytes[14] | bytes[15] << 8;
  const bool known_type = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
  const bool known_depth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  // A colour map must be present exactly when the type is a colour mapped one (1 or 9). Other
  // formats mostly fail early: the second byte of a PNG is 'P' (80) and that of a JPEG is 0xD8,
  // both above 1.
  return map_type <= 1 && known_type && known_depth && width > 0 && height > 0 && (map_type == 1) == (type == 1 || type == 9);
}

}  // namespace

SourcePicture DecodeImage(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) NotAPicture("the file is empty");
  if (LooksLikeSvg(bytes)) return DecodeSvg(bytes);
  // This setting holds for the whole process, not just for this call.
  av_log_set_level(AV_LOG_QUIET);
  // Declared before io and format, so it is destroyed after them; the callbacks keep a pointer to
  // it.
  Memory memory{bytes, 0};
  constexpr int kBuffer = 1 << 16;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBuffer));
  if (buffer == nullptr) throw std::bad_alloc();
  std::unique_ptr<AVIOContext, IoFree> io(avio_alloc_context(buffer, kBuffer, 0, &memory, ReadBytes, nullptr, SeekBytes));
  if (!io) {
    av_free(buffer);
    throw std::bad_alloc();
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) throw std::bad_alloc();
  raw->pb = io.get();
  // Marks pb as the caller's, so closing the format leaves it alone and io frees it.
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  raw->io_open = RefuseToOpen;
  // Both lists are copied with av_strdup because the format context frees them itself.
  raw->format_whitelist = av_strdup(kPictureDemuxers);
  raw->protocol_whitelist = av_strdup("none");
  // The name is empty: the format is told by the bytes alone; but a Targa picture (the
  // textures of many game models) has no mark to tell it by, so one whose header reads as
  // Targa's is handed to the still-picture demuxer under a name that says so.
  const bool targa = LooksLikeTarga(bytes);
  // On failure avformat_open_input frees raw, which is why FormatPtr takes it over only after
  // success.
  if (const int e = avformat_open_input(&raw, targa ? "picture.tga" : "", targa ? av_find_input_format("image2") : nullptr, nullptr);
      e < 0) {
    // Whatever the library says of a format it is not allowed to read, the user needs to
    // know that the format is not read, and which are.
    const std::string brand = bytes.size() >= 12 && std::memcmp(bytes.data() + 4, "ftyp", 4) == 0
                                  ? std::string(reinterpret_cast<const char*>(bytes.data() + 8), 4) : "";
    const bool heif = brand == "heic" || brand == "heix" || brand == "hevc" || brand == "heim" || brand == "heis" ||
                      brand == "mif1" || brand == "msf1" || brand == "avif" || brand == "avis";
    NotAPicture(std::string(heif ? "HEIC, HEIF and AVIF photos are" : "it is") +
                " not of a picture format the tool reads; it reads " + FormatNames(FileKind::kPicture) +
                (heif ? " (a phone can save its photos as JPEG)" : ""));
  }
  FormatPtr format(raw);
  if (const int e = avformat_find_stream_info(format.get(), nullptr); e < 0) NotAPicture(Why(e));
  const auto frame = FirstFrame(format.get());

  SourcePicture picture;
  picture.width = frame->width;
  picture.height = frame->height;
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0 || w > kLargest || h > kLargest) NotAPicture("it has no size");
  if (frame->format == AV_PIX_FMT_PAL8) {
    picture.paletted = true;
    int entries = 0;
    for (int y = 0; y < h; y++) {
      const std::uint8_t* row = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
      // Copied row by row because linesize may be larger than w, with padding at the end of each
      // row.
      picture.indexes.insert(picture.indexes.end(), row, row + w);
      // The palette is cut after the highest index in use: indexes 0, 2, 2 give 3 entries.
      // Transparency is looked for in those entries only.
      for (int x = 0; x < w; x++) entries = std::max(entries, row[x] + 1);
    }
    // For PAL8 the second plane holds the palette as 32-bit values with alpha in the top byte,
    // then red, green and blue.
    const auto* argb = reinterpret_cast<const std::uint32_t*>(frame->data[1]);
    for (int i = 0; i < entries; i++) {
      picture.palette.push_back({static_cast<std::uint8_t>(argb[i] >> 16), static_cast<std::uint8_t>(argb[i] >> 8),
                                 static_cast<std::uint8_t>(argb[i])});
      if ((argb[i] >> 24) != 0xFF) picture.had_transparency = true;
    }
    StandUpright(picture, Orientation(*frame));
    return picture;
  }
  // Both sizes are the same, so only the pixel format changes. RGBA keeps the alpha for OverBlack.
  ScalePtr convert(sws_getContext(w, h, static_cast<AVPixelFormat>(frame->format), w, h, AV_PIX_FMT_RGBA,
                                  SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr),
                   sws_freeContext);
  if (!convert) NotAPicture("its pixel format cannot be converted");
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  std::uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
  int strides[4] = {w * 4, 0, 0, 0};
  sws_scale(convert.get(), frame->data, frame->linesize, 0, h, planes, strides);
  picture.rgb = OverBlack(rgba, picture.had_transparency);
  StandUpright(picture, Orientation(*frame));
  return picture;
}

// Expects rows without padding, so rgb must hold at least width * height * 3 bytes, and returns
// rows packed the same way. For a 100 pixel wide picture the stride is 300 bytes.
std::vector<std::uint8_t> ScaleRgb(std::span<const std::uint8_t> rgb, int width, int height, int to_width, int to_height) {
  ScalePtr scale(sws_getContext(width, height, AV_PIX_FMT_RGB24, to_width, to_height, AV_PIX_FMT_RGB24,
                                SWS_LANCZOS | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr),
                 sws_freeContext);
  if (!scale) throw DataError("cannot scale the picture");
  std::vector<std::uint8_t> out(static_cast<std::size_t>(to_width) * to_height * 3);
  const std::uint8_t* from[4] = {rgb.data(), nullptr, nullptr, nullptr};
  const int from_strides[4] = {width * 3, 0, 0, 0};
  std::uint8_t* to[4] = {out.data(), nullptr, nullptr, nullptr};
  const int to_strides[4] = {to_width * 3, 0, 0, 0};
  sws_scale(scale.get(), from, from_strides, 0, height, to, to_strides);
  return out;
}

}  // namespace rdata
