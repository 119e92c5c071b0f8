#pragma once
// Reads back what a window shows under SDL's dummy driver: its frame buffer is memory.
#include <SDL.h>

#include <cstdint>
#include <cstring>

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
