/*
 * Drives the open-and-close state of a chart for whichever ChartOverlay the caller passes in. In
 * an update the caller runs CHART_ScanPads, which requests opening or closing, and then
 * CHART_StepStates, which carries the request out through the caller's open and close functions.
 * CHART_PauseForChart and CHART_ResumeFromChart are a pair: the second restores the view setting
 * the first saved.
 */
#include "game/ingame/chartoverlay.h"

#include "game/broadcast/camera.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/sfx.h"
#include "game/broadcast/speech.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/padmap.h"
#include "game/match/matchstate.h"
#include "game/render/scene.h"

namespace {
constexpr int32_t kPads = 8;
constexpr int32_t kPlainView = 0;
constexpr int16_t kOpeningFrames = 4;
}  // namespace

void CHART_StopLongSpeech() {
    if (SFX_IsStreamOpen() && SPEECH_LastStartedPriority() == 4 && GAMEAUDIO_GetStreamPositionMs(0) > 100)
        SPEECH_StopAll();
}

void CHART_ScanPads(ChartOverlay& c, int32_t condition, uint8_t overlayValue, bool mayOpen) {
    MatchState& m = MATCH_state;
    for (int32_t slot = 0; slot < kPads; ++slot) {
        const bool holds = PAD_TestCondition(&m.pads[slot], PAD_GENERAL, condition) != 0;
        const bool open = c.state >= CHART_OPENING && c.state <= CHART_SHOWN;
        // Only the owner's release closes the chart; other pads holding the control are ignored
        // while it is up.
        if (!holds && open && c.owner == slot) {
            c.state = CHART_CLOSING;
            CTRLHELP_OverlayShown = 0;
            return;
        }
        if (holds && mayOpen && c.state == CHART_CLOSED && c.owner == CHART_NO_OWNER && m.batter != 0) {
            c.owner = uint8_t(slot);
            c.state = CHART_OPENING;
            CTRLHELP_OverlayShown = overlayValue;
            return;
        }
    }
}

void CHART_PauseForChart(ChartOverlay& c) {
    CHART_StopLongSpeech();
    MATCH_state.paused = 1;
    SCENE_HideOverlays();
    c.savedView = uint8_t(CAMERA_GetViewSetting(0));
    CAMERA_SetViewSetting(kPlainView, 0);
    // Starting at -1 gives one draw before frame 0, so five increments pass before
    // CHART_StepStates sees 4.
    c.frame = -1;
    c.state = CHART_FRAMES;
}

void CHART_ResumeFromChart(ChartOverlay& c) {
    CAMERA_SetViewSetting(c.savedView, 0);
    MATCH_state.paused = 0;
    SCENE_ShowOverlays();
}

void CHART_StepStates(ChartOverlay& c, void (*open)(), void (*close)()) {
    switch (c.state) {
    // open has to move the state on to CHART_FRAMES, or it would be called again on the next step.
    case CHART_OPENING: open(); [[fallthrough]];
    case CHART_FRAMES:
        c.drawMode = CHART_DRAW_OPENING;
        if (c.frame >= kOpeningFrames) c.state = CHART_SHOWN;
        break;
    case CHART_SHOWN: c.drawMode = CHART_DRAW_CHART; break;
    case CHART_CLOSING:
        c.drawMode = CHART_DRAW_NOTHING;
        close();
        c.state = CHART_CLOSED;
        // The owner is freed together with the state because CHART_ScanPads requires both before
        // it opens again.
        c.owner = CHART_NO_OWNER;
        break;
    default: break;
    }
}

bool CHART_BattingView() {
    const int32_t view = CAMERA_GetViewSetting(0);
    return CAMERA_GetModeClass() == 0 && view >= 0 && view <= 3;
}
