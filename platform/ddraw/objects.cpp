/*
 * Keeps the reference counts of display objects and palettes and passes unlock, flip and destroy
 * requests on to the maker's table of operations. A display object starts with a count of one, and
 * its destroy operation runs when the count falls to zero; a palette is allocated and deleted
 * here. Palette reads and writes share one range check, and writes leave the desktop's colours
 * alone when the palette was made that way.
 */
#include "platform/ddraw/objects.h"

#include <array>
#include <atomic>
#include <cstring>

struct DisplayPalette {
    std::atomic<int32_t> refs{1};
    bool keeps_system_colours = false;
    std::array<PaletteEntry, 256> entries{};
    uint32_t set_calls = 0;
};

namespace {

constexpr int kSystemColours = 10;

// Subtracting from 256 avoids overflow in first + count: 250 with 6 passes, 250 with 7 fails, and
// 256 with 0 is a valid empty range.
bool in_range(int first, int count) {
    return first >= 0 && count >= 0 && first <= 256 && count <= 256 - first;
}

}  // namespace

void display_object_init(DisplayObject* object, const DisplayObjectOps* ops, void* owner) {
    object->ops = ops;
    object->refs = 1;
    object->owner = owner;
}

uint32_t display_addref(DisplayObject* object) {
    return static_cast<uint32_t>(__atomic_add_fetch(&object->refs, 1, __ATOMIC_ACQ_REL));
}

uint32_t display_release(DisplayObject* object) {
    int32_t left = __atomic_sub_fetch(&object->refs, 1, __ATOMIC_ACQ_REL);
    // The object may be gone after destroy, so the result comes from the local count.
    if (left == 0 && object->ops && object->ops->destroy) object->ops->destroy(object);
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

void display_unlock(DisplayObject* surface, void* at) {
    if (surface->ops && surface->ops->unlock) surface->ops->unlock(surface, at);
}

void display_flip_to_desktop(DisplayObject* display) {
    if (display->ops && display->ops->flip_to_desktop) display->ops->flip_to_desktop(display);
}

DisplayPalette* palette_create(const PaletteEntry* entries, bool desktop_keeps_system_colours) {
    auto* palette = new DisplayPalette;
    palette->keeps_system_colours = desktop_keeps_system_colours;
    // The first table is copied whole, system colours included; without one the entries stay zero.
    if (entries) std::memcpy(palette->entries.data(), entries, sizeof(palette->entries));
    return palette;
}

uint32_t palette_addref(DisplayPalette* palette) { return static_cast<uint32_t>(++palette->refs); }

uint32_t palette_release(DisplayPalette* palette) {
    int32_t left = --palette->refs;
    if (left == 0) delete palette;
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

int palette_set_entries(DisplayPalette* palette, int first, int count, const PaletteEntry* entries) {
    if (!in_range(first, count)) return -1;
    ++palette->set_calls;
    for (int i = 0; i < count; ++i) {
        int index = first + i;
        // A skipped slot still uses up its source entry: with first 5 and count 10, slots 5 to 9
        // stay and entries[5] goes to slot 10.
        if (palette->keeps_system_colours && (index < kSystemColours || index >= 256 - kSystemColours))
            continue;
        palette->entries[index] = entries[i];
    }
    return 0;
}

int palette_get_entries(const DisplayPalette* palette, int first, int count, PaletteEntry* entries) {
    if (!in_range(first, count)) return -1;
    std::memcpy(entries, palette->entries.data() + first, sizeof(PaletteEntry) * count);
    return 0;
}

uint32_t palette_set_calls(const DisplayPalette* palette) { return palette->set_calls; }
