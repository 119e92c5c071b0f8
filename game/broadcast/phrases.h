#pragma once
// The play-by-play's vocabulary: a picker (PBP_Queue...) queues the clips of one line into
// the pending utterance; its wrapper (PBP_Say...) calls it and closes the utterance. All
// lists below are the single source the declarations, the wrappers and the routine table
// are generated from.
#include <cstdint>

// Clips of the speech archive: every phrase below numbers a clip under this count.
constexpr int32_t PBP_CLIPS = 11800;
constexpr int32_t PBP_SPACER_CLIP = 0;

// Wrapper and picker pairs, with their numbers of arguments.
#define PBP_PAIRS(X)          \
    X(SurfaceLine01, 0)       \
    X(SurfaceLine02, 0)       \
    X(SurfaceLine03, 0)       \
    X(SurfaceLine04, 0)       \
    X(SurfaceLine05, 0)       \
    X(SurfaceLine06, 0)       \
    X(SurfaceLine07, 0)       \
    X(SurfaceLine08, 0)       \
    X(SurfaceLine09, 0)       \
    X(SurfaceLine10, 0)       \
    X(SurfaceLine11, 0)       \
    X(SurfaceLine12, 0)       \
    X(SurfaceLine13, 0)       \
    X(SurfaceLine14, 0)       \
    X(SurfaceLine15, 0)       \
    X(SurfaceLine16, 0)       \
    X(SurfaceLine17, 0)       \
    X(SurfaceLine18, 0)       \
    X(SurfaceLine19, 0)       \
    X(SurfaceLine20, 0)       \
    X(SurfaceLine21, 0)       \
    X(SurfaceLine22, 0)       \
    X(SurfaceLine23, 0)       \
    X(SurfaceLine24, 0)       \
    X(SurfaceLine25, 0)       \
    X(SurfaceLine26, 0)       \
    X(SurfaceLine27, 0)       \
    X(SurfaceLine28, 0)       \
    X(SurfaceLine29, 0)       \
    X(SurfaceLine30, 0)       \
    X(SurfaceLine31, 0)       \
    X(SurfaceLine32, 0)       \
    X(SurfaceLine33, 0)       \
    X(SurfaceLine34, 0)       \
    X(SurfaceLine35, 0)       \
    X(SurfaceLine36, 0)       \
    X(SurfaceLine37, 0)       \
    X(SurfaceLine38, 0)       \
    X(SurfaceLine39, 0)       \
    X(SurfaceLine40, 0)       \
    X(SurfaceLine41, 0)       \
    X(SurfaceLine42, 0)       \
    X(SurfaceLine43, 0)       \
    X(SurfaceLine44, 0)       \
    X(SurfaceLine45, 0)       \
    X(SurfaceLine46, 0)       \
    X(SurfaceLine47, 0)       \
    X(InfieldLineDriveOut, 0) \
    X(GameOpening, 0)         \
    X(AfterFirstPitch, 0)     \
    X(OutfieldCatch, 0)       \
    X(RewardUnlocked, 0)      \
    X(DerbyTargetBonus, 0)    \
    X(ThreeOutPlay, 0)        \
    X(HalfInningEnd, 0)       \
    X(DirectorCue, 0)         \
    X(BatterOnFirst, 0)       \
    X(RunnerOnFirst, 0)       \
    X(RunnerOnThird, 0)       \
    X(RunnersOnCorners, 0)    \
    X(PrePlayLine, 0)         \
    X(ArgumentLine, 0)        \
    X(CinematicLine, 0)       \
    X(BallInPlay, 0)          \
    X(DirectorFiller, 0)      \
    X(HitterAhead, 0)         \
    X(BigDoublePlay, 0)       \
    X(LineDriveOut, 0)        \
    X(OneRunGame, 0)          \
    X(FinalOutTop, 0)         \
    X(FinalOutBottom, 0)      \
    X(ReplayIntro, 0)         \
    X(DerbyOut, 0)            \
    X(FillerLine, 0)          \
    X(DerbyShotResult, 1)     \
    X(BatterUp, 1)            \
    X(RunnersAfterPlay, 1)    \
    X(BatterOutOrSafe, 1)     \
    X(DerbyRound, 1)          \
    X(LateScoreChange, 1)     \
    X(HitAfterPlay, 1)        \
    X(GameEndsOnPlay, 1)      \
    X(DoublePlayImpact, 1)    \
    X(FielderChase, 1)        \
    X(GameEndingCatch, 1)     \
    X(TrailingNote, 1)        \
    X(ExtraBase, 1)           \
    X(CrowdReaction, 1)       \
    X(LeadingNote, 1)         \
    X(BallAtWall, 1)          \
    X(DirectorCueBatter, 1)   \
    X(BallOutOfPark, 1)       \
    X(NewBatterSituation, 1)  \
    X(InningBreak, 1)         \
    X(BatterAverage, 1)       \
    X(GameDecidingPlay, 1)    \
    X(PitcherDealing, 1)      \
    X(RunScoredScore, 1)      \
    X(ClutchChance, 1)        \
    X(HardGrounder, 1)        \
    X(ButtonCodeLine, 1)      \
    X(RunScoredCount, 1)      \
    X(KeyOut, 1)              \
    X(MomentumHit, 1)         \
    X(PitchResult, 1)         \
    X(Throw, 1)               \
    X(BuntOutcome, 1)         \
    X(TagPlay, 1)             \
    X(PlayerAnecdote, 1)      \
    X(LateInningPressure, 2)  \
    X(DerbyStreak, 2)         \
    X(DerbyStandings, 2)      \
    X(DerbyFeet, 2)           \
    X(RunnerAdvance, 2)       \
    X(FielderPlay, 2)         \
    X(DerbyParticipants, 2)   \
    X(StadiumLine, 2)         \
    X(BallHitsObject, 2)      \
    X(Triple, 2)              \
    X(TimeOfDayLine, 2)       \
    X(StadiumConditions, 2)   \
    X(Score, 2)               \
    X(PitchDelivery, 2)       \
    X(FinalLine, 2)           \
    X(DerbyBatterUp, 3)       \
    X(PlayerIntro, 3)         \
    X(BallOffStadium, 3)      \
    X(BatterReachesBase, 3)   \
    X(CatchCall, 3)           \
    X(Count, 3)               \
    X(HomeRunCall, 3)         \
    X(DerbyWinner, 3)         \
    X(GameEndCelebration, 3)  \
    X(PlayerName, 3)          \
    X(LateInnings, 3)         \
    X(HomeRunDistance, 3)     \
    X(Double, 3)              \
    X(DerbyHitDistance, 3)    \
    X(FieldingError, 3)       \
    X(GameSituation, 4)       \
    X(HitLocation, 4)         \
    X(TagPlayCall, 4)         \
    X(BuntCall, 4)            \
    X(NoticeLine, 4)          \
    X(OutsAfterPlay, 4)       \
    X(NoticeLineAlt, 4)       \
    X(CaptionNote, 4)         \
    X(HomeRunFollowUp, 4)     \
    X(DerbyWelcome, 5)        \
    X(RunnerOnFirstResult, 5) \
    X(DerbyTurnEnd, 5)        \
    X(DerbyMatchup, 6)        \
    X(DerbyAmbience, 6)       \
    X(OutRecorded, 6)         \
    X(DoublePlay, 7)          \
    X(InningScore, 8)         \
    X(ScoringPlay, 8)         \
    X(HitSummary, 8)          \
    X(GameIntro, 10)          \
    X(PitchCall, 11)          \
    X(InningRecap, 16)

