/*
 * Keeps the match set-up record that the host and client of a network game share, and brings the
 * two copies into line over the link. Setters change the record at `current`; the options file and
 * the messages are raw byte copies of it. The host sends its part as a '?' message, and the client
 * takes it over and answers with its own part as '@', which ends the host's pending state. Ready
 * and start marks travel in the same messages. SETUP_ExchangeSetup closes the sequence: the host
 * settles random conditions, raises the start flag and waits for the client to echo it.
 */
#include "game/league/matchsetup.h"

#include <cstring>

#include "game/frontend/feelem.h"
#include "game/frontend/fescreen.h"
#include "game/ingame/padquery.h"
#include "game/league/difficulty.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/savedisk.h"
#include "game/league/settings.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/online.h"
#include "game/shell/datadirs.h"
#include "game/shell/joycfg.h"
#include "game/shell/lang.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kHostDefaultTeam = 25, kClientDefaultTeam = 11;
constexpr int32_t kRemotePad = 3;  // the peer's player in the pad slots
constexpr int32_t kProtocolError = 3;
constexpr int32_t kCreatedPlayers = 825;
constexpr int32_t kRosterSlots = 25, kPadSlots = 8, kLastDeviceType = 8, kNoSide = 2;
// Lowest bits of two 2-bit fields in `flags`: bits 4-5 hold the option for a TCP link, bits 6-7
// the one for other links.
constexpr uint32_t kLinkTcpShift = 4, kLinkOtherShift = 6;

MatchSetup ownRecord;
// Never null: SETUP_SetRecord(nullptr) goes back to `ownRecord`, so R() can dereference it without
// a test.
MatchSetup* current = &ownRecord;
void (*waitHook)() = nullptr;

MatchSetup& R() { return *current; }

bool host() { return PAD_IsNetHost() != 0; }
bool lobby() { return ONLINE_GetRole() != 0; }

// File and messages are cut from the record by byte offset, so moving, resizing or inserting a
// field of MatchSetup changes the saved format and what the peer reads.
uint8_t* bytes(MatchSetup& r) { return reinterpret_cast<uint8_t*>(&r); }

// Mode 5 has its own file, so saving its options leaves those of the other modes alone. Loading
// and saving both ask here and must see the same mode to meet the same file.
const char* file_name() { return SETTINGS_Get()->gameMode == 5 ? "hrcopt.bin" : "netopt.bin"; }

// Copies at most size - 1 bytes and always terminates.
void copy_name(char* to, const char* from, size_t size) {
    size_t n = 0;
    while (n + 1 < size && from[n]) ++n;
    std::memcpy(to, from, n);
    // Clears the whole rest of the field, not just one byte, so no tail of a longer earlier name
    // gets into the file or a message. With size 4, "ABCDE" becomes "ABC" and one zero.
    std::memset(to + n, 0, size - n);
}

// Replaces one 2-bit field and keeps the other flags; v is cut to 0..3. Shift 6 with v = 2 clears
// bits 6-7 and then sets bit 7 (0x80).
void set_link_option(uint32_t shift, int32_t v) {
    R().flags = (R().flags & ~(3u << shift)) | ((static_cast<uint32_t>(v) & 3u) << shift);
}

// Team and player id change together, because the stored id is only a cached roster look-up for
// that team and slot. The roster must be filled before this is called.
void set_team(uint16_t& team, uint16_t slot, int16_t& id, int32_t value) {
    team = static_cast<uint16_t>(value);
    id = PLAYER_GetIdAt(value, slot);
}

void set_word_field(DIFF_FieldBits field, int32_t v) {
    R().difficultyWord = DIFF_SetField(R().difficultyWord, field, v);
}
int32_t word_field(DIFF_FieldBits field) { return DIFF_GetField(R().difficultyWord, field); }

void defaults() {
    MatchSetup& r = R();
    // Zeroes everything first, so fields not named below, such as the slots, names and ready
    // marks, start at 0.
    r = MatchSetup{};
    r.innings = 4;
    r.contestSetting = 2;
    r.fieldingAids = 1;
    r.fieldView = 1;
    r.bat = 1;
    set_team(r.hostTeam, 0, r.hostPlayerId, kHostDefaultTeam);
    set_team(r.clientTeam, 0, r.clientPlayerId, kClientDefaultTeam);
    r.stadium = static_cast<uint16_t>(TEAM_GetHomeStadium(kHostDefaultTeam));
    r.difficultyWord = DIFF_Presets[0];
    r.hostSide = r.clientSide = kNoSide;
    r.flags = 1u << kLinkTcpShift;
    r.savedWord = DIFF_Presets[0];
}

