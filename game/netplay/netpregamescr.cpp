// The network pre-game screen: the host picks the home team and the options, the joiner the
// away team; both chat, and when both are ready the match starts (netpregamestart.cpp).
#include <algorithm>
#include <cstdio>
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
#include "game/league/matchsetup.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/netplay/chat.h"
#include "game/netplay/netplay.h"
#include "game/netplay/netpregame.h"
#include "game/netplay/netscreen.h"
#include "game/netplay/online.h"
#include "game/screens/levelspin.h"
#include "game/screens/screenloop.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"

namespace {

constexpr int32_t kSoundToolbar = 1007, kSoundWeb = 1014;
constexpr int32_t kFaceDisabled = 3;
// Team numbers run from 0 to 36. NETPREGAME_StepTeam accepts those below 32 at once and asks
// REWARD_IsTeamAvailable about 32 to 36.
constexpr int32_t kTeams = 37, kFirstSpecialTeam = 32;
// A pad side that is neither 0 nor 1; first_visit() gives it to every pad so that none starts out
// attached to a team.
constexpr int32_t kNoSide = 2;

// Numbering starts at 1 and includes the count: CHATRECORD with 4 gives CHATRECORD1 to
// CHATRECORD4.
void add_numbered(std::vector<std::string>& out, const char* stem, int32_t count) {
    for (int32_t i = 1; i <= count; ++i) out.push_back(stem + std::to_string(i));
}

void add(std::vector<std::string>& out, std::initializer_list<const char*> names) {
    for (const char* n : names) out.push_back(n);
}

// A name's position in this list is its element number: open() fills the bindings in this order
// and slot() returns the same index. Inserting a name shifts the number of every name behind it,
// so code should look elements up by name and not keep numbers.
std::vector<std::string> names() {
    std::vector<std::string> out;
    add(out, {"HELPTEXT", "TBSTATS", "TBTRADE", "TBSTADSELECT", "TBROSTERS", "TBFREEAGENTS", "TBDIFFOPT",
              "TBCOMMMODE", "COMMMODETXTBUT", "STATSTXT", "TRADETXT", "STADSELECTTXT", "ROSTERSTXT",
              "FREEAGENTSTXT", "DIFFOPTTXT", "GAMEOPTIONS", "DIFFICULTYOVER", "CHATTEXT"});
    add_numbered(out, "CHATRECORD", 4);
    add(out, {"CHATSCROLLBAR", "INITIALTEXT"});
    add_numbered(out, "INITIALRECORD", 4);
    add(out, {"REMOTEGRP",  "OVCONNERR",     "OVCONNERRTITLE", "OVCONNERRSTITLE", "OVCONNERROK",
              "OVCOMERR",   "OVCOMERROK",    "OVCOMERRTITLE",  "OVCLOSE",         "OVCLOSECAN",
              "OVCLOSEOK",  "GAMEOVERLAYBG", "GAMEOVERLAYBG1", "DIFFOVERLAYBG",   "DIFFOVERLAYBG1",
              "TBGAMEOPT",  "GOINNINGSTEXT", "GORADARTEXT",    "GOWINDTEXT",      "GOWEATHERTEXT",
              "GOTIMETEXT", "GOFIELDVTEXT",  "GOBATTEXT",      "GOCOMMTEXT"});
    for (const char* stem : {"INNING", "RADAR", "WIND", "WEATHER", "TIME", "FIELDV", "BAT", "COMM"}) {
        out.push_back(std::string(stem) + "BUTLEFT");
        out.push_back(std::string(stem) + "BUTRIGHT");
    }
    add(out, {"XBUTTONOV3", "CHECKBUTTONOV3"});
    // Each stem gives three neighbouring entries, so DODIFFTEXT is followed by DODIFFLEFT and
    // DODIFFRIGHT.
    for (const char* stem : {"DODIFF", "DOFIELD", "DOTHROW", "DOBASERUN", "DOPITCH", "DOFIELDA", "DOCONTROL",
                             "DOSKILL", "DOCPUPLAY", "DOERRORS", "DOPMETER"})
        for (const char* end : {"TEXT", "LEFT", "RIGHT"}) out.push_back(std::string(stem) + end);
    add(out, {"XBUTTONOV5",     "CHECKBUTTONOV5", "AWAYLOGO",      "AWAYLEFT",       "AWAYRIGHT",
              "AWAYTEAMNAME",   "SHAWAYTEAMNAME", "AWAYCITYNAME",  "SHAWAYCITYNAME", "HOMELOGO",
              "HOMELEFT",       "HOMERIGHT",      "HOMETEAMNAME",  "SHHOMETEAMNAME", "HOMECITYNAME",
              "SHHOMECITYNAME", "GAMELENTEXT",    "SHGAMELENTEXT", "GAMELENLEFT",    "GAMELENRIGHT",
              "DIFFTEXT",       "DIFFLEFT",       "DIFFRIGHT",     "AWAYTEAMOVER",   "SCROLLBARAWAY"});
    add_numbered(out, "ATEAMNAME", 10);
    add(out, {"XBUTTONOV2", "HOMETEAMOVER", "SCROLLBARHOME"});
    add_numbered(out, "HTEAMNAME", 10);
    add(out, {"XBUTTONOV1",     "CONTGROUP",       "AWAYCONTLEFT",  "AWAYCONTRIGHT", "AWAYCONTTEXT",
              "HOMECONTLEFT",   "HOMECONTRIGHT",   "HOMECONTTEXT",  "OVADVANCE",     "OVADVANCECAN",
              "OVPROGRESS",     "HOMENAMEGROUP",   "AWAYNAMEGROUP", "RANKOVERLAY",   "XBUTTONOVRATE",
              "CKBUTTOVRATE",   "OVERALLRANKR",    "POWERRANKR",    "FIELDINGRANKR", "RUNNINGRANKR",
              "BATTINGRANKR",   "PITCHINGRANKR",   "HOMERIGHTBUT",  "HOMELEFTBUT",   "TEAMNAMERIGHT",
              "OVERALLRANKL",   "POWERRANKL",      "FIELDINGRANKL", "RUNNINGRANKL",  "BATTINGRANKL",
              "PITCHINGRANKL",  "AWAYRIGHTBUT",    "AWAYLEFTBUT",   "TEAMNAMELEFT",  "TITLEMODETEXT",
              "TITLEMODETEXT1", "USERNAMEL",       "USERNAMER",     "COMMMODETEXT",  "COMMMODELEFT",
              "COMMMODERIGHT",  "SHDCOMMMODETEXT", "OVCOMMMODE",    "OVCOMMMODEBG",  "OVCOMMMODEBG1",
              "OVCOMMMODEX",    "OVCOMMMODECHECK", "MODE0TEXT",     "MODE1TEXT",     "MODE2TEXT"});
    return out;
}

// Built on the first call and never changed afterwards. The bindings and NETPREGAME_SlotName hand
// out pointers into these strings, which stay valid only because the list neither grows nor gets
// rebuilt.
const std::vector<std::string>& table() {
    static const std::vector<std::string> all = names();
    return all;
}

// An exact, case-sensitive search from the front. A misspelt name gives -1 and not an error, so
// the mistake shows only in what the callee does with -1.
int32_t slot(const char* name) {
    const auto& t = table();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == name) return int32_t(i);
    return -1;
}

