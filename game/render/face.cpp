#include "game/render/face.h"

#include <cstdio>
#include <cstring>

#include "game/ingame/padquery.h"
#include "game/league/player.h"
#include "game/match/matchstate.h"
#include "game/netplay/netplay.h"
#include "game/render/anim.h"
#include "game/render/draw2d.h"
#include "game/render/uniform.h"
#include "game/shell/datadirs.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/scale.h"

PartChoice FACE_Choices[FACE_CHOICES] = {};
SpecialFace FACE_Specials[FACE_SPECIALS + 1] = {};
FaceCache FACE_Cache[20] = {};
int32_t FACE_Rebuild[20] = {};
int32_t FACE_UniformSide[20] = {};

namespace {

// Record fields of the appearance.
enum : int32_t {
    FIELD_HAIRCOLOUR = 5,
    FIELD_HAIRSTYLE = 6,
    FIELD_NUMBER = 7,
    FIELD_SKINTONE = 11,
    FIELD_CREATEDFACE = 12,
    FIELD_FACIALHAIR = 31,
    FIELD_LEGBITS = 45,
    FIELD_GLOVEBITS = 47,
};

// Figure flags a figure's dress reads.
constexpr uint32_t FIGURE_HELMET = ANIMF_BAT;
constexpr uint32_t FIGURE_GEAR = ANIMF_CATCHER;
constexpr uint32_t FIGURE_GLOVE = ANIMF_FIELDING;

constexpr int32_t SHARED_FIRST = 206;

SHAPEFILE* headParts = nullptr;
SHAPEFILE* specFaces = nullptr;
SHAPE* faceBases[FACE_GENERICS] = {};

struct ChoiceNames {
    char name[FACE_CHOICES][5];
};

ChoiceNames buildChoiceNames() {
    ChoiceNames n{};
    static const char* const kit[21] = {"hat ", "hat2", "hel ", "hel2", "LOGO", "glvb", "glvb",
                                        "jers", "jerf", "slvl", "slvr", "sll2", "slr2", "leg ",
                                        "lega", "legb", "shoe", "helm", "jerc", "legc", "jerk"};
    for (int r = 0; r < 21; ++r) std::snprintf(n.name[r], 5, "%s", kit[r]);
    for (int c = 0; c < 26; ++c) {
        std::snprintf(n.name[FACE_CH_LETTERS + c], 5, "%c   ", 'A' + c);
        std::snprintf(n.name[FACE_CH_MIRROREDLETTERS + c], 5, "f%c%c%c", 'A' + c, 'A' + c, 'A' + c);
    }
    for (int d = 0; d < 10; ++d) {
        std::snprintf(n.name[FACE_CH_DIGITS + d], 5, "%c   ", '0' + d);
        std::snprintf(n.name[FACE_CH_MIRROREDDIGITS + d], 5, "f%c%c%c", '0' + d, '0' + d, '0' + d);
        std::snprintf(n.name[FACE_CH_HEADS + d], 5, "HEAD");
    }
    for (int r = 0; r < FACE_SECONDSET; ++r) std::memcpy(n.name[FACE_SECONDSET + r], n.name[r], 5);
    static const char* const shared[32] = {"mout", "teth", "sole", "ahnd", "bhnd", "chnd", "dhnd", "ehnd",
                                           "fhnd", "aarm", "barm", "carm", "darm", "earm", "farm", "cgl1",
                                           "cgl2", "Hms1", "Hms2", "bgl1", "bgl2", "Usho", "Ujer", "Ujrk",
                                           "Usll", "Uslr", "Uleg", "Uhat", "Usjr", "Usjk", "Uslg", "Hump"};
    for (int r = 0; r < 32; ++r) std::snprintf(n.name[SHARED_FIRST + r], 5, "%s", shared[r]);
    return n;
}

const ChoiceNames& choiceNames() {
    static const ChoiceNames names = buildChoiceNames();
    return names;
}

// The part-texture entry of a record, found by its part name in its file's range.
int32_t entryOf(int32_t record) {
    if (record >= SHARED_FIRST)
        return UNIFORM_FindPart(choiceNames().name[record], UNIFORM_PT_INGAME, UNIFORM_PT_SEO);
    const int32_t set = record >= FACE_SECONDSET ? 1 : 0;
    const int32_t local = record - set * FACE_SECONDSET;
    const int32_t base = set ? UNIFORM_PT_AWAY : UNIFORM_PT_HOME;
    if (local >= FACE_CH_HEADS) {
        const int32_t first = UNIFORM_FindPart("HEAD", base, base + UNIFORM_PT_SETSIZE);
        return first < 0 ? -1 : first + local - FACE_CH_HEADS;
    }
    return UNIFORM_FindPart(choiceNames().name[record], base, base + UNIFORM_PT_SETSIZE);
}

void refresh(PartChoice& c) {
    const PartTexture* e = UNIFORM_PartTexture(c.partTexture);
    c.shape = e ? e->shape : nullptr;
    c.texture = e ? e->texture : nullptr;
    c.width = c.height = 0;
    if (e == nullptr || e->shape == nullptr) return;
    c.width = static_cast<uint8_t>(static_cast<int32_t>((e->corners[2] - e->corners[0]) * e->shape->width));
    c.height = static_cast<uint8_t>(static_cast<int32_t>((e->corners[7] - e->corners[1]) * e->shape->height));
}

SpecialFace* builtSpecials() {
    for (int i = 0; i < FACE_SPECIALS; ++i) {
        SpecialFace& s = FACE_Specials[i];
        s.record = i + 1;
        s.playerId = i < FACE_GENERICS ? 0 : 10 + 4 * (i - FACE_GENERICS);
        s.skinTone = i < FACE_GENERICS ? i : s.playerId % 6;
        if (i < FACE_GENERICS) {
            const char tag[4] = {static_cast<char>('a' + i), 'g', 'e', 'n'};
            std::memcpy(s.tag, tag, 4);
        } else {
            FACE_SpecialTag(s.tag, s.skinTone, s.playerId);
        }
    }
    FACE_Specials[FACE_SPECIALS] = {};
    return FACE_Specials;
}
[[maybe_unused]] SpecialFace* const specialsReady = builtSpecials();

struct HeadPartKind {
    const char* name;
    int32_t x, y;
};
constexpr HeadPartKind kinds[FACE_KINDS] = {
    {"blk", 0, 0},   {"lng", 0, 0},   {"sht", 90, 66}, {"lmu", 78, 49}, {"cgo", 79, 66},
    {"goa", 76, 50}, {"mou", 80, 49}, {"brd", 41, 20}, {"pnt", 51, 32}, {"sde", 43, 28}};
enum : int8_t { SHT = 2, LMU = 3, CGO = 4, GOA = 5, MOU = 6, BRD = 7, SDE = 9 };
constexpr int8_t facialHair[17][3] = {
    {-1, -1, -1},   {MOU, -1, -1},  {LMU, -1, -1},  {GOA, -1, -1},   {CGO, -1, -1},  {SHT, -1, -1},
    {SDE, -1, -1},  {BRD, -1, -1},  {MOU, SHT, -1}, {SDE, MOU, -1},  {SDE, SHT, -1}, {SDE, GOA, -1},
    {SDE, CGO, -1}, {SDE, LMU, -1}, {MOU, CGO, -1}, {SDE, MOU, SHT}, {SDE, MOU, CGO}};

int32_t actorIndex(const PlayerActor* actor) {
    const PlayerActor* first = MATCH_state.actors;
    if (actor < first || actor >= first + MATCH_ACTOR_COUNT) return -1;
    return static_cast<int32_t>(actor - first);
}

int32_t notBatting(const FaceSubject& s) { return s.team != MATCH_state.battingSide; }

// The jersey text over the letter slots: at most 8 characters, short ones centred in 7.
size_t letterText(const FaceSubject* s, char text[FACE_NAMESIZE]) {
    char name[FACE_NAMESIZE];
    FACE_JerseyName(name, s->name ? s->name : "");
    name[8] = '\0';
    std::snprintf(text, FACE_NAMESIZE, "%s", name);
    for (size_t n = std::strlen(text); n < 7; n += 2) {
        std::memmove(text + 1, text, n);
        text[0] = text[n + 1] = ' ';
        text[n + 2] = '\0';
    }
    return std::strlen(text);
}

bool namesShown(const FaceSubject* s) {
    if (s == nullptr) return false;
    const int32_t side = s->uniformSide & 1;
    if (!UNIFORM_NamesShown[side]) return false;
    return !(MATCH_state.contest != 0 && notBatting(*s));
}

// Reads up to the block's size of a created player's face file; the bytes read.
size_t readCreated(const char* path, uint8_t* block) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return 0;
    const size_t n = std::fread(block, 1, FACE_CREATEDBYTES, f);
    std::fclose(f);
    return n;
}