// Pickers that only other pickers call.
#define PBP_QUEUE_ONLY(X)   \
    X(Spacer, 0)            \
    X(PlayerTag, 2)         \
    X(PlayerTagNamed, 1)    \
    X(PlayerNameAlt, 1)     \
    X(SideNote, 4)          \
    X(SideNoteTeamFirst, 4) \
    X(BatterNote, 2)        \
    X(TeamNote, 1)          \
    X(RecapDetail, 1)       \
    X(IntroPlayerStory, 1)  \
    X(IntroStory, 1)        \
    X(InningScoreDetail, 2) \
    X(ScorerName, 1)        \
    X(HardGrounderDetail, 1)

// The lines whose words are left to the recordings: name, arguments, alternatives and the
// argument that holds a player id (-1: none).
#define PBP_AUTHORED(A)               \
    A(InfieldLineDriveOut, 0, 17, -1) \
    A(GameOpening, 0, 17, -1)         \
    A(AfterFirstPitch, 0, 17, -1)     \
    A(OutfieldCatch, 0, 23, -1)       \
    A(RewardUnlocked, 0, 4, -1)       \
    A(DerbyTargetBonus, 0, 14, -1)    \
    A(ThreeOutPlay, 0, 19, -1)        \
    A(DirectorCue, 0, 9, -1)          \
    A(BatterOnFirst, 0, 3, -1)        \
    A(RunnerOnFirst, 0, 17, -1)       \
    A(RunnerOnThird, 0, 19, -1)       \
    A(RunnersOnCorners, 0, 14, -1)    \
    A(PrePlayLine, 0, 15, -1)         \
    A(ArgumentLine, 0, 9, -1)         \
    A(CinematicLine, 0, 13, -1)       \
    A(DirectorFiller, 0, 4, -1)       \
    A(HitterAhead, 0, 20, -1)         \
    A(BigDoublePlay, 0, 20, -1)       \
    A(LineDriveOut, 0, 15, -1)        \
    A(FinalOutTop, 0, 6, -1)          \
    A(FinalOutBottom, 0, 16, -1)      \
    A(ReplayIntro, 0, 12, -1)         \
    A(DerbyOut, 0, 2, -1)             \
    A(FillerLine, 0, 16, -1)          \
    A(BatterUp, 1, 5, 0)              \
    A(RunnersAfterPlay, 1, 2, -1)     \
    A(BatterOutOrSafe, 1, 11, -1)     \
    A(DerbyRound, 1, 24, -1)          \
    A(HitAfterPlay, 1, 13, -1)        \
    A(GameEndsOnPlay, 1, 21, -1)      \
    A(DoublePlayImpact, 1, 18, -1)    \
    A(TrailingNote, 1, 6, -1)         \
    A(ExtraBase, 1, 14, -1)           \
    A(LeadingNote, 1, 9, -1)          \
    A(BallAtWall, 1, 3, -1)           \
    A(DirectorCueBatter, 1, 11, 0)    \
    A(BallOutOfPark, 1, 15, -1)       \
    A(NewBatterSituation, 1, 15, -1)  \
    A(InningBreak, 1, 14, -1)         \
    A(BatterAverage, 1, 12, 0)        \
    A(PitcherDealing, 1, 12, 0)       \
    A(RunScoredScore, 1, 14, -1)      \
    A(HardGrounder, 1, 19, 0)         \
    A(ButtonCodeLine, 1, 23, -1)      \
    A(RunScoredCount, 1, 2, -1)       \
    A(KeyOut, 1, 4, 0)                \
    A(MomentumHit, 1, 14, 0)          \
    A(PitchResult, 1, 4, -1)          \
    A(Throw, 1, 10, 0)                \
    A(TagPlay, 1, 2, 0)               \
    A(PlayerAnecdote, 1, 6, 0)        \
    A(DerbyStreak, 2, 4, -1)          \
    A(DerbyStandings, 2, 8, -1)       \
    A(DerbyFeet, 2, 19, -1)           \
    A(RunnerAdvance, 2, 20, -1)       \
    A(FielderPlay, 2, 15, -1)         \
    A(DerbyParticipants, 2, 21, -1)   \
    A(BallHitsObject, 2, 4, -1)       \
    A(Triple, 2, 9, -1)               \
    A(TimeOfDayLine, 2, 7, -1)        \
    A(PitchDelivery, 2, 16, -1)       \
    A(FinalLine, 2, 12, -1)           \
    A(DerbyBatterUp, 3, 4, 0)         \
    A(PlayerIntro, 3, 2, 0)           \
    A(BallOffStadium, 3, 5, -1)       \
    A(BatterReachesBase, 3, 24, -1)   \
    A(CatchCall, 3, 11, -1)           \
    A(HomeRunCall, 3, 15, 0)          \
    A(DerbyWinner, 3, 11, 0)          \
    A(GameEndCelebration, 3, 6, -1)   \
    A(HomeRunDistance, 3, 14, -1)     \
    A(Double, 3, 12, -1)              \
    A(DerbyHitDistance, 3, 11, -1)    \
    A(GameSituation, 4, 3, -1)        \
    A(TagPlayCall, 4, 17, -1)         \
    A(NoticeLine, 4, 18, -1)          \
    A(OutsAfterPlay, 4, 21, -1)       \
    A(NoticeLineAlt, 4, 16, -1)       \
    A(CaptionNote, 4, 17, -1)         \
    A(HomeRunFollowUp, 4, 18, -1)     \
    A(DerbyWelcome, 5, 17, -1)        \
    A(RunnerOnFirstResult, 5, 4, -1)  \
    A(DerbyTurnEnd, 5, 5, -1)         \
    A(DerbyMatchup, 6, 11, -1)        \
    A(DerbyAmbience, 6, 20, -1)       \
    A(OutRecorded, 6, 11, -1)         \
    A(DoublePlay, 7, 8, -1)           \
    A(InningScore, 8, 6, -1)          \
    A(ScoringPlay, 8, 16, -1)         \
    A(HitSummary, 8, 8, -1)           \
    A(GameIntro, 10, 9, -1)           \
    A(InningRecap, 16, 16, -1)        \
    A(RecapDetail, 1, 7, -1)          \
    A(IntroPlayerStory, 1, 16, 0)     \
    A(IntroStory, 1, 9, -1)           \
    A(InningScoreDetail, 2, 17, -1)   \
    A(ScorerName, 1, 2, 0)            \
    A(HardGrounderDetail, 1, 21, -1)

