/*
 * Checks which clips the PBP_* commentary routines choose, working from clip numbers and never
 * from sound. The fixture builds a small match, an offset table with a known offset for each clip
 * and a silent stream. A test seeds the random generator, calls a routine and turns the offsets in
 * the speech queue back into clip numbers. Random picks are tested either by running many seeds
 * and comparing the set of clips heard, or by counting draws against a tolerance. The last two
 * tests go one level up, to the PLAY_* routines, and look at the priorities of the queued lines
 * instead of their clips.
 */
#include "game/broadcast/phrases.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/broadcast/pbpquery.h"
#include "game/broadcast/phraseclips.h"
#include "game/broadcast/speech.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/matchstate.h"
#include "game/match/playtalk.h"
#include "game/shell/apprand.h"
#include "game/shell/datadirs.h"
#include "platform/files/hostfs.h"
#include "tests/support/settingswriter.h"
#include "tests/support/speechfiles.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

namespace {

// Global because the lambdas in the stream table capture nothing and can reach only objects like
// this one. SetUp empties it, so offsets from one test do not show up in the next.
std::vector<int32_t> played;  // offsets the stream was asked to play

const SpeechStream fakeStream = {
    [] {},
    [] {},
    [] {},
    [](int32_t offset) { played.push_back(offset); },
    [] {},
    [](int32_t) {},
    [](int32_t, int32_t) {},
    [] { return 1; },
};

// Twice the clips the library may use, so that a clip past its range would still be heard.
constexpr int32_t TABLE_CLIPS = 2 * PBP_CLIPS;
constexpr int32_t PAUSE_OFFSET = INT32_MIN;  // clip 0 opens the second archive

// Clip 0 opens the second archive; clip k lies at k x 256 of the first.
std::vector<uint32_t> entries() {
    // The table starts zeroed, and entry 0 is written apart from the loop because it belongs to
    // the other archive. Each remaining clip gets an offset of its own, which is what lets clipOf
    // turn an offset back into one clip number.
    std::vector<uint32_t> e(TABLE_CLIPS);
    e[0] = speechfiles::entry(1, 0);
    for (int32_t k = 1; k < TABLE_CLIPS; ++k) e[k] = speechfiles::entry(0, static_cast<uint32_t>(k) * 256);
    return e;
}

// Inverse of entries(): clip 380 lies at 97,280, and 97,280 / 256 is 380 again. The pause has to
// be tested first, because INT32_MIN / 256 would give -8,388,608 instead of clip 0.
int32_t clipOf(int32_t offset) { return offset == PAUSE_OFFSET ? 0 : offset / 256; }

using Clips = std::vector<int32_t>;

// Both ids follow the numbering in matchWithPlayers: 100 + 25 x 0 + 1 for the home side and 100 +
// 25 x 1 + 1 for the visitors. Changing that formula means changing these two as well.
constexpr int32_t PITCHER_ID = 101;  // home slot 1
constexpr int32_t BATTER_ID = 126;   // visitors' slot 1

// Fixture that gives every test the same start: fresh files, a seeded generator, empty phrase
// histories and an open speech system on the fake stream. Its helpers come in two kinds: those
// that alter the match (batterGame, pitcherGameAgainst, created) and those that run a call and
// read the queue back (line, queued).
class Phrases : public ::testing::Test {
  protected:
    // The order matters. The settings file must exist before APP_InitDataDirs reads the
    // directories from it, and the offset table must be on disk before the speech system is
    // opened. The fake stream and the enabled flag are also put in place before SPEECH_Open, so
    // that opening already works with them.
    void SetUp() override {
        test_heap_up();
        hostfs_cleardrives();
        ASSERT_TRUE(write_settings_file(dir_.file("ballyard.ini"), {{"Install Dir", dir_.file("inst")},
                                                                    {"CD Drive", dir_.file("inst")}}));
        ASSERT_TRUE(speechfiles::writeoffsettable(dir_.file("inst"), speechfiles::offsettable(entries())));
        ASSERT_EQ(APP_InitDataDirs(), 1);
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        matchWithPlayers();
        SETTINGS_Reset();
        // The volumes are set after SETTINGS_Reset, which would otherwise overwrite them.
        SETTINGS_block.announcerVolume = 0x10000;
        SETTINGS_block.crowdVolume = 0x10000;
        PBP_ResetForTest();
        PBP_ClearPhraseHistories();
        // A fixed seed makes tests that never seed the generator themselves repeatable from run to
        // run.
        APP_Srand(1);
        played.clear();
        SPEECH_SetStreamForTest(&fakeStream);
        APP_SetSpeechEnabledForTest(1);
        SPEECH_Open();
    }
    // Undoes SetUp roughly in reverse: speech is closed while its stream and files are still
    // there, and only then are the file system and the drive list taken down.
    void TearDown() override {
        SPEECH_Close();
        APP_SetSpeechEnabledForTest(0);
        SPEECH_SetStreamForTest(nullptr);
        FILESYS_shutdown();
        FILE_closeall();
        hostfs_cleardrives();
    }

    // Home fields on slots 0..9 (slot = position), visitors on 10..19; ids 100 + 25 x side + slot.
    static void matchWithPlayers() {
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        MATCH_BindState();
        MatchState& m = MATCH_state;
        // Filling with 0xFF bytes sets every pitcher index to all ones, so no slot has a pitcher
        // entry until the two assignments at the end give slot 1 of each side entry 0 or 1.
        std::memset(m.pitcherIndex, 0xFF, sizeof m.pitcherIndex);
        m.rosterCounts[0] = m.rosterCounts[1] = 25;
        m.teams[0] = 12;
        m.teams[1] = 30;
        m.inning = 1;
        m.tickCounter = 1000;
        for (int32_t i = 0; i < MATCH_ACTOR_COUNT; ++i) {
            const int32_t side = i / 10, slot = i % 10;
            // The side goes in from bit 8 and the slot from bit 3. Actor 11, for example, is side
            // 1, slot 1, and gets 0x108.
            m.actors[i].flags = (static_cast<uint32_t>(side) << 8) | (static_cast<uint32_t>(slot) << 3);
            m.actors[i].position = static_cast<uint8_t>(slot);
        }
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t slot = 0; slot < 25; ++slot)
                m.photoIds[side][slot] = static_cast<uint16_t>(100 + 25 * side + slot);
        // These numbers count actors from one: 12 is actor 11 (visitors' slot 1, id 126) and 2 is
        // actor 1 (home slot 1, id 101). They have to agree with BATTER_ID and PITCHER_ID, since
        // some lines take the player from the match and others from the id passed in.
        m.batter = 12;
        m.pitcher = 2;
        m.pitcherIndex[0][1] = 0;
        m.pitcherIndex[1][1] = 1;
    }

