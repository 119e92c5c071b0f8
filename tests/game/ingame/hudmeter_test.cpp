/*
 * Drives the pitch meter frame by frame, as a pitcher's animation and a held mouse button would,
 * and checks the power, colours and tones that result. HUD_StartPitchMeter begins a delivery,
 * HUD_UpdatePitchMeter advances it from the figure's frame and the button, and
 * HUD_UpdatePitchMeterTone separately turns the result into sound. All of them work on the global
 * HUD_Meter, so the fixture resets it before and after each test. The last test covers the wind
 * display.
 */
#include "game/ingame/hudmeter.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/broadcast/gameaudio.h"
#include "game/ingame/hudpanels.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "tests/game/ingame/hudboard_fixture.h"
#include "tolm/pc/mouse.h"

namespace {

using hudtest::findText;
using hudtest::recorder;

constexpr uint16_t METER_OPTION = 0x4000;
constexpr int32_t DELIVERY = 0x1234;
constexpr int32_t MOUSE = 4;

// The play observer is a free function with no access to the fixture, so the samples it hears go
// into this file-level list, which SetUp empties.
std::vector<int32_t> played;
void observe(int32_t sample, int32_t) { played.push_back(sample); }

// The home side pitches with a human controller; its pitcher (actor 2) delivers with an
// animation that has no release event, so the release frame is 70.
class HudMeter : public hudboardtest::HudBoard {
  protected:
    void SetUp() override {
        HudBoard::SetUp();
        MatchState& m = MATCH_state;
        m.pitcher = 2;
        pitcher().figure.id = DELIVERY;
        SETTINGS_block.optionWord = METER_OPTION;
        HUD_ResetPitchMeter();
        played.clear();
        GAMEAUDIO_SetPlayObserverForTest(observe);
        MOUSE_State.buttons = 0;
    }
    void TearDown() override {
        GAMEAUDIO_SetPlayObserverForTest(nullptr);
        HUD_ResetPitchMeter();
        MOUSE_State.buttons = 0;
        HudBoard::TearDown();
    }
    // Actor numbers count from 1, so pitcher 2 is actors[1]; in the same way an actor's pad 1
    // means pads[0].
    static PlayerActor& pitcher() { return MATCH_state.actors[1]; }
    // A mouse-pitched delivery with the button held until the frame given.
    static void holdUntil(int32_t releaseFrame) {
        MatchState& m = MATCH_state;
        m.pads[0].deviceType = MOUSE;
        pitcher().pad = 1;
        HUD_StartPitchMeter(0);
        MOUSE_State.buttons = 1;
        for (int32_t f = 0; f < releaseFrame; ++f) {
            pitcher().figure.frame = f;
            HUD_UpdatePitchMeter();
        }
        MOUSE_State.buttons = 0;
        pitcher().figure.frame = releaseFrame;
        HUD_UpdatePitchMeter();
    }
};

TEST_F(HudMeter, TheReleaseFrameDecidesThePower) {
    struct Case {
        int32_t frame;
        int32_t power, percent;
        uint8_t result;
    };
    // Power is the frame as a share of the release frame 70: 35 * 100 / 70 = 50. Frame 70 still
    // counts as good; 71 is the first one over.
    const Case cases[] = {
        {35, 50, 50, HUD_METER_DONE},
        {70, 100, 100, HUD_METER_DONE},  // exactly at the release frame: a good pitch at full power
        {0, 0, 0, HUD_METER_DONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        HUD_ResetPitchMeter();
        holdUntil(c.frame);
        EXPECT_EQ(HUD_Meter.releaseFrame, HUD_METER_NO_RELEASE);
        EXPECT_EQ(HUD_Meter.power, c.power);
        EXPECT_EQ(HUD_Meter.percent, c.percent);
        EXPECT_EQ(HUD_Meter.result, c.result);
        EXPECT_EQ(HUD_Meter.phase, HUD_METER_SHOWING);
        EXPECT_EQ(HUD_Meter.countdown, HUD_METER_SHOWN);
    }
}

TEST_F(HudMeter, HeldPastTheReleaseFrameIsOver) {
    holdUntil(71);
    EXPECT_EQ(HUD_Meter.result, HUD_METER_OVER);
    EXPECT_EQ(HUD_Meter.power, 100);
    EXPECT_GT(HUD_Meter.percent, 100);
    for (int32_t s = 0; s < HUD_METER_SEGMENTS; ++s) EXPECT_EQ(HUD_MeterSegmentColour(s), HUD_METER_RED) << s;
    // The fail tone plays once, the rising tone is gone.
    HUD_UpdatePitchMeterTone();
    HUD_UpdatePitchMeterTone();
    EXPECT_EQ(played, (std::vector<int32_t>{HUD_METER_FAIL_TONE}));
    EXPECT_EQ(HUD_Meter.result, HUD_METER_DONE);
}

TEST_F(HudMeter, AChangedDeliveryIsOverWith110) {
    MatchState& m = MATCH_state;
    m.pads[0].deviceType = MOUSE;
    pitcher().pad = 1;
    MOUSE_State.buttons = 1;
    HUD_StartPitchMeter(1);
    pitcher().figure.frame = 10;
    HUD_UpdatePitchMeter();
    EXPECT_EQ(HUD_Meter.phase, HUD_METER_FILLING);
    EXPECT_EQ(HUD_Meter.result, HUD_METER_RISING);
    HUD_UpdatePitchMeterTone();
    EXPECT_EQ(played, (std::vector<int32_t>{HUD_METER_TONE}));
    // A different animation in mid-delivery ends the meter as over, although frame 10 is far short
    // of 70 and the button is still held.
    pitcher().figure.id = DELIVERY + 1;
    HUD_UpdatePitchMeter();
    EXPECT_EQ(HUD_Meter.percent, HUD_METER_CHANGED);
    EXPECT_EQ(HUD_Meter.result, HUD_METER_OVER);
    EXPECT_EQ(HUD_Meter.power, 100);
    EXPECT_EQ(HUD_Meter.overInPowerMode, 1);
}

TEST_F(HudMeter, TheShowingPhaseEndsAfterItsCountdown) {
    holdUntil(20);
    int32_t ticks = 0;
    while (HUD_Meter.phase == HUD_METER_SHOWING && ticks < 500) {
        HUD_UpdatePitchMeter();
        ++ticks;
    }
    // The countdown takes HUD_METER_SHOWN updates to run out, and one more ends the phase. The
    // limit of 500 keeps a stuck phase from hanging the test.
    EXPECT_EQ(ticks, HUD_METER_SHOWN + 1);
    EXPECT_EQ(HUD_Meter.visible, 0);
    // A computer fielding side resets the meter at once.
    holdUntil(20);
    MATCH_state.padSides[0] = 2;
    HUD_UpdatePitchMeter();
    EXPECT_EQ(HUD_Meter.phase, HUD_METER_IDLE);
    EXPECT_EQ(HUD_Meter.power, 100);
}

TEST_F(HudMeter, SegmentsLightByTenths) {
    struct Case {
        int8_t percent;
        int32_t lit;  // segments 0..lit
    };
    // The last lit segment is percent / 10 rounded down, so 9 lights segment 0 alone and 55 lights
    // 0 to 5. Segment 0 is lit even at 0 percent.
    for (const Case& c : {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{55, 5}, Case{99, 9}, Case{100, 10}}) {
        HUD_Meter.percent = c.percent;
        for (int32_t s = 0; s < HUD_METER_SEGMENTS; ++s) {
            const uint32_t colour = HUD_MeterSegmentColour(s);
            if (s <= c.lit)
                EXPECT_EQ(colour >> 24, 0xBFu) << int(c.percent) << " " << s;
            else
                EXPECT_EQ(colour, HUD_METER_UNLIT) << int(c.percent) << " " << s;
        }
    }
    HUD_Meter.percent = 0;
    EXPECT_EQ(HUD_MeterSegmentColour(0), 0xBFEAEA00u);
    EXPECT_EQ(HUD_MeterSegmentColour(9), HUD_METER_UNLIT);
}

TEST_F(HudMeter, TheTonePitchRisesWithThePercent) {
    struct Case {
        int32_t percent, pitch;
    };
    // The pitch runs from 5000 to 15000 and stays there above 100 percent. At 33 the expected
    // value is 8299, so a purely integer 5000 + 33 * 100 = 8300 would fail.
    for (const Case& c : {Case{0, 5000}, Case{50, 10000}, Case{100, 15000}, Case{110, 15000}, Case{33, 8299}})
        EXPECT_EQ(HUD_MeterTonePitch(c.percent), c.pitch) << c.percent;
}

TEST_F(HudMeter, TheMeterIsDrawnOnlyWithItsOption) {
    holdUntil(30);
    frame();
    EXPECT_NE(findText("Pitching Power"), nullptr);
    SETTINGS_block.optionWord = 0;
    frame();
    EXPECT_EQ(findText("Pitching Power"), nullptr);
    // With the option off, the pitch gets full power whatever the release at frame 30 earned.
    EXPECT_EQ(HUD_PitchMeterPower(), 100);
}

TEST_F(HudMeter, WindSpeedAndItsArrowPeriod) {
    struct Case {
        int32_t mph, period;
    };
    // The period is 33 - mph but not below 8: 24 gives 9, while 25 and 40 both give 8.
    for (const Case& c : {Case{0, 33}, Case{10, 23}, Case{24, 9}, Case{25, 8}, Case{40, 8}})
        EXPECT_EQ(HUD_WindArrowPeriod(c.mph), c.period) << c.mph;
    EXPECT_EQ(HUD_WindMph(10 << 16), 3);
    EXPECT_EQ(HUD_WindMph(64 << 16), 25);

    MatchState& m = MATCH_state;
    SETTINGS_block.windOption = 1;
    m.windSpeed = 0;
    recorder.texts.clear();
    HUD_DrawWind();
    EXPECT_TRUE(recorder.texts.empty()) << "no wind, no box";
    m.windSpeed = 64 << 16;
    HUD_DrawWind();
    EXPECT_NE(findText("25 MPH"), nullptr);
}

}  // namespace
