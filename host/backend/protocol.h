// How a player and the processes of its parts talk. Each process has one SOCK_SEQPACKET
// socket to the player; frames travel through shared memory (one mapping inherited by
// every process of the player), the messages say which slot holds what.
//
// Processes of one part: the scout runs the part at full speed to its end, leaving a
// snapshot (a forked copy, stopped) every few seconds; a snapshot asked to resume forks a
// live copy, which runs on a virtual clock that may advance only as far as the player
// grants, and publishes its frames from a given display time on.
//
// A window without captures lets the live copy pace itself: the copy grants itself each
// retrace as the real clock reaches it and says only a frame whose picture changed, so
// that the player wakes once for each new picture and not at all while one stands.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "pc/timing.h"
#include "pc/vga.h"

namespace host::player {

inline constexpr int kSlotsPerLane = 4;  // frames a live copy may have unread
inline constexpr int kLanes = 8;         // live copies in turn never share slots
inline constexpr pc::Ticks kSnapshotInterval = 5 * pc::kTicksPerSecond;
inline constexpr pc::Ticks kNever = INT64_MAX / 4;
// How far a scout may run ahead of what is played: a program that never ends must not
// leave snapshots without end.
inline constexpr pc::Ticks kScoutHorizon = 180 * pc::kTicksPerSecond;

struct FrameSlot {
  std::int64_t index;
  std::int64_t retrace;
  std::uint16_t start;
  std::uint8_t pixels[pc::kScreenPixels];
  std::uint8_t dac[pc::kPaletteBytes];
};

struct SharedFrames {
  FrameSlot slots[kLanes][kSlotsPerLane];
};

enum class Command : std::int32_t {
  kHello,   // the first message: carries the shared frames; ticks: the scout's first grant
  kGrant,   // ticks: the live copy may run until then; value: frames read so far (as kAck)
  kKey,     // ticks: when; value: the character
  kAck,     // value: frames read so far
  kResume,  // to a snapshot: fork a live copy that publishes from `ticks`, on lane `value`,
            // and prints from `print_from`
  kHowEnded,  // to a snapshot: how its live copy `value` (a pid) ended; answered by kEndedAs
  kPace,  // the copy grants itself each retrace when the real clock reaches it (the display is
          // at `anchor` at `anchor_ns` on the steady clock, and moves `speed` / kNormalSpeed
          // times as fast), up to `ticks`, and says only a frame whose picture changed,
          // without waiting for it to be read; value: frames read so far
  kHold,  // ends the pacing; answered by kHeld; value: frames read so far
};

struct CommandMessage {
  Command kind;
  std::int32_t value;
  std::int64_t ticks;
  std::int64_t print_from = 0;  // kResume: what the program prints before then is not shown again
  pc::Ticks anchor = 0;         // kPace
  std::int64_t anchor_ns = 0;   // kPace: nanoseconds of std::chrono::steady_clock
  std::int32_t speed = 4;       // kPace: in quarters of real time (kNormalSpeed)
};

// Speeds are counted in quarters of real time: 1/4, 1/2, 1, 2 and 4 times.
inline constexpr int kNormalSpeed = 4;
// The real time `ticks` of display take at `speed`, in nanoseconds, rounded up.
constexpr std::int64_t NanosecondsAtSpeed(pc::Ticks ticks, int speed) {
  return (pc::NanosecondsFromTicks(ticks) * kNormalSpeed + speed - 1) / speed;
}

enum class Report : std::int32_t {
  kFrame,    // value: slot; ticks: the frame's retrace
  kWaiting,  // ticks: the clock stands at the grant
  kEnded,    // value: exit status; ticks: the last displayed retrace (-1: none)
  kSnapshot, // ticks: the snapshot's time; carries the snapshot's socket
  kSpawned,  // value: pid; carries the live copy's socket
  kDisplayOff,  // ticks: when the display left Mode X
  kDataFault,   // text: a data file the part cannot use, and why
  kEndedAs,     // a snapshot's answer to kHowEnded: value: the wait status (-1: unknown)
  kHeld,        // the answer to kHold, after the last frame composed (said now if it was not):
                // ticks: the grant; value: 1 when the clock stands at it
};

struct ReportMessage {
  Report kind;
  std::int32_t value;
  std::int64_t ticks;
  std::int64_t frames = 0;  // kEnded: frames displayed
  char text[240] = {};      // kDataFault: the message, cut short if need be, always ended
  bool same_picture = false;  // kFrame: the picture (pixels, start, DAC) of the frame before
};

// One message, optionally with a descriptor; false when the peer is gone.
bool SendMessage(int socket, const void* data, std::size_t size, int fd = -1);
// Blocks for one message of exactly `size` bytes; a passed descriptor goes to *fd (if
// given, else it is closed). False on end of stream or a malformed message.
bool ReceiveMessage(int socket, void* data, std::size_t size, int* fd = nullptr);
enum class Receipt { kMessage, kNone, kGone };
// Takes one message of exactly `size` bytes if one is there, without waiting for one;
// kGone on end of stream or a malformed message.
Receipt ReceiveMessageIfAny(int socket, void* data, std::size_t size);

}  // namespace host::player
