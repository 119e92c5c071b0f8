/*
 * Checks how a player's look becomes body part choices and painted head textures. The first tests
 * cover the choices: name letters, number digits, and a choice for each of 39 slots, worked out
 * from a FaceSubject and the match state. Then come the lookup of special faces and the validation
 * of created face files. The FacePaint tests run the whole path on an installed set of files: load
 * the uniform textures, set a player's record, call FACE_UpdateTextures and read texels back from
 * the head page.
 */
#include "game/render/face.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/league/player.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"
#include "game/render/uniform.h"
#include "game/shell/datadirs.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/uniformwriter.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"

namespace {

// Starts from an all-zero subject, so each test sets only the fields it is about: team 0, side 0,
// order slot 0, no helmet, glove or gear.
FaceSubject subject(const char* name, int number = 0, int mirrored = 0) {
    FaceSubject s{};
    s.name = name;
    s.look.number = number;
    s.mirrored = mirrored;
    return s;
}

// Letter choices as text: '-' the logo (a blank), '!' no part, else the letter.
std::string letters(const FaceSubject& s) {
    // The negative test comes first, since no part is not a letter at all. Mirrored letters have a
    // separate run of choices, so the base to subtract depends on the subject.
    std::string out;
    for (int i = 0; i < 8; ++i) {
        const int c = FACE_JerseyLetter(&s, i);
        const int base = s.mirrored ? FACE_CH_MIRROREDLETTERS : FACE_CH_LETTERS;
        out += c < 0 ? '!' : c == FACE_CH_LOGO ? '-' : static_cast<char>('A' + c - base);
    }
    return out;
}

// Sets names visible on both sides and the contest off, the state in which a name is shown in
// full; tests that need otherwise change it themselves.
class Jersey : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = MATCH_state;
        UNIFORM_NamesShown[0] = UNIFORM_NamesShown[1] = 1;
        MATCH_state.contest = 0;
    }
    void TearDown() override { MATCH_state = saved_; }
    MatchState saved_{};
};

}  // namespace

TEST(JerseyName, PrintedText) {
    // Only the last word is printed, after a closing JR is dropped. Apostrophes and inner full
    // stops turn into blanks, so St.claire gives ST CLAIRE, while a full stop at the end just
    // disappears.
    const char* cases[][2] = {
        {"Pat O'Neil Jr.", "O NEIL"},  {"O'NEIL JR.", "O NEIL"}, {"Lee Jr", "LEE"}, {"Ray van Horn", "HORN"},
        {"bo st.claire", "ST CLAIRE"}, {"Smith.", "SMITH"},      {"", ""}};
    for (const auto& c : cases) {
        char out[FACE_NAMESIZE];
        FACE_JerseyName(out, c[0]);
        EXPECT_STREQ(out, c[1]) << c[0];
    }
    // A writable array, because the text is changed in place. Digits and blanks must come through
    // untouched.
    char text[] = "abz AZ 09";
    FACE_UpperCase(text);
    EXPECT_STREQ(text, "ABZ AZ 09");
}

TEST_F(Jersey, LettersCentredCutAndMirrored) {
    struct Case {
        const char* name;
        int mirrored;
        const char* shown;
        int length;
    };
    // Names of odd length are centred on seven places and leave the eighth without a part: ODE
    // gets (7 - 3) / 2 = 2 blanks on each side. Longer names are cut to eight letters before they
    // are mirrored, so Abernathys reads HTANREBA and not the reverse of all ten letters.
    const Case cases[] = {
        {"Al Ode", 0, "--ODE--!", 3},      {"Al Ode", 1, "--EDO--!", 3},     {"Abernathys", 0, "ABERNATH", 8},
        {"Abernathys", 1, "HTANREBA", 8},  {"Kim Vance", 0, "-VANCE-!", 5},  {"Cy Oakes", 0, "-OAKES-!", 5},
        {"Jo Bartlett", 0, "BARTLETT", 8}, {"Jo Bartlet", 1, "TELTRAB!", 7},
    };
    for (const Case& c : cases) {
        const FaceSubject s = subject(c.name, 0, c.mirrored);
        EXPECT_EQ(letters(s), c.shown) << c.name << " " << c.mirrored;
        EXPECT_EQ(FACE_JerseyNameLength(&s), c.length) << c.name;
        EXPECT_EQ(FACE_JerseyNameIsOdd(&s), c.length & 1) << c.name;
    }
}