    // The match's statistics of the batter (visitors' slot 1) and the pitcher (home slot 1).
    static void batterGame(int32_t field, int32_t value) {
        // Writes into the record of the current match. The tests use field 1 for at-bats and field
        // 2 for hits.
        STATS_SetBattingRecordField(STATS_BatterRecord(STATS_BatterEntry(1, 1), 1), field,
                                    static_cast<uint32_t>(value), 0);
    }
    static void pitcherGameAgainst(int32_t field, int32_t value) {
        // Same for the pitcher; field 14 is used for strikeouts. This relies on pitcherIndex
        // giving home slot 1 an entry.
        STATS_SetPitchingRecordField(STATS_PitcherRecord(STATS_PitcherEntry(0, 1), 1), field,
                                     static_cast<uint32_t>(value), 15);
    }

    // A created player with the name at visitors' slot 7 (position 7).
    static void created(int32_t id, const char* name) {
        MATCH_state.photoIds[1][7] = static_cast<uint16_t>(id);
        // The whole 32-byte name is cleared first and at most 31 characters are copied, so the
        // name stays terminated and nothing of a longer earlier name is left behind it.
        std::memset(MATCH_state.names[1][7], 0, 32);
        std::strncpy(MATCH_state.names[1][7], name, 31);
    }

    // The clips of the utterances the call queued, in order, without their end marks.
    template <typename F>
    static Clips line(F&& call) {
        // Stopping everything first means the result holds only what this call queued. The call
        // must close its own line: a PBP_Say* routine does so, while a PBP_Queue* routine needs
        // SPEECH_EndUtterance after it inside the lambda.
        SPEECH_StopAll();
        SPEECH_SetPriority(10);
        call();
        return queued();
    }
    static Clips queued() {
        // Walks the used entries and drops the end marks, so several utterances run together into
        // one list. Pauses are kept and appear as clip 0, which makes a line of only a pause {0}
        // and a silent one {}.
        const SpeechQueue& q = SPEECH_Queue();
        Clips clips;
        for (int32_t i = 0; i < q.used; ++i)
            if (q.offset[i] != SPEECH_END) clips.push_back(clipOf(q.offset[i]));
        return clips;
    }

    // Declaration order matters: the working directory and the settings path are both built from
    // dir_. Members are destroyed in reverse, so the working directory is restored before the
    // temporary directory goes away.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
    ScopedSettingsFile settings_file_{dir_.file("ballyard.ini")};
};

// Ties the two tables together by name and checks that a lookup returns the very entry it was
// asked for, which a second entry of the same name would break.
TEST_F(Phrases, TheWrapperTableListsEveryLineOnceWithItsPicker) {
    std::set<std::string> names;
    for (const PbpRoutine& r : PBP_Routines) names.insert(r.name);
    EXPECT_EQ(names.size(), 340u);
    for (const PbpWrapper& w : PBP_Wrappers) {
        // Drops the seven characters of "PBP_Say", so PBP_SayScore leaves "Score" and must be
        // matched by a routine named PBP_QueueScore.
        const std::string line = std::string(w.name).substr(7);
        EXPECT_TRUE(names.count("PBP_Queue" + line)) << w.name;
        EXPECT_EQ(PBP_FindWrapper(w.name), &w);
    }
    EXPECT_EQ(PBP_FindWrapper("PBP_SayScore")->args, 2);
    EXPECT_EQ(PBP_FindWrapper("PBP_SayPitchCall")->args, 11);
    // Only the Say names can be found here; the Queue name of an existing line is as unknown as an
    // invented one.
    EXPECT_EQ(PBP_FindWrapper("PBP_QueueScore"), nullptr);
    EXPECT_EQ(PBP_FindWrapper("PBP_SayNothing"), nullptr);
}

// Argument sets every line takes: small codes, the batter's and the pitcher's ids.
const std::vector<std::vector<int16_t>> ARGUMENT_SETS = {
    std::vector<int16_t>(16, 0),
    std::vector<int16_t>(16, 1),
    {BATTER_ID, PITCHER_ID, 0, 5, 1, 1, 1, 0, 0, 0, 10, 1, 1, 1, 1, 1},
    {BATTER_ID, PITCHER_ID, 2, 10, 1, 4, 2, 2, -1, 0, 30, 0, 0, 0, 0, 0},
    {2, 2, 3, 3, 0, 3, 3, 4, 1, 1, 1, 2, 2, 2, 2, 2},
};

// Runs every wrapper with 12 seeds and all argument sets, 60 calls for each. The sets are 16
// values long, so even the pitch call with its 11 arguments reads within them. What is said does
// not matter here, only that the clips stay in range and that the line is closed.
TEST_F(Phrases, EveryWrapperQueuesOnlyArchiveClipsAndClosesItsLine) {
    for (const PbpWrapper& w : PBP_Wrappers) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            for (const std::vector<int16_t>& args : ARGUMENT_SETS) {
                SCOPED_TRACE(std::string(w.name) + " seed " + std::to_string(seed));
                APP_Srand(seed);
                SPEECH_StopAll();
                SPEECH_SetPriority(10);
                w.call(args.data());
                for (int32_t clip : queued()) {
                    EXPECT_GE(clip, 0);
                    EXPECT_LT(clip, PBP_CLIPS);
                }
                // A marker line after the wrapper stands alone: the wrapper's line was closed.
                const int32_t before = SPEECH_Queue().used;
                SPEECH_SetPriority(10);
                SPEECH_QueueClip(7);
                SPEECH_EndUtterance();
                const SpeechQueue& q = SPEECH_Queue();
                // Two new entries are expected: the marker clip 7 and its end mark. The size is
                // asserted, not merely expected, because the next check indexes back from the end
                // of the queue.
                ASSERT_EQ(q.used, before + 2);
                EXPECT_EQ(clipOf(q.offset[q.used - 2]), 7);
            }
        }
    }
}

