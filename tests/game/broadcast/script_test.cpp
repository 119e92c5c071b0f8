/*
 * Drives the broadcast script interpreter with small hand-written word lists and compares what
 * comes back with expected command traces. A test loads words through the fixture, which registers
 * them as a bank and resets the state to the bank's first script. SCRIPT_Step then runs statements
 * until a command is due and leaves its evaluated operands in ops. Registers, jumps, conditions,
 * host hooks and the two random generators are observed through the commands that come out. Labels
 * go into a table shared between banks, so the fixture gives back at the end what its banks added.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/broadcast/script.h"
#include "game/match/random.h"
#include "game/shell/apprand.h"

namespace {

constexpr uint16_t S = SCRIPT_SEPARATOR;
// Operand counts of commands 0 to 3: command 3 takes four. trace() indexes this table with the
// command, so a test script may use no command above 3.
constexpr uint8_t counts[4] = {0, 1, 2, 4};

struct Script : ::testing::Test {
    int keep = 0;
    ScriptBank bank{};
    ScriptState st{};
    // Keeps the loaded words alive while the bank is stepped, since SCRIPT_InitBank is handed a
    // pointer to them.
    std::vector<uint16_t> words;
    uint16_t ops[SCRIPT_MAXOPERANDS]{};
    void SetUp() override { keep = SCRIPT_LabelCount(); }
    void TearDown() override {
        // Cuts the shared table back to its size before the test, so labels do not pile up from
        // one test to the next.
        SCRIPT_TruncateLabels(keep);
        SCRIPT_SetHooks(nullptr);
    }
    void load(std::vector<uint16_t> w, const char* name = "TEST") {
        words = std::move(w);
        SCRIPT_InitBank(&bank, words.data(), static_cast<uint32_t>(words.size()), name, counts, 4);
        SCRIPT_Reset(&st, &bank);
    }
    uint16_t step() { return SCRIPT_Step(&st, &bank, ops); }
};

// The command trace of a script until it ends: command, then its operands.
std::vector<int> trace(ScriptState* st, const ScriptBank* bank, int limit = 50) {
    std::vector<int> out;
    uint16_t ops[SCRIPT_MAXOPERANDS];
    for (int i = 0; i < limit; ++i) {
        const uint16_t w = SCRIPT_Step(st, bank, ops);
        out.push_back(w);
        // SCRIPT_END and the separator both lie at or above 0x8000 and close the trace. The word
        // is recorded first, so the expected lists end with it.
        if (w >= 0x8000) break;
        for (int k = 0; k < counts[w]; ++k) out.push_back(static_cast<int16_t>(ops[k]));
    }
    return out;
}

}  // namespace

TEST_F(Script, ABankThatStartsWithASeparatorHasNoScripts) {
    load({S, 1, 5, S, S});
    EXPECT_EQ(bank.scriptCount, 0);
    SCRIPT_Start(&st, &bank, 1);
    EXPECT_EQ(step(), SCRIPT_END);
    EXPECT_EQ(st.ready, 1);
}

TEST_F(Script, CommandsComeBackWithEvaluatedOperands) {
    // With A at 7, the second operand of command 2 is -1 + (13 - 4) = 8, as operators stand before
    // their arguments and nest. A separator closes the script whose label its comment names.
    load({1, 5, SCRIPT_SETA, 7, 2, SCRIPT_REGA, SCRIPT_ADD, 0xFFFF, SCRIPT_SUB, 13, 4, SCRIPT_END,
          S,     // label 1
          0, S,  // label 2
          S});
    EXPECT_EQ(bank.scriptCount, 2);
    EXPECT_EQ(trace(&st, &bank), (std::vector<int>{1, 5, 2, 7, 8, SCRIPT_END}));
    EXPECT_EQ(step(), SCRIPT_END);  // stays ended until a label is started
    EXPECT_EQ(step(), SCRIPT_END);
    SCRIPT_Start(&st, &bank, 2);
    EXPECT_EQ(trace(&st, &bank), (std::vector<int>{0, S}));
    EXPECT_EQ(step(), SCRIPT_END);
}

TEST_F(Script, RegistersReadyFlagAndGotos) {
    load({SCRIPT_SETA,
          1,
          SCRIPT_SETB,
          2,
          SCRIPT_SETC,
          3,
          SCRIPT_SWAPAB,
          3,
          SCRIPT_REGA,
          SCRIPT_REGB,
          SCRIPT_REGC,
          0,
          SCRIPT_NOP,
          1111,
          SCRIPT_UNREADY,
          0,
          SCRIPT_GOTO,
          0,
          0,
          SCRIPT_GOTO,
          2,
          S,  // label 1
          SCRIPT_READY,
          1,
          9,
          SCRIPT_GOTO,
          7,
          1,
          10,
          S,  // label 2
          S});
    uint16_t w = step();
    EXPECT_EQ(w, 3);
    EXPECT_EQ(ops[0], 2);
    EXPECT_EQ(ops[1], 1);
    EXPECT_EQ(ops[2], 3);
    EXPECT_EQ(step(), 0);
    // SCRIPT_UNREADY holds for the command it precedes: the next step leaves the flag at 1
    // although no SCRIPT_READY has run.
    EXPECT_EQ(st.ready, 0);
    EXPECT_EQ(step(), 0);  // a goto to label 0 goes on after it
    EXPECT_EQ(st.ready, 1);
    EXPECT_EQ(step(), 1);  // label 2
    EXPECT_EQ(ops[0], 9);
    EXPECT_EQ(step(), SCRIPT_END);  // label 7 does not exist: idle
}

TEST_F(Script, FailedConditionsDropTheWholeNextStatement) {
    // A statement is dropped with all its operands. In the second case the dropped statement is
    // itself a condition, and the words 1, 1 it guards go with it, leaving 1, 2.
    struct Case {
        std::vector<uint16_t> words;
        std::vector<int> trace;
    } cases[] = {
        {{SCRIPT_IFNONZERO, 0, SCRIPT_END, 1, 4, S, S}, {1, 4, S}},
        {{SCRIPT_IFNONZERO, 0, SCRIPT_IFZERO, 0, 1, 1, 1, 2, S, S}, {1, 2, S}},
        {{SCRIPT_IFZERO, 0, SCRIPT_IFNONZERO, 5, 1, 1, 1, 2, S, S}, {1, 1, 1, 2, S}},
        {{SCRIPT_IFEQUAL, 3, 3, 1, 1, SCRIPT_IFEQUAL, 3, 4, 1, 2, S, S}, {1, 1, S}},
        {{SCRIPT_IFDIFFER, 3, 4, 1, 1, SCRIPT_IFDIFFER, 3, 3, 1, 2, S, S}, {1, 1, S}},
        {{SCRIPT_IFNONZERO, 0, SCRIPT_GOTO, 2, 1, 3, S, 1, 4, S, S}, {1, 3, S}},
        {{SCRIPT_ADD, 1, 1, 1, 5, S, S}, {SCRIPT_END}},  // an operand operator as a statement ends the script
    };
    for (const Case& c : cases) {
        load(c.words);
        EXPECT_EQ(trace(&st, &bank), c.trace);
        SCRIPT_TruncateLabels(keep);
    }
}

TEST_F(Script, HostQueriesAnswerThroughTheHooks) {
    SCRIPT_Hooks h{};
    h.isContest = [] { return 1; };
    h.stadiumKind = [] { return 5; };
    h.ballLoose = [] { return 0; };
    h.lastCamera = [] { return 42; };
    h.directorRegister = [](int x) { return x * 2; };
    SCRIPT_SetHooks(&h);
    // 0xFFEC is -20, which directorRegister doubles to -40. The stadiumKind hook answers 5 yet the
    // script reads 1, so that operand is not the hook's raw answer. The operators given no answer
    // here, and register A after a reset, read 0.
    load({3, SCRIPT_ISCONTEST, SCRIPT_STADIUMKIND, SCRIPT_LASTCAMERA, SCRIPT_DIRECTORREG, 0xFFEC, 3,
          SCRIPT_BALLLOOSE, SCRIPT_BATTERLEFT, SCRIPT_ISTARGETCONTEST, SCRIPT_REGA, S, S});
    EXPECT_EQ(trace(&st, &bank), (std::vector<int>{3, 1, 1, 42, -40, 3, 0, 0, 0, 0, S}));
}

TEST_F(Script, ChanceZeroRunsOnlyOnADrawOfZero) {
    load({SCRIPT_IFCHANCE, 0, 1, 1, 1, 2, S, S});
    APP_Srand(12345);
    std::vector<int> expected;
    // Repeats the application generator's sequence beside it. The script must take one draw per
    // run, or the two sequences part and later comparisons fail.
    uint32_t replica = 12345;
    auto draw = [&] {
        replica = replica * 214013u + 2531011u;
        return static_cast<int>((replica >> 16) & 0x7FFF);
    };
    int runs = 0;
    for (int i = 0; i < 2000; ++i) {
        SCRIPT_Start(&st, &bank, 1);
        const bool due = draw() % 100 == 0;
        const auto t = trace(&st, &bank);
        runs += t[0] == 1 && t[1] == 1;
        ASSERT_EQ(t[0] == 1 && t[1] == 1, due) << i;
    }
    // One chance in 100 over 2000 runs gives about 20 hits.
    EXPECT_GT(runs, 5);
    EXPECT_LT(runs, 60);
}

TEST_F(Script, TheDirectorBankDrawsFromTheMatchGeneratorEvenInDroppedStatements) {
    load(
        {SCRIPT_IFNONZERO, 0, 1, SCRIPT_RANDOM, 1, 10, 1, SCRIPT_RANDOM, 1, 10, 1, SCRIPT_RANDOM, 4, 4, S, S},
        "AUTOREPLAY");
    uint32_t seed[6] = {1, 2, 3, 4, 5, 6};
    MATCH_RandomSetState(seed);
    MATCH_Rand15();  // the dropped statement's draw
    const int expected = 1 + MATCH_Rand15() % 10;
    MATCH_RandomSetState(seed);
    APP_Srand(99);
    const int appFirst = APP_Rand();
    APP_Srand(99);
    EXPECT_EQ(trace(&st, &bank), (std::vector<int>{1, expected, 1, 4, S}));
    EXPECT_EQ(APP_Rand(), appFirst);  // the presentation generator was not touched
    // Two draws in all: the dropped range and the kept 1 to 10. The range 4 to 4 has one possible
    // answer and takes none.
    uint32_t after[6], replica[6];
    MATCH_RandomGetState(after);
    MATCH_RandomSetState(seed);
    MATCH_Rand15();
    MATCH_Rand15();
    MATCH_RandomGetState(replica);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(after[i], replica[i]);
}

TEST_F(Script, AGotoToARandomLabelAndTwoRunsGiveTheSameTrace) {
    load({SCRIPT_GOTO,
          SCRIPT_RANDOM,
          2,
          4,
          S,  // label 1
          1,
          20,
          SCRIPT_IFCHANCE,
          50,
          1,
          21,
          SCRIPT_GOTO,
          1,
          S,  // label 2
          1,
          30,
          SCRIPT_GOTO,
          1,
          S,  // label 3
          1,
          40,
          SCRIPT_SETA,
          SCRIPT_RANDOM,
          0,
          99,
          1,
          SCRIPT_REGA,
          S,  // label 4
          S},
         "AUTOREPLAY");
    const uint32_t seed[6] = {7, 7, 7, 7, 7, 7};
    auto run = [&] {
        MATCH_RandomSetState(seed);
        SCRIPT_Reset(&st, &bank);
        return trace(&st, &bank, 400);
    };
    const auto first = run();
    const auto second = run();
    EXPECT_EQ(first, second);
    // Maps 20 and 21 to flag 0, 30 to 1 and 40 to 2. The seed has to lead through labels 2 and 3
    // before label 4 ends the run.
    bool saw[3] = {};
    for (size_t i = 0; i + 1 < first.size(); ++i)
        if (first[i] == 1 && first[i + 1] >= 20 && first[i + 1] <= 40) saw[first[i + 1] / 10 - 2] = true;
    EXPECT_TRUE(saw[0] && saw[1] && saw[2]);
}

TEST_F(Script, RandomRangesStayInsideTheirBounds) {
    load({S, S});
    APP_Srand(5);
    for (int i = 0; i < 500; ++i) {
        const int v = SCRIPT_RandomRange(&bank, -3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
    }
    EXPECT_EQ(SCRIPT_RandomRange(&bank, 9, 9), 9);
    EXPECT_EQ(SCRIPT_RandomRange(&bank, 9, 8), 9);  // an empty range answers its low end
}

TEST_F(Script, TheSharedLabelTableNeverOverflows) {
    std::vector<uint16_t> many;
    for (int i = 0; i < 150; ++i) many.insert(many.end(), {0, S});
    many.push_back(S);
    load(many);
    EXPECT_EQ(SCRIPT_LabelCount(), SCRIPT_MAXLABELS);
    // The 150 scripts fill the table, so the bank keeps as many as fit beside the labels already
    // held, and the last one kept still runs.
    EXPECT_EQ(bank.scriptCount, SCRIPT_MAXLABELS - keep);
    SCRIPT_Start(&st, &bank, bank.scriptCount);
    EXPECT_EQ(step(), 0);
}
