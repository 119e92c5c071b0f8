/*
 * Interprets broadcast scripts made of 16-bit words, where words below 0x8000 are commands for the
 * caller and higher ones steer the script itself. Setting up a bank records where its scripts
 * start in a label table shared by all banks, and a ScriptState then holds the position, registers
 * and pending jump of one running script. Each SCRIPT_Step takes any pending jump, then carries
 * out control words until it meets a command or the end, which it returns. Conditions and operands
 * are evaluated while words are read, so reading order also decides the order of random draws.
 */
#include "game/broadcast/script.h"

#include <cstring>

#include "game/match/random.h"
#include "game/shell/apprand.h"

namespace {

// Read at SCRIPT_IDLEPOS: the first read gives the end word and moves on one, and later reads stay
// on the separator.
constexpr uint16_t idleScript[2] = {SCRIPT_END, SCRIPT_SEPARATOR};
constexpr int maxNesting = 32;

// Word positions of script starts; a bank owns scriptCount entries from its firstLabel on.
uint32_t labels[SCRIPT_MAXLABELS];
int16_t labelFill = 0;
SCRIPT_Hooks hooks{};

int ask(int (*hook)()) { return hook ? hook() : 0; }

uint16_t readWord(ScriptState* state, const ScriptBank* bank) {
    if (state->pos >= SCRIPT_IDLEPOS) {
        const uint32_t k = state->pos - SCRIPT_IDLEPOS;
        if (k < 1) state->pos++;
        return idleScript[k < 2 ? k : 1];
    }
    // Running off the bank's words reads as the separator that ends a script.
    if (state->pos >= bank->wordCount) return SCRIPT_SEPARATOR;
    return bank->words[state->pos++];
}

// The range test needs the condition codes from SCRIPT_IFNONZERO to SCRIPT_IFDIFFER to stay
// contiguous.
bool isPrefix(uint16_t w) { return w == SCRIPT_IFCHANCE || (w >= SCRIPT_IFNONZERO && w <= SCRIPT_IFDIFFER); }

int statementOperands(uint16_t w, const ScriptBank* bank) {
    if (w < 0x8000) {
        const int n = w < bank->commandCount ? bank->operandCounts[w] : 0;
        // The cap keeps fetch within operand arrays of SCRIPT_MAXOPERANDS entries.
        return n < SCRIPT_MAXOPERANDS ? n : SCRIPT_MAXOPERANDS;
    }
    switch (w) {
    case SCRIPT_SETA:
    case SCRIPT_SETB:
    case SCRIPT_SETC:
    case SCRIPT_GOTO:
    case SCRIPT_NOP: return 1;
    default: return 0;
    }
}

// Expressions are in prefix form, so an operator reads its operands by recursion: SCRIPT_SUB 10
// SCRIPT_ADD 2 3 gives 10 - 5 = 5. A word with no special meaning is its own value.
uint16_t evalOperand(ScriptState* state, const ScriptBank* bank, int depth) {
    const uint16_t w = readWord(state, bank);
    if (depth > maxNesting) return 0;
    switch (w) {
    case SCRIPT_REGA: return static_cast<uint16_t>(state->a);
    case SCRIPT_REGB: return static_cast<uint16_t>(state->b);
    case SCRIPT_REGC: return static_cast<uint16_t>(state->c);
    case SCRIPT_ISCONTEST: return static_cast<uint16_t>(ask(hooks.isContest) ? 1 : 0);
    case SCRIPT_STADIUMKIND: return static_cast<uint16_t>(ask(hooks.stadiumKind) ? 1 : 0);
    case SCRIPT_BALLLOOSE: return static_cast<uint16_t>(ask(hooks.ballLoose) ? 1 : 0);
    case SCRIPT_BATTERLEFT: return static_cast<uint16_t>(ask(hooks.batterLeft) ? 1 : 0);
    case SCRIPT_LASTCAMERA: return static_cast<uint16_t>(ask(hooks.lastCamera));
    case SCRIPT_ISTARGETCONTEST: return static_cast<uint16_t>(ask(hooks.isTargetContest) ? 1 : 0);
    case SCRIPT_DIRECTORREG: {
        const int x = static_cast<int16_t>(evalOperand(state, bank, depth + 1));
        return static_cast<uint16_t>(hooks.directorRegister ? hooks.directorRegister(x) : 0);
    }
    case SCRIPT_ADD:
    case SCRIPT_SUB:
    case SCRIPT_RANDOM: {
        const int x = static_cast<int16_t>(evalOperand(state, bank, depth + 1));
        // Must stay a separate statement after x, since both reads move the position and may draw
        // random numbers.
        const int y = static_cast<int16_t>(evalOperand(state, bank, depth + 1));
        if (w == SCRIPT_ADD) return static_cast<uint16_t>(x + y);
        if (w == SCRIPT_SUB) return static_cast<uint16_t>(x - y);
        return static_cast<uint16_t>(SCRIPT_RandomRange(bank, x, y));
    }
    default: return w;
    }
}

bool conditionHolds(uint16_t prefix, ScriptState* state, const ScriptBank* bank) {
    const uint16_t x = evalOperand(state, bank, 0);
    switch (prefix) {
    // The bound is inclusive: 30 holds for draws 0 to 30, 99 always holds and a negative value
    // never does.
    case SCRIPT_IFCHANCE: return SCRIPT_RandomRange(bank, 0, 99) <= static_cast<int16_t>(x);
    case SCRIPT_IFNONZERO: return x != 0;
    case SCRIPT_IFZERO: return x == 0;
    default: break;
    }
    // Only the two-operand comparisons get here; reading a second operand for the others would
    // swallow the start of the statement.
    const uint16_t y = evalOperand(state, bank, 0);
    return prefix == SCRIPT_IFEQUAL ? x == y : x != y;
}

uint16_t fetch(ScriptState* state, uint16_t* operands, const ScriptBank* bank, int depth) {
    for (;;) {
        const uint16_t w = readWord(state, bank);
        if (!isPrefix(w)) {
            const int n = statementOperands(w, bank);
            for (int i = 0; i < n; ++i) operands[i] = evalOperand(state, bank, 0);
            return w;
        }
        // Conditions chain: a statement behind two of them is returned only when both hold.
        if (conditionHolds(w, state, bank)) continue;
        // A failed condition still reads the whole next statement, so the draws
        // inside it advance the generator exactly as when it runs.
        uint16_t dropped[SCRIPT_MAXOPERANDS];
        if (depth >= maxNesting) return SCRIPT_END;
        fetch(state, dropped, bank, depth + 1);
    }
}

}  // namespace

