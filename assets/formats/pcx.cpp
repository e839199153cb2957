/*
 * Reads and writes 256-colour PCX files held in memory. Reading checks the header, takes the
 * palette from the end of the file, then expands the run-length data between the two, noting
 * problems as findings while it goes on decoding where it can. Writing builds the same layout
 * front to back and throws when the picture's size does not fit. The reader treats the pixels as
 * one continuous stream, while the writer starts its runs afresh on every scan line.
 */
#include "assets/formats/pcx.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace formats {

namespace {

// A byte of this value or above is a run: its low six bits count, the next byte repeats.
constexpr std::uint8_t kRunFlag = 0xC0;

// Little-endian and signed, so FF FF reads as -1. Does not check the range: the caller makes sure
// that both bytes exist.
int Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// Reports the first few faults of one kind and then how many more there were.
class Repeats {
 public:
  explicit Repeats(Findings& findings) : findings_(findings) {}
  void Fault(const std::string& kind, std::string where, std::string what) {
    // Counting goes on past the third fault, because the summary needs the total: five of a kind
    // give three findings and then "2 more".
    if (++counts_[kind] <= 3) findings_.Fault(std::move(where), std::move(what));
  }
  void Summarise(const std::string& kind, const std::string& what) {
    if (counts_[kind] > 3) findings_.Fault("", std::to_string(counts_[kind] - 3) + " more " + what);
  }

 private:
  Findings& findings_;
  std::map<std::string, int> counts_;
};

// Needs the full 128 bytes. The result tells only whether depth, size, planes and line length fit;
// a wrong manufacturer, version or encoding is noted as a fault but leaves it true.
bool CheckHeader(std::span<const std::uint8_t> bytes, Findings& f) {
  bool picture_shape = true;
  if (bytes[0] != 0x0A) f.Fault(AtByte(0), "manufacturer byte is " + Hex(bytes[0]) + ", not 0x0A: not a PCX file");
  if (bytes[1] != 5) f.Fault(AtByte(1), "version " + std::to_string(bytes[1]) + "; a 256-colour palette needs version 5");
  if (bytes[2] != 1) f.Fault(AtByte(2), "encoding " + std::to_string(bytes[2]) + "; the show reads run-length encoding (1)");
  if (bytes[3] != 8) {
    f.Fault(AtByte(3), std::to_string(bytes[3]) + " bits per pixel; the show takes 8");
    picture_shape = false;
  }
  // The window's corners are inclusive, so 0 to 319 is 320 pixels wide.
  const int xmin = Word(bytes, 4), ymin = Word(bytes, 6), xmax = Word(bytes, 8), ymax = Word(bytes, 10);
  if (xmin != 0 || ymin != 0 || xmax != kPictureWidth - 1 || ymax != kPictureHeight - 1) {
    f.Fault(AtByte(4), "the picture is " + std::to_string(xmax - xmin + 1) + " x " + std::to_string(ymax - ymin + 1) +
                           " (window " + std::to_string(xmin) + "," + std::to_string(ymin) + " to " + std::to_string(xmax) +
                           "," + std::to_string(ymax) + "); the show takes 320 x 200 from 0,0");
    picture_shape = false;
  }
  if (bytes[65] != 1) {
    f.Fault(AtByte(65), std::to_string(bytes[65]) + " colour planes; the show takes 1");
    picture_shape = false;
  }
  const int per_line = Word(bytes, 66);
  if (per_line != kPictureWidth) {
    f.Fault(AtByte(66), std::to_string(per_line) + " bytes per scan line; a 320-pixel line of one 8-bit plane takes 320");
    picture_shape = false;
  }
  const int palette_type = Word(bytes, 68);
  if (palette_type != 1 && palette_type != 2) {
    f.Warning(AtByte(68), "palette type " + std::to_string(palette_type) + ", not 1 (colour) or 2 (grey)");
  }
  return picture_shape;
}

}  // namespace

