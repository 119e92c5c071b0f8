/*
 * Turns the stadium's file images into textures, walls, polygon lists and effects, and brings the
 * match scene up and down around them. SCENE_InitForMatch settles stadium, lighting and camera,
 * then hands over to SCENE_Load, which sets clip and video modes, loads the stadium and ends with
 * fonts, sky and render states. SCENE_Unload releases the scene again, and SCENE_Purge frees the
 * animations before it. The steps pass results through globals such as STADIUM_Objects and
 * RenderClass, so their order matters.
 */
#include "game/render/stadload.h"

#include "game/render/sky.h"
#include <cstring>

#include "game/broadcast/camera.h"
#include "game/ingame/huddraw.h"
#include "game/league/settings.h"
#include "game/match/ballwall.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"
#include "game/render/balldraw.h"
#include "game/render/dirty.h"
#include "game/render/effects.h"
#include "game/render/fireworks.h"
#include "game/render/groundmap.h"
#include "game/render/moveobj.h"
#include "game/render/polyfx.h"
#include "game/render/scene.h"
#include "game/render/scenedetail.h"
#include "game/render/sky.h"
#include "game/render/stadium.h"
#include "game/render/stadiumobj.h"
#include "game/render/stadtex.h"
#include "game/shell/debug.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/viewport.h"
#include "tolm/pc/vexhal.h"

namespace {

constexpr int32_t LIGHTING_FORCED_STADIUM = 30;

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }

}  // namespace

// The textures come first because the face check and the polygon build read the texture table.
// Once the light bank exists, a failure clears ok instead of returning, so the bank is freed on
// success and failure alike.
int STADIUM_BuildFromImages(const uint8_t* shapes, size_t shapesSize, const uint8_t* list, size_t listSize,
                            const uint8_t* lights, size_t lightsSize, const uint8_t* objects,
                            size_t objectsSize) {
    if (!STADIUM_LoadTextures(list, listSize, reinterpret_cast<const SHAPEFILE*>(shapes), shapesSize)) {
        SYS_ABORT("STADIUM_Load - bad texture list or shape file");
        return 0;
    }
    LightBank* bank = STADIUM_LoadLightBank(lights, lightsSize);
    if (bank == nullptr) {
        SYS_ABORT("STADIUM_Load - bad light bank");
        return 0;
    }
    // Clears entries of an earlier stadium, which would point into an image that is gone.
    std::memset(STADIUM_WallHeaders, 0, sizeof STADIUM_WallHeaders);
    int ok = STADIUM_LoadObjects(objects, objectsSize, &STADIUM_Objects, STADIUM_WallHeaders);
    // The wall headers point into the object file, which lives only through this load.
    if (ok) STADIUM_BuildWalls(STADIUM_WallHeaders, STADIUM_WALLHEADERS);
    if (ok) {
        // Only faces of 3 or 4 corners become polygons, so others may carry any texture number.
        // With 40 textures, 39 passes and 40 fails. The break leaves just the face loop; the ok
        // test then stops the object loops of this and the later groups.
        for (const auto& group : STADIUM_Objects.groups)
            for (int32_t i = 0; i < group.count && ok; ++i)
                for (int32_t f = 0; f < group.objects[i]->nf; ++f)
                    if (group.objects[i]->faces[f].texture >= STADIUM_TextureTotal &&
                        (group.objects[i]->faces[f].count == 3 || group.objects[i]->faces[f].count == 4)) {
                        SYS_ABORT("STADIUM_Load - face texture %u outside the texture list",
                                  group.objects[i]->faces[f].texture);
                        ok = 0;
                        break;
                    }
    }
    if (ok && !STADIUM_BuildPolygons(&STADIUM_Objects, bank, STADIUM_Textures, STADIUM_TextureTotal)) {
        SYS_ABORT("STADIUM_Load - light bank does not match the objects");
        ok = 0;
    }
    if (ok) STADIUM_Objects.effects = STADIUM_BuildPolyEffects();
    STADIUM_FreeLightBank(bank);
    return ok;
}

void SCENE_InitForMatch() {
    STADIUM_Select(MATCH_state.stadium);
    // Must precede SCENE_Load, which reads the lighting code for the sky.
    if (MATCH_state.stadium == LIGHTING_FORCED_STADIUM) SETTINGS_block.lightingCode = 0;
    SCENE_SetDetailWords();
    CAMERA_ResetLiveView();
    CAMERA_Init();
    SCENE_Load();
}

int SCENE_Load() {
    SCENE_FullRepaint = 0;
    SCENE_ApplyDetailOptions();
    if (software()) {
        GRAPH_setclipmode(0);
    } else {
        GRAPH_setclipmode(3);
        SCENE_HalfHeight = 0;
        SCENE_LowResMode = 0;
    }
    SCENE_ResetFrameCounters();
    SCENE_InitEffects();
    SCENE_ResetFireworks();
    SCENE_ResetBannerState();
    SCENE_ResetHelpState();
    STADIUM_EventWord = 0;
    if (software()) DIRTY_Alloc(DIRTY_MATCHCAPACITY);
    VMODE_SelectCurrent();
    DTEX_reset();
    STADIUM_MipLevels = STADIUM_MipLevelsForClass(RenderClass.load());
    if (!STADIUM_Load()) return 0;
    HUD_LoadFonts();
    HUD_SetScreenSize(VMODE_Screen.width, VMODE_Screen.height);
    // Code 6 is treated as 0 for the sky only; the stored setting keeps its 6.
    const int32_t lighting = SETTINGS_block.lightingCode == 6 ? 0 : SETTINGS_block.lightingCode;
    STADIUM_LoadGroundMap();
    SCENE_ResetBallSpin();
    // The shift binds before the mask, so this takes bits 26 and 27, a value from 0 to 3:
    // 0x08000000 gives 2. Without a current stadium it is 0.
    SCENE_SetupSky(lighting,
                   STADIUM_Current != nullptr ? static_cast<int32_t>(STADIUM_Current->packed >> 26 & 3) : 0);
    SCENE_ReserveTextureSlots();
    CAMERA_State.stillFrames = 0;
    GRAPH_initreciprocals();
    SCENE_SetRenderStates();
    return 1;
}

void SCENE_Unload() {
    // The texture cache is flushed while the stadium still exists and reset only after everything
    // else is released.
    DTEX_flush();
    HUD_FreeFonts();
    STADIUM_FreeGroundMap();
    STADIUM_Free();
    if (software()) {
        DIRTY_Free();
        if (VEXHAL_procs.setstate != nullptr) VEXHAL_procs.setstate(STATE_VIEWSPLIT, 0);
        SCENE_HalfHeight = 0;
    }
    DTEX_reset();
}

void SCENE_Purge() {
    APP_DebugPrintf("Purging\n overlays\n");
    APP_DebugPrintf(" anims\n");
    ANIM_FreeAll();
    APP_DebugPrintf(" render\n");
    SCENE_Unload();
    APP_DebugPrintf("Done\n");
}
