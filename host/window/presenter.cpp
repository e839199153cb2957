#include "host/window/presenter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

#include "host/window/picture.h"
#include "host/window/display_loss.h"

namespace host {

namespace {

struct SdlDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

// Through the renderer: the texture takes the changed rows, the renderer scales it.
class TexturePresenter final : public Presenter {
 public:
  TexturePresenter(SdlPtr<SDL_Renderer> renderer, SdlPtr<SDL_Texture> texture)
      : renderer_(std::move(renderer)), texture_(std::move(texture)) {}

  void Show(const ShownPicture* picture, RowSpan changed) override {
    if (picture && !changed.empty()) Upload(*picture, changed);
    Present(picture);
  }
  void Redraw(const ShownPicture* picture) override {
    if (picture) Upload(*picture, RowSpan{});  // a lost texture comes back too
    Present(picture);
  }
  std::string name() const override {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_.get(), &info) == 0 ? info.name : "renderer";
  }

 private:
  void Upload(const ShownPicture& picture, RowSpan rows) {
    if (picture.overlay) rows = RowSpan{};  // the overlay lies on the whole picture
    const SDL_Rect area{0, rows.first, pc::kScreenWidth, rows.end - rows.first};
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), &area, &texels, &pitch) != 0) return;
    ConvertRows(picture.pixels, *picture.rgb, rows.first, rows.end, texels, pitch);
    if (picture.overlay) picture.overlay->PaintOverlay(texels, pitch);
    SDL_UnlockTexture(texture_.get());
  }

  // The renderer scales by nearest neighbour: filling, each pixel is a block of whole
  // pixels, a column or row wider where the size needs it.
  void Present(const ShownPicture* picture) {
    SDL_Renderer* r = renderer_.get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (picture) {
      int width = 0, height = 0;
      SDL_GetRendererOutputSize(r, &width, &height);
      const PictureRect place = PlaceRect(width, height, picture->fill);
      const SDL_Rect target{place.x, place.y, place.width, place.height};
      SDL_RenderCopy(r, texture_.get(), nullptr, &target);
    }
    SDL_RenderPresent(r);
  }

  SdlPtr<SDL_Renderer> renderer_;
  SdlPtr<SDL_Texture> texture_;
};

