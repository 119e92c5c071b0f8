/*
 * Turns the six detail option words held in the game settings into what the match scene draws
 * with: level-of-detail distances, the shadow word and render-module states. SCENE_OptionsCopy is
 * the saved state: saving copies the live words into it, and a later restore writes it back over
 * live words that differ, so a change has to be saved before the next restore or it is undone.
 * Applying then splits by render class, software taking over the low-resolution mode and a
 * hardware module the filter.
 */
#include "game/render/scenedetail.h"

#include <cstring>
#include <initializer_list>

#include "game/league/settings.h"
#include "game/render/scene.h"
#include "game/shell/vmode.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/screensize.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/vexhal.h"

SceneDetail SCENE_Detail{};
int32_t SCENE_LodDistances[3] = {30, 60, 100};
int32_t SCENE_OptionsCopy[SCENE_OPTIONS] = {};
int32_t SCENE_OptionsChanges = 0;
int32_t SCENE_LowResMode = 0;
int32_t SCENE_FullRepaint = 0;
int32_t SCENE_MenuOwnerLocal = 1;

namespace {

// One row per level-of-detail option, 0 to 2; row 1 equals the starting values of
// SCENE_LodDistances.
constexpr int32_t lodTable[3][3] = {{10, 25, 80}, {30, 60, 100}, {60, 100, 150}};
// Columns follow the menu order of the options. The low-resolution word is 1 in all three rows, so
// in software even the high preset draws at half height.
constexpr int32_t presets[3][SCENE_OPTIONS] = {{0, 0, 0, 1, 1, 0}, {1, 1, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1}};

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }

void setState(int32_t state, intptr_t value) {
    if (VEXHAL_procs.setstate != nullptr) VEXHAL_procs.setstate(state, value);
}

void clipModule(int32_t width, int32_t height) {
    if (VEXHAL_procs.clip != nullptr) VEXHAL_procs.clip(0, 0, width, height);
}

// Saving comes before applying so that the next restore finds copy and live words equal and leaves
// the preset alone.
void runPreset(int which) {
    if (!SCENE_MenuOwnerLocal) return;
    std::memcpy(SCENE_DetailOptions(), presets[which], sizeof presets[which]);
    SCENE_SaveDetailOptions(0);
    SCENE_ApplyDetailOptions();
}

}  // namespace

int32_t* SCENE_DetailOptions() { return &SETTINGS_block.levelOfDetail; }

void SCENE_SetDetailWords() {
    const bool soft = software();
    SCENE_Detail = {1, 1, 1, soft ? 0 : 1, 1, 1, soft ? 0 : 1, SCENE_DetailOptions()[1], 1, 1, 0, 0};
}

void SCENE_ApplyDetailOptions() {
    const int32_t* options = SCENE_DetailOptions();
    // The option indexes lodTable, so a value outside 0..2 falls back to 1, giving 30, 60, 100.
    const int32_t lod = options[0] < 0 || options[0] > 2 ? 1 : options[0];
    std::memcpy(SCENE_LodDistances, lodTable[lod], sizeof SCENE_LodDistances);
    SCENE_Detail.shadows = options[1];
    if (software()) {
        // Acts on a change only, since each switch asks for a full repaint. SCENE_LowResMode must
        // be stored before the call, which reads it.
        if (options[3] != SCENE_LowResMode) {
            SCENE_FullRepaint = 1;
            SCENE_LowResMode = options[3];
            SCENE_SetLowResMode();
        }
    } else if (RenderClass.load() != RENDERCLASS_NONE) {
        SCENE_SetFilterState();
    }
}

void SCENE_SetLowResMode() {
    if (!software()) return;
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    const int32_t width = screen.width, height = screen.height;
    // Modes 1 to 3 halve the clip height, 480 rows becoming 240; other values restore the full
    // height.
    if (SCENE_LowResMode >= 1 && SCENE_LowResMode <= 3) {
        setState(STATE_VIEWSPLIT, SCENE_LowResMode);
        SCENE_HalfHeight = 1;
        clipModule(width, height / 2);
    } else {
        setState(STATE_VIEWSPLIT, 0);
        SCENE_HalfHeight = 0;
        clipModule(width, height);
    }
}

void SCENE_SetFilterState() { setState(STATE_FILTER, SCENE_DetailOptions()[4] == 0 ? 0 : 1); }

void SCENE_SetRenderStates() {
    const int32_t cls = RenderClass.load();
    if (cls == RENDERCLASS_NONE) return;
    if (cls == RENDERCLASS_SOFTWARE) {
        for (int32_t s : {4, 5, 6, 7, 9, 11, 13, 10, 2}) setState(s, 0);
        return;
    }
    // The filter goes on here whatever the option says; an option of 0 takes hold when
    // SCENE_SetFilterState runs afterwards.
    const int32_t states[][2] = {
        {STATE_DEPTHBUFFER, 0}, {STATE_DITHER, 0},       {STATE_SHADE, 1},        {STATE_FILTER, 1}, {9, 0},
        {STATE_MIPMAP, 0},      {STATE_TEXTURECLAMP, 1}, {STATE_TRANSPARENCY, 2}, {STATE_ALPHA, 0}};
    for (const auto& s : states) setState(s[0], s[1]);
}

int SCENE_SaveDetailOptions(uint32_t /*keys*/) {
    const int32_t* live = SCENE_DetailOptions();
    if (std::memcmp(live, SCENE_OptionsCopy, sizeof SCENE_OptionsCopy) != 0)
        std::memcpy(SCENE_OptionsCopy, live, sizeof SCENE_OptionsCopy);
    return 1;
}

void SCENE_RestoreDetailOptions(int firstFrame) {
    int32_t* live = SCENE_DetailOptions();
    // The first frame adopts the live words as the saved copy; later frames put the copy back,
    // count that and apply it.
    if (firstFrame) {
        std::memcpy(SCENE_OptionsCopy, live, sizeof SCENE_OptionsCopy);
        SCENE_OptionsChanges = 0;
        return;
    }
    if (!SCENE_MenuOwnerLocal || std::memcmp(live, SCENE_OptionsCopy, sizeof SCENE_OptionsCopy) == 0) return;
    std::memcpy(live, SCENE_OptionsCopy, sizeof SCENE_OptionsCopy);
    ++SCENE_OptionsChanges;
    SCENE_ApplyDetailOptions();
}

void SCENE_DetailPresetLow() { runPreset(0); }
void SCENE_DetailPresetMedium() { runPreset(1); }
void SCENE_DetailPresetHigh() { runPreset(2); }