void SCRIPT_SetHooks(const SCRIPT_Hooks* h) { hooks = h ? *h : SCRIPT_Hooks{}; }

void SCRIPT_InitBank(ScriptBank* bank, const uint16_t* words, uint32_t wordCount, const char* name,
                     const uint8_t* operandCounts, uint16_t commandCount) {
    bank->name = name;
    bank->operandCounts = operandCounts;
    // Without an operand table the count is 0, so statementOperands never indexes the null
    // pointer.
    bank->commandCount = operandCounts ? commandCount : 0;
    bank->draw = (name && std::strcmp(name, "AUTOREPLAY") == 0) ? MATCH_Rand15 : APP_Rand;
    SCRIPT_IndexLabels(bank, words, wordCount);
}

// A script starts after each separator and two separators in a row end the list. The words 5,
// separator, 7, 9, separator, separator give labels 0 and 2. The limit of 255 keeps the count
// within scriptCount's eight bits.
void SCRIPT_IndexLabels(ScriptBank* bank, const uint16_t* words, uint32_t wordCount) {
    bank->words = words;
    bank->wordCount = words ? wordCount : 0;
    bank->firstLabel = labelFill;
    uint16_t previous = SCRIPT_SEPARATOR;
    int count = 0;
    // The table is shared by every bank; a bank that would overflow it keeps the
    // labels that fit.
    for (uint32_t i = 0; i < bank->wordCount && count < 255 && labelFill < SCRIPT_MAXLABELS; ++i) {
        const uint16_t w = words[i];
        if (previous == SCRIPT_SEPARATOR) {
            if (w == SCRIPT_SEPARATOR) break;
            labels[labelFill++] = i;
            ++count;
        }
        previous = w;
    }
    bank->scriptCount = static_cast<uint8_t>(count);
}

