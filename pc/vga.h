// The VGA as the programs see it: four 64 KiB planes, the CRTC start address, the DAC
// and Input Status #1. Video memory is stored interleaved (plane p of address a at byte
// 4a + p), so a 320-pixel-wide page is a plain linear frame buffer.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pc {

inline constexpr std::size_t kPlaneSize = 65536;
inline constexpr std::size_t kVideoMemorySize = 4 * kPlaneSize;
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 240;
inline constexpr std::size_t kScreenPixels = kScreenWidth * kScreenHeight;
inline constexpr std::size_t kPaletteBytes = 768;

using Palette = std::array<std::uint8_t, kPaletteBytes>;

// The standard VGA default 256-colour palette, as the mode switch loads it.
const Palette& DefaultPalette();

class Vga {
 public:
  enum class Mode { kText, kModeX };

  Vga();

  // --- video memory ---
  // Byte `plane` of plane address `address`; addresses wrap inside the plane. The mutable
  // form counts as a write (see the write tracker below).
  std::uint8_t& Cell(std::uint32_t address, int plane) {
    const std::size_t index = CellIndex(address, plane);
    NoteWrite(index);
    return memory_[index];
  }
  std::uint8_t Cell(std::uint32_t address, int plane) const { return memory_[CellIndex(address, plane)]; }
  // Pixel (x, y) of a surface `byte_width` bytes wide starting at plane address `base`.
  std::uint8_t& Pixel(std::uint32_t base, int byte_width, int x, int y) {
    return Cell(PixelAddress(base, byte_width, x, y), x & 3);
  }
  std::uint8_t Pixel(std::uint32_t base, int byte_width, int x, int y) const {
    return Cell(PixelAddress(base, byte_width, x, y), x & 3);
  }
  void ClearMemory() {
    memory_.fill(0);
    written_.fill(1);
  }
  // `length` consecutive interleaved bytes from byte `first` (no wrapping: first + length
  // must not pass the end), to be written: the tracker counts them as written.
  std::uint8_t* WritableBytes(std::size_t first, std::size_t length) {
    if (length > 0)
      for (std::size_t b = first / kTrackedBlock; b <= (first + length - 1) / kTrackedBlock; ++b) written_[b] = 1;
    return memory_.data() + first;
  }
  // Sets `length` consecutive interleaved bytes from byte `first` (no wrapping).
  void Fill(std::size_t first, std::size_t length, std::uint8_t value) {
    std::memset(WritableBytes(first, length), value, length);
  }
  const std::array<std::uint8_t, kVideoMemorySize>& memory() const { return memory_; }

  // Copies the 320 x 240 window starting at plane address `start` (80 bytes a line).
  void ReadWindow(std::uint16_t start, std::uint8_t* out) const;
  // The window as it lies in video memory, when it does not wrap past the end; else null.
  const std::uint8_t* WindowInPlace(std::uint16_t start) const {
    const std::size_t first = static_cast<std::size_t>(start) * 4;
    return first + kScreenPixels <= kVideoMemorySize ? memory_.data() + first : nullptr;
  }

  // --- write tracker ---
  // Whether any byte of the window at plane address `start` may have been written since the
  // last ForgetWrites(). Tracked in blocks, so a write beside the window may count too.
  bool WindowWritten(std::uint16_t start) const;
  void ForgetWrites() { written_.fill(0); }

  // --- mode ---
  Mode mode() const { return mode_; }
  void SetMode(Mode m) { mode_ = m; }

  // --- CRTC start address ---
  std::uint16_t start_address() const { return start_address_; }
  std::uint16_t latched_start() const { return latched_start_; }
  void LatchStartAddress() { latched_start_ = start_address_; }
  void ResetStartAddress() { start_address_ = latched_start_ = 0; }

  // --- DAC ---
  const Palette& dac() const { return dac_; }
  void LoadDac(const Palette& p);

  // Port access, as on the VGA: 0x3C7/0x3C8/0x3C9 (DAC), 0x3D4/0x3D5 (CRTC start address
  // registers 0x0C and 0x0D). Input Status #1 (0x3DA) depends on time and is answered by
  // the machine. Ports the model does not know read 0xFF and ignore writes.
  void Out(std::uint16_t port, std::uint8_t value);
  std::uint8_t In(std::uint16_t port);

 private:
  static constexpr std::size_t kTrackedBlock = 1024;  // bytes of interleaved memory a flag covers

  static std::size_t CellIndex(std::uint32_t address, int plane) {
    return (address % kPlaneSize) * 4 + static_cast<unsigned>(plane & 3);
  }
  static std::uint32_t PixelAddress(std::uint32_t base, int byte_width, int x, int y) {
    const std::int64_t address = static_cast<std::int64_t>(base) +
                                 static_cast<std::int64_t>(y) * byte_width + (x >> 2);
    return static_cast<std::uint32_t>(address & 0xFFFF);
  }
  void NoteWrite(std::size_t index) { written_[index / kTrackedBlock] = 1; }

  std::array<std::uint8_t, kVideoMemorySize> memory_{};
  std::array<std::uint8_t, kVideoMemorySize / kTrackedBlock> written_{};
  Mode mode_ = Mode::kText;
  std::uint16_t start_address_ = 0;
  std::uint16_t latched_start_ = 0;
  std::uint8_t crtc_index_ = 0;
  Palette dac_{};
  std::uint8_t dac_write_index_ = 0;
  std::uint8_t dac_read_index_ = 0;
  int dac_write_component_ = 0;
  int dac_read_component_ = 0;
};

}  // namespace pc