TEST_F(Jersey, NamesHiddenBySideAndInTheContest) {
    FaceSubject s = subject("Al Ode");
    s.uniformSide = 1;
    UNIFORM_NamesShown[1] = 0;
    EXPECT_EQ(FACE_JerseyNameLength(&s), 0);
    // A hidden name counts as length 0, which is even, so the eighth place shows a blank here and
    // not a missing part.
    EXPECT_EQ(letters(s), "--------");
    // Visibility follows the uniform side, not the team: side 0 still shows its name.
    s.uniformSide = 0;
    EXPECT_EQ(FACE_JerseyNameLength(&s), 3);
    // The contest shows names only on the batting side.
    MATCH_state.contest = 1;
    MATCH_state.battingSide = 1;
    s.team = 0;
    EXPECT_EQ(FACE_JerseyNameLength(&s), 0);
    s.team = 1;
    EXPECT_EQ(FACE_JerseyNameLength(&s), 3);
}

TEST_F(Jersey, Digits) {
    struct Case {
        int number, mirrored;
        int slots[3];  // choices of slots 25, 26, 27
    };
    const int logo = FACE_CH_LOGO, d = FACE_CH_DIGITS, m = FACE_CH_MIRROREDDIGITS;
    // A single digit goes to slot 25 alone, and two digits go to 26 and 27 with 25 blank.
    // Mirroring also swaps the two, so 42 puts its 2 first. Of a number above 99 only the last two
    // digits are kept: 127 shows 27.
    const Case cases[] = {{7, 0, {d + 7, logo, logo}},   {7, 1, {m + 7, logo, logo}},
                          {42, 0, {logo, d + 4, d + 2}}, {42, 1, {logo, m + 2, m + 4}},
                          {0, 0, {d, logo, logo}},       {10, 0, {logo, d + 1, d}},
                          {127, 0, {logo, d + 2, d + 7}}};
    for (const Case& c : cases) {
        const FaceSubject s = subject("X", c.number, c.mirrored);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(FACE_JerseyDigit(&s, 25 + k), c.slots[k]) << c.number << " slot " << 25 + k;
        EXPECT_EQ(FACE_NumberDigits(&s), c.number <= 9 ? 1 : 2);
    }
}

TEST_F(Jersey, PlayerPartChoices) {
    // Added to the choice numbers that differ by team, such as uniform parts and heads; choices
    // like 226 in slot 20 stay the same for both teams.
    const int T = FACE_SECONDSET;
    FaceSubject s = subject("Al Ode", 42);
    s.look.skinTone = 8;  // used modulo 6
    s.orderSlot = 3;
    int out[39];
    FACE_ChooseSubjectParts(out, &s, 0);
    // Pairs of slot and expected choice; slots not listed are not checked. Several numbers are a
    // base plus an index: slot 6 is 93 + order slot 3 = 96, slot 9 is 215 + skin tone 2 = 217, and
    // slots 26 and 27 are 47 plus the digits 4 and 2. The name takes slots 12 to 19, so O, its
    // third place, is in slot 14.
    const std::vector<std::pair<int, int>> plain = {{0, -1},
                                                    {1, -1},
                                                    {2, -1},
                                                    {3, 224},
                                                    {4, 7},
                                                    {5, 20},
                                                    {6, 96},
                                                    {7, 0},
                                                    {35, 0},
                                                    {8, 6},
                                                    {9, 217},
                                                    {38, 217},
                                                    {10, 12},
                                                    {11, 9},
                                                    {12, 4},
                                                    {14, 21 + 'O' - 'A'},
                                                    {19, -1},
                                                    {20, 225},
                                                    {21, 208},
                                                    {22, 16},
                                                    {23, 13},
                                                    {37, 13},
                                                    {24, 14},
                                                    {25, 4},
                                                    {26, 51},
                                                    {27, 49},
                                                    {28, 21 + 'D' - 'A'},
                                                    {31, 4},
                                                    {36, 4}};
    for (const auto& [slot, choice] : plain) EXPECT_EQ(out[slot], choice) << "slot " << slot;
    // Second team, mirrored, batting in a helmet, in gear with the variant bits.
    s.team = 1;
    s.mirrored = 1;
    s.helmet = 1;
    s.gear = 1;
    s.look.battingGloveVariant = 1;
    // Name and number are unchanged, so what differs comes from team, mirroring, helmet and gear.
    // ODE now starts with E in slot 14, and the digits of 42 have swapped slots.
    FACE_ChooseSubjectParts(out, &s, 0);
    const std::vector<std::pair<int, int>> dressed = {{4, 18 + T},
                                                      {5, 20 + T},
                                                      {6, 96 + T},
                                                      {7, 3 + T},
                                                      {35, 3 + T},
                                                      {10, 9 + T},
                                                      {11, 12 + T},
                                                      {20, 226},
                                                      {24, 19 + T},
                                                      {36, 17 + T},
                                                      {26, 83 + 2 + T},
                                                      {27, 83 + 4 + T},
                                                      {14, 57 + 'E' - 'A' + T},
                                                      {19, -1}};
    for (const auto& [slot, choice] : dressed) EXPECT_EQ(out[slot], choice) << "slot " << slot;
    // Fielding: bare hand of the skin and the catcher's glove by its bit; legs by their bit.
    s = subject("Al Ode");
    // The fresh subject above has dropped the helmet, gear and mirroring of the last case, so only
    // the fielding fields count here. Skin tone 5 gives the hand 209 + 5 = 214.
    s.glove = 1;
    s.look.skinTone = 5;
    s.look.catcherGloveVariant = 1;
    s.look.legVariant = 1;
    FACE_ChooseSubjectParts(out, &s, 0);
    EXPECT_EQ(out[8], 214);
    EXPECT_EQ(out[20], 222);
    EXPECT_EQ(out[24], 15);
    // In the contest the set follows the uniform side, the head still the team.
    MATCH_state.contest = 1;
    s.team = 0;
    s.uniformSide = 1;
    FACE_ChooseSubjectParts(out, &s, 0);
    // Side 1 gives this part the second set, while team 0 with order slot 0 keeps the head at 93,
    // without the offset.
    EXPECT_EQ(out[22], 16 + T);
    EXPECT_EQ(out[6], 93);
    for (int slot = 0; slot < 39; ++slot)
        if (out[slot] >= 0) {
            // Slots without a part hold a negative number and are skipped, since it would index in
            // front of the table.
            EXPECT_EQ(FACE_Choices[out[slot]].chosen, -1);
        }
}