bool is_terminated(const char* name, size_t size) { return std::memchr(name, 0, size) != nullptr; }

// What the peer chooses for itself, before any of it is taken.
bool side_ok(uint16_t team, uint16_t slot, uint16_t controller, uint16_t side, uint16_t device,
             const char* name, size_t nameSize) {
    // The fields are unsigned, so upper bounds are enough: team 0..40, slot 0..24, pad 0..7, side
    // 0..2 where 2 means no side. The name must hold a zero within its field because it is later
    // read as a C string.
    return team < LEAGUE_TEAMS && slot < kRosterSlots && controller < kPadSlots && side <= kNoSide &&
           device <= kLastDeviceType && is_terminated(name, nameSize);
}

// The side and device type of this machine's network pad (slot 0's type when it has none).
void own_pad(uint16_t& side, uint16_t& device, uint16_t& joysticks) {
    const int32_t pad = PAD_GetLocalPad(0);
    side = static_cast<uint16_t>(pad < 0 ? kNoSide : FE_GetPadSide(pad));
    device = static_cast<uint16_t>(PAD_GetDeviceType(pad < 0 ? 0 : pad));
    joysticks = JOYCFG_DeviceCount() > 0 ? 1 : 0;
}

// The peer's pad is mirrored in slot 3, so code that asks for pad sides and device types finds the
// remote player like a local one.
void remote_pad(uint16_t side, uint16_t device) {
    FE_SetPadSide(kRemotePad, side);
    PAD_SetDeviceType(kRemotePad, device);
}

bool network_up() { return SETTINGS_Get()->netGame != 0 && !NETPLAY_HasFailed(); }

// A set-up message that does not hold what it says ends the exchange as a bad frame.
int refuse() {
    NETPLAY_DropMessage();
    NETPLAY_Fail(kProtocolError);
    return 0;
}

// The waiting message whole, so that one of the wrong length is seen as such.
int32_t peek_whole(uint8_t (&m)[NETPLAY_MAXPAYLOAD]) { return NETPLAY_PeekMessage(m, NETPLAY_MAXPAYLOAD); }

int receive_client_part() {
    uint8_t m[NETPLAY_MAXPAYLOAD];
    if (!SETUP_TakeClientMessage(m, peek_whole(m))) return refuse();
    NETPLAY_DropMessage();
    remote_pad(R().clientSide, R().clientDevice);
    // The answer has arrived, so SETUP_SendSetup may send again; until this is cleared it refuses.
    R().pending = 0;
    R().changed = 0;
    return 1;
}

int receive_host_part() {
    uint8_t m[NETPLAY_MAXPAYLOAD];
    if (!SETUP_TakeHostMessage(m, peek_whole(m))) return refuse();
    NETPLAY_DropMessage();
    MatchSetup& r = R();
    remote_pad(r.hostSide, r.hostDevice);
    // The client counts as ready only when the host's message carried the ready flag too; its own
    // `ready` alone is reported as 0.
    r.clientReady = static_cast<uint16_t>((r.flags & SETUP_FLAG_READY) ? r.ready : 0);
    r.changed = 0;
    // Moves the start flag from bit 2 down to 0 or 1. Sent back in the reply, it is what the host
    // waits for in SETUP_ExchangeSetup.
    r.clientStart = static_cast<uint16_t>((r.flags & SETUP_FLAG_START) >> 2);
    own_pad(r.clientSide, r.clientDevice, r.clientJoysticks);
    // Two header bytes, '@' and 0, then the record from clientTeam on. The pad state and both
    // marks are refreshed above, before this copy is made.
    uint8_t reply[SETUP_CLIENT_MESSAGE] = {'@'};
    std::memcpy(reply + 2, bytes(r) + offsetof(MatchSetup, clientTeam), SETUP_CLIENT_MESSAGE - 2);
    NETPLAY_SendMessage(reply, sizeof reply);
    return 1;
}