// Each case goes just past a limit or names something that has no line, and the answer must be
// silence, not a neighbouring clip. Twenty seeds are tried so that silence is not the luck of a
// single draw.
TEST_F(Phrases, ArgumentsOutsideAPickersRangeQueueNothing) {
    created(830, "Hank Marlow");
    // The lambdas capture nothing, so they convert to plain function pointers and the table can
    // hold them all under one type.
    const std::vector<std::pair<std::string, Clips (*)()>> cases = {
        {"pressure 4", [] { return line([] { PBP_SayLateInningPressure(4, 0); }); }},
        {"pressure -1", [] { return line([] { PBP_SayLateInningPressure(-1, 1); }); }},
        {"contest kind 3", [] { return line([] { PBP_SayDerbyShotResult(3); }); }},
        {"stadium 30", [] { return line([] { PBP_SayStadiumLine(30, 0); }); }},
        {"stadium line past its count", [] { return line([] { PBP_SayStadiumLine(0, 9); }); }},
        {"stadium without lines", [] { return line([] { PBP_SayStadiumLine(8, 0); }); }},
        {"hit kind 6", [] { return line([] { PBP_SayHitLocation(6, 0, 0, 0); }); }},
        {"zone 10", [] { return line([] { PBP_SayHitLocation(0, 10, 0, 0); }); }},
        {"foul zone -5", [] { return line([] { PBP_SayHitLocation(0, -5, 0, 0); }); }},
        {"bunt outcome 3", [] { return line([] { PBP_SayBuntOutcome(3); }); }},
        {"name form 3", [] { return line([] { PBP_SayPlayerName(BATTER_ID, 3, 1); }); }},
        {"name of no player", [] { return line([] { PBP_SayPlayerName(-1, 1, 1); }); }},
        {"batter up 850", [] { return line([] { PBP_SayBatterUp(850); }); }},
        {"silent pitch",
         [] { return line([] { PBP_SayPitchCall(BATTER_ID, PITCHER_ID, 0, 5, 1, 0, 0, 0, 0, 0, 10); }); }},
        {"count 1-1", [] { return line([] { PBP_SayCount(1, 1, 0); }); }},
        {"side 2",
         [] {
             return line([] {
                 PBP_QueueSideNote(2, 0, 0, 0);
                 SPEECH_EndUtterance();
             });
         }},
    };
    for (const auto& [what, run] : cases) {
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            APP_Srand(seed);
            EXPECT_EQ(run(), Clips{}) << what;
            // The closed empty line was not queued.
            EXPECT_EQ(SPEECH_Queue().used, 0) << what;
        }
    }
}

// Covers where a name's clip comes from: a block indexed by player id, a first name for a created
// player, or the player's position when neither applies. The blocks lie end to end. Tags start at
// 3,894, form 2 at 4,719 and form 1 at 5,544, 825 clips apart, so form 2 of id 824 is 5,543, right
// before form 1 of id 0.
TEST_F(Phrases, NamesSpeakTheirBlockTheFirstNameOrThePosition) {
    const int32_t hank = PBP_FindFirstName("hank");
    const int32_t ivy = PBP_FindFirstName("ivy");
    // The created names below need one first name from each table. The first table holds the
    // indices below PBP_FIRST_NAMES_A, and the second is counted from there, which is why its
    // clips subtract that constant.
    ASSERT_GE(hank, PBP_FIRST_NAMES_A);
    ASSERT_LT(ivy, PBP_FIRST_NAMES_A);
    struct Case {
        const char* what;
        const char* createdName;  // visitors' slot 7 holds player 830 with it
        int16_t id, form, mode;
        Clips said;
    };
    const Case cases[] = {
        {"form 2 of 824", nullptr, 824, 2, 1, {5543}},
        {"form 1 of 0", nullptr, 0, 1, 1, {5544}},
        {"form 1 of 824", nullptr, 824, 1, 1, {6368}},
        {"850 by position", nullptr, 850, 1, 1, {pbpclip::POSITIONS_FORM_1 + 1}},  // the batter's position
        {"created, second table",
         "Hank Marlow",
         830,
         1,
         1,
         {pbpclip::FORM1_FIRST_B + hank - PBP_FIRST_NAMES_A}},
        {"created, second table, form 2",
         "Hank Marlow",
         830,
         2,
         1,
         {pbpclip::FORM2_FIRST_B + hank - PBP_FIRST_NAMES_A}},
        {"created, first table", "Ivy Dell", 830, 2, 1, {pbpclip::FORM2_FIRST_A + ivy}},
        {"created, short name", "Abe", 830, 1, 1, {pbpclip::POSITIONS_FORM_1 + 7}},
        {"created, unknown first name", "Xerxes Stone", 830, 2, 1, {pbpclip::POSITIONS_FORM_2 + 7}},
    };
    for (const Case& c : cases) {
        // Id 830 is given a different name from case to case, so the routines' own state is reset
        // before each one. A null createdName leaves the match as it is.
        PBP_ResetForTest();
        if (c.createdName) created(830, c.createdName);
        EXPECT_EQ(line([&] { PBP_SayPlayerName(c.id, c.form, c.mode); }), c.said) << c.what;
    }
    created(830, "Hank Marlow");
    EXPECT_EQ(line([] {
                  PBP_QueuePlayerTagNamed(830);
                  SPEECH_EndUtterance();
              }),
              Clips{pbpclip::TAG_FIRST_B + hank - PBP_FIRST_NAMES_A});
    EXPECT_EQ(line([] {
                  PBP_QueuePlayerTagNamed(BATTER_ID);
                  SPEECH_EndUtterance();
              }),
              Clips{3894 + BATTER_ID});
    EXPECT_EQ(line([] {
                  PBP_QueuePlayerTag(BATTER_ID, 0);
                  SPEECH_EndUtterance();
              }).size(),
              1u);
    // The alternative names follow 6,369 + id, checked at both ends of the range: 1 gives 6,370
    // and 799 gives 7,168. Ids outside it, such as 0 and 800, share the single clip 7,146.
    EXPECT_EQ(line([] {
                  PBP_QueuePlayerNameAlt(1);
                  SPEECH_EndUtterance();
              }),
              Clips{6370});
    EXPECT_EQ(line([] {
                  PBP_QueuePlayerNameAlt(799);
                  SPEECH_EndUtterance();
              }),
              Clips{7168});
    for (int16_t id : {0, 800, 824})
        EXPECT_EQ(line([id] {
                      PBP_QueuePlayerNameAlt(id);
                      SPEECH_EndUtterance();
                  }),
                  Clips{7146})
            << id;
}