TEST_F(Jersey, UmpirePartChoices) {
    int out[39];
    for (int mode : {0, 1, 2, 3}) {
        // A null subject asks for the umpire's parts, and the mode is used in this case. Between
        // the modes only slots 23, 24 and 37 change; the fixed list below has to hold for all
        // four.
        FACE_ChooseSubjectParts(out, nullptr, mode);
        const bool shortLegs = mode == 2 || mode == 3;
        for (int slot : {23, 24, 37}) EXPECT_EQ(out[slot], shortLegs ? 236 : 232) << mode;
        EXPECT_EQ(FACE_Choices[out[23]].mirrored, shortLegs ? 1 : 0);
        const std::vector<std::pair<int, int>> fixed = {
            {0, -1},   {3, 224},  {4, 228},  {5, 229},  {6, 237},  {7, 233},  {8, 6},    {9, 215},  {10, 231},
            {11, 230}, {15, 228}, {20, 209}, {21, 208}, {22, 227}, {26, 228}, {30, 228}, {35, 233}, {36, 17}};
        for (const auto& [slot, choice] : fixed) EXPECT_EQ(out[slot], choice) << "slot " << slot;
    }
}

TEST(SpecialFaces, OnlyNamedPlayersAreFound) {
    // Player 0 would match the generic records: he has no special face.
    EXPECT_EQ(FACE_FindSpecial(0), 0);
    // The result is the table index plus one, which leaves 0 free to mean not found. Player 10 is
    // the first entry after the generic ones, and the last entry gives FACE_SPECIALS.
    EXPECT_EQ(FACE_FindSpecial(10), FACE_GENERICS + 1);
    EXPECT_EQ(FACE_FindSpecial(11), 0);
    const SpecialFace& last = FACE_Specials[FACE_SPECIALS - 1];
    EXPECT_EQ(FACE_FindSpecial(last.playerId), FACE_SPECIALS);
    // The table has one more entry after the last face, and its record is 0.
    EXPECT_EQ(FACE_Specials[FACE_SPECIALS].record, 0);
    EXPECT_EQ(std::string(FACE_Specials[2].tag, 4), "cgen");
    char tag[4];
    FACE_SpecialTag(tag, 1, 42);
    // A tag is four characters without a closing zero, padded with a blank, so it must be compared
    // by length and not as a C string.
    EXPECT_EQ(std::string(tag, 4), "b42 ");
}