// Receives until `done` holds; the network status when the link fails first.
template <typename Done>
int32_t receive_until(Done done) {
    while (!done()) {
        if (NETPLAY_HasFailed()) return NETPLAY_GetStatus();
        // Runs once per pass, so the owner of the hook can do its own work while this loop blocks.
        if (waitHook) waitHook();
        SETUP_ReceiveSetup();
    }
    // A link that failed counts as an error even if `done` already holds.
    return NETPLAY_HasFailed() ? NETPLAY_GetStatus() : 0;
}

}  // namespace

MatchSetup* SETUP_Record() { return current; }
void SETUP_SetRecord(MatchSetup* record) { current = record ? record : &ownRecord; }
void SETUP_SetWaitHook(void (*hook)()) { waitHook = hook; }

// ---- The file ----

void SETUP_ResetMatchOptions() {
    // Defaults come first because loading may change nothing when the file is absent or has
    // another size. The state of the session is cleared after loading, since the file holds the
    // whole record, including old ready marks, sides and devices.
    defaults();
    SETUP_LoadMatchOptions();
    MatchSetup& r = R();
    r.pending = r.contestModeFlags = r.clientReady = r.clientStart = 0;
    r.changed = 0;
    r.flags &= ~(SETUP_FLAG_READY | SETUP_FLAG_START);
    r.hostSide = r.clientSide = kNoSide;
    r.hostJoysticks = r.clientJoysticks = r.hostDevice = r.clientDevice = 0;
    if (lobby()) set_link_option(kLinkTcpShift, 1);
}

void SETUP_LoadMatchOptions() {
    if (lobby()) {
        // The lobby's name may be longer than the field.
        copy_name(R().hostName, ONLINE_GetPlayerName(), sizeof R().hostName);
        // Sets the TCP link option to 1: bit 5 off, bit 4 on.
        R().flags = (R().flags & ~(1u << 5)) | (1u << 4);
    } else {
        uint8_t file[SETUP_RECORD_BYTES];
        const char* path = APP_DataPath(file_name());
        if (SAVEDISK_Size(path) == SETUP_RECORD_BYTES && SAVEDISK_Read(path, file, sizeof file))
            SETUP_TakeOptionsFile(file, sizeof file);
    }
    R().ready = 0;
}

int SETUP_TakeOptionsFile(const uint8_t* file, int32_t size) {
    if (!file || size != SETUP_RECORD_BYTES) return 0;
    std::memcpy(bytes(R()), file, SETUP_RECORD_BYTES);
    // The names are read as C strings.
    R().hostName[sizeof R().hostName - 1] = 0;
    R().clientName[sizeof R().clientName - 1] = 0;
    return 1;
}

int SETUP_SaveMatchOptions() {
    return SAVEDISK_Write(APP_DataPath(file_name()), bytes(R()), SETUP_RECORD_BYTES) ? 1 : 0;
}

// Call this before a new round: a start mark left over from an earlier one would end the wait in
// SETUP_ExchangeSetup at once.
void SETUP_ClearReadyState() {
    MatchSetup& r = R();
    r.ready = r.changed = 0;
    r.flags &= ~(SETUP_FLAG_READY | SETUP_FLAG_START);
    r.clientReady = r.clientStart = 0;
}

// ---- Teams, slots and players ----

void SETUP_SetHostTeam(int32_t team) { set_team(R().hostTeam, R().hostSlot, R().hostPlayerId, team); }
void SETUP_SetClientTeam(int32_t team) { set_team(R().clientTeam, R().clientSlot, R().clientPlayerId, team); }
void SETUP_SetOwnTeam(int32_t team) { host() ? SETUP_SetHostTeam(team) : SETUP_SetClientTeam(team); }

void SETUP_SetOwnSlot(int32_t slot) {
    MatchSetup& r = R();
    const bool h = host();
    uint16_t& own = h ? r.hostSlot : r.clientSlot;
    int16_t& id = h ? r.hostPlayerId : r.clientPlayerId;
    own = static_cast<uint16_t>(slot);
    id = PLAYER_GetIdAt(h ? r.hostTeam : r.clientTeam, slot);
    // Ids from 825 up are treated as created players, and only for them does the player's name
    // replace the name of this side. For lower ids the side keeps its name.
    if (id < kCreatedPlayers) return;
    char name[64] = {};
    PLAYER_GetNameById(id, name);
    name[sizeof name - 1] = 0;
    if (h)
        copy_name(r.hostName, name, sizeof r.hostName);
    else
        copy_name(r.clientName, name, sizeof r.clientName);
}

