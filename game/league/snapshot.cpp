/*
 * Freezes the running match into one block and brings it back later, alone or with its recorded
 * replay. Building copies the match state, the settings and the HUD block, and tucks extra state
 * from a hook into spare bytes of the settings copy. Restoring checks everything first, then
 * overwrites the live match and repairs what belongs to the present run: buffer words, controller
 * sides, network flags and the replay header. The hooks and the HUD pointer are shared by all
 * calls, so they must be set before the first build or restore that relies on them.
 */
#include "game/league/snapshot.h"

#include <cstring>

#include "game/league/league.h"
#include "game/shell/joycfg.h"
#include "tolm/cmn/mem.h"

namespace {

uint8_t* hudBlock = nullptr;
SNAPSHOT_Hooks hooks{};

constexpr int kFigures = 26;
constexpr int kPadSlots = 8;
constexpr uint8_t kNoSide = 2;

// Figure heads: the 20 actors, the 4 umpires and the 2 further figures.
int32_t figure_offset(int n) {
    if (n < 20) return MATCH_ACTORS + MATCH_ACTOR_SIZE * n;
    if (n < 24) return MATCH_UMPIRE_FIGURES + MATCH_UMPIRE_SIZE * (n - 20);
    return MATCH_FURTHER_FIGURES + MATCH_FURTHER_SIZE * (n - 24);
}

// The words of a figure head that point into this run's skeleton and joint buffers.
constexpr int32_t kLiveWords[] = {132, 144, 148, 192};

// Copying bytes keeps the read legal at offsets that need not be aligned or hold a uint32_t
// object.
uint32_t word_at(const uint8_t* block, int32_t offset) {
    uint32_t v;
    std::memcpy(&v, block + offset, 4);
    return v;
}

void put_word(uint8_t* block, int32_t offset, uint32_t v) { std::memcpy(block + offset, &v, 4); }

bool teams_and_counts_valid(const uint8_t* match) {
    for (int side = 0; side < 2; ++side) {
        if (match[MATCH_SIDE_TEAMS + side] >= LEAGUE_TEAMS) return false;
        // A count may equal the roster size, while a team id, being an index, must stay below its
        // limit.
        if (match[MATCH_ROSTER_COUNTS + side] > LEAGUE_ROSTER) return false;
    }
    for (int slot = 0; slot < kPadSlots; ++slot)
        if (match[MATCH_PAD_SIDES + slot] > kNoSide) return false;
    return true;
}

// Slots whose controller has gone give their side to the keyboard slot when it has none.
void reassign_pad_sides(uint8_t* match) {
    uint8_t* sides = match + MATCH_PAD_SIDES;
    for (int slot = 1; slot < kPadSlots; ++slot) {
        if (sides[slot] == kNoSide || JOYCFG_IsSlotAvailable(slot)) continue;
        // Only the first side found is handed over. If slots 2 and 3 are both gone with sides 0
        // and 1, slot 0 takes side 0 and side 1 is left without a controller.
        if (sides[0] == kNoSide) sides[0] = sides[slot];
        sides[slot] = kNoSide;
    }
}

void restore_figures(uint8_t* match, const uint32_t (&live)[kFigures][4]) {
    for (int n = 0; n < kFigures; ++n) {
        uint8_t* head = match + figure_offset(n);
        put_word(head, 168, 1);
        put_word(head, 124, 0xFFFFFFFFu);
        put_word(head, 128, 0xFFFFFFFFu);
        // The saved words pointed into buffers of the run that made the snapshot, so the ones
        // gathered before the copy go back in.
        for (int k = 0; k < 4; ++k) put_word(head, kLiveWords[k], live[n][k]);
    }
    for (int n = 0; n < 20; ++n) {
        uint8_t* actor = match + figure_offset(n);
        put_word(actor, MATCH_ACTOR_FLAGS2, word_at(actor, MATCH_ACTOR_FLAGS2) | MATCH_ACTOR_F2_RESTORED);
        // The record handle follows from the side and roster slot in the flags.
        const uint32_t flags = word_at(actor, MATCH_ACTOR_FLAGS);
        // Flags of 0x128 give side 1 and slot 5, hence record 25 + 5 + 1 = 31. Handles start at 1,
        // which leaves 0 for a slot outside the roster.
        const uint32_t side = (flags >> 8) & 1, slot = (flags >> 3) & 31;
        put_word(actor, MATCH_ACTOR_RECORD, slot < LEAGUE_ROSTER ? 25 * side + slot + 1 : 0);
    }
}

uint8_t* carried_area(MatchSnapshot* s) { return reinterpret_cast<uint8_t*>(s) + SNAPSHOT_CARRIED_AT; }
const uint8_t* carried_area(const MatchSnapshot* s) {
    return reinterpret_cast<const uint8_t*>(s) + SNAPSHOT_CARRIED_AT;
}

// The length of the carried bytes; 0 without the tag, -1 when they would be refused.
int32_t carried_length(const MatchSnapshot* s) {
    const uint8_t* area = carried_area(s);
    if (word_at(area, 0) != SNAPSHOT_CARRIED_TAG) return 0;
    const uint32_t length = word_at(area, 4);
    // The length is bounded before the hook sees it, so the hook is not sent past the spare bytes.
    if (length == 0 || length > uint32_t(SNAPSHOT_CARRIED_ROOM)) return -1;
    if (hooks.carriedValid && !hooks.carriedValid(area + 8, int32_t(length))) return -1;
    return int32_t(length);
}

void store_carried(MatchSnapshot* s) {
    uint8_t* area = carried_area(s);
    std::memset(area, 0, sizeof s->settings.reserved561);
    const int32_t n = hooks.storeCarried ? hooks.storeCarried(area + 8, SNAPSHOT_CARRIED_ROOM) : 0;
    // Without a usable count the tag stays zero, and carried_length then reads the snapshot as
    // carrying nothing.
    if (n <= 0 || n > SNAPSHOT_CARRIED_ROOM) {
        std::memset(area, 0, 8);
        return;
    }
    put_word(area, 0, SNAPSHOT_CARRIED_TAG);
    put_word(area, 4, uint32_t(n));
}

}  // namespace