bool composeCreated(int32_t skin, int32_t playerId, int32_t x, int32_t y, int32_t team) {
    char name[32];
    const bool peer = NETPLAY_IsNetDerby() && team == PAD_IsNetHost();
    std::snprintf(name, sizeof name, peer ? "ofce%03u.shp" : "face%03u.shp", static_cast<unsigned>(playerId));
    const char* path = APP_DataPath(name);
    if (path == nullptr || !APP_FileExists(path)) return false;
    auto* block = static_cast<uint8_t*>(MEM_alloc("face", FACE_CREATEDBYTES, MEM_TOP));
    if (block == nullptr) return false;
    // A short or damaged file must not draw stale bytes or a header that overruns the block.
    std::memset(block, 0, FACE_CREATEDBYTES);
    const SHAPE* face = FACE_CheckCreated(block, readCreated(path, block));
    if (face != nullptr) {
        if (faceBases[skin]) SHAPE_drawscaled(faceBases[skin], x, y, FACE_SIZE, FACE_SIZE);
        SHAPE_drawscaledkey(face, x + 63, y, 65, 82);
    }
    MEM_free(block);
    return face != nullptr;
}

}  // namespace

const char* FACE_ChoicePart(int32_t record) {
    return record >= 0 && record < FACE_CHOICES ? choiceNames().name[record] : nullptr;
}

