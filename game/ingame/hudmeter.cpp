/*
 * Turns the progress of a pitcher's delivery animation into pitch power, and separately draws the
 * wind speed with a moving arrow. HUD_StartPitchMeter only arms the meter; later calls of
 * HUD_UpdatePitchMeter start it, fill it and hold the outcome on screen for a while. The state
 * sits in the global HUD_Meter, which the tone and drawing functions read. Its result field drives
 * the sound: rising keeps the tone going, over plays the failure sample, and done silences the
 * tone.
 */
#include "game/ingame/hudmeter.h"

#include <algorithm>
#include <cstdio>

#include "game/broadcast/camera.h"
#include "game/broadcast/caption.h"
#include "game/broadcast/gameaudio.h"
#include "game/ingame/hudcards.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/hudpanels.h"
#include "game/ingame/padmap.h"
#include "game/ingame/padnet.h"
#include "game/league/settings.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"
#include "game/render/draw2d.h"
#include "game/shell/lang.h"
#include "sound/voice.h"
#include "tolm/cmn/maths.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/screensize.h"

// The values go by position and must follow the field order of HudPitchMeter, here and in
// HUD_ResetPitchMeter: 100 is power, -1 is tone and 5000 is tonePitch.
HudPitchMeter HUD_Meter = {0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 5000};

namespace {

constexpr uint16_t kMeterOption = 0x4000;
constexpr int32_t kReleaseEvent = 10;
constexpr int32_t kReleaseShare = 62259;  // 0.95 in 16.16
constexpr int32_t kMouse = 4;
constexpr int32_t kPitchingClass = 4;
constexpr int32_t kHeldCondition[2] = {43, 44};
constexpr int32_t kMphFactor = 0x641F;
constexpr int32_t kWindLabel = 373;
constexpr uint32_t kArrowColour = 0xFFFFFF50;
constexpr uint32_t kLitColours[HUD_METER_SEGMENTS] = {0xEAEA00, 0xDBEC0B, 0xCCEE17, 0xBDF023, 0xAFF32F,
                                                      0xA0F53A, 0x91F746, 0x83FA52, 0x74FC5E, 0x66FF6A};

HudPitchMeter& meter() { return HUD_Meter; }
MatchState& M() { return MATCH_state; }
const PlayerActor* pitcher() { return MATCH_Actor(M(), meter().pitcher); }

// Pad numbers on an actor count from 1, so pad 1 is pads[0]. Null stands for a missing actor or a
// number outside 1..MATCH_PADS.
const PadSlot* padOf(const PlayerActor* a) {
    return a != nullptr && a->pad >= 1 && a->pad <= MATCH_PADS ? &M().pads[a->pad - 1] : nullptr;
}

// The fields are int8_t, so an overrun of 150 percent is kept as 127, which still reads as above
// 100.
int8_t clampPercent(int32_t p) { return static_cast<int8_t>(std::clamp(p, 0, 127)); }

// Power goes back to 100 while percent stays above 100; that leftover percent is what turns the
// segments red.
void over(int32_t percent) {
    HudPitchMeter& t = meter();
    t.percent = clampPercent(percent);
    t.result = HUD_METER_OVER;
    t.power = 100;
    if (t.powerMode) t.overInPowerMode = 1;
}

void finish() {
    meter().countdown = HUD_METER_SHOWN;
    meter().phase = HUD_METER_SHOWING;
}

int32_t percentAt(int32_t frame) { return frame * 100 / std::max(meter().releaseFrame, 1); }

void start(const PlayerActor* a) {
    HudPitchMeter& t = meter();
    const int32_t id = a != nullptr ? a->figure.id : 0;
    const int32_t event = a != nullptr ? ANIM_FindEventFrame(kReleaseEvent, id) : 0;
    // The meter is full at 95 percent of the release event's frame, rounded to nearest: event 40
    // gives frame 38.
    t.releaseFrame = event > 0 ? static_cast<int32_t>((int64_t{event} * kReleaseShare + 0x8000) >> 16)
                               : HUD_METER_NO_RELEASE;
    const PadSlot* pad = padOf(a);
    t.mousePitching = pad != nullptr && pad->deviceType == kMouse ? 1 : 0;
    t.percent = 0;
    t.power = 100;
    t.visible = 1;
    t.animation = id;
    t.result = HUD_METER_RISING;
    t.phase = HUD_METER_FILLING;
}

// With releaseFrame 38, frame 19 reads 50 percent, frame 38 reads 100, and frame 39 reads 102 and
// is over. A missing pitcher or a changed animation also ends the fill as over. Otherwise
// releasing the button freezes power at the percent reached.
void fill(const PlayerActor* a) {
    HudPitchMeter& t = meter();
    if (a == nullptr || a->figure.id != t.animation) {
        over(HUD_METER_CHANGED);
        finish();
        return;
    }
    int32_t p = percentAt(a->figure.frame);
    if (p > 100) {
        over(p);
        finish();
        return;
    }
    t.percent = clampPercent(p);
    t.power = t.percent;
    if (!HUD_PitchButtonReleased()) return;
    p = percentAt(a->figure.frame);
    if (p > 100)
        over(p);
    else
        t.result = HUD_METER_DONE;
    finish();
}

bool meterShown() {
    return (SETTINGS_block.optionWord & kMeterOption) && HUD_PitchingSideHuman() && PAD_PitcherNotRemote();
}

void stopTone() {
    if (meter().tone >= 0) SOUND_stop(meter().tone);
    meter().tone = -1;
}

}  // namespace

