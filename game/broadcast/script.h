#pragma once
// Bytecode interpreter for the built-in script banks (the director's "AUTOREPLAY"
// and the figures' "MODELS"). The interpreter runs a script up to the next host
// command and hands it over with its evaluated operands; jumps, registers,
// conditions and random choices stay inside.
#include <cstdint>

enum : uint16_t {
    SCRIPT_END = 0x8044,
    SCRIPT_REGA = 0x8045,
    SCRIPT_REGB = 0x8046,
    SCRIPT_REGC = 0x8047,
    SCRIPT_ISCONTEST = 0x8048,
    SCRIPT_STADIUMKIND = 0x8049,
    SCRIPT_BALLLOOSE = 0x804A,
    SCRIPT_BATTERLEFT = 0x804B,
    SCRIPT_LASTCAMERA = 0x804C,
    SCRIPT_DIRECTORREG = 0x804D,
    SCRIPT_SWAPAB = 0x804E,
    SCRIPT_SETA = 0x804F,
    SCRIPT_SETB = 0x8050,
    SCRIPT_SETC = 0x8051,
    SCRIPT_ADD = 0x8052,
    SCRIPT_SUB = 0x8053,
    SCRIPT_READY = 0x8054,
    SCRIPT_UNREADY = 0x8055,
    SCRIPT_GOTO = 0x8056,
    SCRIPT_RANDOM = 0x8057,
    SCRIPT_IFCHANCE = 0x8058,
    SCRIPT_SEPARATOR = 0x8059,
    SCRIPT_NOP = 0x805A,
    SCRIPT_IFNONZERO = 0x805B,
    SCRIPT_IFZERO = 0x805C,
    SCRIPT_IFEQUAL = 0x805D,
    SCRIPT_IFDIFFER = 0x805E,
    SCRIPT_ISTARGETCONTEST = 0x805F,
};

constexpr int SCRIPT_MAXLABELS = 100;
constexpr int SCRIPT_MAXOPERANDS = 8;
// A state's position at or above this value points into the built-in idle script.
constexpr uint32_t SCRIPT_IDLEPOS = 0xFFFFFFF0u;

struct ScriptBank {
    const char* name;
    const uint8_t* operandCounts;
    uint16_t commandCount;  // entries of operandCounts
    const uint16_t* words;
    uint32_t wordCount;
    uint8_t scriptCount;
    int16_t firstLabel;
    int (*draw)();  // the bank's random generator (15-bit)
};

// Stored inside saved records (figure heads, the director): pointer-free, the
// position is a word index into the bank it runs on.
struct ScriptState {
    uint32_t pos;
    uint8_t ready;
    uint8_t pending;
    int16_t a;
    int16_t b;
    int16_t c;
};
static_assert(sizeof(ScriptState) == 12);

// What the scripts may ask of the match and the director; unset entries answer 0.
struct SCRIPT_Hooks {
    int (*isContest)();
    int (*stadiumKind)();
    int (*ballLoose)();
    int (*batterLeft)();
    int (*lastCamera)();
    int (*directorRegister)(int index);
    int (*isTargetContest)();
};
void SCRIPT_SetHooks(const SCRIPT_Hooks* hooks);

// The director's bank draws from the match generator, every other from APP_Rand.
void SCRIPT_InitBank(ScriptBank* bank, const uint16_t* words, uint32_t wordCount, const char* name,
                     const uint8_t* operandCounts, uint16_t commandCount);
void SCRIPT_IndexLabels(ScriptBank* bank, const uint16_t* words, uint32_t wordCount);
// Forgets the labels from index count on (a new run of the program; tests).
void SCRIPT_TruncateLabels(int count);
int SCRIPT_LabelCount();

void SCRIPT_Reset(ScriptState* state, const ScriptBank* bank);
void SCRIPT_Start(ScriptState* state, const ScriptBank* bank, int label);
void SCRIPT_DoPendingJump(ScriptState* state, const ScriptBank* bank);
void SCRIPT_SetIdle(ScriptState* state);
void SCRIPT_SetRegsAB(ScriptState* state, int a, int b);
void SCRIPT_SetRegC(ScriptState* state, int c);
// Returns a host command (0..0x7FFF) with its operands, or SCRIPT_END / SCRIPT_SEPARATOR.
uint16_t SCRIPT_Step(ScriptState* state, const ScriptBank* bank, uint16_t* operands);
uint16_t SCRIPT_Fetch(ScriptState* state, uint16_t* operands, const ScriptBank* bank);
uint16_t SCRIPT_EvalOperand(ScriptState* state, const ScriptBank* bank);
int SCRIPT_RandomRange(const ScriptBank* bank, int lo, int hi);
