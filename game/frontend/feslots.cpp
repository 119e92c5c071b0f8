/*
 * Loads the shape files and fonts a layout asks for into tables shared by the whole screen, and
 * points its picture elements at the loaded data. For each panel, load_panels numbers the load
 * lines from 0, then walks the elements: a load line finds or fills a slot and rewrites the users
 * of its number that follow it to a marked slot number, and the walk strips that mark when it
 * reaches them. Files are looked up in the common archive, then the screen's. The slots only
 * borrow pointers into archive blocks and layout elements, so the tables are reset whenever the
 * layout is freed here.
 */
#include "game/frontend/feslots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/frontend/felayout.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feutil.h"
#include "game/league/settings.h"
#include "game/shell/datadirs.h"
#include "game/shell/debug.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/locatbig.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"

namespace {

constexpr const char* kPlaceholder = "placeholder.fsh";
constexpr int32_t kAudioEveryOverlays = 4;

// The three blocks are owned here and released through MEM_free. The file, font and fileName
// pointers in the two tables are borrowed and must not be freed.
struct Slots {
    void* layoutArchive;
    void* commonArchive;
    void* placeholder;
    FeShapeSlot shapes[FE_SHAPESLOTS];
    int32_t shapeCount;
    FeFontSlot fonts[FE_FONTSLOTS];
    int32_t fontCount;
};
Slots slots;

bool network_session() { return SETTINGS_Get()->netGame != 0; }

size_t block_bytes(const void* block) { return block != nullptr ? static_cast<size_t>(MEM_size(block)) : 0; }

// A missing archive counts as a miss, which lets callers try one archive after another without
// checking each.
const void* entry_of(const void* archive, const char* file, size_t* bytes) {
    if (archive == nullptr) return nullptr;
    return FE_ShapeFileNameIn(archive, block_bytes(archive), file, bytes);
}

// Takes the pointer by reference and nulls it, so a second call does nothing.
void free_block(void*& block) {
    if (block != nullptr) MEM_free(block);
    block = nullptr;
}

// The slots' names point into the layout's elements, so layout and tables have to go together.
void clear_state() {
    FELAYOUT_FreeLayout();
    FE_ResetSlots();
    FE_focus = FeFocusState{};
}

// Numbers the LS (or LF) lines below a chain 0, 1, 2 ... in file order.
void number_loads(FeElement* e, uint8_t type, int32_t& n) {
    for (; e != nullptr; e = e->next) {
        // This number is what the elements of the same panel hold until binding replaces it. It is
        // stored in 8 bits.
        if (e->type == type) e->count = static_cast<uint8_t>(n++);
        number_loads(e->child, type, n);
    }
}

bool is_shape(const FeElement* e) { return e->type == FETYPE_SH || e->type == FETYPE_SL; }
bool is_text(const FeElement* e) { return e->type == FETYPE_TB || e->type == FETYPE_TX; }

void renumber_shapes_below(FeElement* e, int32_t number, int32_t slot) {
    for (; e != nullptr; e = e->next) {
        if (is_shape(e) && e->shapeSlot == number) {
            if (slot < 0) {
                e->shapeSlot = -1;
            } else {
                e->shapeSlot = static_cast<int16_t>(slot | FE_SLOTMARK);
                // The element keeps the file's name as well, which bind_frames uses to find the
                // file again when the slot is empty.
                const char* name = slots.shapes[slot].fileName;
                std::snprintf(e->fileName, sizeof e->fileName, "%s", name != nullptr ? name : "");
            }
        }
        renumber_shapes_below(e->child, number, slot);
    }
}

// From the LS element along its following siblings and everything below them.
void renumber_shapes(FeElement* from, int32_t number, int32_t slot) {
    renumber_shapes_below(from, number, slot);
}

// A slot whose file was not found does not match, so a later load line with the same name tries
// the lookup again.
int32_t find_shape_slot(const char* name) {
    for (int32_t i = 0; i < slots.shapeCount; ++i) {
        const FeShapeSlot& s = slots.shapes[i];
        if (s.file != nullptr && s.fileName != nullptr && FE_CompareNames(s.fileName, name) == 0) return i;
    }
    return -1;
}

// Slots left without a file are handed out again before the table grows; -1 means all 38 are
// taken.
int32_t new_shape_slot() {
    for (int32_t i = 0; i < slots.shapeCount; ++i)
        if (slots.shapes[i].file == nullptr) return i;
    if (slots.shapeCount >= FE_SHAPESLOTS) return -1;
    return slots.shapeCount++;
}

void load_shape_slot(int32_t slot, const char* name) {
    FeShapeSlot& s = slots.shapes[slot];
    // The pointer is kept, not the text, so the name must live as long as the slot.
    s.fileName = name;
    s.bytes = 0;
    s.file = FE_FindShapeFileSized(name, ".fsh", &s.bytes);
}

void bind_load_shape(FeElement* e) {
    const int32_t number = e->count;
    const int32_t found = find_shape_slot(e->fileName);
    if (found >= 0) {
        renumber_shapes(e, number, found);
        return;
    }
    const int32_t slot = new_shape_slot();
    if (slot < 0) {
        APP_DebugPrintf("FE_BindLayoutShapes - no shape slot left for %s\n", e->fileName);
        renumber_shapes(e, number, -1);
        return;
    }
    load_shape_slot(slot, e->fileName);
    // When slot and number are equal, the bare number already reads as the slot, so nothing is
    // rewritten.
    if (slot != number) renumber_shapes(e, number, slot);
}

// Callers must rule out negative slots first: clearing the mark bit in -1 would turn it into
// -16385. The mark can go now because renumbering only runs forward from a load line and does not
// come back to this element.
const FeShapeSlot* bound_slot(FeElement* e) {
    e->shapeSlot = static_cast<int16_t>(e->shapeSlot & ~FE_SLOTMARK);
    return FE_GetShapeSlot(e->shapeSlot);
}

void bind_frames(FeElement* e) {
    const FeShapeSlot* s = bound_slot(e);
    // An empty slot gets one more lookup if the table knows the element's file name; the name
    // passed on is the table's pointer, not the element's buffer.
    if (s != nullptr && s->file == nullptr && e->fileName[0] != '\0') {
        for (int32_t i = 0; i < slots.shapeCount; ++i) {
            const char* name = slots.shapes[i].fileName;
            if (name != nullptr && FE_CompareNames(name, e->fileName) == 0) {
                load_shape_slot(e->shapeSlot, name);
                break;
            }
        }
    }
    // Frames are chosen by directory position, taken from state, while bind_picture chooses by
    // tag.
    e->shape = FE_ShapeSlotPicture(e->shapeSlot, e->state);
}

void bind_picture(FeElement* e) {
    const FeShapeSlot* s = bound_slot(e);
    e->shape = s != nullptr && s->file != nullptr
                   ? SHAPE_locatein(static_cast<const SHAPEFILE*>(s->file), s->bytes, e->tag)
                   : nullptr;
}

void renumber_fonts_below(FeElement* e, int32_t number, int32_t slot) {
    // Slots 0 to 15 become 64 to 79, which still fits the signed 8-bit field; slot 3 is stored as
    // 67.
    const int8_t to = static_cast<int8_t>(slot < 0 ? -1 : slot + FE_FONTMARK);
    for (; e != nullptr; e = e->next) {
        if (is_text(e) && e->font == number) e->font = to;
        if (e->type == FETYPE_DG) {
            if (e->headerFont == number) e->headerFont = to;
            if (e->bodyFont == number) e->bodyFont = to;
        }
        renumber_fonts_below(e->child, number, slot);
    }
}

void renumber_fonts(FeElement* from, int32_t number, int32_t slot) {
    renumber_fonts_below(from, number, slot);
}

// Works like bind_load_shape, except that a font slot is used up even when the lookup fails and is
// not handed out again before a reset.
void bind_load_font(FeElement* e) {
    const int32_t number = e->count;
    for (int32_t i = 0; i < slots.fontCount; ++i) {
        const FeFontSlot& f = slots.fonts[i];
        if (f.font != nullptr && f.fileName != nullptr && FE_CompareNames(f.fileName, e->fileName) == 0) {
            renumber_fonts(e, number, i);
            return;
        }
    }
    if (slots.fontCount >= FE_FONTSLOTS) {
        APP_DebugPrintf("FE_BindLayoutFonts - no font slot left for %s\n", e->fileName);
        renumber_fonts(e, number, -1);
        return;
    }
    const int32_t slot = slots.fontCount++;
    slots.fonts[slot].fileName = e->fileName;
    slots.fonts[slot].font = FE_FindShapeFile(e->fileName, "");
    if (slot != number) renumber_fonts(e, number, slot);
}

// A font field as used: the binding mark removed; a number that names no slot is none.
void unmark_font(int8_t& font) {
    // 67 becomes 3 and a bare 3 stays 3, while an unbound 20 becomes -1. Negative values pass
    // through unchanged.
    if (font >= FE_FONTMARK) font = static_cast<int8_t>(font - FE_FONTMARK);
    if (font >= FE_FONTSLOTS) font = -1;
}

void unmark_fonts(FeElement* e) {
    if (is_text(e)) unmark_font(e->font);
    if (e->type == FETYPE_DG) {
        unmark_font(e->headerFont);
        unmark_font(e->bodyFont);
    }
}

// The screen's LS (LF) lines, then each overlay's, numbered from 0 per panel and bound.
void load_panels(FeElement* root, uint8_t loadType, void (*bind)(FeElement*)) {
    FeElement* screen = FELAYOUT_FindNthByType(root, FETYPE_SC, 0);
    if (screen == nullptr) return;
    int32_t n = 0;
    number_loads(screen->child, loadType, n);
    // Binding starts at the panel's child chain, so a load line cannot renumber elements of
    // another panel, although all panels share the slots.
    bind(screen->child);
    int32_t overlays = 0;
    // Overlays are siblings that come after the screen element; other types among them are
    // skipped.
    for (FeElement* ov = screen->next; ov != nullptr; ov = ov->next) {
        if (ov->type != FETYPE_OV) continue;
        // Loading many overlays takes time, so the sync task in a network game and the sound,
        // after overlays 4, 8, 12 and so on, are serviced in between.
        if (network_session()) SYNCTASK_run(0);
        if (++overlays % kAudioEveryOverlays == 0) SFX_Update();
        n = 0;
        number_loads(ov->child, loadType, n);
        bind(ov->child);
    }
}

}  // namespace

