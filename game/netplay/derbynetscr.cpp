// The network home-run derby screen: each machine picks its team and one batter, the host
// the contest kind and options; when both are ready the derby starts (derbynet.cpp).
#include <algorithm>
#include <string>
#include <vector>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padnet.h"
#include "game/ingame/padquery.h"
#include "game/league/league.h"
#include "game/league/matchsetup.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/netplay/chat.h"
#include "game/netplay/derbynet.h"
#include "game/netplay/netplay.h"
#include "game/netplay/netpregame.h"
#include "game/netplay/netscreen.h"
#include "game/netplay/online.h"
#include "game/screens/levelspin.h"
#include "game/screens/screenloop.h"

namespace {

constexpr int32_t kSoundSpinner = 1005, kSoundKind = 1006, kSoundPick = 1007;
constexpr int32_t kFaceDisabled = 3;
constexpr int32_t kRosterRows = 13;
constexpr int32_t kPlainText = 1080, kTargetText = 1312;
constexpr int32_t kLobbyTournament = 3;
constexpr const char* kSides[2] = {"R", "L"};  // the host's group, the joiner's

void add(std::vector<std::string>& out, std::initializer_list<const char*> names) {
    for (const char* n : names) out.push_back(n);
}
void add_numbered(std::vector<std::string>& out, const char* stem, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) out.push_back(stem + std::to_string(i));
}

// A name's position in this list is its slot, so the order is data. Names that repeat for the two
// sides are told apart by searching forward from their group, which means members must stay behind
// their own group and ahead of the other side's.
std::vector<std::string> names() {
    std::vector<std::string> out;
    add(out,
        {"HELPTEXT",       "TBGAMEOPT",     "TBSTADSELECT", "STADSELECTTXT", "TBCOMMMODE",  "COMMMODETXTBUT",
         "FORWARD",        "BACK",          "MODETEXT",     "SHDMODETEXT",   "GAMEOPTIONS", "GAMEOVERLAYBG",
         "GAMEOVERLAYBG1", "GOINNINGSTEXT", "GOOUTSTEXT",   "GORADARTEXT",   "GOWINDTEXT",  "GOWEATHERTEXT",
         "GOTIMETEXT",     "GOBATTEXT",     "GOCOMMTEXT"});
    for (const char* stem : {"INNING", "OUTS", "RADAR", "WIND", "WEATHER", "TIME", "BAT", "COMM"}) {
        out.push_back(std::string(stem) + "BUTLEFT");
        out.push_back(std::string(stem) + "BUTRIGHT");
    }
    add(out, {"XBUTTONOV3", "CHECKBUTTONOV3"});
    for (const char* side : kSides) {
        out.push_back(std::string("TEAMGROUP") + side);
        add(out, {"TEAMLEFT", "TEAMRIGHT"});
        out.push_back(std::string("TEAMNAMEGROUP") + side);
        add(out, {"TEAMNAME", "CITYNAME", "SHDTEAMNAME", "SHDCITYNAME"});
    }
    for (const char* side : kSides) {
        out.push_back(std::string("ROSTERGROUP") + side);
        out.push_back("ROSTSCROLLBAR");
        add_numbered(out, "PLAYERNAME", kRosterRows);
        add_numbered(out, "HRTEXT", kRosterRows);
    }
    add(out, {"PLAYERGROUPR", "PLAYERNAME", "PHOTO", "PLAYERGROUPL", "PLAYERNAME", "PHOTO", "CONTGROUP",
              "AWAYCONTLEFT", "AWAYCONTRIGHT", "AWAYCONTTEXT", "HOMECONTLEFT", "HOMECONTRIGHT",
              "HOMECONTTEXT", "CHATTEXT"});
    add_numbered(out, "CHATRECORD", 4);
    add(out, {"CHATSCROLLBAR", "INITIALTEXT"});
    add_numbered(out, "INITIALRECORD", 4);
    add(out, {"HOMETEAMOVER", "SCROLLBARHOME"});
    add_numbered(out, "HTEAMNAME", 10);
    add(out, {"XBUTTONOV1", "AWAYTEAMOVER", "SCROLLBARAWAY"});
    add_numbered(out, "ATEAMNAME", 10);
    add(out, {"XBUTTONOV2",    "OVCONNERR",       "OVCONNERRTITLE", "OVCONNERRSTITLE", "OVCONNERROK",
              "OVCOMERR",      "OVCOMERROK",      "OVCOMERRTITLE",  "OVCLOSE",         "OVCLOSECAN",
              "OVCLOSEOK",     "OVADVANCE",       "OVADVANCECAN",   "OVPROGRESS",      "GAMELENTEXT",
              "SHGAMELENTEXT", "GAMELENLEFT",     "GAMELENRIGHT",   "DIFFTEXT",        "DIFFLEFT",
              "DIFFRIGHT",     "USERNAMEL",       "USERNAMER",      "COMMMODETEXT",    "COMMMODELEFT",
              "COMMMODERIGHT", "SHDCOMMMODETEXT", "ZHTLEFT",        "ZHTRIGHT",        "ZHTTEXT",
              "OVCOMMMODE",    "OVCOMMMODEBG",    "OVCOMMMODEBG1",  "OVCOMMMODEX",     "OVCOMMMODECHECK",
              "REMOTEGRP",     "MODE0TEXT",       "MODE1TEXT",      "MODE2TEXT"});
    return out;
}