void FACE_SpecialTag(char tag[4], int32_t skinTone, int32_t playerId) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%-3d", 'a' + (skinTone % 6 + 6) % 6,
                  static_cast<int>(playerId % 1000));
    std::memcpy(tag, text, 4);
}

// ---- Appearance -------------------------------------------------------------

int FACE_ReadAppearance(const PlayerRecord* record, PlayerAppearance* out) {
    *out = {};
    if (record == nullptr) return 0;
    out->skinTone = PLAYER_GetRecordField(record, FIELD_SKINTONE);
    out->hairColour = PLAYER_GetRecordField(record, FIELD_HAIRCOLOUR);
    out->facialHair = PLAYER_GetRecordField(record, FIELD_FACIALHAIR);
    out->hairStyle = PLAYER_GetRecordField(record, FIELD_HAIRSTYLE);
    out->number = PLAYER_GetRecordField(record, FIELD_NUMBER);
    out->createdFace = PLAYER_GetRecordField(record, FIELD_CREATEDFACE);
    const int32_t gloves = PLAYER_GetRecordField(record, FIELD_GLOVEBITS);
    out->battingGloveVariant = gloves & 1;
    out->catcherGloveVariant = (gloves >> 1) & 1;
    out->legVariant = PLAYER_GetRecordField(record, FIELD_LEGBITS) & 1;
    return 1;
}

int FACE_SubjectOf(const PlayerActor* actor, FaceSubject* out) {
    *out = {};
    const int32_t index = actorIndex(actor);
    if (index < 0) return 0;
    PlayerRecord* record = MATCH_Record(MATCH_state, actor->record);
    if (record == nullptr) return 0;
    FACE_ReadAppearance(record, &out->look);
    const uint32_t handle = actor->record - 1;
    const uint32_t side = handle / 25, roster = handle % 25;
    out->playerId = MATCH_state.photoIds[side][roster];
    out->team = (actor->flags & ACTOR_SIDE) != 0;
    out->orderSlot = index % 10;
    out->uniformSide = FACE_UniformSide[index];
    const uint32_t figure = actor->figure.flags;
    out->helmet = (figure & FIGURE_HELMET) != 0;
    out->mirrored = (figure & ANIMF_MIRRORED) != 0;
    out->gear = (figure & FIGURE_GEAR) != 0;
    out->glove = (figure & FIGURE_GLOVE) != 0;
    out->name = MATCH_state.names[side][roster];
    return 1;
}