// The state of one visit to the screen. open() replaces all of it, so anything that must outlast a
// trip to a toolbar screen belongs in the set-up or the session instead.
struct Screen {
    // One entry per name plus a null entry at the end. SCREEN_Load gets a pointer into this
    // vector, so it must not grow after that call.
    std::vector<FeBinding> binding;
    NetScreenFrame frame;
    FeSpinner gameOptions[7];  // innings, radar, wind, weather, time of day, field view, bat
    FeSpinner difficultyOptions[12];
};
Screen screen;

bool host() { return PAD_IsNetHost() != 0; }

// Gives each named button the disabled face. toolbar() still tests the joiner's stadium button
// itself and does not rely on the face.
void disable(std::initializer_list<const char*> names) {
    for (const char* n : names) FE_ShowButtonFace(slot(n), kFaceDisabled);
}

// The host loses the away side's arrows; the joiner loses the home side's arrows and the match
// options, which are the host's to set. It runs at every open, since the screen is loaded afresh
// each time.
void lock_other_side() {
    if (host())
        disable({"AWAYLEFT", "AWAYRIGHT", "AWAYCONTLEFT", "AWAYCONTRIGHT"});
    else
        disable({"HOMELEFT", "HOMERIGHT", "HOMECONTLEFT", "HOMECONTRIGHT", "GAMELENLEFT", "GAMELENRIGHT",
                 "DIFFLEFT", "DIFFRIGHT", "COMMMODELEFT", "COMMMODERIGHT", "INNINGBUTLEFT", "INNINGBUTRIGHT",
                 "TBSTADSELECT", "CHECKBUTTONOV3"});
    // A lobby match has fixed difficulty and innings, set in show_option_backgrounds(), so here
    // even the host loses the arrows for them. The joiner's were already disabled above.
    if (ONLINE_IsLobbyMatch()) {
        disable({"TBDIFFOPT", "TBTRADE", "TBFREEAGENTS"});
        if (host())
            disable(
                {"GAMELENLEFT", "GAMELENRIGHT", "DIFFLEFT", "DIFFRIGHT", "INNINGBUTLEFT", "INNINGBUTRIGHT"});
    }
}