const std::vector<std::string>& table() {
    // Built once and then left unchanged. The screen binding and DERBYNET_SlotName hand out
    // pointers into these strings, so they must outlive each visit.
    static const std::vector<std::string> all = names();
    return all;
}

// The first slot of a name at or after `from`: a side's members follow its group's slot.
int32_t slot_from(const char* name, int32_t from) {
    const auto& t = table();
    // A start of -1, from a group that was not found, becomes a huge unsigned index, so the loop
    // does not run and the result is -1 again.
    for (size_t i = size_t(from); i < t.size(); ++i)
        if (t[i] == name) return int32_t(i);
    return -1;
}
int32_t slot(const char* name) { return slot_from(name, 0); }
// Side 0 the host's right-hand groups, side 1 the joiner's left-hand ones.
int32_t side_slot(const char* group, int32_t side, const char* member) {
    // For side 1, TEAMGROUPL is slot 47 and the search from there finds TEAMLEFT at 48; a search
    // from 0 would stop at the host's TEAMLEFT, slot 40.
    return slot_from(member, slot((std::string(group) + kSides[side]).c_str()));
}

// The game options the host sets: innings, outs, radar, wind, weather, time of day, bat and
// communication.
constexpr int32_t kOptions = 8;
// One option's access to the set-up, so that loading and storing can run over all options in a
// loop.
struct OptionField {
    int32_t (*get)();
    void (*set)(int32_t);
};
// Entry i belongs to screen.options[i]; wire_game_options must fill the spinners in the same order
// or values would land in the wrong option.
constexpr OptionField kOptionFields[kOptions] = {
    {SETUP_GetInnings, SETUP_SetInnings},
    {SETUP_GetContestSetting, SETUP_SetContestSetting},
    {SETUP_GetRadarOption, SETUP_SetRadarOption},
    {SETUP_GetWindOption, SETUP_SetWindOption},
    {SETUP_GetWeatherOption, SETUP_SetWeatherOption},
    {SETUP_GetTimeOfDayOption, SETUP_SetTimeOfDayOption},
    {SETUP_GetBatOption, SETUP_SetBatOption},
    {SETUP_GetCommOption, SETUP_SetCommOption},
};
// These are the numbers SCREENS_GameOptionSpinner takes, not indexes into kOptionFields: radar is
// 1 here but entry 2 there, because outs has a spinner of its own.
constexpr int32_t kOuts = 10, kCommOptions = 3;
constexpr int32_t kInningsOption = 0, kRadarOption = 1, kWindOption = 2, kWeatherOption = 3, kTimeOption = 4,
                  kBatOption = 6;