void FE_LoadFrontEndData() {
    // Clear first: the slots may still point into the common archive that is about to be replaced.
    clear_state();
    FE_OpenLayoutArchive(APP_DataPath("zlayout.big"));
    free_block(slots.commonArchive);
    slots.commonArchive = FE_LoadArchive(APP_DataPath("zcommon.big"));
}

// The placeholder block is not released here; FE_FreePlaceholder does that.
void FE_FreeFrontEndData() {
    FE_CloseLayoutArchive();
    free_block(slots.commonArchive);
    clear_state();
}

void* FE_OpenLayoutArchive(const char* path) {
    FE_CloseLayoutArchive();
    slots.layoutArchive = FE_LoadArchive(path);
    return slots.layoutArchive;
}

void FE_CloseLayoutArchive() { free_block(slots.layoutArchive); }
void* FE_LayoutArchive() { return slots.layoutArchive; }
void* FE_CommonArchive() { return slots.commonArchive; }

// The result points into the archive block and is valid only until the archive is closed or
// replaced. On a miss, bytes is left untouched.
const void* FE_FindLayoutEntry(const char* entry, uint32_t* bytes) {
    const void* archive = slots.layoutArchive;
    const size_t size = block_bytes(archive);
    uint32_t offset = 0, length = 0;
    if (archive == nullptr || BIG_locateentryin(archive, size, size, entry, 0, &offset, &length) == nullptr)
        return nullptr;
    if (bytes != nullptr) *bytes = length;
    return static_cast<const uint8_t*>(archive) + offset;
}

