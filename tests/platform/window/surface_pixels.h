#pragma once
// Reads back what a window shows under SDL's dummy driver: its frame buffer is memory.
#include "platform/window/window.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

// The colour at (x, y) of a surface as 0xRRGGBB.
inline uint32_t surface_rgb(SDL_Surface* surface, int x, int y) {
    uint32_t value = 0;
    std::memcpy(&value,
                static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch +
                    x * surface->format->BytesPerPixel,
                surface->format->BytesPerPixel);
    uint8_t r, g, b;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// A copy of a window's frame buffer, rows of 0xRRGGBB.
struct ShownPixels {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// Copies the frame buffer on the window's own thread, so that nothing SDL keeps for the
// window is read while that thread changes it; false while the window has none.
inline bool shown_pixels(WindowHandle window, ShownPixels* out) {
    bool have = false;
    window_run_on_owner(window, [&](SDL_Window* sdl) {
        SDL_Surface* surface = SDL_GetWindowSurface(sdl);
        if (surface == nullptr) return;
        out->width = surface->w;
        out->height = surface->h;
        out->rgb.assign(static_cast<size_t>(surface->w) * surface->h, 0);
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x)
                out->rgb[static_cast<size_t>(y) * surface->w + x] = surface_rgb(surface, x, y);
        SDL_UnlockSurface(surface);
        have = true;
    });
    return have;
}