struct Screen {
    std::vector<FeBinding> binding;
    NetScreenFrame frame;
    FeSpinner options[kOptions];
};
Screen screen;
// Kept outside the Screen block because open() resets that block on every visit, while the lock
// must last through a trip to the stadium screen.
int batterLocked = 0;

bool host() { return PAD_IsNetHost() != 0; }
int32_t own_side() { return host() ? 0 : 1; }
bool from_stadium_screen() { return SCREEN_GetLastScreen() == SCREEN_STADPICK; }

void disable(int32_t element) { FE_ShowButtonFace(element, kFaceDisabled); }

void show_team(int32_t side) {
    // The set-up numbers the sides the other way round from this screen: host 1, joiner 0, as in
    // the contest record.
    const int32_t team = SETUP_GetSideTeam(side == 0 ? 1 : 0);
    FE_SetTeamCityAndName(side_slot("TEAMNAMEGROUP", side, "CITYNAME"),
                          side_slot("TEAMNAMEGROUP", side, "TEAMNAME"), team);
    FE_SetTeamCityAndName(side_slot("TEAMNAMEGROUP", side, "SHDCITYNAME"),
                          side_slot("TEAMNAMEGROUP", side, "SHDTEAMNAME"), team);
}

void show_roster(int32_t side) {
    const int32_t team = SETUP_GetSideTeam(side == 0 ? 1 : 0);
    for (int32_t row = 1; row <= kRosterRows; ++row) {
        char name[32] = {};
        TEAM_GetPlayerName(team, row - 1, name);
        FE_SetText(side_slot("ROSTERGROUP", side, ("PLAYERNAME" + std::to_string(row)).c_str()), name);
    }
    char batter[32] = {};
    TEAM_GetPlayerName(team, SETUP_GetSideSlot(side == 0 ? 1 : 0), batter);
    // The unnumbered PLAYERNAME occurs twice, so the search starts at the side's own group: slot
    // 112 for the host, 115 for the joiner.
    FE_SetText(slot_from("PLAYERNAME", slot(side == 0 ? "PLAYERGROUPR" : "PLAYERGROUPL")), batter);
}

void show_both() {
    for (int32_t side = 0; side < 2; ++side) {
        show_team(side);
        show_roster(side);
    }
}

// The other side's team arrows and roster rows, and on the joiner the host's choices.
void lock_other_side() {
    // Each machine may change only its own team and batter; the other side's controls are shown
    // but disabled.
    const int32_t other = 1 - own_side();
    disable(side_slot("TEAMGROUP", other, "TEAMLEFT"));
    disable(side_slot("TEAMGROUP", other, "TEAMRIGHT"));
    for (int32_t row = 1; row <= kRosterRows; ++row)
        disable(side_slot("ROSTERGROUP", other, ("PLAYERNAME" + std::to_string(row)).c_str()));
    FE_Hide(slot(host() ? "GAMEOVERLAYBG1" : "GAMEOVERLAYBG"));
    if (host()) return;
    // The contest kind, stadium, length, difficulty and communication mode are the host's to
    // choose, so the joiner's controls for them are disabled.
    for (const char* n : {"ZHTLEFT", "ZHTRIGHT", "TBSTADSELECT", "GAMELENLEFT", "GAMELENRIGHT", "DIFFLEFT",
                          "DIFFRIGHT", "COMMMODELEFT", "COMMMODERIGHT", "CHECKBUTTONOV3"})
        disable(slot(n));
    FE_Hide(slot("CHECKBUTTONOV3"));
}

void wire_game_options() {
    FeSpinner* o = screen.options;
    o[0] = SCREENS_GameOptionSpinner(kInningsOption, slot);
    o[1] = SCREENS_CountSpinner(slot("OUTSBUTLEFT"), slot("OUTSBUTRIGHT"), slot("GOOUTSTEXT"), kOuts);
    o[2] = SCREENS_GameOptionSpinner(kRadarOption, slot);
    o[3] = SCREENS_GameOptionSpinner(kWindOption, slot);
    o[4] = SCREENS_GameOptionSpinner(kWeatherOption, slot);
    o[5] = SCREENS_GameOptionSpinner(kTimeOption, slot);
    o[6] = SCREENS_GameOptionSpinner(kBatOption, slot);
    // Wired by hand with three choices, 0 to 2.
    o[7] = FeSpinner{
        slot("COMMBUTLEFT"), slot("COMMBUTRIGHT"), slot("GOCOMMTEXT"), 0, 0, kCommOptions - 1, nullptr, {}};
    FE_InitSpinners(o, kOptions);
}

