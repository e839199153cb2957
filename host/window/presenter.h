// Presenting: how a picture reaches the window. With a GPU, through a texture that the
// renderer presents on the display's retrace, so that frames never tear; without one
// (software GL would convert, scale and blend every pixel through its shaders), straight
// into the window's own pixels, scaled by whole numbers here. Either way nothing is drawn
// unless the picture changed or the window asks for it (uncovered, resized).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/backend/hooks.h"
#include "host/window/picture.h"
#include "pc/frame.h"

namespace host {

// The picture the window shows, as the backend keeps it.
struct ShownPicture {
  std::span<const std::uint8_t, pc::kScreenPixels> pixels;
  const pc::RgbPalette* rgb = nullptr;
  // A player's overlays, painted on the whole picture as it is shown (never captured).
  WindowHooks* overlay = nullptr;
  // The largest 4:3 picture the window holds (FillRect) rather than a whole scale.
  bool fill = false;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows `picture` (null: black), of which only the rows `changed` differ from what the
  // last call showed.
  virtual void Show(const ShownPicture* picture, RowSpan changed) = 0;
  // Draws the whole window again: it was uncovered or resized, or went to or from full screen.
  virtual void Redraw(const ShownPicture* picture) = 0;
  // How it draws, for messages: "surface" or the renderer's name.
  virtual std::string name() const = 0;
};

// The presenter for `window`: the GPU's renderer when there is one, else the window's own
// pixels. A renderer asked for by name (SDL_RENDER_DRIVER) is used as it is. Null when
// neither works, with the reason in `error`.
std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, std::string* error);

}  // namespace host