void HUD_StartPitchMeter(int32_t powerMode) {
    meter().powerMode = static_cast<int8_t>(powerMode);
    meter().overInPowerMode = 0;
    meter().phase = HUD_METER_START;
}

void HUD_ResetPitchMeter() {
    // The tone must stop before the assignment, which overwrites the handle needed to stop it.
    stopTone();
    HUD_Meter = {0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 5000};
}

int32_t HUD_PitchMeterPower() { return meterShown() ? meter().power : 100; }

int HUD_PitchingSideHuman() { return MATCH_IsSideHuman(M().battingSide ? 0 : 1); }

// With no usable pad the button counts as released, so the fill settles on its first step.
int HUD_PitchButtonReleased() {
    if (meter().mousePitching) {
        return (MOUSE_State.buttons.load() & 1) ? 0 : 1;
    }
    const PadSlot* pad = padOf(pitcher());
    if (pad == nullptr) return 1;
    return PAD_TestCondition(pad, kPitchingClass, kHeldCondition[meter().powerMode ? 1 : 0]) ? 0 : 1;
}

void HUD_UpdatePitchMeter() {
    HudPitchMeter& t = meter();
    const MatchState& m = M();
    if (m.pitcher != 0) t.pitcher = m.pitcher;
    if (m.networkGame) t.mousePitching = 0;
    if (!HUD_PitchingSideHuman()) {
        t.phase = HUD_METER_IDLE;
        t.visible = 0;
        t.result = HUD_METER_DONE;
        t.overInPowerMode = 0;
        t.power = 100;
        return;
    }
    if (t.mousePitching && m.networkGame) return;
    switch (t.phase) {
    case HUD_METER_START:
        start(pitcher());
        fill(pitcher());
        break;
    case HUD_METER_FILLING: fill(pitcher()); break;
    case HUD_METER_SHOWING:
        // The old value is tested, so a countdown of 90 hides the meter on the 91st call, and one
        // reset to 0 hides it on the next.
        if (t.countdown-- <= 0) {
            t.visible = 0;
            t.result = HUD_METER_DONE;
            t.phase = HUD_METER_IDLE;
        }
        break;
    default: break;
    }
}

void HUD_ResetPitchMeterCountdown() { meter().countdown = 0; }

