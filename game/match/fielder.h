#pragma once
// The fielders: taking the field, their stations, tags and the fielding AI's entry points.
#include <cstdint>

struct PlayerActor;

struct FieldPoint;

void FIELDER_Reset();

// What the fielding code keeps outside the block from play to play (the job order's cache
// and its pass counter, the chaser search), which a held match carries into another run.
// Taking refuses (0, nothing changed) values the code never holds.
constexpr int32_t FIELDER_JOBS_CARRIED = 152;
constexpr int32_t FIELDER_PICK_CARRIED = 96;
void FIELDER_StoreJobs(uint8_t* out);
int FIELDER_JobsValid(const uint8_t* in);
int FIELDER_TakeJobs(const uint8_t* in);
void FIELDER_StorePick(uint8_t* out);
int FIELDER_PickValid(const uint8_t* in);
int FIELDER_TakePick(const uint8_t* in);
void FIELDER_ChooseThrowTarget();

// The nine fielders stand in their team's dugout.
void FIELDER_StartInDugout();
// To their spots: at once (the catcher crouched) or walking out.
void FIELDER_TakeField(int32_t instant);
// Team 0, 1 or 2 for both: every active player runs to his dugout; 1 once nobody is on a route.
int TEAM_WalkToDugouts(int32_t team);
void FIELDER_IdleAnims();
// At the pitch: the catcher's crouch and the others' ready stance at a random rate.
void FIELDER_ReadyAnims();
void FIELDER_SetReady();
int FIELDER_AllInPosition();
void FIELDER_ReturnToSpots();
// Modes: 0 at the pitch, 1 before a pitch (runners held), 2 the ball in play (bases covered),
// 3 after a called pitch with runners moving.
void FIELDER_SendToStations(int32_t mode);
// The spot moved to 400 units from the base along the line to it, when it is farther.
void FIELDER_PointToward(const FieldPoint& spot, int32_t base, int32_t out[3]);
// Heading 1024 keeps the facing.
void FIELDER_StopAndFace(PlayerActor* actor, int32_t heading);
void FIELDER_FaceBall(PlayerActor* actor);
void FIELDER_GrabBall(PlayerActor* fielder);
void FIELDER_CatchStep(PlayerActor* fielder);
void FIELDER_DefaultCoverers();
void FIELDER_ResetCoverers();
void FIELDER_CoverForSteal();
// Throw speed in whole units a tick, and a throw's flight ticks (speed 0: his own, x 1.1).
int32_t FIELDER_ThrowSpeed(const PlayerActor* actor);
int32_t FIELDER_ThrowTicks(PlayerActor* actor, const int32_t from[3], const int32_t to[3], int32_t speed);
// Per base: the pitcher's throw there, the tag's reach and a margin, in ticks.
void FIELDER_InitTagTimes();
void FIELDER_ClearTagPending();
void FIELDER_WalkToDugout(PlayerActor* actor);
// Where a throw at the speed (0: the thrower's) meets the receiver; unless keepRoute a
// running receiver is sent to that point.
void FIELDER_LeadPoint(PlayerActor* thrower, PlayerActor* receiver, int32_t out[3], int32_t speed,
                       int32_t keepRoute);
// The smallest t >= 0 at which a ball of `speed` from F meets a target moving from P at V;
// t as 16.16, or a negative result when they never meet.
int32_t FIELDER_InterceptTime(int32_t targetX, int32_t targetZ, int32_t vx, int32_t vz, int32_t fromX,
                              int32_t fromZ, int32_t speed, int32_t* outX, int32_t* outZ);

// ---- throws -------------------------------------------------------------------------------
// 4 ahead, 1 behind, 2 and 3 to the sides of a thrower facing `facing` with hand (field 14).
int32_t FIELDER_ThrowDirClass(const int32_t from[3], int32_t facing, const int32_t to[3], int32_t hand);
// 1 while the actor's throw animation runs toward its release.
int FIELDER_ThrowPending(const PlayerActor* actor);
// Per base 0..3 (4 copies 0) the ticks until the ball can be there, the throw alone and the
// whole play; -1 for a base nobody can be played at. Answers how the estimate was made.
int32_t FIELDER_BallTimesToBases(int32_t throwTicks[5], int32_t totalTicks[5]);
// Ticks until the actor can have the ball at the base (forced -1: look it up), 1000 unknown.
int32_t FIELDER_TimeToBase(PlayerActor* actor, const int32_t from[3], int32_t base, int32_t forced);
int FIELDER_ThrowReleased(const PlayerActor* actor, int32_t hand);
void FIELDER_HolderStep();
void FIELDER_Throw(int32_t kind, int32_t target, int32_t pivot, int32_t distance, int32_t x, int32_t y,
                   int32_t z, PlayerActor* receiver, PlayerActor* thrower);
