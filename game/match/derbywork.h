#pragma once
// The contest's working words outside the match block, shared by its state files. They live
// for one contest and are set afresh by DERBY_Setup.
#include <cstdint>

#include "game/match/derby.h"

struct DerbyWork {
    int32_t inningHomeRuns, inningPoints, inningTargets;
    int32_t landingCount[2];
    int32_t landing[2][DERBY_LANDINGS][2];
    int32_t musicStarted;
    int32_t pitcherHand;  // -1 until the first choice
    int32_t streakSound;  // sound handle, -1 none
    int32_t target;       // the target variant
    int32_t swingCounted;
    int32_t standingsCounter;
    int32_t finalDisplay;
    int32_t bannerShown;
    int32_t announced;  // the hit has been announced
    int32_t distanceSaid;
    int32_t landed;  // the hit's landing point is known
    int32_t leaderSaid;
    int32_t contact;     // the swing met the ball
    int32_t positioned;  // the pre-pitch reset has been done
    uint32_t readyTicks[2];
};

extern DerbyWork DERBY_work;

// The participant's match actor (side 0's entry) and his record.
struct PlayerActor;
struct PlayerRecord;
PlayerActor* DERBY_ParticipantActor(int32_t participant);
PlayerRecord* DERBY_ParticipantRecord(int32_t participant);
int32_t DERBY_Current();
int32_t DERBY_Count();
// A landing point for the spray display (field units), or one by distance and angle.
void DERBY_StoreLandingPoint(int32_t participant, int32_t x, int32_t z);
void DERBY_StoreLanding(int32_t participant, int32_t feet, int32_t degrees);
// The longest, streak and its maximum after a home run of d feet.
void DERBY_NoteHomeRun(int32_t participant, int32_t feet);
void DERBY_EndStreaks();

// The contest's lines.
void DERBY_SayWelcome();
void DERBY_SayBatterUp(int32_t participant);
void DERBY_AnnounceHit(int32_t feet);
void DERBY_SayDistance(int32_t feet);
void DERBY_SayHomeRun(int32_t participant, int32_t feet);
void DERBY_SayTurnEnd();
void DERBY_SayWinner();