// The layout has two backgrounds for each option overlay; the host hides the one ending in 1, the
// joiner the other, so one of each pair remains.
void show_option_backgrounds() {
    FE_Hide(slot(host() ? "GAMEOVERLAYBG1" : "GAMEOVERLAYBG"));
    FE_Hide(slot(host() ? "DIFFOVERLAYBG1" : "DIFFOVERLAYBG"));
    if (!host()) FE_Hide(slot("CHECKBUTTONOV3"));
    // Both machines write the same fixed values at every open, before the panels open, so an
    // earlier choice in the set-up cannot survive into a lobby match.
    if (ONLINE_IsLobbyMatch()) {
        SETUP_SetDifficultyLevel(1);
        SETUP_SetInnings(2);
    }
}

// Both machines show the host's name in USERNAMER and the joiner's in USERNAMEL, so own and peer
// swap elements with the role. act() calls this again when the frame reports a new name.
void show_names() {
    char own[32] = {}, peer[32] = {};
    NETPLAY_GetLocalName(own);
    NETPLAY_GetSlotName(peer, NETPLAY_GetLocalSlot());
    FE_SetText(slot(host() ? "USERNAMER" : "USERNAMEL"), own);
    FE_SetText(slot(host() ? "USERNAMEL" : "USERNAMER"), peer);
}

// First visit only: the host completes the link; both prepare the match from their own team
// with no pad on a side, so that each machine's controller goes to its own side when the
// panels open (the match's default pads would put this machine's pad on the home side).
bool first_visit() {
    // On later visits the session is already marked ready, so returning from a toolbar screen
    // leaves the teams and pad sides as they were.
    if (NETPLAY_IsSessionReady()) return true;
    // Without a link there is nothing to show: the session is closed and the previous screen
    // requested. The false result travels through open() to NETPREGAME_Screen, which then unloads
    // the screen without running its loop.
    if (!NETPREGAME_Reconnect()) {
        ONLINE_ExitIfLobbyMatch();
        NETPLAY_Close();
        NETSCREEN_GoBack();
        return false;
    }
    NETPLAY_SetSessionReady(1);
    const int32_t own = SETUP_GetOwnTeam();
    // The other side's team is not known yet, so both sides start with this machine's own team.
    SETUP_PrepareMatch(own, own, -1, -1);
    for (int32_t pad = 0; pad < PAD_SLOTS; ++pad) FE_SetPadSide(pad, kNoSide);
    PAD_ResetNetPads();
    return true;
}

