#pragma once
// The block of current game settings. It is copied whole into LeagueBlock and so into save
// games: its layout is a stored format.
#include <cstddef>
#include <cstdint>

struct GameSettings {
    uint8_t statMode;         // +0 0 none, 1 season, 2 play-offs, 4 selection-team match
    uint8_t innings;          // +1 2 x index + 1 innings
    uint8_t matchOptions[2];  // +2
    uint8_t cameraView[2];    // +4
    uint8_t netMatchOption;   // +6
    uint8_t cameraSwitching;  // +7
    int32_t musicVolume;      // +8  16.16 fractions 0..65535
    int32_t crowdVolume;      // +12
    int32_t effectsVolume;    // +16
    int32_t announcerVolume;  // +20
    uint8_t audioOption;      // +24
    uint8_t hardwareEffects;  // +25 playback option
    uint8_t option26;         // +26
    uint8_t sideTeam[2];      // +27 home, +28 visitors
    uint8_t heckling;         // +29
    uint8_t difficultyLevel;  // +30 0..2 presets, 3 custom
    uint8_t errorsOption;     // +31
    uint8_t pitchChart;       // +32
    uint8_t reserved33[3];
    uint32_t difficultyWord;    // +36
    uint32_t customDifficulty;  // +40
    uint8_t dhRule[3];          // +44; +46 = 1: the designated hitter bats for the pitcher
    uint8_t reserved47;
    uint32_t teamRewards[41];  // +48
    uint32_t rewardsEarned;    // +212
    uint32_t legendsUnlocked;  // +216
    uint8_t bonusStadiums;     // +220
    uint8_t extraTeams;        // +221
    uint8_t reserved222[2];
    uint8_t playoffOptions[5];  // +224
    uint8_t matchOption229;     // +229
    uint8_t gameOptions[2];     // +230
    uint16_t optionWord;        // +232 0x300 player info, 0x4000 pitch meter, 0x8000 reverse-angle diamond
    uint8_t gameMode;           // +234 0 exhibition, 1 season, 2 play-offs, 5 contest, 8 awards match
    uint8_t leagueBuilt;        // +235
    uint8_t leaderOptions[3];   // +236
    uint8_t reserved239;
    uint8_t windOption;       // +240
    uint8_t lightingCode;     // +241 resolved time of day; 2 and 3 count as night games
    uint8_t weatherChoice;    // +242 2 = random
    uint8_t timeOfDayChoice;  // +243 0 = random
    uint8_t netGame;          // +244
    uint8_t option245;        // +245 batting zone: the batter aims his swing at a cell of the zone
    uint8_t aspect;           // +246
    uint8_t landingMarker;    // +247 the batted ball's landing spot is marked on the field
    uint8_t reserved248[4];
    uint8_t option252;        // +252
    uint8_t menuMusic;        // +253
    uint8_t contestState[3];  // +254
    uint8_t reserved257[3];
    uint32_t seeds[6];       // +260
    uint8_t option284;       // +284
    uint8_t matchFlag;       // +285
    uint8_t draftState[2];   // +286
    uint8_t seasonSetup288;  // +288
    uint8_t reserved289;
    uint8_t seasonSetup290;  // +290
    uint8_t allStarGame;     // +291
    uint8_t reserved292;
    uint8_t buttonCodeState;   // +293
    uint8_t rostersChanged;    // +294
    uint8_t flag295;           // +295
    uint8_t leaderScratch[7];  // +296
    uint8_t reserved303[189];
    uint8_t windowed;      // +492
    uint8_t matchRunning;  // +493 set by the match loop while a match runs
    uint8_t reserved494[2];
    int32_t videoMenuIndex;  // +496
    int32_t videoWidth;      // +500
    int32_t videoHeight;     // +504
    int32_t reserved508;
    int32_t levelOfDetail;   // +512
    int32_t shadows;         // +516
    int32_t detail520;       // +520
    int32_t detail524;       // +524
    int32_t detail528;       // +528
    int32_t detail532;       // +532
    int32_t detail536;       // +536
    int32_t softwareDetail;  // +540
    int32_t hardwareDetail;  // +544
    int32_t tripleBuffer;    // +548
    uint8_t pauseMenuState;  // +552
    uint8_t reserved553[3];
    uint32_t storeLegendsBought;  // +556: legend index bits, bought this season
    uint8_t storeStadiumsBought;  // +560: bonus stadium bits
    uint8_t reserved561[7183];
    uint8_t pitchChartLogs[1615];  // +7744..9358
    uint8_t reserved9359;
    uint8_t rewardTracking[106];  // +9360..9465
    uint8_t allStarMatch;         // +9466
    uint8_t reserved9467;
};
static_assert(sizeof(GameSettings) == 9468);
static_assert(offsetof(GameSettings, musicVolume) == 8 && offsetof(GameSettings, announcerVolume) == 20);
static_assert(offsetof(GameSettings, hardwareEffects) == 25 && offsetof(GameSettings, sideTeam) == 27);
static_assert(offsetof(GameSettings, difficultyLevel) == 30 && offsetof(GameSettings, errorsOption) == 31);
static_assert(offsetof(GameSettings, difficultyWord) == 36 && offsetof(GameSettings, customDifficulty) == 40);
static_assert(offsetof(GameSettings, dhRule) == 44 && offsetof(GameSettings, teamRewards) == 48);
static_assert(offsetof(GameSettings, rewardsEarned) == 212 && offsetof(GameSettings, legendsUnlocked) == 216);
static_assert(offsetof(GameSettings, bonusStadiums) == 220 && offsetof(GameSettings, playoffOptions) == 224);
static_assert(offsetof(GameSettings, gameOptions) == 230 && offsetof(GameSettings, gameMode) == 234);
static_assert(offsetof(GameSettings, optionWord) == 232);
static_assert(offsetof(GameSettings, leagueBuilt) == 235 && offsetof(GameSettings, windOption) == 240);
static_assert(offsetof(GameSettings, lightingCode) == 241 && offsetof(GameSettings, timeOfDayChoice) == 243);
static_assert(offsetof(GameSettings, netGame) == 244 && offsetof(GameSettings, aspect) == 246);
static_assert(offsetof(GameSettings, option245) == 245 && offsetof(GameSettings, landingMarker) == 247);
static_assert(offsetof(GameSettings, menuMusic) == 253 && offsetof(GameSettings, contestState) == 254);
static_assert(offsetof(GameSettings, seeds) == 260 && offsetof(GameSettings, option284) == 284);
static_assert(offsetof(GameSettings, draftState) == 286 && offsetof(GameSettings, allStarGame) == 291);
static_assert(offsetof(GameSettings, buttonCodeState) == 293 &&
              offsetof(GameSettings, rostersChanged) == 294);