TEST(CreatedFaces, OnlyAShapeThatFitsTheBytesRead) {
    // The file is a 16-byte header followed by 65 x 82 pixels of two bytes, 10676 bytes in all.
    // The second case below reports one byte less, and that is enough to refuse it.
    const std::vector<uint8_t> good = uniformwriter::createdFace(0x83E0);
    struct Case {
        const char* what;
        size_t bytes;
        uint8_t type;
        uint16_t width;
        bool drawn;
    };
    const Case cases[] = {{"whole", good.size(), 0x7E, 65, true},
                          {"short of its pixels", 16 + 65 * 82 * 2 - 1, 0x7E, 65, false},
                          {"header only", 10, 0x7E, 65, false},
                          {"wider than the block", good.size(), 0x7E, 300, false},
                          {"packed", good.size(), 0xFE, 65, false},
                          {"indexed", good.size(), 0x7B, 65, false},
                          {"no image", good.size(), 0x00, 65, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> block = good;
        block[0] = c.type;
        // The width is stored low byte first: 300 becomes 0x2C, 0x01. At 82 rows it would need
        // 49200 bytes of pixels, far more than were read.
        block[4] = static_cast<uint8_t>(c.width);
        block[5] = static_cast<uint8_t>(c.width >> 8);
        block[1] = 0x40;  // an attached record must not be followed
        // Only the reported length differs between the short cases; the block in memory keeps its
        // full size. The check must therefore go by the count it is given.
        const SHAPE* s = FACE_CheckCreated(block.data(), c.bytes);
        EXPECT_EQ(s != nullptr, c.drawn) << c.what;
        if (s) {
            EXPECT_EQ(block[1], 0);
        }
    }
}

// Faces painted into the head pages of a loaded match.
class FacePaint : public ShellInstallTest {
  protected:
    // Builds a small installed game and a match with a single active player. The files must be
    // written before APP_InitDataDirs looks for them. The actors are cleared first, so actor 0 is
    // the only one to paint, and its record handle must be set before record() or look() can be
    // used.
    void SetUp() override {
        ShellInstallTest::SetUp();
        MEM_startup();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        saved_ = MATCH_state;
        install();
        ASSERT_TRUE(uniformwriter::install(dir_.file("inst"), {1, 2}, false));
        // Gives the Data directory, where the tests put their created faces, a first file before
        // the directories are looked up.
        ASSERT_TRUE(dir_.write("inst/Data/readme.txt", std::string("created faces")));
        ASSERT_EQ(APP_InitDataDirs(), 1);
        ASSERT_EQ(DTEX_init(16 << 20), 1);
        std::memset(MATCH_state.actors, 0, sizeof MATCH_state.actors);
        MATCH_state.teams[0] = 1;
        MATCH_state.teams[1] = 2;
        MATCH_state.weekday = 2;
        MATCH_state.contest = 0;
        MATCH_state.networkGame = 0;
        PlayerActor& a = MATCH_state.actors[0];
        a.record = MATCH_RecordHandle(0, 0);
        a.flags = ACTOR_ACTIVE;
        *record() = {};
        look(0, 0, 0, 0);
        MATCH_state.photoIds[0][0] = 5;  // no special face
    }
    // Takes things down against the order they were set up: the uniforms go while the texture pool
    // still exists, then the pool, then the file layers, and the base fixture last.
    void TearDown() override {
        UNIFORM_Free();
        DTEX_reset();
        FILESYS_shutdown();
        FILE_closeall();
        MATCH_state = saved_;
        ShellInstallTest::TearDown();
    }
    static PlayerRecord* record() { return MATCH_Record(MATCH_state, MATCH_state.actors[0].record); }
    // Writes the look straight into the player's record by field number: 11 skin, 5 hair colour,
    // 31 beard, 6 hair style and 12 the created face flag. The values may be larger than the
    // number of variants, because the painting reduces them.
    static void look(int skin, int hair, int beard, int style, int created = 0) {
        PLAYER_SetRecordField(record(), 11, skin);
        PLAYER_SetRecordField(record(), 5, hair);
        PLAYER_SetRecordField(record(), 31, beard);
        PLAYER_SetRecordField(record(), 6, style);
        PLAYER_SetRecordField(record(), 12, created);
    }
    // A texel of the home head page of batting-order slot 0 (the page's first quarter).
    static uint16_t at(int x, int y) {
        // The third value from DTEX_getinfo is used as the address of the texels, two bytes each
        // in rows of 256. Texel (40, 100) is therefore 2 x (100 x 256 + 40) = 51280 bytes in.
        const PartTexture& head = UNIFORM_PartTextures[FACE_Choices[FACE_CH_HEADS].partTexture];
        intptr_t info[6] = {};
        EXPECT_TRUE(DTEX_getinfo(head.texture, info));
        uint16_t p = 0;
        std::memcpy(&p, reinterpret_cast<const uint8_t*>(info[2]) + 2 * size_t(y * 256 + x), 2);
        return p;
    }
    void createdFile(const char* name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(dir_.write(std::string("inst/Data/") + name, bytes));
    }
    MatchState saved_{};
};

TEST_F(FacePaint, GenericFacesWithBeardsAndHair) {
    using namespace uniformwriter;
    struct Case {
        int skin, hair, beard, style;
    };
    // Skin 7 is tone 1; beard 23 is kind 6 ("sde"); hair colour 3 is column 2.
    const Case cases[] = {{0, 0, 1, 0}, {7, 3, 23, 1}, {4, 1, 8, 2}, {2, 4, 0, 0}};
    ASSERT_EQ(UNIFORM_LoadTextures(), 1);
    for (const Case& c : cases) {
        look(c.skin, c.hair, c.beard, c.style);
        // Asks for slot 0 to be painted again without relying on a change in the look being
        // noticed.
        FACE_Rebuild[0] = 1;
        FACE_UpdateTextures();
        // Works out the expected variants apart from the code under test. Hair colours are turned
        // by one place, so colour 0 uses column 4 and colour 1 uses column 0.
        const int skin = c.skin % 6, column = (c.hair + 4) % 5, beard = c.beard % 17;
        // Two probes: (40, 100) lies where only the base of the skin shows, and (70, 10) lies in
        // the face features painted on it.
        EXPECT_EQ(at(40, 100), baseColour(skin));
        EXPECT_EQ(at(70, 10), featureColour(skin));
        // "mou" at (80, 49) and "sht" at (90, 66), each keyed on its left half.
        const bool mou = beard == 1 || beard == 8, sht = beard == 8;
        EXPECT_EQ(at(80 + 12, 49 + 4), mou ? headPartColour(6, column) : baseColour(skin)) << c.beard;
        // The left half of the part is see-through, so this texel must stay skin even when the
        // part was drawn.
        EXPECT_EQ(at(80 + 2, 49 + 4), baseColour(skin));
        EXPECT_EQ(at(90 + 12, 66 + 12), sht ? headPartColour(2, column) : baseColour(skin)) << c.beard;
        const bool sde = beard == 6;
        EXPECT_EQ(at(43 + 12, 28 + 4), sde ? headPartColour(9, column) : baseColour(skin)) << c.beard;
        // Hair styles 1 and 2 add "blk" and "lng" at the face's corner.
        const int style = c.style % 3;
        EXPECT_EQ(at(12, 4), style == 0 ? baseColour(skin) : headPartColour(style - 1, column)) << c.style;
        // Nothing leaves the quarter.
        EXPECT_EQ(at(130, 4), tileColour("xytm01h.qfs", "TIL3"));
    }
}

TEST_F(FacePaint, SpecialFaceRewritesTheSkinTone) {
    using namespace uniformwriter;
    const SpecialFace& special = FACE_Specials[FACE_GENERICS + 1];
    MATCH_state.photoIds[0][0] = static_cast<uint16_t>(special.playerId);
    // The tone is two steps away from the special face's own, so the rewrite can't pass by chance.
    // Beard 1 is set to prove that it is left out.
    look((special.skinTone + 2) % 6, 0, 1, 0);
    ASSERT_EQ(UNIFORM_LoadTextures(), 1);
    FACE_UpdateTextures();
    EXPECT_EQ(at(40, 100), baseColour(special.skinTone));
    EXPECT_EQ(at(70, 10), specialColour(special.playerId));
    EXPECT_EQ(at(92, 53), baseColour(special.skinTone));  // no beard on a special face
    // The painting changes the record itself, not only the texture. That is how the hands and arms
    // below, chosen later from the record, come to match the face.
    EXPECT_EQ(PLAYER_GetRecordField(record(), 11), special.skinTone);
    // The hands and arms follow.
    FaceSubject s;
    // Fills the subject from the actor and its record, so it must come after FACE_UpdateTextures
    // to pick up the new tone.
    ASSERT_TRUE(FACE_SubjectOf(&MATCH_state.actors[0], &s));
    int out[39];
    s.glove = 1;
    FACE_ChooseSubjectParts(out, &s, 0);
    EXPECT_EQ(out[8], FACE_CH_HANDS + special.skinTone);
    EXPECT_EQ(out[9], FACE_CH_ARMS + special.skinTone);
}

TEST_F(FacePaint, PlayerZeroGetsAGenericFace) {
    using namespace uniformwriter;
    MATCH_state.photoIds[0][0] = 0;
    look(3, 0, 0, 0);
    ASSERT_EQ(UNIFORM_LoadTextures(), 1);
    FACE_UpdateTextures();
    EXPECT_EQ(at(40, 100), baseColour(3));
    // The feature colour tells a generic face from a special one, which would show specialColour
    // here; the base colour alone would not.
    EXPECT_EQ(at(70, 10), featureColour(3));
    EXPECT_EQ(PLAYER_GetRecordField(record(), 11), 3);
}

TEST_F(FacePaint, CreatedFacesAndTheirFailures) {
    using namespace uniformwriter;
    // The id gives the file name, face830.shp, and the last argument of look() turns the created
    // face on.
    MATCH_state.photoIds[0][0] = 830;
    look(2, 0, 1, 0, 1);
    ASSERT_EQ(UNIFORM_LoadTextures(), 1);
    // Missing: the generic face of the skin, beard included.
    FACE_UpdateTextures();
    EXPECT_EQ(at(70, 10), featureColour(2));
    // The probe of the first beard part, (80 + 12, 49 + 4). Hair 0 is column (0 + 4) % 5 = 4.
    EXPECT_EQ(at(92, 53), headPartColour(6, 4));
    // Whole: the base scaled, the face over its right half.
    createdFile("face830.shp", createdFace(0x83E0));
    // Only the file has changed, not the player's record, so without this the face would not be
    // painted again.
    FACE_Rebuild[0] = 1;
    FACE_UpdateTextures();
    EXPECT_EQ(at(40, 100), baseColour(2));
    EXPECT_EQ(at(63 + 30, 40), 0x83E0);
    // Short or damaged: generic again, nothing stale of the last read.
    std::vector<uint8_t> bytes = createdFace(0x801F);
    // 400 bytes hold the whole header but only a small part of the pixels, so the header alone
    // looks right.
    bytes.resize(400);
    createdFile("face830.shp", bytes);
    FACE_Rebuild[0] = 1;
    FACE_UpdateTextures();
    EXPECT_EQ(at(70, 10), featureColour(2));
    bytes = createdFace(0x801F);
    bytes[4] = 0xFF;
    bytes[5] = 0x7F;  // a width far beyond the block
    createdFile("face830.shp", bytes);
    FACE_Rebuild[0] = 1;
    FACE_UpdateTextures();
    EXPECT_EQ(at(70, 10), featureColour(2));
}

TEST_F(FacePaint, RepaintsOnlyOnChangeAndKeepsTheCurrentWindow) {
    using namespace uniformwriter;
    ASSERT_EQ(UNIFORM_LoadTextures(), 1);
    FACE_UpdateTextures();
    EXPECT_EQ(at(40, 100), baseColour(0));
    // Scribble on the page: an unchanged player is not painted again.
    const PartTexture& head = UNIFORM_PartTextures[FACE_Choices[FACE_CH_HEADS].partTexture];
    intptr_t info[6] = {};
    ASSERT_TRUE(DTEX_getinfo(head.texture, info));
    auto* texels = reinterpret_cast<uint8_t*>(info[2]);
    const uint16_t scribble = 0x8421;
    // Marks the texel that at(40, 100) reads. If the next update painted the face again, the mark
    // would be gone.
    std::memcpy(texels + 2 * (100 * 256 + 40), &scribble, 2);
    const WINDOW* before = WINDOW_current();
    FACE_UpdateTextures();
    EXPECT_EQ(at(40, 100), scribble);
    // Painting has to make the head page the current window for a while, so the caller's window is
    // compared after an idle update and again after a real repaint.
    EXPECT_EQ(WINDOW_current(), before);
    // FACE_Rebuild is left alone here: the new skin tone in the record must be enough to start a
    // repaint.
    look(4, 0, 0, 0);
    FACE_UpdateTextures();
    EXPECT_EQ(at(40, 100), baseColour(4));
    EXPECT_EQ(WINDOW_current(), before);
    // An actor not in use is left alone.
    MATCH_state.actors[0].flags = 0;
    look(1, 0, 0, 0);
    FACE_UpdateTextures();
    EXPECT_EQ(at(40, 100), baseColour(4));
}