// The options overlay: the host's OK writes the set-up; the joiner only looks.
void game_options() {
    if (!FE_IsPressedNow(slot("TBGAMEOPT"))) return;
    SFX_Command(kSoundPick);
    for (int32_t i = 0; i < kOptions; ++i) {
        FeSpinner& o = screen.options[i];
        // Loaded afresh at each opening, so edits from a cancelled overlay do not come back. The
        // clamp keeps a stored value inside the spinner's range: 5 in a range of 0 to 2 shows as
        // 2.
        FE_SetSpinnerValue(&o, std::clamp(kOptionFields[i].get(), o.minimum, o.maximum));
    }
    const int32_t answer = NETSCREEN_RunOverlay(slot("GAMEOPTIONS"), slot("CHECKBUTTONOV3"),
                                                slot("XBUTTONOV3"), NETSCREEN_ServeFrame);
    // Only the host's OK reaches the set-up; any other answer drops the edits.
    if (answer != 1 || !host()) return;
    for (int32_t i = 0; i < kOptions; ++i) kOptionFields[i].set(screen.options[i].value);
}

// Sorts out how the screen was reached. False means the connection failed and the way back has
// already been taken.
bool first_visit() {
    if (NETPLAY_IsSessionReady()) {
        // A session that is already up without coming from the stadium screen means a derby was
        // played, so the batter is locked and the flow restarts at step 2. Coming from the stadium
        // screen leaves the lock as it was.
        if (!from_stadium_screen()) {
            DERBYNET_SetBatterLocked(1);
            SCREEN_StartFlowAt(FLOW_NETCONTEST, 2);
        }
        return true;
    }
    if (!NETPREGAME_Reconnect()) {
        NETPLAY_Close();
        NETSCREEN_GoBack();
        return false;
    }
    // Set only after the connection succeeds; later visits see it and skip both the reconnect and
    // the resets below.
    NETPLAY_SetSessionReady(1);
    FE_SetMatchStadium(SETUP_GetStadium());
    PAD_ResetNetPads();
    SETUP_AssignController(0, 0);
    DERBYNET_SetBatterLocked(0);
    return true;
}

void lobby_rules() {
    if (!ONLINE_IsLobbyMatch()) return;
    SETUP_SetDifficultyLevel(1);
    // Option 1 becomes a contest length of 2, since DERBYNET_FillContest adds one.
    SETUP_SetInnings(1);
    if (ONLINE_GetMatchKind() == kLobbyTournament) {
        SETUP_SetContestModeFlags(DERBYNET_KINDTARGET);
        // Returning from the stadium screen must not replace the stadium picked there.
        if (!from_stadium_screen()) DERBYNET_SetStadiumForKind(DERBYNET_KINDTARGET);
    }
}

// Loads and fills the screen. On false the screen is already loaded, so the caller has to finish
// and unload it.
bool open() {
    screen = Screen{};
    // The binding borrows the table's strings; its order makes slot numbers and binding indexes
    // agree.
    for (const std::string& n : table()) screen.binding.push_back({n.c_str(), nullptr});
    // The null entry ends the list.
    screen.binding.push_back({nullptr, nullptr});
    SCREEN_Load(screen.binding.data(), "zzhtnet.big", "zenhtnet.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT"), -1, -1);
    NETSCREEN_OpenChat(slot);
    NETSCREEN_ShowLinkTitle(slot("MODETEXT"), slot("SHDMODETEXT"));
    wire_game_options();
    lock_other_side();
    // Comes before anything is shown, because this step and the lobby rules can still change the
    // set-up that show_both and DERBYNET_ApplyContestKind display.
    if (!first_visit()) return false;
    lobby_rules();
    show_both();
    DERBYNET_ApplyContestKind();
    return true;
}