int32_t HUD_MeterTonePitch(int32_t percent) {
    const int32_t p = std::min(percent, 100);
    // Maps 0..100 to 5000..15000 in 16.16: 50 percent becomes 32768, then 5000, then 10000. At 100
    // the product is 655360000, still within int32_t.
    const int32_t v = ((((p << 16) / 100) * 10000) >> 16) + 5000;
    return std::clamp(v, 5000, 15000);
}

void HUD_UpdatePitchMeterTone() {
    if (!meterShown()) return;
    HudPitchMeter& t = meter();
    if (t.result == HUD_METER_DONE) {
        stopTone();
        return;
    }
    const int32_t volume = SETTINGS_block.effectsVolume;
    if (t.result == HUD_METER_RISING) {
        if (t.tone < 0) t.tone = GAMEAUDIO_PlaySample(HUD_METER_TONE, volume);
        t.tonePitch = HUD_MeterTonePitch(t.percent);
        if (t.tone >= 0) SOUND_setpitch(t.tone, t.tonePitch);
        return;
    }
    stopTone();
    GAMEAUDIO_PlaySample(HUD_METER_FAIL_TONE, volume);
    // Clearing the result keeps the failure sample from playing again on the next call.
    t.result = HUD_METER_DONE;
}

uint32_t HUD_MeterSegmentColour(int32_t segment) {
    const HudPitchMeter& t = meter();
    if (t.percent > 100) return HUD_METER_RED;
    // The comparison below includes lit, so 0 percent already lights segment 0, 45 lights segments
    // 0 to 4, and 90 lights the whole bar.
    const int32_t lit = std::min(t.percent / 10, 10);
    return segment <= lit ? 0xBF000000u | kLitColours[segment % HUD_METER_SEGMENTS] : HUD_METER_UNLIT;
}

void HUD_DrawPitchMeter() {
    if (!meterShown() || !meter().visible) return;
    const int32_t w = HUD_TextWidth(HUD_PitcherLineSample());
    const int32_t x0 = GRAPH_screensize().width / 2 - w / 2, top = HUD_ScaleY(8.0f);
    HUD_DrawTitleBar(nullptr, "Pitching Power", nullptr, x0, top, w, 0, HUD_BAR_CENTRE_GOLD);
    const int32_t bodyTop = top + HUD_BarHeight();
    const int32_t y4 = HUD_ScaleY(4.0f), p = HUD_Padding();
    const int32_t h = HUD_ScaleY(3.0f) + y4 + HUD_ScaleX(2.0f) + 1;
    HUD_MarkDirtyRect(x0, bodyTop, w, h);
    const int32_t before = HUD_SetTranslucent(1);
    HUD_FillRect(x0, bodyTop, w, h, HUD_ApplyTranslucency(HUD_BLACK));
    HUD_SetTranslucent(before);
    HUD_DrawFrame(x0, bodyTop, w, h, 0);
    // The 16.16 step spreads leftover pixels: an inner width of 105 gives 10.5, so left edges fall
    // at 0, 10, 21 and 31.
    const int64_t step = (int64_t{w - 2 * p} << 16) / HUD_METER_SEGMENTS;
    for (int32_t i = 0; i < HUD_METER_SEGMENTS; ++i) {
        const int32_t left = static_cast<int32_t>((i * step) >> 16),
                      right = static_cast<int32_t>(((i + 1) * step) >> 16);
        const uint32_t colour = HUD_MeterSegmentColour(i);
        const int32_t sh = colour == HUD_METER_UNLIT ? y4 + 1 : y4;
        HUD_FillRect(x0 + p + left, bodyTop + y4, right - left - 2, sh, colour);
    }
}

int32_t HUD_WindMph(int32_t speed) {
    // The first shift rounds the product and the second drops the fraction: 0xA0000 becomes
    // 256310, then 3 mph.
    return static_cast<int32_t>(((int64_t{speed} * kMphFactor + 0x8000) >> 16) >> 16);
}