PcxReading ReadPcx(std::span<const std::uint8_t> bytes) {
  PcxReading r;
  Findings& f = r.findings;
  if (bytes.size() < kPcxHeaderSize) {
    f.Fault(AtByte(bytes.size()), "the file is " + std::to_string(bytes.size()) + " bytes, shorter than the 128-byte header");
    return r;
  }
  const bool picture_shape = CheckHeader(bytes, f);

  // The palette: its marker and 768 bytes at the very end, after the pixel data.
  const bool has_palette = bytes.size() >= kPcxHeaderSize + 1 + kPcxPaletteSize;
  // With a palette this is the marker's index: in a file of 10000 bytes, 10000 - 1 - 768 = 9231,
  // and the palette fills 9232 to 9999. Pixel decoding must stop before it, or it would take
  // colours for pixels.
  const std::size_t data_end = has_palette ? bytes.size() - 1 - kPcxPaletteSize : bytes.size();
  if (!has_palette) {
    f.Fault(AtByte(bytes.size()), "the file is " + std::to_string(bytes.size()) +
                                      " bytes, too short for a header, the 0x0C marker and a 768-byte palette");
  } else {
    // A wrong marker is only noted; the last 768 bytes are taken as the palette all the same.
    if (bytes[data_end] != kPcxPaletteMarker) f.Fault(AtByte(data_end), "the palette marker is " + Hex(bytes[data_end]) + ", not 0x0C");
    std::copy(bytes.end() - static_cast<std::ptrdiff_t>(kPcxPaletteSize), bytes.end(), r.picture.palette.begin());
  }

  // The pixels, one stream of 64000 as the show reads them; the format also wants every
  // scan line encoded on its own.
  Repeats repeats(f);
  std::size_t pos = kPcxHeaderSize, produced = 0;
  bool ended_early = false;
  while (produced < kPicturePixels) {
    if (pos >= data_end) {
      f.Fault(AtByte(pos), "the picture data ends after " + std::to_string(produced) + " of 64000 pixels" +
                               (has_palette ? " and runs into the palette" : ""));
      ended_early = true;
      break;
    }
    // Kept for the messages, since pos moves on past the code byte and its value.
    const std::size_t at = pos;
    std::size_t count = 1;
    std::uint8_t value = bytes[pos++];
    if (value >= kRunFlag) {
      // The bytes C5 07 give five pixels of value 7, while a byte below 0xC0 is itself one pixel.
      count = value & 0x3F;
      if (pos >= data_end) {
        f.Fault(AtByte(at), "the picture data ends inside a run, after " + std::to_string(produced) + " of 64000 pixels");
        ended_early = true;
        break;
      }
      value = bytes[pos++];
      if (count == 0) {
        repeats.Fault("zero", AtByte(at), "a run of length 0 (0xC0), which the show reads as 256 pixels");
        count = 256;
      }
    }
    const std::size_t line = produced / kPictureWidth;
    if (produced + count > kPicturePixels) {
      f.Fault(AtByte(at), "a run of " + std::to_string(count) + " goes " + std::to_string(produced + count - kPicturePixels) +
                              " pixels past the end of the picture");
      // Shortened to what is left, so that the fill below stays inside the 64000 pixels: a run of
      // 20 at 63990 keeps 10.
      count = kPicturePixels - produced;
    } else if ((produced + count - 1) / kPictureWidth != line) {
      repeats.Fault("cross", AtByte(at), "a run crosses from scan line " + std::to_string(line) + " into the next; each line must be encoded on its own");
    }
    std::fill_n(r.picture.pixels.begin() + static_cast<std::ptrdiff_t>(produced), count, value);
    produced += count;
  }
  // Called after the loop, when the counts are final; a kind with three faults or fewer adds
  // nothing.
  repeats.Summarise("zero", "runs of length 0");
  repeats.Summarise("cross", "runs cross the end of a scan line");
  if (!ended_early && pos < data_end) {
    f.Warning(AtByte(pos), std::to_string(data_end - pos) + " bytes between the end of the picture data and the palette marker");
  }
  // Narrower than having no faults: a wrong marker, a zero-length run or a run across lines leaves
  // the picture usable, as its pixels and palette are still filled in.
  r.usable = picture_shape && has_palette && !ended_early;
  return r;
}

std::vector<std::uint8_t> EncodePcxLine(const std::uint8_t* line, int length) {
  std::vector<std::uint8_t> out;
  // A first guess, not a bound: lone values of 0xC0 or above take two bytes each, and the vector
  // then grows.
  out.reserve(static_cast<std::size_t>(length) + length / 8);
  int x = 0;
  while (x < length) {
    const std::uint8_t value = line[x];
    int run = 1;
    while (x + run < length && run < kPcxMaxRun && line[x + run] == value) ++run;
    // Seventy pixels of value 5 become FF 05 C7 05, a run of 63 and one of 7; a single 0xC8
    // becomes C1 C8.
    if (run > 1 || value >= kRunFlag) out.push_back(static_cast<std::uint8_t>(kRunFlag | run));
    out.push_back(value);
    x += run;
  }
  return out;
}

std::vector<std::uint8_t> EncodePcx(const Picture& picture, const PcxHeaderExtras& extras) {
  // The sign tests come before the product, so no negative size is converted to unsigned. The
  // upper limits keep the line length and the inclusive xmax and ymax within 16 bits.
  if (picture.width <= 0 || picture.height <= 0 || picture.width % 2 != 0 || picture.width > 65534 ||
      picture.height > 65536 || picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height) {
    throw std::invalid_argument("PCX picture must have an even width and one byte per pixel");
  }
  // Starts as zeros, so header fields not set below stay zero.
  std::vector<std::uint8_t> out(kPcxHeaderSize, 0);
  auto put_word = [&](std::size_t at, int value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  };
  out[0] = 0x0A;  // manufacturer
  out[1] = 5;     // version: with the 256-colour palette at the end
  out[2] = 1;     // run-length encoded
  out[3] = 8;     // bits per pixel
  put_word(4, 0);
  put_word(6, 0);
  put_word(8, picture.width - 1);  // xmax and ymax, inclusive
  put_word(10, picture.height - 1);
  put_word(12, 72);  // resolution in dots per inch
  put_word(14, 72);
  // Sixteen colours of three bytes each fill bytes 16 to 63.
  if (extras.first_16_colours) std::copy_n(picture.palette.begin(), 48, out.begin() + 16);
  out[65] = 1;  // one plane
  put_word(66, picture.width);  // bytes per scan line
  put_word(68, 1);              // colour palette
  if (extras.screen_size) {
    put_word(70, picture.width);
    put_word(72, picture.height);
  }
  for (int y = 0; y < picture.height; y++) {
    const auto line = EncodePcxLine(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width, picture.width);
    out.insert(out.end(), line.begin(), line.end());
  }
  out.push_back(kPcxPaletteMarker);
  out.insert(out.end(), picture.palette.begin(), picture.palette.end());
  return out;
}

}  // namespace formats