// Mode 1 always names the player, so for id 383 only the regular and the extra clip may turn up:
// 5,927 or 11,336 in form 1, and 5,102 or 11,337 in form 2. Mode 0 sometimes says the position
// instead.
TEST_F(Phrases, OnePlayerHasASecondClipInEachFormAndAFifthOfUnsetModesSpeakThePosition) {
    std::set<int32_t> form1, form2;
    int32_t positions = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        APP_Srand(seed);
        for (int32_t c : line([] { PBP_SayPlayerName(383, 1, 1); })) form1.insert(c);
        for (int32_t c : line([] { PBP_SayPlayerName(383, 2, 1); })) form2.insert(c);
        const Clips any = line([] { PBP_SayPlayerName(BATTER_ID, 1, 0); });
        ASSERT_EQ(any.size(), 1u);
        // Counts the draws that gave the batter's position, which is 1. A fifth of 200 is 40, and
        // the limits below leave room for chance on both sides.
        positions += any[0] == pbpclip::POSITIONS_FORM_1 + 1;
    }
    EXPECT_EQ(form1, (std::set<int32_t>{5544 + 383, 11336}));
    EXPECT_EQ(form2, (std::set<int32_t>{4719 + 383, 11337}));
    EXPECT_GT(positions, 20);
    EXPECT_LT(positions, 70);
}

// The score's line when its gate lets it speak (the first seed that does).
Clips spokenScore(int16_t a, int16_t b) {
    // Tries seeds until the score routine returns nonzero. With a chance of one in eleven, 999
    // silent seeds in a row would mean that the gate no longer opens.
    for (uint32_t seed = 1; seed < 1000; ++seed) {
        APP_Srand(seed);
        SPEECH_StopAll();
        SPEECH_SetPriority(9);
        if (PBP_SayScore(a, b) == 0) continue;
        const SpeechQueue& q = SPEECH_Queue();
        Clips clips;
        for (int32_t i = 0; i < q.used; ++i)
            if (q.offset[i] != SPEECH_END) clips.push_back(clipOf(q.offset[i]));
        return clips;
    }
    // No clip has a negative number, so this result matches none of the expected lines and the
    // comparison fails visibly.
    return {-1};
}

// Ties use 3,625 + runs, so 5-5 is 3,630. 12-12 is held at 3,636, because 3,637 already belongs to
// the first unequal pair, 2-1. A pair with a zero or with more than ten runs has no clip and
// leaves only the pause.
TEST_F(Phrases, TheScoreSpeaksOneTimeInElevenAndNamesEachPair) {
    EXPECT_EQ(spokenScore(5, 5), (Clips{0, 3630, 0}));
    EXPECT_EQ(spokenScore(12, 12), (Clips{0, 3636, 0}));
    EXPECT_EQ(spokenScore(0, 0), (Clips{0, 3625, 0}));
    EXPECT_EQ(spokenScore(3, 0), (Clips{0}));
    EXPECT_EQ(spokenScore(11, 4), (Clips{0}));
    // Numbers the pairs by the lower score and then the higher: 2-1 is 0, 10-1 is 8 and 3-2 is 9,
    // which is clip 3,646. The order of the two arguments must not matter. Ten scores give 45
    // pairs, which the check after the loop confirms.
    int32_t n = 0;
    for (int16_t lo = 1; lo <= 10; ++lo)
        for (int16_t hi = static_cast<int16_t>(lo + 1); hi <= 10; ++hi, ++n) {
            EXPECT_EQ(spokenScore(hi, lo), (Clips{0, 3637 + n})) << lo << "-" << hi;
            EXPECT_EQ(spokenScore(lo, hi), (Clips{0, 3637 + n})) << lo << "-" << hi;
        }
    EXPECT_EQ(n, 45);
    // One in eleven of 11,000 calls is 1,000 on average; the limits allow about 150 either way.
    // The sum counts lines because the routine answers 1 when it speaks.
    APP_Srand(5);
    int32_t spoken = 0;
    for (int32_t i = 0; i < 11000; ++i) spoken += PBP_QueueScore(2, 1);
    EXPECT_GT(spoken, 850);
    EXPECT_LT(spoken, 1150);
}

// Goes through all twelve counts. 3-1, 3-0 and 0-2 have one clip each, in that order in the list,
// and 3-2 chooses between the two after them. The other eight must stay silent with every seed.
TEST_F(Phrases, OnlyFourCountsAreSpoken) {
    std::set<int32_t> full;
    for (int16_t balls = 0; balls <= 3; ++balls)
        for (int16_t strikes = 0; strikes <= 2; ++strikes)
            for (uint32_t seed = 1; seed <= 30; ++seed) {
                APP_Srand(seed);
                const Clips said = line([=] { PBP_SayCount(balls, strikes, 0); });
                const int32_t c = pbpclip::COUNT_LIST;
                if (balls == 3 && strikes == 1)
                    EXPECT_EQ(said, Clips{c});
                else if (balls == 3 && strikes == 0)
                    EXPECT_EQ(said, Clips{c + 1});
                else if (balls == 0 && strikes == 2)
                    EXPECT_EQ(said, Clips{c + 2});
                else if (balls == 3 && strikes == 2)
                    full.insert(said.at(0));
                else
                    EXPECT_EQ(said, Clips{}) << balls << "-" << strikes;
            }
    EXPECT_EQ(full, (std::set<int32_t>{pbpclip::COUNT_LIST + 3, pbpclip::COUNT_LIST + 4}));
}

