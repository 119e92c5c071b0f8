/*
 * Runs the menu's sound and video overlays, from their starting values to what OK or cancel leaves
 * in the settings. The sound sliders write to the settings and are heard while they move, so a
 * cancel has to put back the positions noted on opening. The video choices wait in spinners and a
 * mode index until OK, apart from triple buffering. Each overlay fills its file-level record
 * first, then gives MENU_RunOverlayLoop a pass function that works on that record; saving is left
 * to the caller.
 */
#include "game/frontend/menuopts.h"

#include <cstdio>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/frontend/mainmenu.h"
#include "game/frontend/menusetup.h"
#include "game/frontend/options.h"
#include "game/league/settings.h"
#include "game/shell/vmode.h"

namespace {

constexpr int32_t kSoundStep = 1006;
constexpr int32_t kSoundOk = 1007;
constexpr int32_t kSoundEffectsVolume = 1021;
constexpr int32_t kVolumeStep = 4369;  // 16 positions: 15 x 4369 = 65535
constexpr int32_t kSliderPositions = 16;
constexpr int32_t kSliders = 4;
constexpr int32_t kPlaybackMax = 1;
constexpr int32_t kCrowdEffect = 5, kAnnouncerEffect = 2;
constexpr int32_t kButtonNormal = 0, kButtonChosen = 3;
constexpr int32_t kModeButtons = 7;

// ---- sound ---------------------------------------------------------------------------------

struct Volume {
    // Slider positions 0 to 15 rather than volume words; a cancel multiplies them by kVolumeStep
    // again.
    int32_t entryPositions[kSliders];
    int32_t entryPlayback;
    int32_t playback;
    int32_t announcerHandle = -1;
    FeSpinner playbackText;
};
Volume volume;

// The sliders in slot order: music, effects, crowd, announcer.
int32_t* volume_word(int32_t slider) {
    GameSettings* s = SETTINGS_Get();
    int32_t* words[kSliders] = {&s->musicVolume, &s->effectsVolume, &s->crowdVolume, &s->announcerVolume};
    return slider >= 0 && slider < kSliders ? words[slider] : nullptr;
}

// Adding half of 65536 rounds to the nearest: v = 4369 with scale 56 is 3.73 and gives 4, where
// plain division would give 3.
int32_t scaled(int32_t v, int32_t scale) { return (v * scale + 32768) / 65536; }

// The apply commands carry no volume, so the new value must already be in the settings when this
// is called.
void hear_volume(int32_t slider, int32_t v) {
    switch (slider) {
    case 0: SFX_Command(SFX_APPLY_MUSIC); break;
    case 1:
        SFX_Command(kSoundEffectsVolume);
        SFX_Command(kSoundStep);
        break;
    case 2:
        SFX_Command(SFX_APPLY_CROWD);
        SFX_PlayEffect(kCrowdEffect, scaled(v, 56));
        break;
    default:
        SFX_Command(SFX_APPLY_ANNOUNCER);
        // The last sample is stopped first, so that quick slider moves do not pile up voices.
        if (volume.announcerHandle >= 0) SFX_StopSound(volume.announcerHandle);
        volume.announcerHandle = SFX_PlayEffect(kAnnouncerEffect, scaled(v, 64));
        break;
    }
}

// Wraps at both ends: from 0, -1 gives 1, and from 1, +1 gives 0. The setting itself is written
// when the overlay closes.
void step_playback(int32_t delta) {
    SFX_Command(kSoundStep);
    int32_t v = volume.playback + delta;
    if (v < 0) v = kPlaybackMax;
    if (v > kPlaybackMax) v = 0;
    volume.playback = v;
    FE_SetSpinnerValue(&volume.playbackText, v);
}

void volume_pass() {
    if (FE_IsPressedNow(MENU_PLAYBACKLEFT)) step_playback(-1);
    if (FE_IsPressedNow(MENU_PLAYBACKRIGHT)) step_playback(1);
}

void apply_all_volumes() {
    SFX_Command(SFX_APPLY_MUSIC);
    SFX_Command(kSoundEffectsVolume);
    SFX_Command(SFX_APPLY_CROWD);
}

// ---- video ---------------------------------------------------------------------------------

struct Video {
    bool software;
    FeSpinner spinners[4];
    int32_t count;
    int32_t choice;
    int32_t shown;  // mode buttons in use
};
Video video;

// video.software must be set before this is called, and i must be below video.count: 3 words for
// software, 4 for hardware.
int32_t* detail_word(int32_t i) {
    GameSettings* s = SETTINGS_Get();
    if (video.software) {
        int32_t* words[3] = {&s->softwareDetail, &s->levelOfDetail, &s->shadows};
        return words[i];
    }
    int32_t* words[4] = {&s->hardwareDetail, &s->levelOfDetail, &s->shadows, &s->tripleBuffer};
    return words[i];
}

void wire_detail_spinners() {
    static const int32_t kSoftMax[3] = {3, 2, 1};
    static const int32_t kHardMax[4] = {2, 2, 1, 1};
    const int32_t first = video.software ? MENU_SOFTSPIN : MENU_HARDSPIN;
    video.count = video.software ? 3 : 4;
    for (int32_t i = 0; i < video.count; ++i) {
        const int32_t slot = first + 3 * i;
        const int32_t maximum = video.software ? kSoftMax[i] : kHardMax[i];
        int32_t value = *detail_word(i);
        // A stored value outside the spinner's range starts at 0; a shadows value of 5, with
        // maximum 1, shows as 0. The setting keeps its old value until OK.
        if (value < 0 || value > maximum) value = 0;
        video.spinners[i] = MENU_Spinner(slot, slot + 1, slot + 2, value, maximum, MenuTexts::Numbers);
    }
    FE_InitSpinners(video.spinners, video.count);
}

void show_mode_buttons() {
    const int32_t count = VMODE_List.count < kModeButtons ? VMODE_List.count : kModeButtons;
    video.shown = count < 0 ? 0 : count;
    for (int32_t i = 0; i < kModeButtons; ++i) {
        const int32_t slot = MENU_MODEBUTTON + i;
        if (i >= video.shown) {
            FE_Hide(slot);
            continue;
        }
        const VideoModeEntry& e = VMODE_List.entries[i];
        // Three numbers of up to ten digits, two x and the final null need 33 characters, so 40
        // are enough.
        char label[40];
        std::snprintf(label, sizeof label, "%ux%ux%u", e.width, e.height, e.depth);
        FE_SetText(slot, label);
        FE_Show(slot);
        FE_SetButtonState(slot, i == video.choice ? kButtonChosen : kButtonNormal, 0);
    }
}

// A marker on the row of mode `row`, rows spaced as the first two mode buttons.
void move_to_row(int32_t marker, int32_t row) {
    FeElement* e = FE_GetElement(marker);
    if (e == nullptr) return;
    // The spacing comes from the layout: with the first two buttons at y 100 and 118, row 3 lies
    // at 100 + 3 * 18 = 154.
    const int32_t spacing = FE_GetY(MENU_MODEBUTTON + 1) - FE_GetY(MENU_MODEBUTTON);
    e->y = static_cast<int16_t>(FE_GetY(MENU_MODEBUTTON) + row * spacing);
    e->flags |= FEFLAG_DIRTY;
}

// Needs the spinners wired and video.choice set, and must run again after each change of mode. The
// spinner is zeroed along with the setting, as OK would otherwise write the old value back.
void apply_triple_buffer_rule() {
    if (video.software) return;
    const int32_t triple = MENU_HARDSPIN + 3 * 3;
    const bool offered = video.choice >= 0 && video.choice < VMODE_List.count &&
                         VMODE_List.entries[video.choice].tripleBuffer == 1;
    if (offered) {
        FE_Show(triple);
        FE_Show(triple + 1);
        return;
    }
    // Not restored by a cancel: the mode cannot do it.
    SETTINGS_Get()->tripleBuffer = 0;
    FE_SetSpinnerValue(&video.spinners[3], 0);
    FE_Hide(triple);
    FE_Hide(triple + 1);
}

void video_pass() {
    for (int32_t i = 0; i < video.shown; ++i) {
        // The current mode's button is skipped, and the break lets one change through per pass.
        // The old button must go back to normal before video.choice is overwritten.
        if (i == video.choice || !FE_IsPressedNow(MENU_MODEBUTTON + i)) continue;
        SFX_Command(kSoundOk);
        FE_SetButtonState(MENU_MODEBUTTON + video.choice, kButtonNormal, 0);
        FE_SetButtonState(MENU_MODEBUTTON + i, kButtonChosen, 0);
        video.choice = i;
        move_to_row(MENU_CURRENT, i);
        apply_triple_buffer_rule();
        break;
    }
}

}  // namespace