// ---- Jersey text ----------------------------------------------------------------

void FACE_UpperCase(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

void FACE_JerseyName(char out[FACE_NAMESIZE], const char* name) {
    char text[FACE_NAMESIZE];
    std::snprintf(text, sizeof text, "%s", name);
    FACE_UpperCase(text);
    size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '.') text[--n] = '\0';
    if (n >= 3 && std::strcmp(text + n - 3, " JR") == 0) text[n -= 3] = '\0';
    const char* last = std::strrchr(text, ' ');
    std::snprintf(out, FACE_NAMESIZE, "%s", last ? last + 1 : text);
    for (char* c = out; *c; ++c)
        if (*c < 'A' || *c > 'Z') *c = ' ';
}

int32_t FACE_JerseyNameLength(const FaceSubject* subject) {
    if (!namesShown(subject)) return 0;
    char name[FACE_NAMESIZE];
    FACE_JerseyName(name, subject->name ? subject->name : "");
    const auto n = static_cast<int32_t>(std::strlen(name));
    return n < 8 ? n : 8;
}

int32_t FACE_JerseyNameIsOdd(const FaceSubject* subject) { return FACE_JerseyNameLength(subject) & 1; }

int32_t FACE_JerseyLetter(const FaceSubject* subject, int32_t slot) {
    if (!namesShown(subject)) return FACE_CH_LOGO;
    char text[FACE_NAMESIZE];
    const auto length = static_cast<int32_t>(letterText(subject, text));
    const int32_t at = subject->mirrored ? length - 1 - slot : slot;
    if (at < 0 || at >= length) return -1;
    const char c = text[at];
    if (c < 'A' || c > 'Z') return FACE_CH_LOGO;
    return (subject->mirrored ? FACE_CH_MIRROREDLETTERS : FACE_CH_LETTERS) + (c - 'A');
}

int32_t FACE_NumberDigits(const FaceSubject* subject) { return subject->look.number <= 9 ? 1 : 2; }

int32_t FACE_JerseyDigit(const FaceSubject* subject, int32_t slot) {
    const int32_t n = subject->look.number;
    const int32_t tens = (n / 10) % 10, units = n % 10;
    const bool m = subject->mirrored != 0;
    const int32_t base = m ? FACE_CH_MIRROREDDIGITS : FACE_CH_DIGITS;
    if (n <= 9) return slot == 25 ? base + units : FACE_CH_LOGO;
    if (slot == 26) return m ? FACE_CH_MIRROREDDIGITS + units : FACE_CH_DIGITS + tens;
    if (slot == 27) return m ? FACE_CH_MIRROREDDIGITS + tens : FACE_CH_DIGITS + units;
    return FACE_CH_LOGO;
}

// ---- Part choices ------------------------------------------------------------------