// The table is copied, so the caller's own need not outlive the call.
void SNAPSHOT_SetHooks(const SNAPSHOT_Hooks* h) { hooks = h ? *h : SNAPSHOT_Hooks{}; }

void SNAPSHOT_BindHudBlock(uint8_t* hud) { hudBlock = hud; }

MatchSnapshot* SNAPSHOT_Build(const char* name, MatchSnapshot* block) {
    // A block allocated here passes to the caller, who has to free it.
    if (!block) block = static_cast<MatchSnapshot*>(MEM_alloc("savegame", sizeof(MatchSnapshot), 0));
    if (!block) return nullptr;
    std::memset(block, 0, sizeof *block);
    block->magic = SNAPSHOT_MAGIC;
    // The name field is fixed-width and need not end in a zero.
    if (name) std::memcpy(block->name, name, strnlen(name, sizeof block->name));
    if (const uint8_t* match = LEAGUE_MatchState()) std::memcpy(block->match, match, sizeof block->match);
    // The live replay header belongs to this run; a resumed match takes its own.
    std::memset(block->match + 8, 0, 4);
    // The settings go in before store_carried, which writes inside this copy and would otherwise
    // be overwritten.
    block->settings = SETTINGS_block;
    store_carried(block);
    if (hudBlock) std::memcpy(block->hud, hudBlock, sizeof block->hud);
    return block;
}

int SNAPSHOT_CheckMatch(const uint8_t* match) {
    // Ids and counts are checked first, so the hook only sees blocks where these are in range.
    if (!match || !teams_and_counts_valid(match)) return 0;
    return !hooks.matchValid || hooks.matchValid(match) ? 1 : 0;
}

int SNAPSHOT_Check(const MatchSnapshot* s) {
    if (!s || s->magic != SNAPSHOT_MAGIC || s->dataBase != 0 || s->codeBase != 0) return 0;
    if (carried_length(s) < 0) return 0;
    return SNAPSHOT_CheckMatch(s->match);
}

