// The face editor's picture loading, view fitting and face update.
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/render/femodel.h"
#include "game/render/femodeldraw.h"
#include "game/screens/createrec.h"
#include "game/screens/createscr.h"
#include "game/screens/faceedit.h"
#include "imvex/imvex.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/creates.h"
#include "tolm/pc/palette.h"

namespace {

// The one instance behind FACEEDIT_State. Being static it starts zeroed, with no picture and
// warpedExists false, so updating and blending do nothing until both are filled in.
FaceEditState state;

// The final face: the pixels of the held face block (after its header).
uint16_t* final_face() {
    // The block belongs to the create screen; the const is cast away because the blend writes into
    // it directly. It must have room for FACE_PIXELS 16-bit pixels after the header. Callers must
    // handle null.
    const uint8_t* held = CREATE_HeldFace();
    return held != nullptr ? reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(held) + sizeof(SHAPE))
                           : nullptr;
}

// Expects the rows packed without padding, as read_picture requests them, and writes the pixels
// directly behind the SHAPE header.
void fill_picture(SHAPE* shape, const IMVEX_INFO& info, const std::vector<uint8_t>& pixels) {
    auto* out = reinterpret_cast<uint16_t*>(shape + 1);
    const size_t count = static_cast<size_t>(info.width) * static_cast<size_t>(info.height);
    for (size_t i = 0; i < count; ++i) {
        if (info.bpp == 8) {
            const IMVEX_COLOUR& c = info.palette[pixels[i]];
            out[i] = FACEEDIT_Convert(c.a, c.r, c.g, c.b);
        } else {
            const uint8_t* p = &pixels[i * 4];  // blue, green, red, alpha
            out[i] = FACEEDIT_Convert(p[3], p[2], p[1], p[0]);
        }
    }
}

SHAPE* read_picture(IMVEX_INSTANCE* instance) {
    // From here on info has to be released, so the failures below fall through to the single
    // MEM_libfree instead of returning.
    IMVEX_INFO* info = IMVEX_info(instance, 0);
    if (info == nullptr) return nullptr;
    SHAPE* shape = nullptr;
    // Checked before anything is allocated: at 4096 x 4096 and 4 bytes a pixel the buffer is at
    // most 64 MB.
    const bool sized = info->width > 0 && info->height > 0 && info->width <= FACEEDIT_MAXSIDE &&
                       info->height <= FACEEDIT_MAXSIDE && (info->bpp == 8 || info->bpp == 32);
    if (sized) {
        const int32_t bytes = info->bpp / 8;
        std::vector<uint8_t> pixels(static_cast<size_t>(info->width) * static_cast<size_t>(info->height) *
                                    static_cast<size_t>(bytes));
        if (IMVEX_read(instance, info, pixels.data(), info->width * bytes) == 1) {
            // The palette repacked as ARGB for PALETTE_setconverted: a 255, r 16, g 32, b 48
            // become 0xFF102030. fill_picture does not use this copy; it looks colours up in
            // info->palette.
            uint32_t palette[256];
            for (int32_t i = 0; i < 256; ++i) {
                const IMVEX_COLOUR& c = info->palette[i];
                palette[i] = uint32_t{c.a} << 24 | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
            }
            PALETTE_setconverted(0, 256, palette);
            shape = SHAPE_create(info->width, info->height, 15, 0);
            if (shape != nullptr) fill_picture(shape, *info, pixels);
        }
    }
    // Only now, because fill_picture still reads the palette inside info.
    MEM_libfree(info);
    return shape;
}

}  // namespace

FaceEditState* FACEEDIT_State() { return &state; }