// Stronger wind shortens the cycle: 10 mph gives 23 steps, and 25 mph or more gives 8. It never
// reaches zero, so drawArrow can divide by it.
int32_t HUD_WindArrowPeriod(int32_t mph) { return std::max(0, 25 - mph) + 8; }

namespace {

int32_t round16(int64_t v) { return static_cast<int32_t>((v + 0x8000) >> 16); }

// Here a runs along the arrow and b across it. At angle 0 a negative a points up the screen.
void arrowPoint(int32_t a, int32_t b, int32_t s, int32_t c, int32_t cx, int32_t cy, int32_t out[2]) {
    const int32_t x = round16(int64_t{a} * s + int64_t{b} * c);
    const int32_t y = round16(int64_t{a} * c - int64_t{b} * s);
    out[0] = cx + static_cast<int32_t>(static_cast<float>(x / 20) * HUD_Metrics.xScale);
    out[1] = cy + static_cast<int32_t>(static_cast<float>(y / 20) * HUD_Metrics.yScale);
}

void drawArrow(int32_t mph, int32_t cx, int32_t cy) {
    const int32_t theta = (M().windDirection - CAMERA_State.live.yaw) & 0xFFFF;
    const int32_t s = FIXED_sin16(theta), c = FIXED_cos16(theta);
    const int32_t period = HUD_WindArrowPeriod(mph);
    const int32_t q = static_cast<int32_t>((TIMER_ticks() / 4) % static_cast<uint32_t>(period));
    for (int32_t k = 0; k < 4; ++k) {
        const float f = k == 0 ? 1.0f : 0.5f;
        const int32_t h = static_cast<int32_t>(250.0f * f), w = static_cast<int32_t>(190.0f * f);
        // The full-size head stays at -350 while three half-size triangles slide 300 units toward
        // it. That is also their spacing, so when q wraps to 0 each one's place is taken by the
        // next and no jump shows.
        const int32_t a = k == 0 ? -350 : 300 * k - q * 300 / period - 350;
        int32_t tip[2], b0[2], b1[2];
        arrowPoint(a - h, 0, s, c, cx, cy, tip);
        arrowPoint(a + h, w, s, c, cx, cy, b0);
        arrowPoint(a + h, -w, s, c, cx, cy, b1);
        DRAW2D_FillTriangle(tip[0], tip[1], b0[0], b0[1], b1[0], b1[1], kArrowColour);
    }
}

}  // namespace

void HUD_DrawWind() {
    const MatchState& m = M();
    if (!SETTINGS_block.windOption || m.windSpeed == 0 || CAPTION_IsActive()) return;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    const int32_t mph = HUD_WindMph(m.windSpeed);
    const float l = static_cast<float>(HUD_Metrics.lineHeight), half = static_cast<float>(s.height) / 2.0f;
    const int32_t ww = HUD_TextWidth("100000 MPH "), p = HUD_Padding();
    HUD_DrawBoxUnlessHidden(s.width - ww - 20, static_cast<int32_t>(half - 2.75f * l), ww,
                            static_cast<int32_t>(5.5f * l));
    const int32_t cx = s.width - 20 - ww / 2, cy = s.height / 2;
    HUD_SetTextColour(HUD_WHITE);
    const char* label = kWindLabel < LANG_GAME_TEXTS ? LANG_GameTexts[kWindLabel] : "";
    HUD_DrawTextCentred(label, cx, static_cast<int32_t>(half - 2.75f * l + static_cast<float>(p + 1)));
    char text[24];
    std::snprintf(text, sizeof text, "%d MPH", mph);
    HUD_DrawTextCentred(text, cx, static_cast<int32_t>(half + 1.75f * l - static_cast<float>(p + 1)));
    // A light wind can come out as 0 mph; the box and text still show, but without an arrow.
    if (mph != 0) drawArrow(mph, cx, cy);
}