namespace {

void choosePlayer(int32_t out[39], const FaceSubject& s) {
    const int32_t setBit = MATCH_state.contest != 0 ? s.uniformSide : s.team;
    const int32_t T = setBit ? FACE_SECONDSET : 0;
    const int32_t m = s.mirrored ? 1 : 0;
    const int32_t skin = s.look.skinTone % 6;
    out[3] = FACE_CH_HMS2;
    out[4] = (s.gear ? FACE_CH_JERSEYGEAR : m ? FACE_CH_JERSEYMIRRORED : FACE_CH_JERSEY) + T;
    out[5] = FACE_CH_JERSEYBACK + T;
    out[6] = FACE_CH_HEADS + s.orderSlot + (s.team ? FACE_SECONDSET : 0);
    out[7] = out[35] = (s.helmet ? FACE_CH_HELMET : FACE_CH_HAT) + m + T;
    out[8] = s.glove ? FACE_CH_HANDS + skin : FACE_CH_GLOVEBACK + T;
    out[9] = out[38] = FACE_CH_ARMS + skin;
    out[10] = (m ? FACE_CH_SLEEVELEFT : FACE_CH_SLEEVERIGHT2) + T;
    out[11] = (m ? FACE_CH_SLEEVERIGHT2 : FACE_CH_SLEEVELEFT) + T;
    static constexpr int32_t backLetters[7] = {3, 2, 1, 0, 4, 5, 6};
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t c = FACE_JerseyLetter(&s, i);
        out[12 + i] = c < 0 ? -1 : c + T;
    }
    for (int32_t i = 0; i < 7; ++i) {
        const int32_t c = FACE_JerseyLetter(&s, backLetters[i]);
        out[28 + i] = c < 0 ? -1 : c + T;
    }
    out[20] = s.glove ? FACE_CH_CATCHERGLOVE + s.look.catcherGloveVariant
                      : FACE_CH_BATTINGGLOVE + s.look.battingGloveVariant;
    out[21] = FACE_CH_SOLE;
    out[22] = FACE_CH_SHOE + T;
    out[23] = out[37] = FACE_CH_LEG + T;
    out[24] = (s.gear ? FACE_CH_LEGGEAR : s.look.legVariant ? FACE_CH_LEGB : FACE_CH_LEGA) + T;
    for (int32_t slot = 25; slot <= 27; ++slot) out[slot] = FACE_JerseyDigit(&s, slot) + T;
    out[36] = s.helmet ? FACE_CH_HELM + T : FACE_CH_LOGO;
}

void chooseUmpire(int32_t out[39], int32_t figureMode) {
    out[3] = FACE_CH_HMS2;
    out[4] = FACE_CH_UJERSEY;
    out[5] = FACE_CH_UJERSEYBACK;
    out[6] = FACE_CH_UHEAD;
    out[7] = out[35] = FACE_CH_UHAT;
    out[8] = FACE_CH_GLOVEBACK;
    out[9] = out[38] = FACE_CH_ARMS;
    out[10] = FACE_CH_USLEEVERIGHT;
    out[11] = FACE_CH_USLEEVELEFT;
    for (int32_t slot = 12; slot <= 19; ++slot) out[slot] = FACE_CH_UJERSEY;
    for (int32_t slot = 25; slot <= 34; ++slot) out[slot] = FACE_CH_UJERSEY;
    out[20] = FACE_CH_HANDS;
    out[21] = FACE_CH_SOLE;
    out[22] = FACE_CH_USHOE;
    const bool shortLegs = figureMode == 2 || figureMode == 3;
    out[23] = out[24] = out[37] = shortLegs ? FACE_CH_USHORTLEG : FACE_CH_ULEG;
    out[36] = FACE_CH_HELM;
}

}  // namespace

void FACE_ChooseSubjectParts(int32_t out[39], const FaceSubject* subject, int32_t figureMode) {
    for (int32_t slot = 0; slot < 39; ++slot) out[slot] = -1;
    if (subject != nullptr)
        choosePlayer(out, *subject);
    else
        chooseUmpire(out, figureMode);
    for (int32_t slot = 0; slot < 39; ++slot) {
        if (out[slot] < 0 || out[slot] >= FACE_CHOICES) continue;
        PartChoice& c = FACE_Choices[out[slot]];
        c.mirrored = subject == nullptr && out[slot] == FACE_CH_USHORTLEG ? 1 : 0;
        c.chosen = -1;
    }
    for (int32_t slot = 0; slot < 39; ++slot)
        if (out[slot] >= 0 && out[slot] < FACE_CHOICES) refresh(FACE_Choices[out[slot]]);
}

void FACE_ChooseParts(int32_t out[39], const PlayerActor* actor, int32_t figureMode) {
    FaceSubject subject;
    if (actor != nullptr && FACE_SubjectOf(actor, &subject))
        FACE_ChooseSubjectParts(out, &subject, figureMode);
    else
        FACE_ChooseSubjectParts(out, nullptr, figureMode);
}

// ---- Faces ------------------------------------------------------------------------