const void* FE_FindShapeFileSized(const char* name, const char* extension, size_t* bytes) {
    char file[64];
    size_t size = 0;
    if (bytes != nullptr) *bytes = 0;
    // Name and extension together may have at most 63 characters. A longer name is refused rather
    // than cut, since a cut one could match a different entry.
    if (name == nullptr || extension == nullptr ||
        std::snprintf(file, sizeof file, "%s%s", name, extension) >= static_cast<int>(sizeof file))
        return nullptr;
    if (network_session()) SYNCTASK_run(0);

    // Lookups here are quiet; whoever called keeps the failure reporting they had.
    const int32_t reporting = SYS_reporterrors;
    // There must be no return between here and the restore below, or reporting would stay off for
    // the rest of the program.
    SYS_reporterrors = 0;
    // The common archive wins when both hold an entry of the same name.
    const void* found = entry_of(slots.commonArchive, file, &size);
    if (found == nullptr) found = entry_of(SCREEN_Archive(), file, &size);
    if (found == nullptr && FE_CompareNames(file, kPlaceholder) == 0) {
        // Loaded on first need and kept for later calls; if the load gives null, the next request
        // tries again.
        if (slots.placeholder == nullptr)
            slots.placeholder = FILE_loadfilequiet(APP_FrontendPath(kPlaceholder), 1);
        found = slots.placeholder;
        size = block_bytes(found);
    }
    SYS_reporterrors = reporting;

    if (found == nullptr) {
        APP_DebugPrintf("FE_FindShapeFile - %s not found\n", file);
        return nullptr;
    }
    if (bytes != nullptr) *bytes = size;
    return found;
}

const void* FE_FindShapeFile(const char* name, const char* extension) {
    return FE_FindShapeFileSized(name, extension, nullptr);
}

