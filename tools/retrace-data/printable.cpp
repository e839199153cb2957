/*
 * Walks the text from one character to the next: a helper measures the printable UTF-8 character
 * at a position, and the loop copies that many bytes, or writes '?' for a single bad byte and
 * resumes at the byte after it.
 */
#include "tools/retrace-data/printable.h"

namespace rdata {

namespace {

// The length of the well-formed UTF-8 character at `at` that is printable, or 0.
std::size_t PrintableCharacter(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  if (first == '\t' || (first >= 0x20 && first < 0x7F)) return 1;
  std::size_t length = 0;
  unsigned code = 0;
  // C0 and C1 could only begin overlong two-byte forms, so leaving them out here spares the
  // overlong test below a two-byte case.
  if (first >= 0xC2 && first <= 0xDF) length = 2, code = first & 0x1F;
  else if (first >= 0xE0 && first <= 0xEF) length = 3, code = first & 0x0F;
  else if (first >= 0xF0 && first <= 0xF4) length = 4, code = first & 0x07;
  else return 0;
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; i++) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool control = code >= 0x80 && code < 0xA0;
  if (overlong || surrogate || control || code > 0x10FFFF || code == 0xFFFD) return 0;
  return length;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t most) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Reached only while bytes remain, so text of exactly `most` characters gets no dots.
    if (characters == most) return out + "...";
    const std::size_t length = PrintableCharacter(text, at);
    if (length == 0) {
      out += '?';
      at++;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
    characters++;
  }
  return out;
}

}  // namespace rdata