// These six lines share one two-way switch: whichever of them spoke last decides which of its two
// clips the next one says. Changing how often one of them flips the switch therefore changes what
// the others say.
TEST_F(Phrases, TheAlternatorRunsAcrossItsUsers) {
    struct User {
        const char* name;
        int32_t base;
        void (*say)();
    };
    const int32_t a = pbpclip::ALTERNATOR;
    const User users[] = {
        {"late score change", a, [] { PBP_SayLateScoreChange(0); }},
        {"game-ending catch", a + 2, [] { PBP_SayGameEndingCatch(0); }},
        {"crowd", a + 4, [] { PBP_SayCrowdReaction(0); }},
        {"late innings", a + 6, [] { PBP_SayLateInnings(0, 0, 0); }},
        {"deciding play", a + 8, [] { PBP_SayGameDecidingPlay(0); }},
        {"clutch", a + 10, [] { PBP_SayClutchChance(0); }},
    };
    // Where the switch starts is not assumed: -1 lets the first pick be either one, and from then
    // on each must be the opposite of the one before.
    int32_t expected = -1;
    for (int32_t round = 0; round < 4; ++round)
        for (const User& u : users) {
            // All six lines in a round get the same seed, so a pick that came from the random
            // generator would not keep alternating from one to the next.
            APP_Srand(static_cast<uint32_t>(round * 7 + 3));
            const Clips said = line(u.say);
            ASSERT_EQ(said.size(), 1u) << u.name;
            const int32_t pick = said[0] - u.base;
            ASSERT_TRUE(pick == 0 || pick == 1) << u.name;
            if (expected >= 0) {
                EXPECT_EQ(pick, expected) << u.name;
            }
            expected = 1 - pick;
        }
}

TEST_F(Phrases, FixedShapedLines) {
    // A plain bunt call says its clip alone; the last argument set to 1 adds the batter's name,
    // while phrase 0 of the list has the name after it even without that.
    const int32_t bunt = pbpclip::BUNT_LIST;
    EXPECT_EQ(line([] { PBP_SayHalfInningEnd(); }), Clips{380});
    EXPECT_EQ(line([] { PBP_SayOneRunGame(); }), Clips{11252});
    EXPECT_EQ(line([] { PBP_SayBallInPlay(); }), Clips{pbpclip::BALL_IN_PLAY});
    EXPECT_EQ(line([] { PBP_SayStadiumConditions(0, 0); }), Clips{0});
    EXPECT_EQ(line([] { PBP_SayStadiumLine(2, 11); }), (Clips{0, pbpclip::STADIUM_LINES + 2 * 16 + 11, 0}));
    EXPECT_EQ(line([] { PBP_SayBuntCall(0, 2, BATTER_ID, 0); }), Clips{bunt + 5});
    EXPECT_EQ(line([] { PBP_SayBuntCall(0, 2, BATTER_ID, 1); }), (Clips{bunt + 5, 5544 + BATTER_ID}));
    EXPECT_EQ(line([] { PBP_SayBuntCall(0, 9, BATTER_ID, 0); }), (Clips{bunt, 5544 + BATTER_ID}));
    EXPECT_EQ(line([] { PBP_SayBuntOutcome(0); }), Clips{bunt + 7});
    EXPECT_EQ(line([] { PBP_SayBuntOutcome(1); }), Clips{0});
    // With plain set, situations 1 and 2 share clip 11,303, so that block has three clips for four
    // situations.
    const struct {
        int16_t situation, plain;
        int32_t clip;
    } pressure[] = {{0, 0, 11240}, {1, 0, 11241}, {2, 0, 11242}, {3, 0, 11243},
                    {0, 1, 11302}, {1, 1, 11303}, {2, 1, 11303}, {3, 1, 11304}};
    for (const auto& p : pressure)
        EXPECT_EQ(line([&] { PBP_SayLateInningPressure(p.situation, p.plain); }), Clips{p.clip})
            << p.situation;
    for (int16_t n = 1; n <= 47; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "PBP_SaySurfaceLine%02d", n);
        // These wrappers are called with a null argument list, so they must not read any
        // arguments.
        const Clips said = line([&] { PBP_FindWrapper(name)->call(nullptr); });
        ASSERT_EQ(said.size(), 2u) << name;
        EXPECT_EQ(said[0], 0);
        EXPECT_GE(said[1], pbpclip::SURFACE + (n - 1) * 4) << name;
        EXPECT_LT(said[1], pbpclip::SURFACE + n * 4) << name;
    }
}