// Drops the pointer without freeing the block, so the caller must know that the block is dealt
// with elsewhere.
void FE_ForgetPlaceholder() { slots.placeholder = nullptr; }
void FE_FreePlaceholder() { free_block(slots.placeholder); }

void FE_ResetSlots() {
    std::memset(slots.shapes, 0, sizeof slots.shapes);
    std::memset(slots.fonts, 0, sizeof slots.fonts);
    slots.shapeCount = slots.fontCount = 0;
}

// The order of the walk matters: a load line has to be reached before its users, so that they
// already hold their slot when their picture is looked up.
void FE_BindLayoutShapes(FeElement* chain) {
    for (FeElement* e = chain; e != nullptr; e = e->next) {
        if (e->type == FETYPE_LS && e->fileName[0] != '\0') bind_load_shape(e);
        if (e->type == FETYPE_SH && e->shapeSlot >= 0 && e->tag[0] != '\0') bind_picture(e);
        if (e->type == FETYPE_SL && e->shapeSlot >= 0) bind_frames(e);
        FE_BindLayoutShapes(e->child);
    }
}

void FEELEM_SetShapeTag(FeElement* element, const char* tag) {
    if (element == nullptr || element->type != FETYPE_SH || tag == nullptr) return;
    std::memset(element->tag, 0, sizeof element->tag);
    // A shorter tag is padded with zeros and a longer one is cut; a full-length tag has no
    // terminator, so do not read it as a C string.
    std::memcpy(element->tag, tag, std::min(std::strlen(tag), sizeof element->tag));
    if (element->shapeSlot >= 0) bind_picture(element);
    element->flags |= FEFLAG_DIRTY;
}

void FE_BindLayoutFonts(FeElement* chain) {
    for (FeElement* e = chain; e != nullptr; e = e->next) {
        if (e->type == FETYPE_LF) {
            if (e->fileName[0] != '\0') bind_load_font(e);
        } else {
            // Runs after any load line earlier in the walk has put its marked slot in, leaving a
            // plain slot or -1 for use.
            unmark_fonts(e);
        }
        FE_BindLayoutFonts(e->child);
    }
}

void FE_LoadLayoutShapes(FeElement* root) {
    // The result is dropped; the call matters only for its effect on the generator, and removing
    // it could change later draws.
    RAND_next();
    load_panels(root, FETYPE_LS, FE_BindLayoutShapes);
}

void FE_LoadLayoutFonts(FeElement* root) { load_panels(root, FETYPE_LF, FE_BindLayoutFonts); }

int32_t FE_ShapeSlotCount() { return slots.shapeCount; }
int32_t FE_FontSlotCount() { return slots.fontCount; }

// Checked against the table size, not the count in use, so an unused slot gives an entry with a
// null file. Callers have to test file too.
const FeShapeSlot* FE_GetShapeSlot(int32_t slot) {
    return slot >= 0 && slot < FE_SHAPESLOTS ? &slots.shapes[slot] : nullptr;
}

const FeFontSlot* FE_GetFontSlot(int32_t slot) {
    return slot >= 0 && slot < FE_FONTSLOTS ? &slots.fonts[slot] : nullptr;
}

// Trusts neither the directory nor n: the file header, the whole directory entry and the SHAPE
// header must each lie within the file's bytes. For n = 2 the file must hold the header and three
// entries.
SHAPE* FE_ShapeSlotPicture(int32_t slot, int32_t n) {
    const FeShapeSlot* s = FE_GetShapeSlot(slot);
    if (s == nullptr || s->file == nullptr || n < 0) return nullptr;
    const auto* file = static_cast<const uint8_t*>(s->file);
    const size_t bytes = s->bytes;
    if (bytes < sizeof(SHAPEFILE)) return nullptr;
    int32_t count = 0;
    // Copied out with memcpy because file data in an archive need not be aligned for an int32_t.
    std::memcpy(&count, file + offsetof(SHAPEFILE, count), sizeof count);
    const size_t entry = sizeof(SHAPEFILE) + static_cast<size_t>(n) * sizeof(SHAPEDIRENTRY);
    if (n >= count || entry + sizeof(SHAPEDIRENTRY) > bytes) return nullptr;
    int32_t offset = 0;
    std::memcpy(&offset, file + entry + offsetof(SHAPEDIRENTRY, offset), sizeof offset);
    if (offset < 0 || static_cast<size_t>(offset) + sizeof(SHAPE) > bytes) return nullptr;
    // Points into the archive's own memory, so the picture lasts only as long as that block.
    return reinterpret_cast<SHAPE*>(const_cast<uint8_t*>(file) + offset);
}
