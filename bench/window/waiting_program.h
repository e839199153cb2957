// A program that does nothing but wait on the retrace for 600 frames (ten seconds), the
// cheapest thing a show can do: what it costs in a window is the window's own cost.
#pragma once

namespace waiting_program {

// Shows colour bars; with `cycle_palette` their colours move on every frame, so that
// every frame is a new picture to present.
int main(bool cycle_palette);

}  // namespace waiting_program