void MENU_InitVolumeOverlay() {
    for (int32_t i = 0; i < kSliders; ++i) {
        const int32_t slot = MENU_MUSIC + i;
        const int32_t position = *volume_word(i) / kVolumeStep;
        FE_SetScrollBar(slot, kSliderPositions, position);
        FE_SetUserData(slot, static_cast<uint32_t>(i));
        // The handler finds its slider through the user data, so the index is stored before the
        // handler is attached.
        FE_SetChangeHandler(slot, MENU_VolumeSliderChanged);
        volume.entryPositions[i] = position;
    }
    volume.playback = SETTINGS_Get()->hardwareEffects <= kPlaybackMax ? SETTINGS_Get()->hardwareEffects : 0;
    volume.entryPlayback = volume.playback;
    volume.playbackText =
        MENU_Spinner(-1, -1, MENU_PLAYBACKTEXT, volume.playback, kPlaybackMax, MenuTexts::Numbers);
    FE_InitSpinners(&volume.playbackText, 1);
}

void MENU_VolumeSliderChanged(FeElement* slider) {
    if (slider == nullptr) return;
    const int32_t index = static_cast<int32_t>(slider->userData);
    int32_t* word = volume_word(index);
    // An unchanged position returns here, so no sound is played for it. A move from 2 to 3
    // replaces 8738 by 3 * 4369 = 13107.
    if (word == nullptr || slider->state == *word / kVolumeStep) return;
    *word = slider->state * kVolumeStep;
    hear_volume(index, *word);
}