// 200 seeds are used so that every phrase of a set turns up. The sets are then compared for
// equality, which catches a missing phrase as well as a foreign one.
TEST_F(Phrases, BuntAndErrorPhrasesComeFromTheirOwnSets) {
    const std::set<int32_t> inPlay = {0, 1, 6, 9, 10, 11}, offered = {1, 8, 19, 20, 21};
    std::set<int32_t> seenInPlay, seenOffered, seenError, seenThrowing;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        APP_Srand(seed);
        Clips s = line([] { PBP_SayBuntCall(1, 0, BATTER_ID, 0); });
        const int32_t p = s.at(0) - pbpclip::BUNT_LIST;
        seenInPlay.insert(p);
        // Phrases 0 and 1 are completed by the batter's name, so they make two clips; the others
        // stand alone.
        EXPECT_EQ(s.size(), p <= 1 ? 2u : 1u);
        s = line([] { PBP_SayBuntCall(0, 0, BATTER_ID, 0); });
        seenOffered.insert(s.at(0) - pbpclip::BUNT_LIST);
        s = line([] { PBP_SayFieldingError(1, BATTER_ID, 0); });
        seenError.insert(s.at(0) - pbpclip::ERROR_LIST);
        // Among the error phrases it is 0 to 2 that are followed by the name. A throwing error,
        // with the last argument 1, leaves out phrase 7, and kind 3 uses only the first two
        // phrases.
        EXPECT_EQ(s.size(), s[0] - pbpclip::ERROR_LIST <= 2 ? 2u : 1u);
        s = line([] { PBP_SayFieldingError(1, BATTER_ID, 1); });
        seenThrowing.insert(s.at(0) - pbpclip::ERROR_LIST);
        s = line([] { PBP_SayFieldingError(3, BATTER_ID, 1); });
        EXPECT_LE(s.at(0) - pbpclip::ERROR_LIST, 1);
        EXPECT_EQ(s.size(), 2u);
    }
    EXPECT_EQ(seenInPlay, inPlay);
    EXPECT_EQ(seenOffered, offered);
    EXPECT_EQ(seenError, (std::set<int32_t>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(seenThrowing, (std::set<int32_t>{2, 3, 4, 5, 6}));
}

// The plain table has ten zones per kind, so kind 1, zone 0 is entry 10. Some pairs draw from a
// group of six alternatives instead: 1/3 from the first group, 1/7 from the second, 2/4 from the
// third. Negative zones are fouls, with groups of four clips. Kind 5 and zone 9 are the highest
// values accepted.
TEST_F(Phrases, HitLocationsUseTheirTable) {
    const int32_t l = pbpclip::HIT_LOCATION;
    const int32_t alt = pbpclip::HIT_LOCATION_ALT;
    const struct {
        int16_t kind, zone;
        int32_t low, high;  // the clip said lies in low..high
    } cases[] = {
        {0, 3, l + 3, l + 3},
        {1, 0, l + 10, l + 10},
        {1, 1, l + 1, l + 1},  // -1: the plain entry
        {1, 3, alt, alt + 5},
        {1, 7, alt + 6, alt + 11},
        {2, 4, alt + 12, alt + 17},
        {5, 9, 7404, 7404},
        {0, -1, pbpclip::HIT_LOCATION_FOUL, pbpclip::HIT_LOCATION_FOUL + 3},
        {3, -4, pbpclip::HIT_LOCATION_FOUL + 12, pbpclip::HIT_LOCATION_FOUL + 15},
    };
    for (const auto& c : cases)
        for (uint32_t seed = 1; seed <= 10; ++seed) {
            APP_Srand(seed);
            const Clips said = line([&] { PBP_SayHitLocation(c.kind, c.zone, 0, 0); });
            ASSERT_EQ(said.size(), 1u) << c.kind << "/" << c.zone;
            EXPECT_GE(said[0], c.low) << c.kind << "/" << c.zone;
            EXPECT_LE(said[0], c.high) << c.kind << "/" << c.zone;
        }
}

// The pitch call over many seeds: every clip it says, in order.
std::vector<Clips> pitchCalls(int16_t pitchType, int16_t balls, int16_t strikes, int16_t outcome) {
    // Returns one list per seed, 300 in all, so callers can check every line and also collect
    // which clips occur. The match statistics are read as they stand, so a caller sets them
    // beforehand.
    std::vector<Clips> lines;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        APP_Srand(seed);
        SPEECH_StopAll();
        SPEECH_SetPriority(8);
        PBP_QueuePitchCall(-BATTER_ID, PITCHER_ID, pitchType, 5, 1, balls, strikes, outcome, 0, 0, 10);
        // An utterance holds 14 clips: read the pending line through a long-line-safe count.
        SPEECH_EndUtterance();
        const SpeechQueue& q = SPEECH_Queue();
        Clips clips;
        for (int32_t i = 0; i < q.used; ++i)
            if (q.offset[i] != SPEECH_END) clips.push_back(clipOf(q.offset[i]));
        lines.push_back(clips);
    }
    return lines;
}

TEST_F(Phrases, PitchCallsSayTheCountTheWalksAndEndWithAPause) {
    // The count block 809 to 832 holds two sets of twelve clips, each ordered by balls x 3 +
    // strikes. 1-1 is therefore 813 in the first set and, with four added to the balls, 825 in the
    // second. Both must occur and no other.
    std::set<int32_t> counts, walks;
    for (const Clips& c : pitchCalls(0, 1, 1, 0)) {
        ASSERT_FALSE(c.empty());
        EXPECT_EQ(c.back(), 0);
        for (int32_t clip : c) {
            if (clip >= 809 && clip <= 832) counts.insert(clip);
            // With no at-bats yet the hits-for-at-bats index is out of its range.
            EXPECT_FALSE(clip >= 839 && clip <= 957) << clip;
        }
    }
    EXPECT_EQ(counts, (std::set<int32_t>{809 + 1 * 3 + 1, 809 + 5 * 3 + 1}));
    // Ball four with no walks before: 1,139 (with the pitcher's name) or 1,143.
    for (const Clips& c : pitchCalls(0, 4, 0, 0)) {
        EXPECT_EQ(c.back(), 0);
        for (size_t i = 0; i < c.size(); ++i) {
            if (c[i] < 1139 || c[i] > 1145) continue;
            walks.insert(c[i]);
            // Only the first of the two phrases leads into the pitcher's name; at() fails the test
            // if nothing comes after it.
            if (c[i] == 1139) {
                EXPECT_EQ(c.at(i + 1), 5544 + PITCHER_ID);
            }
        }
    }
    EXPECT_EQ(walks, (std::set<int32_t>{1139, 1143}));
    // Hit by the pitch: one phrase of each of its two groups, then the pause.
    for (const Clips& c : pitchCalls(0, 1, 1, 1)) {
        ASSERT_EQ(c.size(), 3u);
        EXPECT_GE(c[0], pbpclip::PITCH_CALL);
        EXPECT_LT(c[0], pbpclip::PITCH_CALL + 19);
        EXPECT_GE(c[1], pbpclip::PITCH_CALL + 19);
        EXPECT_LT(c[1], pbpclip::PITCH_CALL + 25);
        EXPECT_EQ(c[2], 0);
    }
    // Pitch type 8 has neither location nor count.
    for (const Clips& c : pitchCalls(8, 1, 1, 0))
        for (int32_t clip : c) EXPECT_FALSE(clip >= 393 && clip <= 832) << clip;
}