int32_t SETUP_GetHostTeam() { return R().hostTeam; }
int32_t SETUP_GetClientTeam() { return R().clientTeam; }
int32_t SETUP_GetOwnTeam() { return host() ? R().hostTeam : R().clientTeam; }
int32_t SETUP_GetHostSlot() { return R().hostSlot; }
int32_t SETUP_GetClientSlot() { return R().clientSlot; }
int32_t SETUP_GetHostPlayerId() { return R().hostPlayerId; }
int32_t SETUP_GetClientPlayerId() { return R().clientPlayerId; }
int32_t SETUP_GetSideTeam(int32_t h) { return h ? R().hostTeam : R().clientTeam; }
int32_t SETUP_GetSideSlot(int32_t h) { return h ? R().hostSlot : R().clientSlot; }
// `out` needs room for the whole name field, as the unused rest is filled with zeros.
void SETUP_GetHostName(char* out) { copy_name(out, R().hostName, sizeof R().hostName); }
void SETUP_GetClientName(char* out) { copy_name(out, R().clientName, sizeof R().clientName); }

// ---- Options ----

void SETUP_SetStadium(int32_t v) { R().stadium = static_cast<uint16_t>(v); }
int32_t SETUP_GetStadium() { return R().stadium; }
void SETUP_SetDifficultyLevel(int32_t v) { R().difficultyLevel = static_cast<uint16_t>(v); }
int32_t SETUP_GetDifficultyLevel() { return R().difficultyLevel; }
void SETUP_SetInnings(int32_t v) { R().innings = static_cast<uint16_t>(v); }
int32_t SETUP_GetInnings() { return R().innings; }
void SETUP_SetContestSetting(int32_t v) { R().contestSetting = static_cast<uint16_t>(v); }
int32_t SETUP_GetContestSetting() { return R().contestSetting; }
void SETUP_SetErrorsOption(int32_t v) { R().errors = static_cast<uint16_t>(v); }
int32_t SETUP_GetErrorsOption() { return R().errors; }
void SETUP_SetRadarOption(int32_t v) { R().radar = static_cast<uint16_t>(v); }
int32_t SETUP_GetRadarOption() { return R().radar; }
void SETUP_SetWindOption(int32_t v) { R().wind = static_cast<uint16_t>(v); }
int32_t SETUP_GetWindOption() { return R().wind; }
void SETUP_SetFieldingAidsOption(int32_t v) { R().fieldingAids = static_cast<uint16_t>(v); }
int32_t SETUP_GetFieldingAidsOption() { return R().fieldingAids; }
void SETUP_SetWeatherOption(int32_t v) { R().weather = static_cast<uint16_t>(v); }
int32_t SETUP_GetWeatherOption() { return R().weather; }
void SETUP_SetTimeOfDayOption(int32_t v) { R().timeOfDay = static_cast<uint16_t>(v); }
int32_t SETUP_GetTimeOfDayOption() { return R().timeOfDay; }
// Values outside 0..3 are all stored as 5, so 4 and -1 both read back as 5.
void SETUP_SetFieldViewOption(int32_t v) { R().fieldView = static_cast<uint16_t>(v >= 0 && v <= 3 ? v : 5); }
int32_t SETUP_GetFieldViewOption() { return R().fieldView; }
void SETUP_SetBatOption(int32_t v) { R().bat = static_cast<uint16_t>(v); }
int32_t SETUP_GetBatOption() { return R().bat; }
void SETUP_SetContestModeFlags(int32_t v) { R().contestModeFlags = static_cast<uint16_t>(v); }
int32_t SETUP_GetContestModeFlags() { return R().contestModeFlags; }
void SETUP_SetCommOption(int32_t v) {
    set_link_option(NETPLAY_IsTcpLink() ? kLinkTcpShift : kLinkOtherShift, v);
}
int32_t SETUP_GetCommOption() {
    return static_cast<int32_t>((R().flags >> (NETPLAY_IsTcpLink() ? kLinkTcpShift : kLinkOtherShift)) & 3u);
}

// ---- The difficulty word ----

