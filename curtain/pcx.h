// The PCX reader: 256-colour pictures of 320 x 200 pixels, one 8-bit plane, run-length
// encoded, with the 768-byte palette at the very end of the file.
//
// The reader is deliberately narrow: the header is kept but never consulted, the pixel
// stream is always taken as 64000 bytes (200 rows of 320), and the palette is found by its
// distance from the end of the file. The palette comes out in 6-bit DAC form (0..63).
//
// Self-contained: needs nothing but the C++ standard library and POSIX file calls.
#pragma once

#include <cstdint>

namespace curtain {

inline constexpr std::int32_t IMAGE_SIZE = 64000;  // 320 x 200, one byte a pixel
inline constexpr int BUFLEN = 5120;                // read buffer of the decoder
inline constexpr int PALETTE_SIZE = 768;           // 256 entries of red, green, blue
inline constexpr int PCX_HEADER_SIZE = 128;

// The file header, field by field as it lies at the start of the file (16-bit fields are
// little-endian and signed in the file; the reader assembles them byte by byte, so the
// record holds the same values on any host).
struct pcx_header {
  unsigned char manufacturer;    // offset 0: format marker
  unsigned char version;         // 1
  unsigned char encoding;        // 2: 1 = run-length encoding
  unsigned char bits_per_pixel;  // 3: per plane
  std::int16_t xmin;             // 4
  std::int16_t ymin;             // 6
  std::int16_t xmax;             // 8: inclusive
  std::int16_t ymax;             // 10: inclusive
  std::int16_t hres;             // 12
  std::int16_t vres;             // 14
  unsigned char palette16[48];   // 16: the 16-colour palette
  unsigned char reserved;        // 64
  unsigned char color_planes;    // 65
  std::int16_t bytes_per_line;   // 66: per plane
  std::int16_t palette_type;     // 68
  unsigned char filler[58];      // 70: padding to 128 bytes
};

// One loaded picture.
struct pcx_struct {
  pcx_header header;               // the file's header as read
  unsigned char* image;            // IMAGE_SIZE bytes, row-major, row 0 at the top; from malloc
  unsigned char* cimage;           // not used by the reader
  unsigned char palette[PALETTE_SIZE];  // 6-bit red, green, blue per entry
  std::int16_t clength;            // not used by the reader
};

class Pcx {
 public:
  // Loads the named file into *pcx. Returns 0 on success, -1 on failure: the file cannot
  // be opened, the picture buffer cannot be allocated, the file ends before 64000 pixels
  // are decoded, or the file is too short to hold the 768-byte palette.
  //
  // Every load allocates a fresh pcx->image with std::malloc and never frees the one it
  // replaces: every buffer belongs to the caller, including a partly decoded one left by a
  // failed load. When the file cannot be opened, *pcx is not changed. When the file ends
  // inside the pixels or the palette cannot be read whole, pcx->palette is not changed.
  // The file is closed on every path.
  int load(const char* filename, pcx_struct* pcx);

  // Allocates pcx->image and decodes the pixel stream from the file's current position.
  // Returns -1 when the buffer cannot be obtained, 0 when the file ends (or a read fails)
  // before 64000 bytes are produced, 1 on success.
  int load_image(int pcxfile, pcx_struct* pcx);

  // Reads the last 768 bytes of the file and stores them shifted right by 2 in
  // pcx->palette. Returns 0, or -1 (pcx->palette untouched) when fewer than 768 bytes
  // can be read there.
  int load_palette(int pcxfile, pcx_struct* pcx);

  std::int16_t infile = -1;  // handle of the file being loaded; meaningful only inside load
};

}  // namespace curtain