// Shows that the notes in a pitch call come from the match records: hits for at-bats from the
// batter's, and strikeouts from the pitcher's.
TEST_F(Phrases, PitchCallNotesFollowTheGamesStatistics) {
    // Two hits in four at-bats: index 2 - 11 x 12 / 2 - 4 + 119 = 51.
    batterGame(1, 4);
    batterGame(2, 2);
    int32_t hitsNotes = 0;
    for (const Clips& c : pitchCalls(0, 1, 1, 0))
        for (int32_t clip : c)
            if (clip >= 839 && clip <= 957) {
                // The index 51 is checked as clip 890. The note is optional in a call, so the test
                // asks only that it is heard at least once and never with another clip.
                EXPECT_EQ(clip, 839 + 51);
                ++hitsNotes;
            }
    EXPECT_GT(hitsNotes, 0);

    // Strike three: the strikeout count by the pitcher's strikeouts, with his name after it
    // but for the third phrase past twelve.
    const int32_t name = 5544 + PITCHER_ID;
    // From 2 to 12 strikeouts there is one phrase each, at K_COUNT + strikeouts - 2, so 9 gives
    // K_COUNT + 7. One strikeout chooses between two phrases and 13 among three.
    const struct {
        int32_t k;
        std::set<int32_t> phrases;
    } counts[] = {
        {1, {pbpclip::pitch::K_FIRST, pbpclip::pitch::K_FIRST + 1}},
        {2, {pbpclip::pitch::K_COUNT}},
        {9, {pbpclip::pitch::K_COUNT + 7}},
        {12, {pbpclip::pitch::K_COUNT + 10}},
        {13, {pbpclip::pitch::K_MANY, pbpclip::pitch::K_MANY + 1, pbpclip::pitch::K_MANY + 2}},
    };
    for (const auto& k : counts) {
        pitcherGameAgainst(14, k.k);
        std::set<int32_t> seen;
        for (const Clips& c : pitchCalls(0, 1, 3, 3))
            for (size_t i = 0; i < c.size(); ++i) {
                // Leaves out every clip that is not a strikeout count, so the rest of the call
                // does not get into the comparison.
                if (c[i] < pbpclip::pitch::K_FIRST || c[i] >= pbpclip::pitch::WALK_SITUATION) continue;
                seen.insert(c[i]);
                const bool named = c[i] != pbpclip::pitch::K_MANY + 2;
                EXPECT_EQ(i + 1 < c.size() && c[i + 1] == name, named) << k.k;
            }
        EXPECT_EQ(seen, k.phrases) << k.k;
    }
    // Past nine strikeouts the looking call comes from the group of ten.
    for (const Clips& c : pitchCalls(0, 1, 3, 3)) {
        ASSERT_GE(c.size(), 2u);
        EXPECT_GE(c[0], pbpclip::pitch::STRIKEOUTS_MANY);
        EXPECT_LT(c[0], pbpclip::pitch::STRIKEOUTS_MANY + 10);
    }
    pitcherGameAgainst(14, 0);
    for (const Clips& c : pitchCalls(0, 1, 3, 3)) {
        EXPECT_GE(c[0], pbpclip::pitch::LOOKING);
        EXPECT_LT(c[0], pbpclip::pitch::LOOKING + 48);
    }
}

// Style 0 must never be drawn. With 20,000 draws the share of a style strays by about 0.35 points
// at most as a standard deviation, so a tolerance of 1.5 points is wide enough for chance but not
// for a changed weight.
TEST_F(Phrases, DiceFollowTheirWeights) {
    APP_Srand(77);
    int32_t style[4] = {}, catchStyle[4] = {};
    constexpr int32_t DRAWS = 20000;
    for (int32_t i = 0; i < DRAWS; ++i) {
        ++style[PBP_PickStyle()];
        ++catchStyle[PBP_PickCatchStyle()];
    }
    EXPECT_EQ(style[0] + catchStyle[0], 0);
    const int32_t styleWeights[4] = {0, 45, 35, 20}, catchWeights[4] = {0, 60, 30, 10};
    for (int32_t v = 1; v <= 3; ++v) {
        EXPECT_NEAR(style[v] * 100.0 / DRAWS, styleWeights[v], 1.5) << v;
        EXPECT_NEAR(catchStyle[v] * 100.0 / DRAWS, catchWeights[v], 1.5) << v;
    }
    // The closing forms end a pending line and answer a style.
    SPEECH_SetPriority(10);
    // The Queue form leaves its line open, so seeing clip 380 in the queue afterwards proves that
    // the closing call ended it. The second closing form is then called with no line open and must
    // still answer a style.
    PBP_QueueHalfInningEnd();
    const int16_t s = PBP_EndUtterancePickStyle();
    EXPECT_TRUE(s >= 1 && s <= 3);
    EXPECT_EQ(queued(), Clips{380});
    const int16_t c = PBP_EndUtterancePickCatchStyle();
    EXPECT_TRUE(c >= 1 && c <= 3);
}

// Guards the order and number of random draws: an added or dropped draw that depends on anything
// but the seed and the reset state makes the two streams differ.
TEST_F(Phrases, TheSameSeedGivesTheSameClipStream) {
    const auto stream = [] {
        // Everything that steers a pick goes back to its start, not just the seed. Phrase
        // histories left over from the first run would steer the second one to other clips.
        PBP_ClearPhraseHistories();
        PBP_ResetForTest();
        APP_Srand(4242);
        Clips all;
        for (int32_t round = 0; round < 3; ++round)
            for (const PbpWrapper& w : PBP_Wrappers) {
                const Clips c = line([&] { w.call(ARGUMENT_SETS[2].data()); });
                all.insert(all.end(), c.begin(), c.end());
            }
        return all;
    };
    const Clips first = stream();
    EXPECT_GT(first.size(), 300u);
    EXPECT_EQ(stream(), first);
}

TEST_F(Phrases, ADescribedLineTakesItsVariantAndThePlayersName) {
    // Clips from 9,000, six phrases in each of three variants, the variant taken from argument 0
    // and the player from argument 1. Variant 2 therefore covers 9,000 + 2 x 6 = 9,012 up to
    // 9,017.
    const PbpLineDesc d = {9000, 6, 3, 0, 1};
    int8_t history[8];
    ASSERT_EQ(PBP_HistoryLength(d), 3);
    std::memset(history, 0, sizeof history);
    // The three history slots start at -1, which is no phrase number, so nothing is barred at
    // first. Slots left at 0 would count phrase 0 as already said.
    for (int32_t j = 1; j <= 3; ++j) history[j] = -1;
    Clips recent;
    for (int32_t i = 0; i < 40; ++i) {
        const int16_t args[2] = {2, BATTER_ID};
        const Clips said = line([&] {
            PBP_QueueDescribed(d, history, args, 2);
            SPEECH_EndUtterance();
        });
        ASSERT_EQ(said.size(), 2u);
        EXPECT_GE(said[0], 9012);
        EXPECT_LT(said[0], 9018);
        EXPECT_EQ(said[1], 5544 + BATTER_ID);
        // A history of three keeps a phrase from coming back within three lines.
        for (size_t k = recent.size() > 3 ? recent.size() - 3 : 0; k < recent.size(); ++k)
            EXPECT_NE(recent[k], said[0]);
        recent.push_back(said[0]);
    }
    // Nothing is said for a variant past either end, for a player id of 850 or -2, or when the
    // argument with the player is missing. The first vector is spelled out because the type of the
    // braced ones after it is deduced from it.
    for (const auto& args : {std::vector<int16_t>{3, BATTER_ID}, {-1, BATTER_ID}, {0, 850}, {0, -2}, {0}}) {
        EXPECT_EQ(PBP_QueueDescribed(d, history, args.data(), static_cast<int32_t>(args.size())), 0);
    }
    // An id of -1 is not an error: the phrase is said without a name, so the line has one clip.
    const int16_t none[2] = {1, -1};
    EXPECT_EQ(line([&] {
                  PBP_QueueDescribed(d, history, none, 2);
                  SPEECH_EndUtterance();
              }).size(),
              1u);
}