int32_t MENU_VolumeOverlay() {
    MENU_InitVolumeOverlay();
    const int32_t ok = MENU_RunOverlayLoop(MENU_GLOBALOPTIONS, MENU_VOLYES, MENU_VOLNO, volume_pass);
    GameSettings* s = SETTINGS_Get();
    for (int32_t i = 0; i < kSliders; ++i) {
        // OK takes the slider's position, but FE_GetValue gives -1 for an unbound slot, and then
        // the position from the opening is kept.
        const int32_t position = ok ? FE_GetValue(MENU_MUSIC + i) : volume.entryPositions[i];
        *volume_word(i) = (position < 0 ? volume.entryPositions[i] : position) * kVolumeStep;
    }
    // Comes after the loop, so the old volumes are back in the settings when the commands are
    // sent.
    if (!ok) apply_all_volumes();
    s->hardwareEffects = static_cast<uint8_t>(ok ? volume.playback : volume.entryPlayback);
    return ok;
}

int32_t MENU_VideoOptionsOverlay() {
    // Decided first, because the groups, the detail words and the triple buffer rule depend on it.
    video.software = VMODE_GetDriverClass() == RENDERCLASS_SOFTWARE;
    if (video.software) {
        FE_Hide(MENU_SOPT4);
        FE_Hide(MENU_HARDGROUP);
        FE_Show(MENU_SOFTGROUP);
    } else {
        FE_Hide(MENU_HOPT5);
        FE_Show(MENU_HARDGROUP);
    }
    wire_detail_spinners();
    video.choice = MENU_VideoModeIndex();
    VMODE_List.chosen = video.choice;
    show_mode_buttons();
    move_to_row(MENU_CURRENT, video.choice);
    move_to_row(MENU_DEFAULT, VMODE_Find640x480());
    apply_triple_buffer_rule();
    const int32_t ok = MENU_RunOverlayLoop(MENU_GAMEOPTIONS, MENU_VIDYES, MENU_VIDNO, video_pass);
    if (ok) {
        VMODE_List.chosen = video.choice;
        if (video.choice >= 0 && video.choice < VMODE_List.count)
            VMODE_List.chosenEntry = VMODE_List.entries[video.choice];
        // The spinners have held the detail choices until now, so a cancel simply leaves them
        // unwritten.
        for (int32_t i = 0; i < video.count; ++i) *detail_word(i) = video.spinners[i].value;
        FE_SetButtonState(MENU_MODEBUTTON + video.choice, kButtonNormal, 0);
    }
    FE_Hide(MENU_SOFTGROUP);
    FE_Hide(MENU_HARDGROUP);
    return ok;
}
