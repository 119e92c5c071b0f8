#pragma once
// The display objects a render module lends the program: its display interface, the
// surfaces of its pages, a clipper, and palettes. The program only holds them,
// passes palette entries and releases them, so each is an opaque counted object
// whose maker supplies what unlocking, flipping and destruction mean.
#include <cstdint>

struct DisplayObject;

struct DisplayObjectOps {
    void (*destroy)(DisplayObject* object);
    void (*unlock)(DisplayObject* object, void* at);  // surfaces; may be null
    void (*flip_to_desktop)(DisplayObject* object);   // display interfaces; may be null
};

struct DisplayObject {
    const DisplayObjectOps* ops;
    int32_t refs;  // starts at 1
    void* owner;   // the maker's own data
};

void display_object_init(DisplayObject* object, const DisplayObjectOps* ops, void* owner);
uint32_t display_addref(DisplayObject* object);
uint32_t display_release(DisplayObject* object);  // destroys at 0; the count left
void display_unlock(DisplayObject* surface, void* at);
void display_flip_to_desktop(DisplayObject* display);

// Palette entries in the display's order: red, green, blue, flags.
struct PaletteEntry {
    uint8_t red, green, blue, flags;
};
static_assert(sizeof(PaletteEntry) == 4);

struct DisplayPalette;

// A palette of 256 entries. A palette of a windowed display shares the screen with
// the desktop, which keeps the first and last ten entries for itself.
DisplayPalette* palette_create(const PaletteEntry* entries, bool desktop_keeps_system_colours);
uint32_t palette_addref(DisplayPalette* palette);
uint32_t palette_release(DisplayPalette* palette);
// 0 on success, -1 when the range does not lie within 0..255.
int palette_set_entries(DisplayPalette* palette, int first, int count, const PaletteEntry* entries);
int palette_get_entries(const DisplayPalette* palette, int first, int count, PaletteEntry* entries);
uint32_t palette_set_calls(const DisplayPalette* palette);