// Goes the whole way to the stream, where the other tests stop at the queue. A single
// SPEECH_Update must hand over the entire line, and the raw offsets are compared, including the
// special one for the pause in the second archive.
TEST_F(Phrases, ALineReachesTheCommentaryStreamAsTheArchivesOffsets) {
    SPEECH_SetPriority(30);
    PBP_SayStadiumLine(2, 3);
    SPEECH_Update(1);
    EXPECT_EQ(played, (std::vector<int32_t>{PAUSE_OFFSET, (pbpclip::STADIUM_LINES + 2 * 16 + 3) * 256,
                                            PAUSE_OFFSET}));
}

}  // namespace

namespace {

// The priority codes of the utterances now queued.
std::set<int32_t> queuedPriorities() {
    // An utterance begins at the first entry or right after an end mark, and its first entry gives
    // the code. A set is enough for the test that tries a line many times and asks only which
    // priorities ever appeared.
    const SpeechQueue& q = SPEECH_Queue();
    std::set<int32_t> codes;
    for (int32_t i = 0; i < q.used; ++i)
        if (i == 0 || q.offset[i - 1] == SPEECH_END) codes.insert(q.priority[i]);
    return codes;
}

// The codes of the utterances now queued, one per utterance.
std::multiset<int32_t> queuedCodes() {
    const SpeechQueue& q = SPEECH_Queue();
    // A multiset keeps repeated codes, so two lines at 30 can be told from one.
    std::multiset<int32_t> codes;
    for (int32_t i = 0; i < q.used; ++i)
        if (i == 0 || q.offset[i - 1] == SPEECH_END) codes.insert(q.priority[i]);
    return codes;
}

// The end of a half-inning: the end-of-top line (29) after the visitors' half; after the
// home half a line at 4 (late innings, inning break or recap); at the end of the game the
// final score line (30) and, outside the play-offs, the end-of-half line (30).
TEST_F(Phrases, TheEndOfAHalfSaysItsLinesAtTheirPriorities) {
    MatchState& m = MATCH_state;
    struct Case {
        const char* what;
        uint8_t side, inning, home, visitors, mode;
        std::multiset<int32_t> codes;
    };
    // The side is the one whose half has just ended, 1 for the visitors. In the last two cases the
    // home team leads 5-2 after the visitors' ninth, so the game is over without a home half; mode
    // 2 marks the play-offs.
    const Case cases[] = {
        {"the visitors' half", 1, 3, 2, 1, 0, {29}},      {"an early home half", 0, 3, 2, 1, 0, {4}},
        {"a close late home half", 0, 8, 3, 2, 1, {4}},   {"a wide late home half", 0, 8, 9, 2, 1, {4}},
        {"the end of the game", 1, 9, 5, 2, 0, {30, 30}}, {"the end of a play-off game", 1, 9, 5, 2, 2, {30}},
    };
    m.inningsToPlay = 9;
    m.tieInning = 99;
    m.outs = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.battingSide = c.side;
        m.inning = c.inning;
        m.totals[0].runs = c.home;
        m.totals[1].runs = c.visitors;
        SETTINGS_block.gameMode = c.mode;
        // The queue is emptied for each case, so the codes compared below belong to that half
        // only.
        SPEECH_StopAll();
        PLAY_SayEndOfHalf();
        EXPECT_EQ(queuedCodes(), c.codes);
    }
    SPEECH_StopAll();
    SETTINGS_block.gameMode = 0;
    m.inning = 1;
    m.outs = m.battingSide = 0;
    m.totals[0].runs = m.totals[1].runs = 0;
}

// The game flow's own lines: after a batted-ball play the outs line (5) and, from the second
// inning while the score-line flag is set, the score (6); after a called pitch with an
// outcome, from the second inning, the score (9). The score line is gated, so each case is
// tried a number of times.
TEST_F(Phrases, TheFlowSaysTheOutsAfterAPlayAndTheScoreFromTheSecondInning) {
    MatchState& m = MATCH_state;
    m.totals[0].runs = 3;
    m.totals[1].runs = 5;
    struct Case {
        const char* what;
        uint8_t inning, flag;
        int32_t outcome;  // -1: the end of a play
        bool outs;
        int32_t score;  // the score line's priority, 0 none
    };
    const Case cases[] = {
        {"a play in the first inning", 1, 1, -1, true, 0},
        {"a play in the second inning", 2, 1, -1, true, 6},
        {"a play with the flag clear", 2, 0, -1, true, 0},
        {"strike three looking", 2, 1, 3, false, 9},
        {"an ordinary pitch", 2, 1, 0, false, 0},
        {"ball four in the first inning", 1, 1, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.inning = c.inning;
        m.scoreLine = c.flag;
        std::set<int32_t> seen;
        // At one chance in eleven, 60 tries all stay silent about 0.3 percent of the time. The
        // generator runs on from the seed set in SetUp, so the outcome does not change between
        // runs.
        for (int k = 0; k < 60; ++k) {
            SPEECH_StopAll();
            if (c.outcome < 0)
                PLAY_SayPlayEndLines();
            else
                PLAY_SayPitchScore(c.outcome);
            const std::set<int32_t> now = queuedPriorities();
            seen.insert(now.begin(), now.end());
        }
        EXPECT_EQ(seen.count(5), c.outs ? 1u : 0u);
        // Adding the two priorities shows that the score came at one of them and not at both; the
        // check below then says which one it was.
        EXPECT_EQ(seen.count(6) + seen.count(9), c.score ? 1u : 0u);
        if (c.score) {
            EXPECT_EQ(seen.count(c.score), 1u);
        }
    }
    SPEECH_StopAll();
    m.inning = 1;
    m.scoreLine = 0;
    m.totals[0].runs = m.totals[1].runs = 0;
}

}  // namespace