// The elements must be loaded before any call that names one by slot. A false result means that
// the link failed with the screen already loaded, so the caller has to finish and unload it.
bool open() {
    screen = Screen{};
    // The loop variable must be a reference: a copied string would die at the end of each pass and
    // leave its binding with a dangling pointer.
    for (const std::string& n : table()) screen.binding.push_back({n.c_str(), nullptr});
    screen.binding.push_back({nullptr, nullptr});
    SCREEN_Load(screen.binding.data(), "znetpreg.big", "netpregm.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT"), -1, -1);
    NETSCREEN_OpenChat(slot);
    SCREENS_WireOptionSpinners(screen.gameOptions, screen.difficultyOptions, slot);
    lock_other_side();
    NETSCREEN_ShowLinkTitle(slot("TITLEMODETEXT"), slot("TITLEMODETEXT1"));
    if (SCREEN_GetLastScreen() == SCREEN_TEAMSTATS) FE_SetSideTeam(0, SETUP_GetHostTeam());
    if (!first_visit()) return false;
    show_option_backgrounds();
    NETPREGAME_OpenPanels(screen.difficultyOptions);
    show_names();
    return true;
}

// The values stand in the order of gameOptions, the same order that store_game_options() reads
// back. Field views of 4 and above share the last spinner position, so a 5 is shown as 4.
void load_game_options() {
    const int32_t values[7] = {SETUP_GetInnings(),         SETUP_GetRadarOption(),
                               SETUP_GetWindOption(),      SETUP_GetWeatherOption(),
                               SETUP_GetTimeOfDayOption(), std::min(SETUP_GetFieldViewOption(), 4),
                               SETUP_GetBatOption()};
    for (int32_t i = 0; i < 7; ++i) FE_SetSpinnerValue(&screen.gameOptions[i], values[i]);
}

void store_game_options() {
    const FeSpinner* o = screen.gameOptions;
    SETUP_SetInnings(o[0].value);
    SETUP_SetRadarOption(o[1].value);
    SETUP_SetWindOption(o[2].value);
    SETUP_SetWeatherOption(o[3].value);
    SETUP_SetTimeOfDayOption(o[4].value);
    SETUP_SetFieldViewOption(o[5].value);
    SETUP_SetBatOption(o[6].value);
}

// The game options: the host's OK writes them into the set-up; the joiner only looks.
void game_options() {
    if (!FE_IsPressedNow(slot("TBGAMEOPT"))) return;
    SFX_Command(kSoundToolbar);
    // Filling the spinners at each opening drops changes left behind by an earlier cancel.
    load_game_options();
    const int32_t answer = NETSCREEN_RunOverlay(slot("GAMEOPTIONS"), slot("CHECKBUTTONOV3"),
                                                slot("XBUTTONOV3"), NETSCREEN_ServeFrame);
    // Any answer but 1 leaves the set-up untouched, and so does the joiner whatever the answer.
    if (answer == 1 && host()) store_game_options();
}

constexpr ScreenNavButton kToolbar[] = {
    {"TBROSTERS", SCREEN_ROSTERS},     {"TBFREEAGENTS", SCREEN_FREEAGENTS}, {"TBTRADE", SCREEN_TRADES},
    {"TBSTADSELECT", SCREEN_STADPICK}, {"TBSTATS", SCREEN_TEAMSTATS},       {nullptr, 0},
};