const SHAPE* FACE_CheckCreated(uint8_t* block, size_t bytesRead) {
    if (block == nullptr || bytesRead < sizeof(SHAPE)) return nullptr;
    auto* shape = reinterpret_cast<SHAPE*>(block);
    // Only direct-colour images: an indexed one would follow an attached table.
    if ((shape->type & 0x80) != 0 || SHAPE_depth(shape->type) < 15) return nullptr;
    if (shape->width == 0 || shape->height == 0 || shape->width > 0x7FFF || shape->height > 0x7FFF)
        return nullptr;
    const uint64_t pixels = uint64_t(SHAPE_pitch(shape->type, shape->width)) * shape->height;
    if (sizeof(SHAPE) + pixels > bytesRead) return nullptr;
    shape->attach[0] = shape->attach[1] = shape->attach[2] = 0;
    return shape;
}

int32_t FACE_FindSpecial(int32_t playerId) {
    // The generic records carry player id 0: searching them would paint player 0 as special.
    for (int i = FACE_GENERICS; i < FACE_SPECIALS && FACE_Specials[i].record != 0; ++i)
        if (FACE_Specials[i].playerId == playerId) return FACE_Specials[i].record;
    return 0;
}

void FACE_DrawPart(int32_t kind, int32_t column, int32_t x, int32_t y) {
    if (kind < 0 || kind >= FACE_KINDS || column < 0 || column >= FACE_COLOURS) return;
    const PartTexture* e = UNIFORM_PartTexture(UNIFORM_PT_HEADPARTS + FACE_COLOURS * kind + column);
    if (e != nullptr && e->shape != nullptr) SHAPE_drawkey(e->shape, x + kinds[kind].x, y + kinds[kind].y);
}

const int8_t* FACE_FacialHairKinds(int32_t kind) { return facialHair[kind >= 0 && kind < 17 ? kind : 0]; }

const char* FACE_HeadPartName(int32_t kind) { return kind >= 0 && kind < FACE_KINDS ? kinds[kind].name : ""; }

void FACE_DrawFacialHair(int32_t kind, int32_t column, int32_t x, int32_t y) {
    if (kind < 0 || kind >= 17) return;
    for (int8_t part : facialHair[kind])
        if (part >= 0) FACE_DrawPart(part, column, x, y);
}

void FACE_ComposeLook(PlayerAppearance* look, int32_t playerId, int32_t x, int32_t y, int32_t team) {
    GRAPH_setclip(x, y, x + FACE_SIZE - 1, y + FACE_SIZE - 1);
    int32_t skin = ((look->skinTone % 6) + 6) % 6;
    const int32_t column = (look->hairColour + 4) % 5;
    const int32_t style = look->hairStyle % 3;
    const int32_t special = FACE_FindSpecial(playerId);
    if (special > 0) {
        const SpecialFace& s = FACE_Specials[special - 1];
        if (s.skinTone != look->skinTone) look->skinTone = s.skinTone;
        skin = s.skinTone % 6;
        if (faceBases[skin]) SHAPE_draw(faceBases[skin], x, y);
        if (s.shape) SHAPE_draw(s.shape, x + 64, y + 6);
    } else if (!(look->createdFace && composeCreated(skin, playerId, x, y, team))) {
        if (faceBases[skin]) SHAPE_draw(faceBases[skin], x, y);
        if (FACE_Specials[skin].shape) SHAPE_draw(FACE_Specials[skin].shape, x + 64, y + 6);
        FACE_DrawFacialHair(look->facialHair % 17, column, x, y);
    }
    if (style == 1) FACE_DrawPart(0, column, x, y);
    if (style == 2) FACE_DrawPart(1, column, x, y);
}

void FACE_Compose(PlayerActor* actor, int32_t x, int32_t y, int32_t team) {
    FaceSubject s;
    if (!FACE_SubjectOf(actor, &s)) return;
    const int32_t stored = s.look.skinTone;
    FACE_ComposeLook(&s.look, s.playerId, x, y, team);
    // The hands and arms follow a special face's skin.
    if (s.look.skinTone != stored)
        PLAYER_SetRecordField(MATCH_Record(MATCH_state, actor->record), FIELD_SKINTONE, s.look.skinTone);
}

int FACE_CheckChanged(const FaceSubject* s, int32_t notBattingTeam) {
    FaceCache& c = FACE_Cache[(s->orderSlot % 10) + 10 * (s->team & 1)];
    const FaceCache now{notBattingTeam, s->look.skinTone, s->look.facialHair, s->look.hairColour,
                        s->look.number, s->mirrored,      s->helmet};
    const bool changed = std::memcmp(&c, &now, sizeof now) != 0;
    c = now;
    return changed;
}