#define PBP_PARAMS_0 ()
#define PBP_PARAMS_1 (int16_t a0)
#define PBP_PARAMS_2 (int16_t a0, int16_t a1)
#define PBP_PARAMS_3 (int16_t a0, int16_t a1, int16_t a2)
#define PBP_PARAMS_4 (int16_t a0, int16_t a1, int16_t a2, int16_t a3)
#define PBP_PARAMS_5 (int16_t a0, int16_t a1, int16_t a2, int16_t a3, int16_t a4)
#define PBP_PARAMS_6 (int16_t a0, int16_t a1, int16_t a2, int16_t a3, int16_t a4, int16_t a5)
#define PBP_PARAMS_7 (int16_t a0, int16_t a1, int16_t a2, int16_t a3, int16_t a4, int16_t a5, int16_t a6)
#define PBP_PARAMS_8 \
    (int16_t a0, int16_t a1, int16_t a2, int16_t a3, int16_t a4, int16_t a5, int16_t a6, int16_t a7)
#define PBP_PARAMS_10                                                                                \
    (int16_t a0, int16_t a1, int16_t a2, int16_t a3, int16_t a4, int16_t a5, int16_t a6, int16_t a7, \
     int16_t a8, int16_t a9)
#define PBP_PARAMS_11                                                                                \
    (int16_t a0, int16_t a1, int16_t a2, int16_t a3, int16_t a4, int16_t a5, int16_t a6, int16_t a7, \
     int16_t a8, int16_t a9, int16_t a10)