int SNAPSHOT_Restore(const MatchSnapshot* s) {
    uint8_t* match = LEAGUE_MatchState();
    // Every refusal happens here, before the first write, which is what keeps the live match
    // unchanged on 0.
    if (!match || !SNAPSHOT_Check(s)) return 0;
    // The live words must be gathered now, since the copy below replaces the whole match block.
    const uint32_t liveReplay = word_at(match, 8);
    uint32_t live[kFigures][4];
    for (int n = 0; n < kFigures; ++n)
        for (int k = 0; k < 4; ++k) live[n][k] = word_at(match + figure_offset(n), kLiveWords[k]);

    std::memcpy(match, s->match, MATCH_STATE_SIZE);
    SETTINGS_block = s->settings;
    // The carried bytes came along with the settings; the live copy must hold zeros there.
    std::memset(SETTINGS_block.reserved561, 0, sizeof SETTINGS_block.reserved561);

    match[MATCH_RUN_BYTE] = 1;
    if (hooks.applyDeviceTypes) hooks.applyDeviceTypes();
    reassign_pad_sides(match);
    // A restored match is never a network match.
    SETTINGS_block.netGame = 0;
    match[MATCH_NETWORK_GAME] = 0;
    put_word(match, 4, 0);
    if (liveReplay) put_word(match, 8, liveReplay);
    restore_figures(match, live);
    if (hooks.rebindEvents) hooks.rebindEvents();
    // Only the two bytes at offset 2 return to the HUD; the rest of the live block is kept.
    if (hudBlock) std::memcpy(hudBlock + 2, s->hud + 2, 2);
    match[MATCH_PAUSED] = 0;
    // Read from the snapshot, because the live settings have already been cleared of these bytes.
    if (const int32_t n = carried_length(s); n > 0 && hooks.takeCarried)
        hooks.takeCarried(carried_area(s) + 8, n);
    return 1;
}

ReplayImage* SNAPSHOT_BuildReplay(const char* name, int32_t* length) {
    int32_t frames = 0;
    const uint8_t* data = hooks.replayFrames ? hooks.replayFrames(&frames) : nullptr;
    // Frames that are missing or would push the image past the limit are dropped, and the image is
    // still built with a frame length of 0.
    if (!data || frames < 0 || frames > REPLAY_IMAGE_LIMIT - int32_t(sizeof(ReplayImage))) frames = 0;
    const int32_t total = int32_t(sizeof(ReplayImage)) + frames;
    auto* image = static_cast<ReplayImage*>(MEM_alloc("savereplay", total, 0));
    if (!image) return nullptr;
    std::memset(image, 0, sizeof(ReplayImage));
    if (!SNAPSHOT_Build(name, &image->snapshot)) {
        MEM_free(image);
        return nullptr;
    }
    if (const uint8_t* header = hooks.replayHeader ? hooks.replayHeader() : nullptr)
        std::memcpy(image->header, header, sizeof image->header);
    // The ring's address means nothing in another run; the loader hands the ring over itself.
    put_word(image->header, REPLAY_HEADER_RING, 0);
    // Written after the header copy, which would otherwise bring back the live length.
    // SNAPSHOT_CheckReplay compares this word with the image's size.
    put_word(image->header, REPLAY_HEADER_LENGTH, uint32_t(frames));
    if (frames) std::memcpy(reinterpret_cast<uint8_t*>(image) + sizeof(ReplayImage), data, size_t(frames));
    if (length) *length = total;
    return image;
}

int SNAPSHOT_CheckReplay(const ReplayImage* image, int32_t length) {
    if (!image || length < int32_t(sizeof(ReplayImage)) || length > REPLAY_IMAGE_LIMIT) return 0;
    // An image of 116136 bytes must state 116136 - 115136 = 1000 bytes of frames; one byte more or
    // less is refused.
    if (word_at(image->header, REPLAY_HEADER_LENGTH) != uint32_t(length) - sizeof(ReplayImage)) return 0;
    return SNAPSHOT_Check(&image->snapshot);
}

int SNAPSHOT_RestoreReplay(ReplayImage* image, int32_t length) {
    if (!SNAPSHOT_CheckReplay(image, length) || !SNAPSHOT_Restore(&image->snapshot)) return 0;
    // The hook receives pointers into the image itself. It runs after the restore, which has put
    // the live replay word back.
    if (hooks.setReplayBuffer)
        hooks.setReplayBuffer(image->header, reinterpret_cast<uint8_t*>(image) + sizeof(ReplayImage),
                              length - int32_t(sizeof(ReplayImage)));
    return 1;
}