void SETUP_SetDifficultyWord(const uint32_t* word) { R().difficultyWord = *word; }
void SETUP_GetDifficultyWord(uint32_t* word) { *word = R().difficultyWord; }
void SETUP_SetFielding(int32_t v) { set_word_field(DIFF_FIELDING, v); }
int32_t SETUP_GetFielding() { return word_field(DIFF_FIELDING); }
void SETUP_SetThrowing(int32_t v) { set_word_field(DIFF_THROWING, v); }
int32_t SETUP_GetThrowing() { return word_field(DIFF_THROWING); }
void SETUP_SetPitching(int32_t v) { set_word_field(DIFF_PITCHING, v); }
int32_t SETUP_GetPitching() { return word_field(DIFF_PITCHING); }
void SETUP_SetBaseRunning(int32_t v) { set_word_field(DIFF_BASE_RUNNING, v); }
int32_t SETUP_GetBaseRunning() { return word_field(DIFF_BASE_RUNNING); }
void SETUP_SetControl(int32_t v) { set_word_field(DIFF_CONTROL, v); }
int32_t SETUP_GetControl() { return word_field(DIFF_CONTROL); }
void SETUP_SetSkill(int32_t v) { set_word_field(DIFF_SKILL, v); }
int32_t SETUP_GetSkill() { return word_field(DIFF_SKILL); }
void SETUP_SetCpuPlay(int32_t v) { set_word_field(DIFF_CPU_PLAY, v); }
int32_t SETUP_GetCpuPlay() { return word_field(DIFF_CPU_PLAY); }
void SETUP_SetPitchMeter(int32_t v) { set_word_field(DIFF_PITCH_METER, v); }
int32_t SETUP_GetPitchMeter() { return word_field(DIFF_PITCH_METER); }

// There is one saved copy, so a second save replaces the first. It lives in the record and is
// therefore written to the options file as well.
void SETUP_SaveDifficulty() {
    R().savedLevel = R().difficultyLevel;
    R().savedWord = R().difficultyWord;
}

void SETUP_RestoreDifficulty() {
    R().difficultyLevel = static_cast<uint16_t>(R().savedLevel);
    R().difficultyWord = R().savedWord;
}

void SETUP_DeriveDifficultyLevel() {
    const int32_t level = DIFF_PresetLevelOf(R().difficultyWord);
    // A negative result means that the word matches no preset, which is shown as the custom level.
    R().difficultyLevel = static_cast<uint16_t>(level < 0 ? DIFF_LEVEL_CUSTOM : level);
}

// ---- Controllers ----

int SETUP_AssignController(int32_t slot, int32_t side) {
    bool othersHold = false;
    for (int32_t n = 0; n < 3; ++n)
        if (n != slot && FE_GetPadSide(n) != kNoSide) {
            othersHold = true;
            if (side != kNoSide) FE_SetPadSide(n, kNoSide);
        }
    // When a pad gives up its side while another still holds one, the local pad is kept, because
    // that other pad is still playing.
    if (side != kNoSide || !othersHold) PAD_ClearLocalPad();
    FE_SetPadSide(slot, side);
    PAD_NetRegisterPad(slot);
    (host() ? R().hostController : R().clientController) = static_cast<uint16_t>(slot);
    return 1;
}

int32_t SETUP_GetSideController(int32_t slot) { return FE_GetPadSide(slot); }
int32_t SETUP_GetHostControllerSide(int32_t nonzero) { return nonzero ? R().hostController : 3; }

// ---- The exchange ----

void SETUP_RequestExchange() { R().changed = 1; }
int SETUP_IsExchangeRequested() { return R().changed != 0; }
int SETUP_IsExchangePending() { return R().pending != 0; }
void SETUP_SetReady() { R().ready = 1; }
void SETUP_ClearReady() { R().ready = 0; }
// Tests the marks that were last exchanged, not the local `ready`, so SETUP_SetReady has no effect
// here until another message has passed.
int SETUP_AreBothReady() { return R().clientReady != 0 && (R().flags & SETUP_FLAG_READY) != 0; }

int SETUP_TakeHostMessage(const uint8_t* m, int32_t n) {
    if (!m || n != SETUP_HOST_MESSAGE || m[0] != '?') return 0;
    // Works on a copy, so a refused message leaves the record untouched. The first 4 bytes of the
    // message are its header, and the record's own first 4 bytes keep their value.
    MatchSetup part = R();
    std::memcpy(bytes(part) + 4, m + 4, SETUP_HOST_MESSAGE - 4);
    if (!side_ok(part.hostTeam, part.hostSlot, part.hostController, part.hostSide, part.hostDevice,
                 part.hostName, sizeof part.hostName))
        return 0;
    R() = part;
    return 1;
}