// The toolbar's screens come back here. The joiner's statistics show its own team: side 0
// holds it for the visit and the host's team again on the way back.
bool toolbar() {
    // The joiner's press is dropped before SCREEN_HandleNavButtons can see it, because the table
    // below serves both roles and would lead to the stadium screen.
    if (!host() && FE_IsPressedNow(slot("TBSTADSELECT"))) return false;
    const bool stats = FE_IsPressedNow(slot("TBSTATS"));
    if (!SCREEN_HandleNavButtons(kToolbar)) return false;
    SFX_Command(kSoundToolbar);
    if (stats && !host()) FE_SetSideTeam(0, SETUP_GetClientTeam());
    return true;
}

// Does work only in a frame where NETSCREEN_ServeExchange reports something. The joiner then takes
// over the stadium from the set-up; the host, who picks it, keeps its own.
void serve_exchange() {
    if (!NETSCREEN_ServeExchange()) return;
    NETPREGAME_ShowTeams();
    if (!host()) FE_SetMatchStadium(SETUP_GetStadium());
}

// Runs once per frame; true ends the screen. The shared frame comes first and receives
// NETPREGAME_StartMatch to call. Once it or the toolbar ends the screen, the remaining steps are
// skipped, so no overlay opens on a screen being left.
bool act(uint32_t code) {
    const bool ends = NETSCREEN_Frame(&screen.frame, code, slot, NETPREGAME_StartMatch);
    if (screen.frame.namedNow) show_names();
    if (ends) return true;
    if (toolbar()) return true;
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    NETPREGAME_Update();
    game_options();
    serve_exchange();
    return false;
}

}  // namespace

int32_t NETPREGAME_Slot(const char* name) { return slot(name); }

const char* NETPREGAME_SlotName(int32_t n) {
    return n >= 0 && n < int32_t(table().size()) ? table()[size_t(n)].c_str() : nullptr;
}

// Moves by step, wrapping at both ends, until it meets a team that may be chosen. With no special
// team available, 31 and step 1 passes over 32 to 36 and gives 0; 0 and step -1 gives 31.
int32_t NETPREGAME_StepTeam(int32_t team, int32_t step) {
    for (int32_t k = 0; k < kTeams; ++k) {
        // Adding kTeams keeps the remainder from going negative: from 0 with step -1 it is 36 %
        // 37, which is 36.
        team = (team + step + kTeams) % kTeams;
        if (team < kFirstSpecialTeam || REWARD_IsTeamAvailable(team)) return team;
    }
    // After 37 equal steps the number is back where it began, so a search without success changes
    // nothing.
    return team;
}

// Only the host has work here; the joiner gets 1 at once. The host opens or waits for the link by
// its kind, then sends its game mode as a single byte, and a failure of either gives 0.
int NETPREGAME_Reconnect() {
    if (!host()) return 1;
    int done = 0;
    switch (NETPLAY_GetLinkKind()) {
    case NETPLAY_LINKSERIAL: done = NETPLAY_OpenSerialLink(1); break;
    case NETPLAY_LINKMODEM: done = NETPLAY_OpenModemLink(1); break;
    case NETPLAY_LINKDIRECTTCP: done = NETPLAY_WaitForDirectJoin(); break;
    case NETPLAY_LINKIPX:
    case NETPLAY_LINKINTERNET:
        done = NETPLAY_WaitForPlayers();
        NETPLAY_StopAdvertising();
        break;
    default: done = NETPLAY_CountConnected() > 0; break;
    }
    // Only exactly 1 counts as linked, so any other result of the link calls is a failure. The
    // default case fits because its comparison yields 0 or 1.
    if (done != 1) return 0;
    const uint8_t mode = SETTINGS_Get()->gameMode;
    return NETPLAY_SendBlock(&mode, 1) == 1 ? 1 : 0;
}

// The result is 0 on both paths, so callers cannot tell a failed link from a normal end by it.
int32_t NETPREGAME_Screen() {
    if (!open()) {
        SCREEN_Finish();
        SCREEN_Unload();
        return 0;
    }
    SCREENS_RunLoop(act);
    return 0;
}
