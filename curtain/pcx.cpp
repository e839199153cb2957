#include "curtain/pcx.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pc/data_files.h"

namespace curtain {

namespace {

constexpr int BYTEMODE = 0;  // the next input byte is a pixel or a count byte
constexpr int RUNMODE = 1;   // `outbyte` is repeated, `bytecount` more times

// The decoder's working storage: one set for the whole program; every call of
// load_image starts afresh, so nothing carries over from one load to the next.
unsigned char buffer[BUFLEN];
unsigned char outbyte;    // the pixel value being emitted
unsigned char bytecount;  // copies of outbyte still to come (8-bit, wraps)

// Reads until `count` bytes are in or the file has nothing more to give; returns the
// number of bytes read (a read error ends the reading like the end of the file).
int ReadUpTo(int file, unsigned char* into, int count) {
  int total = 0;
  while (total < count) {
    const ssize_t got = read(file, into + total, static_cast<std::size_t>(count - total));
    if (got <= 0) break;
    total += static_cast<int>(got);
  }
  return total;
}

// Takes the next input byte into `outbyte`, refilling `buffer` when it is used up.
// Returns false when the file is exhausted; a read error counts as the end of the file.
bool TakeNextByte(int pcxfile, std::int16_t& bufptr, std::int16_t& readlen) {
  if (bufptr >= readlen) {
    bufptr = 0;
    const ssize_t got = read(pcxfile, buffer, BUFLEN);
    readlen = static_cast<std::int16_t>(got < 0 ? 0 : got);
    if (readlen == 0) return false;
  }
  outbyte = buffer[bufptr];
  ++bufptr;
  return true;
}

std::int16_t LittleEndian16(const unsigned char* bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

template <std::size_t N>
void CopyBytes(unsigned char (&to)[N], const unsigned char* from) {
  for (std::size_t i = 0; i < N; ++i) to[i] = from[i];
}

// The header record from its 128 bytes as stored in the file.
pcx_header DecodeHeader(const unsigned char* raw) {
  pcx_header h;
  h.manufacturer = raw[0];
  h.version = raw[1];
  h.encoding = raw[2];
  h.bits_per_pixel = raw[3];
  h.xmin = LittleEndian16(raw + 4);
  h.ymin = LittleEndian16(raw + 6);
  h.xmax = LittleEndian16(raw + 8);
  h.ymax = LittleEndian16(raw + 10);
  h.hres = LittleEndian16(raw + 12);
  h.vres = LittleEndian16(raw + 14);
  CopyBytes(h.palette16, raw + 16);
  h.reserved = raw[64];
  h.color_planes = raw[65];
  h.bytes_per_line = LittleEndian16(raw + 66);
  h.palette_type = LittleEndian16(raw + 68);
  CopyBytes(h.filler, raw + 70);
  return h;
}

}  // namespace

int Pcx::load(const char* filename, pcx_struct* pcx) {
  const int handle = pc::OpenDataFd(filename, O_RDONLY);
  if (handle < 0) {
    pc::ReportDamagedDataFile(filename, std::strerror(errno));  // unless already found missing
    return -1;
  }
  if (handle > INT16_MAX) {  // cannot be kept in a 16-bit handle
    close(handle);
    return -1;
  }
  infile = static_cast<std::int16_t>(handle);

  int result = -1;
  if (lseek(infile, 0, SEEK_SET) == 0) {
    // The header is taken as it comes; a short one shows up as a file ending early below.
    unsigned char raw[PCX_HEADER_SIZE] = {};
    ReadUpTo(infile, raw, PCX_HEADER_SIZE);
    pcx->header = DecodeHeader(raw);

    const int image = load_image(infile, pcx);
    if (image == 0) pc::ReportDamagedDataFile(filename, "the picture ends before its 64000 pixels");
    if (image != -1 && image != 0) {
      if (load_palette(infile, pcx) == 0) result = 0;
      else pc::ReportDamagedDataFile(filename, "no room for the palette at the end");
    }
  } else {
    pc::ReportDamagedDataFile(filename, "the file cannot be read");
  }
  close(infile);
  return result;
}

int Pcx::load_image(int pcxfile, pcx_struct* pcx) {
  int mode = BYTEMODE;
  pcx->image = static_cast<unsigned char*>(std::malloc(IMAGE_SIZE));
  if (pcx->image == nullptr) return -1;

  std::int16_t bufptr = 0;
  std::int16_t readlen = 0;
  unsigned char* image_ptr = pcx->image;
  // The pixels are one stream of exactly 64000 bytes: runs are not bounded by scan
  // lines, and a run reaching the end of the picture is cut there.
  for (std::int32_t i = 0; i < IMAGE_SIZE; ++i) {
    if (mode == BYTEMODE) {
      if (!TakeNextByte(pcxfile, bufptr, readlen)) return 0;
      if (outbyte > 0xBF) {
        // A count byte: its low six bits count the copies of the byte after it. The
        // first copy is stored in this step; a count of 0 wraps to 255 more, 256 in all.
        bytecount = outbyte & 0x3F;
        if (!TakeNextByte(pcxfile, bufptr, readlen)) return 0;
        --bytecount;
        if (bytecount != 0) mode = RUNMODE;
      }
    } else {
      --bytecount;
      if (bytecount == 0) mode = BYTEMODE;
    }
    *image_ptr++ = outbyte;
  }
  return 1;
}

int Pcx::load_palette(int pcxfile, pcx_struct* pcx) {
  // Found only by its distance from the end; the marker byte in front of it is not checked.
  if (lseek(pcxfile, -PALETTE_SIZE, SEEK_END) < 0) return -1;
  unsigned char raw[PALETTE_SIZE];
  if (ReadUpTo(pcxfile, raw, PALETTE_SIZE) != PALETTE_SIZE) return -1;
  for (int c = 0; c < PALETTE_SIZE; ++c) pcx->palette[c] = raw[c] >> 2;  // 8-bit to 6-bit
  return 0;
}

}  // namespace curtain