static_assert(offsetof(GameSettings, leaderScratch) == 296 && offsetof(GameSettings, windowed) == 492);
static_assert(offsetof(GameSettings, videoMenuIndex) == 496 && offsetof(GameSettings, videoHeight) == 504);
static_assert(offsetof(GameSettings, levelOfDetail) == 512 && offsetof(GameSettings, shadows) == 516);
static_assert(offsetof(GameSettings, detail536) == 536 && offsetof(GameSettings, softwareDetail) == 540);
static_assert(offsetof(GameSettings, hardwareDetail) == 544 && offsetof(GameSettings, tripleBuffer) == 548);
static_assert(offsetof(GameSettings, pauseMenuState) == 552 &&
              offsetof(GameSettings, pitchChartLogs) == 7744);
static_assert(offsetof(GameSettings, storeLegendsBought) == 556 &&
              offsetof(GameSettings, storeStadiumsBought) == 560);
static_assert(offsetof(GameSettings, rewardTracking) == 9360 && offsetof(GameSettings, allStarMatch) == 9466);

extern GameSettings SETTINGS_block;
GameSettings* SETTINGS_Get();

// The processor clock in Hz comes from the runtime; tests pin it.
using SETTINGS_ClockSource = uint32_t (*)();
void SETTINGS_SetClockSource(SETTINGS_ClockSource source);  // null: the runtime's measurement
// The audio runtime's answer whether the sound device has hardware effects.
using SETTINGS_HardwareEffectsQuery = int (*)();
void SETTINGS_SetHardwareEffectsQuery(SETTINGS_HardwareEffectsQuery query);

void SETTINGS_ApplyClockDefaults(uint32_t megahertz);
void SETTINGS_Reset();
