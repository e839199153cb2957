/*
 * Answers the VGA's port reads and writes, and copies or checks the 320 x 240 window that a start
 * address selects. Port writes change only the registers: a new start address takes effect once
 * Machine latches it at a retrace, and Machine picks up the DAC when it composes a frame. At that
 * point it asks WindowWritten before clearing the flags, and needs ReadWindow only for a window
 * that wraps.
 */
#include "pc/vga.h"

#include <algorithm>
#include <cstring>

#include "pc/ports.h"

namespace pc {

using namespace port;

Vga::Vga() = default;

void Vga::ReadWindow(std::uint16_t start, std::uint8_t* out) const {
  // 80 bytes a line in every plane: the window is 76 800 consecutive interleaved bytes,
  // wrapping at the end of video memory.
  const std::size_t first = static_cast<std::size_t>(start) * 4;
  const std::size_t head = std::min(kScreenPixels, kVideoMemorySize - first);
  std::memcpy(out, memory_.data() + first, head);
  if (head < kScreenPixels) std::memcpy(out + head, memory_.data(), kScreenPixels - head);
}

bool Vga::WindowWritten(std::uint16_t start) const {
  const std::size_t first = static_cast<std::size_t>(start) * 4;
  const std::size_t blocks = written_.size();
  const std::size_t first_block = first / kTrackedBlock;
  // With start 65535 the blocks run from 255 to 330, and the modulo by 256 folds 256 to 330 onto 0
  // to 74.
  const std::size_t last_block = (first + kScreenPixels - 1) / kTrackedBlock;  // may pass the end: wraps
  for (std::size_t b = first_block; b <= last_block; ++b)
    if (written_[b % blocks]) return true;
  return false;
}

void Vga::LoadDac(const Palette& p) {
  for (std::size_t i = 0; i < kPaletteBytes; ++i) dac_[i] = p[i] & 63;
}

void Vga::Out(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kDacReadIndex:
      dac_read_index_ = value;
      dac_read_component_ = 0;
      break;
    case kDacWriteIndex:
      dac_write_index_ = value;
      dac_write_component_ = 0;
      break;
    case kDacData:
      // The index stays within 0 to 255 and the component within 0 to 2, so the offset is at most
      // 255 * 3 + 2 = 767.
      dac_[dac_write_index_ * 3 + dac_write_component_] = value & 63;
      if (++dac_write_component_ == 3) {
        dac_write_component_ = 0;
        ++dac_write_index_;  // wraps from 255 to 0
      }
      break;
    case kCrtcIndex:
      crtc_index_ = value;
      break;
    case kCrtcData:
      // Each write replaces one half and keeps the other: going from 0x1234 to 0x5678, high byte
      // first, passes through 0x5634.
      if (crtc_index_ == kStartAddressHigh)
        start_address_ = static_cast<std::uint16_t>((start_address_ & 0x00FF) | (value << 8));
      else if (crtc_index_ == kStartAddressLow)
        start_address_ = static_cast<std::uint16_t>((start_address_ & 0xFF00) | value);
      break;
    default:
      break;
  }
}

std::uint8_t Vga::In(std::uint16_t port) {
  switch (port) {
    case kDacData: {
      const std::uint8_t v = dac_[dac_read_index_ * 3 + dac_read_component_];
      if (++dac_read_component_ == 3) {
        dac_read_component_ = 0;
        ++dac_read_index_;
      }
      return v;
    }
    case kCrtcIndex:
      return crtc_index_;
    case kCrtcData:
      if (crtc_index_ == kStartAddressHigh) return static_cast<std::uint8_t>(start_address_ >> 8);
      if (crtc_index_ == kStartAddressLow) return static_cast<std::uint8_t>(start_address_ & 0xFF);
      return 0;
    default:
      return 0xFF;
  }
}

}  // namespace pc