// Any alpha but 0 counts as opaque, and each channel keeps its top 5 bits. Alpha 128 with 255,
// 130, 7 gives channels 31, 16, 0 and the result 0xFE00.
uint16_t FACEEDIT_Convert(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>((a != 0 ? FACE_SET : 0) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// The file found by IMVEX_findformat is closed on every path once it is open, whether or not the
// picture could be read. The instance is closed before the file it was opened on.
SHAPE* FACEEDIT_LoadPicture(const char* path) {
    if (path == nullptr) return nullptr;
    GFILE* file = IMVEX_findformat(path, nullptr);
    if (file == nullptr) return nullptr;
    IMVEX_INSTANCE* instance = nullptr;
    SHAPE* shape = nullptr;
    if (IMVEX_open(&instance, file, path) == 1 && instance != nullptr) {
        shape = read_picture(instance);
        IMVEX_close(instance);
    }
    gclose(file);
    return shape;
}

void FACEEDIT_FitPicture(int32_t width, int32_t height, int32_t* hcount, int32_t* vcount, float* scale) {
    const FeElement* e = FACEEDIT_FaceElement();
    // Without a face element the picture is fitted to its own size, which shows all of it at scale
    // 1.
    FACEFIT_FitView(&state.view, width, height, e != nullptr ? e->width : width,
                    e != nullptr ? e->height : height);
    // Needs the region just fitted; the shift turns its 16.16 size into whole pixels.
    FACEFIT_StartPositions(state.points, (state.view.x1 - state.view.x0) >> 16,
                           (state.view.y1 - state.view.y0) >> 16);
    *hcount = state.view.hcount;
    *vcount = state.view.vcount;
    *scale = state.view.scale;
}

void FACEEDIT_SkinFromModel(FaceSkin* skin) {
    for (int32_t t = 0; t < FACE_TONES; ++t)
        for (int32_t y = 0; y < FACE_HEIGHT; ++y)
            for (int32_t x = 0; x < FACE_WIDTH; ++x) {
                // Reads columns 63 to 127 and rows 0 to 81 of each tone's skin. The texel has red
                // in bits 16..23, green in 8..15 and blue in 0..7; the alpha of 0xFF passed on
                // marks every entry as set.
                const uint32_t c = FEMODEL_SkinTexel(t, FACE_SKINCOLUMN + x, y);
                skin->tone[t][y * FACE_WIDTH + x] =
                    FACEEDIT_Convert(0xFF, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                     static_cast<uint8_t>(c));
            }
}

namespace {

// The blend through the given skin tables, then the model's head painted again.
void blend_with(const FaceSkin& skin) {
    uint16_t* out = final_face();
    if (state.faceChanged == 0 || !state.warpedExists || out == nullptr) return;
    // Wraps any tone into 0..5, negative ones included: -1 becomes 5 and 6 becomes 0. state.tone
    // itself is left as it is.
    const int32_t tone = ((state.tone % FACE_TONES) + FACE_TONES) % FACE_TONES;
    FACEFIT_Blend(state.warped, state.mask, skin.tone[tone], out);
    state.textureRebuild = 1;
    FEMODEL_BuildTextures();
    FEMODEL_DrawInElement();
}

// About 64 KB (6 tones x 5330 pixels x 2 bytes), kept off the stack. Both users refill it before
// reading it.
FaceSkin skinTables;

}  // namespace

// Keeps the warped face and the tone in state.tone, so a tone stepped by hand is not replaced by a
// chosen one.
void FACEEDIT_BlendSkin() {
    // The same conditions as in blend_with, tested early to avoid reading some 32000 texels for
    // nothing.
    if (state.faceChanged == 0 || !state.warpedExists || final_face() == nullptr) return;
    FACEEDIT_SkinFromModel(&skinTables);
    blend_with(skinTables);
}

void FACEEDIT_UpdateFace() {
    if (state.picture == nullptr || !state.warpedExists) return;
    // Must come before the warp, whose spans also use the derived points.
    FACEFIT_Derive(state.points);
    const FacePicture picture{reinterpret_cast<const uint16_t*>(state.picture + 1), state.picture->width,
                              state.picture->height};
    FACEFIT_Warp(picture, state.points, state.warped);
    FACEEDIT_SkinFromModel(&skinTables);
    const int32_t tone = FACEFIT_ChooseTone(state.warped, skinTables);
    // Replaces a tone stepped by hand. This happens even before a hotspot was hit; only the blend
    // at the end waits for that.
    state.tone = tone;
    FEMODEL_SetSkinTone(tone);
    CREATE_GetHandBack()->skinResult = tone;
    state.textureRebuild = 1;
    if (SCREEN_runner.currentScreen == SCREEN_FACEEDIT) {
        // Static, so the text stays valid after the function returns; each update rewrites the
        // same buffer.
        static char text[16];
        std::snprintf(text, sizeof text, "Skin %d", static_cast<int>(tone));
        FE_SetTextRef(FACEEDIT_SkinTextSlot, text);
    }
    blend_with(skinTables);
}
