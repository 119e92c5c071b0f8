// The director's built-in script bank "AUTOREPLAY": 67 scripts in label order, each closed by
// the separator, the bank by a second one. Register numbers and negative offsets are
// literal 16-bit words.
#include "game/broadcast/director.h"

namespace {

// Position alone tells a command from an operand. The names stand for operators, conditions and
// registers, while the commands carried out by execute() in director.cpp are written as bare
// numbers. In script 16, `2, 18` sets camera 18, but the 18 that opens script 3 is the command
// that begins the HUD filter.
constexpr uint16_t E = SCRIPT_END, S = SCRIPT_SEPARATOR, A = SCRIPT_REGA, B = SCRIPT_REGB,
                   C = SCRIPT_REGC, CONTEST = SCRIPT_ISCONTEST, STADIUM = SCRIPT_STADIUMKIND,
                   LOOSE = SCRIPT_BALLLOOSE, LEFT = SCRIPT_BATTERLEFT, LASTCAM = SCRIPT_LASTCAMERA,
                   REG = SCRIPT_DIRECTORREG, SWAP = SCRIPT_SWAPAB, SETA = SCRIPT_SETA,
                   SETB = SCRIPT_SETB, SETC = SCRIPT_SETC, UNREADY = SCRIPT_UNREADY,
                   GOTO = SCRIPT_GOTO, RND = SCRIPT_RANDOM, IFCH = SCRIPT_IFCHANCE,
                   NOP = SCRIPT_NOP, IFNZ = SCRIPT_IFNONZERO, IFZ = SCRIPT_IFZERO,
                   IFEQ = SCRIPT_IFEQUAL, TCONTEST = SCRIPT_ISTARGETCONTEST;

// Registers -20..-13 and -2 (the recording clock), and the negative offsets.
constexpr uint16_t R20 = 0xFFEC, R19 = 0xFFED, R18 = 0xFFEE, R17 = 0xFFEF, R16 = 0xFFF0,
                   R15 = 0xFFF1, R14 = 0xFFF2, R13 = 0xFFF3, R2 = 0xFFFE;
// regPlus() casts an offset word back to signed before adding it, so N80 is stored as 65456 and
// counts as -80. N15 and R15 are the same word, 0xFFF1; the spelling only shows whether that place
// takes an offset or a register. Thus `7, R20, N15, R19, 0` weighs register -20 less 15 against
// register -19 plus 0. As a camera operand, N1 is turned into 0 by camId().
constexpr uint16_t N1 = 0xFFFF, N10 = 0xFFF6, N15 = 0xFFF1, N30 = 0xFFE2, N80 = 0xFFB0;

// No label is stored with a script: its place in the list is its label. Inserting or removing a
// row renumbers the later ones and breaks GOTO targets, as well as labels 1 and 2, which
// director.cpp starts by number. Script 4 shows the layout: a camera drawn from RND 32 34, a wait
// drawn from RND 300 400, then a jump to script 2. Script 1 has to run through to E without
// yielding, because DIRECTOR_Restart() uses it to close whatever ran before. Rows that finish with
// command 16 hold until another script is started.
constexpr uint16_t words[] = {
    // 1
    UNREADY, 19, 2, N1, E, S,
    // 2
    19, SETC, 0, 2, N1, 0, RND, 300, 400, IFCH, 10, GOTO, 49, 23, 0, RND, 100, 300, GOTO, 3, S,
    // 3
    18, 23, IFNZ, C, E, 21, IFCH, 33, GOTO, 4, IFCH, 50, GOTO, 5, GOTO, 6, S,
    // 4
    2, RND, 32, 34, 0, RND, 300, 400, GOTO, 2, S,
    // 5
    11, 0, RND, 300, 400, GOTO, 2, S,
    // 6
    12, RND, 0, 5, 0, RND, 300, 400, GOTO, 2, S,
    // 7
    IFCH, 30, GOTO, 11, IFCH, 30, GOTO, 8, 29, R13, 39, 6, 27, 16, S,
    // 8
    IFCH, 50, 13, 1, 10, IFNZ, LEFT, GOTO, 9, 2, 18, IFCH, 50, 2, 79, GOTO, 10, S,
    // 9
    2, 19, IFCH, 50, 2, 80, GOTO, 10, S,
    // 10
    10, 64, 6, R19, 5, 8, R2, 0, 29, R13, 39, 6, 27, 16, S,
    // 11
    IFCH, 50, 14, 1, 10, SETA, R13, 2, 76, IFCH, 30, GOTO, 12, IFCH, 60, SETA, R15, 2, 77, IFCH, 50, 2, 78, GOTO, 12, S,
    // 12
    10, 64, 6, R19, 0, 8, R2, 0, 29, A, 39, 6, 27, 16, S,
    // 13
    IFNZ, TCONTEST, GOTO, 15, IFNZ, CONTEST, GOTO, 14, GOTO, RND, 16, 19, S,
    // 14
    1, 20, IFCH, 33, GOTO, 31, IFCH, 50, GOTO, 30, GOTO, 29, S,
    // 15
    1, 20, IFCH, 25, GOTO, 31, IFCH, 33, GOTO, 30, IFCH, 50, GOTO, 29, GOTO, 32, S,
    // 16
    NOP, 1111, 0, 20, 2, 18, 10, 128, 6, R19, 5, 8, R2, 0, 1, 50, GOTO, 26, S,
    // 17
    NOP, 2222, 0, 20, 2, 20, 10, 64, 6, R19, 10, 8, R2, 0, 29, R16, 17, LOOSE, 1, 30, GOTO, 21, S,
    // 18
    NOP, 3333, 26, 0, 20, 2, 38, 15, 10, 128, 6, R19, 10, 8, R2, 0, 1, 110, 25, GOTO, 26, S,
    // 19
    NOP, 4444, 30, 1, 25, 10, 128, 2, 39, 7, R20, N15, R19, 0, 8, R20, 10, 2, 40, 7, R20, N15, R19, 0, 8, R20, 10, 10, 64, 2, 41, 6, R19, 0, 8, R20, 0, 6, R20, 0, 31, 8, R2, 0, 1, 80, 10, 0, 27, 29, R16, 28, 10, 64, 7, R16, N80, R20, 20, 2, 42, 8, R2, 0, 17, LOOSE, 1, 30, GOTO, 21, S,
    // 20
    1, 20, 7, R20, N30, R19, 5, 2, A, 10, 64, 8, R2, 0, 29, R16, 17, LOOSE, 1, 30, GOTO, 21, S,
    // 21
    10, 0, IFNZ, CONTEST, GOTO, 22, GOTO, 23, S,
    // 22
    27, 29, R14, 28, S,
    // 23
    10, 0, IFCH, 70, GOTO, 24, 32, RND, 100, 400, GOTO, 25, S,
    // 24
    27, 29, R18, 28, 32, RND, 20, 80, 2, 53, IFCH, 50, 2, 22, 29, R13, 27, 16, S,
    // 25
    2, 53, IFCH, 66, 2, 75, IFCH, 33, 2, 54, 29, R13, 27, 16, S,
    // 26
    10, 0, 2, 49, IFNZ, A, 2, 50, 29, R16, 17, LOOSE, 1, 30, GOTO, 21, S,
    // 27
    10, 0, IFNZ, REG, R16, GOTO, 28, 27, 29, R16, 28, GOTO, 28, S,
    // 28
    2, 49, IFNZ, A, 2, 50, 7, R2, N80, R20, 20, 8, R2, 0, 29, R15, 2, 0, S,
    // 29
    7, R20, N10, R19, 5, 2, 49, IFNZ, A, 2, 50, 8, R2, 0, NOP, 2222, 29, R15, 2, 0, S,
    // 30
    26, 10, 64, 6, R19, 0, 2, 38, 8, R2, 0, 1, 110, 25, GOTO, 27, S,
    // 31
    2, 20, 10, 64, 6, R19, 10, 8, R2, 0, 1, 100, GOTO, 27, S,
    // 32
    2, 117, 10, 64, 6, R20, N10, 8, R2, 0, 1, 110, GOTO, 27, S,
    // 33
    33, 1, 20, 7, R20, N30, R19, 5, SETB, 64, GOTO, A, S,
    // 34
    10, B, 8, R2, 0, 29, R17, 10, 0, IFNZ, CONTEST, E, 27, 29, R14, 28, S,
    // 35
    2, 47, GOTO, 34, S,
    // 36
    IFCH, 30, GOTO, 37, 2, 43, GOTO, 34, S,
    // 37
    2, 46, GOTO, 34, S,
    // 38
    2, 46, GOTO, 34, S,
    // 39
    SETB, 0, 2, 46, GOTO, 34, S,
    // 40
    2, 48, GOTO, 34, S,
    // 41
    2, 44, GOTO, 34, S,
    // 42
    2, 45, GOTO, 34, S,
    // 43
    SETB, 0, 2, 45, GOTO, 34, S,
    // 44
    5, 29, R15, 2, 0, S,
    // 45
    1, 20, 2, 52, IFNZ, A, 2, 51, 29, R15, 2, 0, S,
    // 46
    IFEQ, LASTCAM, 76, GOTO, 47, IFEQ, LASTCAM, 19, GOTO, 48, IFEQ, LASTCAM, 18, GOTO, 48, IFEQ, LASTCAM, 80, GOTO, 48, IFEQ, LASTCAM, 79, GOTO, 48, IFCH, 50, GOTO, 47, GOTO, 48, GOTO, 47, S,
    // 47
    2, 19, IFZ, LEFT, 2, 18, 38, 1, 200, S,
    // 48
    2, 91, 38, 1, 200, S,
    // 49
    IFNZ, STADIUM, GOTO, 2, 0, RND, 100, 300, SETA, 55, IFCH, 50, SETA, 57, SETB, 56, IFCH, 50, SWAP, 2, A, 34, A, 1, 34, B, 600, 24, 0, 500, 35, GOTO, 2, S,
    // 50
    GOTO, RND, 51, 54, S,
    // 51
    NOP, 1111, 18, 35, 2, 116, 16, S,
    // 52
    NOP, 2222, 18, 35, 2, 90, 16, S,
    // 53
    NOP, 3333, 18, 35, 34, 84, 50, 34, 85, 300, 34, 86, 200, 34, 59, 300, 34, 71, 300, 2, 84, SETB, 1, 16, S,
    // 54
    NOP, 4444, 18, 35, 34, 87, 50, 34, 88, 300, 34, 62, 500, 34, 72, 400, 2, 87, SETB, 2, 16, S,
    // 55
    NOP, 9999, GOTO, 56, S,
    // 56
    2, 141, 16, S,
    // 57
    IFCH, 70, GOTO, 58, IFNZ, LEFT, GOTO, 58, 2, 22, 6, R19, 10, 8, R2, 0, 1, 220, IFZ, A, GOTO, 60, 16, S,
    // 58
    2, 18, IFNZ, LEFT, 2, 19, IFCH, 40, 2, 76, 6, R19, 10, 8, R2, 0, 1, 180, IFNZ, A, GOTO, 59, IFCH, 80, GOTO, 60, 2, 21, 32, RND, 20, 100, 16, S,
    // 59
    2, 22, 29, R15, 16, S,
    // 60
    27, 16, S,
    // 61
    2, 21, 32, RND, 50, 120, 16, S,
    // 62
    1, 30, 2, 1, IFCH, 30, 2, 2, IFCH, 30, 2, 5, GOTO, 65, S,
    // 63
    1, 30, 2, 3, GOTO, 65, S,
    // 64
    1, 30, 2, 4, GOTO, 65, S,
    // 65
    6, R2, N15, 8, R2, 0, 0, 170, S,
    // 66
    2, 142, 16, S,
    // 67
    2, A, 6, R19, 0, 8, R2, 0, 40, S,
    S,
};

// Operand words of commands 0..40.
constexpr uint8_t operandCounts[DIRECTOR_COMMANDS] = {
    1, 1, 1, 1, 0, 0, 2, 4, 2, 4, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 2, 0, 2, 0, 0, 1, 0,
};

}  // namespace

// The count is in 16-bit words, separators included, not in bytes or scripts. It is written
// unconditionally, so the pointer must not be null.
const uint16_t* DIRECTOR_BankWords(uint32_t* count)
{
    *count = sizeof words / sizeof words[0];
    // The array has static storage, so the pointer stays valid for the whole run and nobody frees
    // it.
    return words;
}

// Indexed by command number. An entry counts operands after evaluation, not the words they fill:
// `0, RND, 300, 400` has one operand in three words. Each entry must agree with the op[] slots
// that execute() reads, and none may exceed 4, the size of the op array in DIRECTOR_RunScript().
// repeatCommand() also relies on these counts to find the start of a command.
const uint8_t* DIRECTOR_OperandCounts() { return operandCounts; }