#define PBP_PARAMS_16                                                                                \
    (int16_t a0, int16_t a1, int16_t a2, int16_t a3, int16_t a4, int16_t a5, int16_t a6, int16_t a7, \
     int16_t a8, int16_t a9, int16_t a10, int16_t a11, int16_t a12, int16_t a13, int16_t a14, int16_t a15)

#define PBP_LIST_0
#define PBP_LIST_1 a0
#define PBP_LIST_2 a0, a1
#define PBP_LIST_3 a0, a1, a2
#define PBP_LIST_4 a0, a1, a2, a3
#define PBP_LIST_5 a0, a1, a2, a3, a4
#define PBP_LIST_6 a0, a1, a2, a3, a4, a5
#define PBP_LIST_7 a0, a1, a2, a3, a4, a5, a6
#define PBP_LIST_8 a0, a1, a2, a3, a4, a5, a6, a7
#define PBP_LIST_10 a0, a1, a2, a3, a4, a5, a6, a7, a8, a9
#define PBP_LIST_11 a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10
#define PBP_LIST_16 a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15

#define PBP_DECLARE_PAIR(name, n)           \
    int32_t PBP_Queue##name PBP_PARAMS_##n; \
    int16_t PBP_Say##name PBP_PARAMS_##n;
#define PBP_DECLARE_QUEUE(name, n) int32_t PBP_Queue##name PBP_PARAMS_##n;
PBP_PAIRS(PBP_DECLARE_PAIR)
PBP_QUEUE_ONLY(PBP_DECLARE_QUEUE)
#undef PBP_DECLARE_PAIR
#undef PBP_DECLARE_QUEUE