int SETUP_TakeClientMessage(const uint8_t* m, int32_t n) {
    if (!m || n != SETUP_CLIENT_MESSAGE || m[0] != '@') return 0;
    MatchSetup part = R();
    std::memcpy(bytes(part) + offsetof(MatchSetup, clientTeam), m + 2, SETUP_CLIENT_MESSAGE - 2);
    if (!side_ok(part.clientTeam, part.clientSlot, part.clientController, part.clientSide, part.clientDevice,
                 part.clientName, sizeof part.clientName))
        return 0;
    R() = part;
    return 1;
}

int SETUP_SendSetup() {
    MatchSetup& r = R();
    // Only the host opens an exchange, and only one at a time: `pending` blocks another send until
    // the client's answer is in.
    if (!network_up() || !host() || r.pending) return 0;
    r.pending = 1;
    // Ready is announced only if nothing has changed since, so the client cannot agree to options
    // it has not seen: ready 1 with changed 1 sends 0.
    r.flags = (r.flags & ~SETUP_FLAG_READY) | (r.ready && !r.changed ? 1u : 0u);
    own_pad(r.hostSide, r.hostDevice, r.hostJoysticks);
    uint8_t m[SETUP_HOST_MESSAGE] = {'?'};
    std::memcpy(m + 4, bytes(r) + 4, SETUP_HOST_MESSAGE - 4);
    NETPLAY_SendMessage(m, sizeof m);
    return 1;
}

int SETUP_ReceiveSetup() {
    if (!network_up()) return 0;
    uint8_t head[2];
    // Peeking leaves the message in the queue, so the handler chosen by its first byte can still
    // read it whole. Unknown types are dropped, or they would block those behind them.
    if (NETPLAY_PeekMessage(head, sizeof head) < 2) return 0;
    if (head[0] == '@') return receive_client_part();
    if (head[0] == '?') return receive_host_part();
    NETPLAY_DropMessage();
    return 0;
}

int SETUP_PollExchange() {
    // Chat goes first; when it reports something, a waiting set-up message stays queued until the
    // next poll.
    if (CHAT_Update()) return 1;
    return SETUP_ReceiveSetup() > 0 ? 1 : 0;
}

// Returns 0 once both sides have the start mark, otherwise the network status. The client only
// waits here, and its replies are sent from within the receive loop.
int32_t SETUP_ExchangeSetup() {
    MatchSetup& r = R();
    const bool h = host();
    if (h) {
        // An answer still outstanding would make SETUP_SendSetup refuse, and the start flag would
        // not go out.
        if (const int32_t status = receive_until([] { return R().pending == 0; })) return status;
    }
    // Cleared before the send, otherwise the final message would withhold the ready flag.
    r.changed = 0;
    if (h) {
        // Only the host draws, so both machines play the same conditions.
        if (r.weather == 2) r.weather = static_cast<uint16_t>(RAND_next() & 1u);
        // Time 0 stands for a random choice and becomes 1..3: a draw of 7 gives 7 % 3 + 1 = 2.
        // Weather 2 likewise becomes 0 or 1.
        if (r.timeOfDay == 0) r.timeOfDay = static_cast<uint16_t>(RAND_next() % 3u + 1u);
        r.flags = (r.flags & ~SETUP_FLAG_START) | (1u << 2);
    }
    // Does nothing on the client, since only the host may send.
    SETUP_SendSetup();
    if (h) return receive_until([] { return R().clientStart != 0; });
    return receive_until([] { return (R().flags & SETUP_FLAG_START) != 0; });
}

int32_t SETUP_PromptWithConnection(int32_t overlay, int32_t button, int32_t textSlot) {
    if (textSlot != -1) {
        static constexpr int32_t kTexts[5] = {639, 579, 578, 577, 580};
        const int32_t kind = NETPLAY_GetLastLinkKind();
        // Link kinds 1..4 have their own text, and any other kind falls back to the first entry:
        // kind 3 shows text 577, kind 0 or 9 shows 639.
        FE_SetText(textSlot, LANG_FrontEndTexts[kind >= 1 && kind <= 4 ? kTexts[kind] : kTexts[0]]);
    }
    return SCREEN_RunOverlay(overlay, button, -1, -1);
}