// Straight into the window's pixels: only what changed is scaled and sent. The presenter
// keeps the frame its pixels show, so that of the rows that changed only the pixels that
// did are drawn.
class SurfacePresenter final : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

  void Show(const ShownPicture* picture, RowSpan changed) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (!picture || surface != surface_ || surface->w != width_ || surface->h != height_) {
      Redraw(picture);
      return;
    }
    if (changed.empty()) return;
    const bool new_colours = UpdateColours(*picture->rgb);
    if (new_colours || picture->overlay || picture->fill) changed = RowSpan{};
    const PictureRect drawn = Draw(surface, *picture, changed, shows_drawn_ && !new_colours);
    // Only the part inside the window is sent: a window smaller than the picture (down to
    // one pixel) puts it partly outside, and SDL's X11 path sends an outside rectangle to
    // MIT-SHM as a negative width, which the server refuses with an error that ends the
    // process.
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    const SDL_Rect picture_area{drawn.x, drawn.y, drawn.width, drawn.height};
    SDL_Rect area;
    if (drawn.width > 0 && SDL_IntersectRect(&picture_area, &whole, &area)) SDL_UpdateWindowSurfaceRects(window_, &area, 1);
  }

  void Redraw(const ShownPicture* picture) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (surface != surface_ || surface->format->format != format_) colours_from_.reset();
    shows_drawn_ = false;
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    format_ = surface->format->format;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (picture) {
      UpdateColours(*picture->rgb);
      Draw(surface, *picture, RowSpan{}, false);
    }
    SDL_UpdateWindowSurface(window_);
  }

  std::string name() const override { return "surface"; }

 private:
  // The DAC's colours in the surface's format; true when they changed.
  bool UpdateColours(const pc::RgbPalette& rgb) {
    if (colours_from_ && *colours_from_ == rgb) return false;
    for (std::size_t i = 0; i < rgb.size(); ++i)
      colours_[i] = SDL_MapRGB(surface_->format, rgb[i].r, rgb[i].g, rgb[i].b);
    colours_from_ = rgb;
    return true;
  }

  // Draws `rows` of the picture; with `changed_pixels_only`, over the frame the surface
  // shows in the same colours, only the pixels that differ from it.
  PictureRect Draw(SDL_Surface* surface, const ShownPicture& picture, RowSpan rows, bool changed_pixels_only) {
    if (picture.overlay || picture.fill) {
      shows_drawn_ = false;
      return DrawStretched(surface, picture);
    }
    const bool lock = SDL_MUSTLOCK(surface);
    if (lock && SDL_LockSurface(surface) != 0) {
      shows_drawn_ = false;
      return {};
    }
    const PixelTarget target{surface->pixels, surface->w, surface->h, surface->pitch,
                             surface->format->BytesPerPixel};
    const PictureRect place = LetterboxRect(surface->w, surface->h);
    // A window smaller than the picture cuts it; its rows are drawn whole.
    const bool inside = place.x >= 0 && place.y >= 0;
    PictureRect drawn;
    if (changed_pixels_only && inside) {
      drawn = ScaleChangedPixels(picture.pixels, drawn_, colours_, place, rows.first, rows.end, target);
    } else {
      drawn = ScaleRows(picture.pixels, colours_, place, rows.first, rows.end, target);
      const auto first = static_cast<std::ptrdiff_t>(rows.first) * pc::kScreenWidth;
      const auto end = static_cast<std::ptrdiff_t>(rows.end) * pc::kScreenWidth;
      std::copy(picture.pixels.begin() + first, picture.pixels.begin() + end, drawn_.begin() + first);
      // Rows drawn over a frame it did not show leave others of unknown pixels.
      shows_drawn_ = shows_drawn_ || rows == RowSpan{};
    }
    if (lock) SDL_UnlockSurface(surface);
    return drawn;
  }

  // With a player's overlay, or filling the window: the whole picture in true colour, the
  // overlay on it, scaled into the window by SDL's blitter (nearest neighbour: each pixel
  // a block of whole pixels, a column or row wider where the size needs it).
  PictureRect DrawStretched(SDL_Surface* surface, const ShownPicture& picture) {
    constexpr int kPitch = pc::kScreenWidth * 4;
    overlaid_.resize(pc::kScreenPixels);
    ConvertFrame(picture.pixels, *picture.rgb, overlaid_.data(), kPitch);
    if (picture.overlay) picture.overlay->PaintOverlay(overlaid_.data(), kPitch);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(overlaid_.data(), pc::kScreenWidth, pc::kScreenHeight, 32,
                                                             kPitch, SDL_PIXELFORMAT_RGB888);
    if (source == nullptr) return {};
    const PictureRect place = PlaceRect(surface->w, surface->h, picture.fill);
    SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_BlitScaled(source, nullptr, surface, &target);
    SDL_FreeSurface(source);
    return place;
  }

  SDL_Window* window_;
  std::vector<std::uint32_t> overlaid_;
  SDL_Surface* surface_ = nullptr;  // the surface last drawn whole; SDL makes a new one on resize
  int width_ = 0, height_ = 0;
  Uint32 format_ = 0;
  std::array<std::uint32_t, 256> colours_{};
  std::optional<pc::RgbPalette> colours_from_;
  // The frame the surface shows, in colours_, without an overlay, when shows_drawn_.
  std::array<std::uint8_t, pc::kScreenPixels> drawn_{};
  bool shows_drawn_ = false;
};

// Mesa's and others' rasterisers that run on the CPU, by the names their GL reports.
bool IsSoftwareGl(const char* renderer) {
  if (renderer == nullptr) return false;
  std::string name(renderer);
  std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

// Whether the renderer draws on the CPU: SDL's own software renderer, or GL done in software.
bool DrawsOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;  // opengl, opengles2
  // The renderer's GL context is current once it is made.
  using GetString = const unsigned char* (*)(unsigned name);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  return IsSoftwareGl(reinterpret_cast<const char*>(get_string(kGlRenderer)));
}

std::unique_ptr<Presenter> WithTexture(SdlPtr<SDL_Renderer> renderer, std::string* error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SdlPtr<SDL_Texture> texture(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                pc::kScreenWidth, pc::kScreenHeight));
  if (!texture) {
    *error = std::string("no texture (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
  return std::make_unique<TexturePresenter>(std::move(renderer), std::move(texture));
}

}  // namespace

std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, std::string* error) {
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool renderer_asked = asked != nullptr && *asked != '\0';
  // An X server without direct rendering has no GPU to give: making a GL renderer only to
  // find it draws in software would cost the start some fifty milliseconds.
  SdlPtr<SDL_Renderer> renderer;
  if (renderer_asked || X11DirectRendering(window).value_or(true)) {
    // Presenting on the retrace keeps frames whole.
    renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (renderer && (renderer_asked || !DrawsOnTheCpu(renderer.get()))) return WithTexture(std::move(renderer), error);
    renderer.reset();
  }

  // SDL would otherwise put a GL texture behind the window's pixels too.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetWindowSurface(window) != nullptr) return std::make_unique<SurfacePresenter>(window);

  renderer.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
  if (!renderer) {
    *error = std::string("no way to draw into the window (") + SDL_GetError() + ")";
    return nullptr;
  }
  return WithTexture(std::move(renderer), error);
}

}  // namespace host