void FACE_LoadParts() {
    FACE_Free();
    const char* path = APP_VexhalTeamPath("headpart.fsh");
    headParts = path ? static_cast<SHAPEFILE*>(FILE_loadfile(path, MEM_defaultflags)) : nullptr;
    for (int k = 0; k < FACE_KINDS * FACE_COLOURS; ++k) {
        PartTexture& e = UNIFORM_PartTextures[UNIFORM_PT_HEADPARTS + k];
        e.shape =
            headParts ? SHAPE_locate(headParts, UNIFORM_Layout()[UNIFORM_PT_HEADPARTS + k].part) : nullptr;
    }
    path = APP_VexhalTeamPath("specface.fsh");
    specFaces = path ? SHAPE_loadfilechecked(path, MEM_defaultflags) : nullptr;
    for (int i = 0; i < FACE_GENERICS; ++i) {
        const char tag[4] = {static_cast<char>('a' + i), 'f', 'c', 'e'};
        faceBases[i] = specFaces ? SHAPE_locate(specFaces, tag) : nullptr;
    }
    for (SpecialFace& s : FACE_Specials)
        s.shape = specFaces && s.record != 0 ? SHAPE_locate(specFaces, s.tag) : nullptr;
}

void FACE_InitMatch() {
    FACE_LoadParts();
    std::memset(FACE_Cache, 0, sizeof FACE_Cache);
    for (int32_t r = 0; r < FACE_CHOICES; ++r) {
        FACE_Choices[r] = {};
        FACE_Choices[r].partTexture = entryOf(r);
        refresh(FACE_Choices[r]);
    }
    for (int32_t i = 0; i < MATCH_ACTOR_COUNT; ++i) {
        const int32_t team = i / 10, slot = i % 10;
        FACE_UniformSide[i] = MATCH_state.contest != 0 ? (team == 0 && slot == 0) : team;
        FaceSubject s;
        if (FACE_SubjectOf(&MATCH_state.actors[i], &s)) FACE_CheckChanged(&s, notBatting(s));
        FACE_Rebuild[i] = 1;
    }
}

void FACE_UpdateTextures() {
    WINDOW_SAVE saved;
    WINDOW_savestate(&saved);
    for (int32_t i = 0; i < MATCH_ACTOR_COUNT; ++i) {
        PlayerActor* actor = &MATCH_state.actors[i];
        FaceSubject s;
        if ((actor->flags & ACTOR_ACTIVE) == 0 || !FACE_SubjectOf(actor, &s)) continue;
        if (FACE_CheckChanged(&s, notBatting(s))) FACE_Rebuild[i] = 1;
        if (!FACE_Rebuild[i]) continue;
        FACE_Rebuild[i] = 0;
        const int32_t record = FACE_CH_HEADS + s.orderSlot + (s.team ? FACE_SECONDSET : 0);
        const PartTexture* head = UNIFORM_PartTexture(FACE_Choices[record].partTexture);
        if (head == nullptr || head->texture == nullptr || head->shape == nullptr) continue;
        WINDOW* window = DRAW2D_OpenTextureWindow(head->texture);
        if (window == nullptr) continue;
        WINDOW_set(window);
        FACE_Compose(actor, static_cast<int32_t>(head->shape->width * head->corners[0]),
                     static_cast<int32_t>(head->shape->height * head->corners[1]), s.team);
        DRAW2D_CloseTextureWindow(window, head->texture);
    }
    WINDOW_restorestate(&saved);
}

void FACE_Free() {
    if (headParts != nullptr) MEM_free(headParts);
    if (specFaces != nullptr) MEM_free(specFaces);
    headParts = specFaces = nullptr;
    for (SHAPE*& b : faceBases) b = nullptr;
    for (SpecialFace& s : FACE_Specials) s.shape = nullptr;
    for (int k = 0; k < FACE_KINDS * FACE_COLOURS; ++k)
        UNIFORM_PartTextures[UNIFORM_PT_HEADPARTS + k].shape = nullptr;
}