// Gives back the labels from count on; a bank whose entries lay there must be indexed again before
// its scripts are started.
void SCRIPT_TruncateLabels(int count) {
    if (count >= 0 && count < labelFill) labelFill = static_cast<int16_t>(count);
}
int SCRIPT_LabelCount() { return labelFill; }

void SCRIPT_SetIdle(ScriptState* state) {
    state->pos = SCRIPT_IDLEPOS;
    state->ready = 1;
}

// Labels count from 1 and 0 means no jump: with firstLabel 10, label 3 reads labels[12]. A label
// past the bank's last script makes the state idle.
void SCRIPT_DoPendingJump(ScriptState* state, const ScriptBank* bank) {
    const int n = state->pending;
    if (n == 0) return;
    state->pending = 0;
    if (n <= bank->scriptCount) {
        state->pos = labels[bank->firstLabel + n - 1];
    } else {
        SCRIPT_SetIdle(state);
    }
}

// Only the low eight bits of the label count, and label 0 leaves the position as it is.
void SCRIPT_Start(ScriptState* state, const ScriptBank* bank, int label) {
    state->pending = static_cast<uint8_t>(label);
    SCRIPT_DoPendingJump(state, bank);
}

// Register c keeps its value; a bank without scripts leaves the state idle.
void SCRIPT_Reset(ScriptState* state, const ScriptBank* bank) {
    state->a = 0;
    state->b = 0;
    state->ready = 1;
    SCRIPT_Start(state, bank, 1);
}

void SCRIPT_SetRegsAB(ScriptState* state, int a, int b) {
    state->a = static_cast<int16_t>(a);
    state->b = static_cast<int16_t>(b);
}

void SCRIPT_SetRegC(ScriptState* state, int c) { state->c = static_cast<int16_t>(c); }

uint16_t SCRIPT_Fetch(ScriptState* state, uint16_t* operands, const ScriptBank* bank) {
    return fetch(state, operands, bank, 0);
}

uint16_t SCRIPT_EvalOperand(ScriptState* state, const ScriptBank* bank) {
    return evalOperand(state, bank, 0);
}

int SCRIPT_RandomRange(const ScriptBank* bank, int lo, int hi) {
    // Equal bounds take no draw, so the generator does not advance.
    if (lo == hi) return lo;
    const uint32_t r = static_cast<uint32_t>(bank->draw ? bank->draw() : APP_Rand());
    const uint32_t span = static_cast<uint32_t>(hi - lo + 1);
    // hi one below lo leaves an empty range: the draw is still taken, lo is the answer.
    if (span == 0) return lo;
    // For 3 to 7 the span is 5, so a draw of 12 gives 3 + 2 = 5.
    return lo + static_cast<int>(r % span);
}

uint16_t SCRIPT_Step(ScriptState* state, const ScriptBank* bank, uint16_t* operands) {
    // Operands of control words land here, so the caller's array is written only when a command is
    // returned.
    uint16_t ops[SCRIPT_MAXOPERANDS];
    for (;;) {
        SCRIPT_DoPendingJump(state, bank);
        const uint16_t w = fetch(state, ops, bank, 0);
        if (w < 0x8000) {
            const int n = statementOperands(w, bank);
            for (int i = 0; i < n; ++i) operands[i] = ops[i];
            return w;
        }
        switch (w) {
        case SCRIPT_END:
        // Going idle makes every further step return SCRIPT_END until a new script is started.
        case SCRIPT_SEPARATOR: SCRIPT_SetIdle(state); return w;
        case SCRIPT_SWAPAB: {
            const int16_t t = state->a;
            state->a = state->b;
            state->b = t;
            break;
        }
        case SCRIPT_SETA: state->a = static_cast<int16_t>(ops[0]); break;
        case SCRIPT_SETB: state->b = static_cast<int16_t>(ops[0]); break;
        case SCRIPT_SETC: state->c = static_cast<int16_t>(ops[0]); break;
        case SCRIPT_READY: state->ready = 1; break;
        case SCRIPT_UNREADY: state->ready = 0; break;
        case SCRIPT_GOTO:
            state->ready = 1;
            SCRIPT_Start(state, bank, ops[0] & 0xFF);
            break;
        case SCRIPT_NOP: break;
        // The loop goes on from the idle script, so the caller receives SCRIPT_END instead of the
        // unknown word.
        default: SCRIPT_SetIdle(state); break;
        }
    }
}