// The throw announced for its target base (0 home plate, 1..3 first to third): the
// fielder-chase line under the name the fielding code knows it by. The caller sets the
// priority; another base queues nothing.
int16_t PBP_SayThrowToBase(int16_t base);

// The dice: a style 1..3 (weights 45, 35, 20) and a catch style (60, 30, 10). The closing
// forms end the pending utterance and return the style.
int32_t PBP_PickStyle();
int32_t PBP_PickCatchStyle();
int16_t PBP_EndUtterancePickStyle();
int16_t PBP_EndUtterancePickCatchStyle();

// The routine table, checked at compile time against the lists above.
enum class PbpKind : uint8_t { Say, Queue, Dice, EndDice };
struct PbpRoutine {
    const char* name;
    int8_t args;
    PbpKind kind;
};
constexpr int32_t PBP_ROUTINES = 340;
extern const PbpRoutine PBP_Routines[PBP_ROUTINES];

// Every wrapper by name, callable with its arguments from an array (the stadium's surface
// table and the tests name wrappers this way).
struct PbpWrapper {
    const char* name;
    int8_t args;
    int16_t (*call)(const int16_t* args);
};
constexpr int32_t PBP_WRAPPERS = 161;
extern const PbpWrapper PBP_Wrappers[PBP_WRAPPERS];
const PbpWrapper* PBP_FindWrapper(const char* name);

// A line left to the recordings: one phrase group of `alternatives` phrases per variant,
// with a history of about half of them; the variant comes from argument `variantArg`
// (-1: one variant) and the player's name from argument `playerArg` follows the phrase.
struct PbpLineDesc {
    int16_t firstClip;
    int8_t alternatives;
    int8_t variants;
    int8_t variantArg;
    int8_t playerArg;
};
// Queues the line of `d` for the arguments; its history (k + 1 bytes, k = alternatives / 2
// or at least 1) is the caller's. Returns 1 when a phrase was queued, 0 when an argument was
// out of the line's range.
int32_t PBP_QueueDescribed(const PbpLineDesc& d, int8_t* history, const int16_t* args, int32_t argc);
int32_t PBP_HistoryLength(const PbpLineDesc& d);

// Histories back to empty, as at program start (tests only: the game keeps them for the run).
void PBP_ClearPhraseHistories();