void FIELDER_StartThrow(PlayerActor* thrower, PlayerActor* receiver, int32_t anim, int32_t speed,
                        int32_t release, int32_t startFrame, int32_t followAnim, int32_t rate,
                        int32_t bounce);
int FIELDER_TryRundown(PlayerActor* holder, int32_t x, int32_t y, int32_t z);
// The play bytes the throw choice fills: a hard throw, the double-play pivot.
uint8_t& FIELDER_HardThrow();
uint8_t& FIELDER_PivotByte();
uint8_t& FIELDER_SnapThrow();         // the catcher throws straight from his crouch
uint8_t& FIELDER_ChasedRunnerByte();  // slot + 1 of the runner a holder runs down, 0 none

// Ticks from the start of tag animations 111 and 109 to their contact event, and its frame.
void FIELDER_InitTagAnims();
int32_t FIELDER_TagTicks(int32_t anim);
int32_t FIELDER_TagFrame(int32_t anim);

// ---- pursuit ----------------------------------------------------------------------------
// The fielder who goes for the ball and a second choice: positions 0..8 (-1 none), with the
// point each goes to. The search continues between calls; true when the first is settled.
bool FIELDER_PickChaser(int32_t pick[2], FieldPoint points[2]);
// A new ball path; a new search on the next call; human control restarting from the pick's tick.
void FIELDER_ResetPick();
void FIELDER_RequestPick();
int32_t FIELDER_PickRequests();  // counted over the whole run
void FIELDER_PickTick();
// The three fielders nearest the ball into the match's nearest list, and the n nearest to a
// point (positions, ties to the lower position; exclude -1 for none).
void FIELDER_NearestThree();
void FIELDER_NearestTo(const int32_t point[3], int32_t n, int32_t* out, int32_t exclude);

// Jobs: 0 chase, 1 back up the chase, 3..6 cover home, first, second, third, 7..10 back up
// them, 11 cut-off man. jobOf is the job per position, -1 none.
enum : int32_t { FIELDER_JOBS = 12 };
// 1 when no runner is on.
int FIELDER_JobPriorities(int32_t prio[12], int32_t order[12], const int32_t pick[3]);
void FIELDER_AssignJobs(const int32_t prio[12], const int32_t order[12], int32_t jobOf[9], int32_t pick[3],
                        int32_t second[3], int32_t noChase);
// The nine positions in order of preference for the base (0 home .. 3 third).
void FIELDER_OrderForBase(int32_t base, int32_t order[9]);
void FIELDER_RunJobs();
void FIELDER_CoverJobsOnly();
void FIELDER_ResetJobs();
// 1 when the ball is to be played by this fielder without further steering.
int FIELDER_GoForBall(PlayerActor* actor, int32_t noDive, const int32_t point[3]);

// Fielders at a controller; the tag reach test; a step in the stick's direction.
void FIELDER_HumanControl();
int FIELDER_CanTagRunner(const PlayerActor* fielder, const PlayerActor* runner);
void FIELDER_StepAside(PlayerActor* actor);
// The two fielders nearest the ball run into each other.
void FIELDER_Collide();

// Bytes of the play the fielding code keeps: the chaser can take the ball on the fly, two
// fielders collided, a human takes over the chase; and the catcher's pending crouch.
uint8_t& FIELDER_CatchableOnFly();
uint8_t& FIELDER_CollisionByte();
uint8_t& FIELDER_HumanChase();
uint8_t& FIELDER_CatcherCrouchPending();
uint8_t& FIELDER_ChaserRepicked();  // the ball-in-play state's once-per-play pick
void FIELDER_ClearPlayBytes();