void team_arrows() {
    const int32_t side = own_side();
    // Right wins when both arrows are pressed in one frame.
    const int32_t step = FE_IsPressedNow(side_slot("TEAMGROUP", side, "TEAMRIGHT"))  ? 1
                         : FE_IsPressedNow(side_slot("TEAMGROUP", side, "TEAMLEFT")) ? -1
                                                                                     : 0;
    if (!step) return;
    SFX_Command(kSoundSpinner);
    SETUP_SetOwnTeam(NETPREGAME_StepTeam(SETUP_GetOwnTeam(), step));
    show_team(side);
    // The roster and the batter's name belong to the team, so both are redrawn with it.
    show_roster(side);
}

void roster_pick() {
    const int32_t side = own_side();
    for (int32_t row = 1; row <= kRosterRows; ++row) {
        if (!FE_IsPressedNow(side_slot("ROSTERGROUP", side, ("PLAYERNAME" + std::to_string(row)).c_str())))
            continue;
        // A locked batter swallows the press without a sound.
        if (batterLocked) return;
        SFX_Command(kSoundPick);
        // Rows count from 1 and roster slots from 0, so row 1 stores slot 0.
        SETUP_SetOwnSlot(row - 1);
        show_roster(side);
        return;
    }
}

void kind_arrows() {
    // With only two kinds, either arrow simply switches to the other one.
    if (!host() || !(FE_IsPressedNow(slot("ZHTLEFT")) || FE_IsPressedNow(slot("ZHTRIGHT")))) return;
    SFX_Command(kSoundKind);
    const bool target = SETUP_GetContestModeFlags() == DERBYNET_KINDTARGET;
    SETUP_SetContestModeFlags(target ? DERBYNET_KINDPLAIN : DERBYNET_KINDTARGET);
    DERBYNET_ApplyContestKind();
}

void serve_exchange() {
    if (!NETSCREEN_ServeExchange()) return;
    show_both();
    // The joiner cannot choose the kind, so it takes it from the exchanged set-up; the host
    // already applied its own in kind_arrows.
    if (!host()) DERBYNET_ApplyContestKind();
}

bool act(uint32_t code) {
    // A true result means the screen is being left, so the rest of the frame's input is skipped.
    if (NETSCREEN_Frame(&screen.frame, code, slot, DERBYNET_StartMatch)) return true;
    if (host() && FE_IsPressedNow(slot("TBSTADSELECT"))) {
        SFX_Command(kSoundPick);
        SCREEN_GoTo(SCREEN_STADPICK);
        return true;
    }
    team_arrows();
    roster_pick();
    kind_arrows();
    game_options();
    // Runs last, after this frame's own picks have been written to the set-up.
    serve_exchange();
    return false;
}

}  // namespace

const char* DERBYNET_SlotName(int32_t n) {
    return n >= 0 && n < int32_t(table().size()) ? table()[size_t(n)].c_str() : nullptr;
}

void DERBYNET_SetBatterLocked(int locked) { batterLocked = locked ? 1 : 0; }
int DERBYNET_IsBatterLocked() { return batterLocked; }

void DERBYNET_ApplyContestKind() {
    // Any mode other than the target kind counts as the plain one.
    const int32_t kind =
        SETUP_GetContestModeFlags() == DERBYNET_KINDTARGET ? DERBYNET_KINDTARGET : DERBYNET_KINDPLAIN;
    FE_SetTextId(slot("ZHTTEXT"), kind == DERBYNET_KINDTARGET ? kTargetText : kPlainText);
    if (!from_stadium_screen()) DERBYNET_SetStadiumForKind(kind);
}

int32_t DERBYNET_Screen() {
    // open() fails only after loading the screen, so it is taken down here without entering the
    // loop.
    if (!open()) {
        SCREEN_Finish();
        SCREEN_Unload();
        return 0;
    }
    SCREENS_RunLoop(act);
    return 0;
}
