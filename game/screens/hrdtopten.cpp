/*
 * Shows the top-ten list of the variant just played and writes both lists to disk.
 * HRD_TopTenScreen picks the list from the contest options, loads the matching layout, fills ten
 * rows and hands control to the screen loop, where `act` answers the FORWARD and BACK codes. If
 * the chosen list has no entries the screen is skipped, but the file is still written. Where
 * FORWARD leads depends on the flow that opened the screen.
 */
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "game/frontend/feelem.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/league/league.h"
#include "game/league/settings.h"
#include "game/match/derby.h"
#include "game/screens/hrdresult.h"
#include "game/screens/screenloop.h"
#include "game/shell/datadirs.h"
#include "game/shell/lang.h"
#include "tolm/cmn/hlsfile.h"

namespace {

constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kRows = 10, kNameWidth = 140, kFaceDisabled = 3;
constexpr int32_t kVariantBit = 2;

// Each column's ten names must stay together and in order, because the code finds the first by
// name and adds the row number: slot("HR1") + 3 is HR4.
constexpr const char* kNames[] = {
    "HELPTEXT1",   "FORWARD",      "BACK",        "NUM1",        "NUM2",        "NUM3",        "NUM4",
    "NUM5",        "NUM6",         "NUM7",        "NUM8",        "NUM9",        "NUM10",       "PLAYERNAME1",
    "PLAYERNAME2", "PLAYERNAME3",  "PLAYERNAME4", "PLAYERNAME5", "PLAYERNAME6", "PLAYERNAME7", "PLAYERNAME8",
    "PLAYERNAME9", "PLAYERNAME10", "TEAMNAME1",   "TEAMNAME2",   "TEAMNAME3",   "TEAMNAME4",   "TEAMNAME5",
    "TEAMNAME6",   "TEAMNAME7",    "TEAMNAME8",   "TEAMNAME9",   "TEAMNAME10",  "HR1",         "HR2",
    "HR3",         "HR4",          "HR5",         "HR6",         "HR7",         "HR8",         "HR9",
    "HR10",        "LONG1",        "LONG2",       "LONG3",       "LONG4",       "LONG5",       "LONG6",
    "LONG7",       "LONG8",        "LONG9",       "LONG10",      "AVG1",        "AVG2",        "AVG3",
    "AVG4",        "AVG5",         "AVG6",        "AVG7",        "AVG8",        "AVG9",        "AVG10",
    "CONS1",       "CONS2",        "CONS3",       "CONS4",       "CONS5",       "CONS6",       "CONS7",
    "CONS8",       "CONS9",        "CONS10",      "PT1",         "PT2",         "PT3",         "PT4",
    "PT5",         "PT6",          "PT7",         "PT8",         "PT9",         "PT10",        "TRG1",
    "TRG2",        "TRG3",         "TRG4",        "TRG5",        "TRG6",        "TRG7",        "TRG8",
    "TRG9",        "TRG10",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }

struct Screen {
    // One element more than there are names, for the null binding that ends the list.
    FeBinding binding[kSlots + 1];
    bool target;
};
Screen screen;

// Puts a little-endian value together byte by byte, so the odd positions inside an entry need no
// alignment: bytes 52, 18 give 4660.
uint16_t u16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t u32(const uint8_t* at) {
    // The top byte is widened to unsigned before the shift, since a value of 128 or more would not
    // fit a signed int.
    return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<uint32_t>(at[3]) << 24;
}

void set_number(int32_t s, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    FE_SetText(s, text);
}

// The same offsets mean different things in the two lists: home runs are at 38 in the target list
// and at 40 in the other, where 38 holds the longest distance. screen.target therefore has to
// match the list the entry was taken from.
void fill_row(int32_t row) {
    uint8_t e[46];
    LEAGUE_GetTopTenEntry(row, e, screen.target ? 1 : 0);
    char name[33] = "", fitted[33] = "";
    // The name fills up to 32 bytes and may lack a terminator; the 33rd byte stays zero and
    // supplies it.
    std::memcpy(name, e, 32);
    FE_FitPlayerName(fitted, name, kNameWidth);
    FE_SetText(slot("PLAYERNAME1") + row, fitted);
    FE_ShowButtonFace(slot("PLAYERNAME1") + row, kFaceDisabled);
    set_number(slot("NUM1") + row, row + 1);
    // A row without a name gets no team text, though its number columns are still filled.
    if (name[0] != '\0')
        FE_SetTextId(slot("TEAMNAME1") + row, LANG_TeamNameTextId(static_cast<int8_t>(e[36])));
    if (screen.target) {
        set_number(slot("PT1") + row, static_cast<int32_t>(u32(e + 40)));
        set_number(slot("TRG1") + row, u16(e + 44));
        set_number(slot("HR1") + row, u16(e + 38));
        return;
    }
    const int32_t homeRuns = u16(e + 40), total = u16(e + 44);
    set_number(slot("HR1") + row, homeRuns);
    set_number(slot("LONG1") + row, u16(e + 38));
    // The average is not stored; it is worked out from the total distance and the home runs.
    set_number(slot("AVG1") + row, HRD_AverageDistance(total, homeRuns));
    set_number(slot("CONS1") + row, u16(e + 42));
}

void end_to_menu() {
    SETTINGS_block.statMode = 0;
    SETTINGS_block.gameMode = 0;
    SCREEN_SetFlow(FLOW_EXHIBITION);
    SCREEN_GoTo(SCREEN_MAINMENU);
}

// Contest results end at the main menu with the stat and game modes cleared, tournament results
// re-enter the tournament flow at position 1, and any other flow just moves to its next screen.
void forward() {
    if (SCREEN_runner.flow == FLOW_CONTESTRESULTS) {
        end_to_menu();
    } else if (SCREEN_runner.flow == FLOW_TOURNAMENTRESULTS) {
        SCREEN_StartFlowAt(FLOW_TOURNAMENT, 1);
    } else {
        SCREEN_NextInFlow();
    }
}

bool act(uint32_t code) {
    if (code == kCodeForward) {
        forward();
        return true;
    }
    if (code == kCodeBack) {
        SCREEN_PrevInFlow();
        return true;
    }
    return false;
}

}  // namespace

const char* HRD_TopTenSlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

// Writes the home-run list first and the target list behind it, whichever was shown. Returns the
// result of FILE_savefile.
int HRD_SaveTopTen() {
    // The lists go out as the league block holds them: little-endian records.
    static_assert(std::endian::native == std::endian::little);
    // Ties the record sizes to the file size, so the two copies below exactly fill the buffer; a
    // changed record layout stops the build here.
    static_assert(sizeof(DerbyEntry) * 10 + sizeof(TargetEntry) * 10 == LEAGUE_TOPTEN_FILE_SIZE);
    const LeagueBlock* db = LEAGUE_GetBlock();
    uint8_t bytes[LEAGUE_TOPTEN_FILE_SIZE];
    std::memcpy(bytes, db->derby, sizeof db->derby);
    std::memcpy(bytes + sizeof db->derby, db->target, sizeof db->target);
    const std::filesystem::path path = APP_DataPath("topten.bin");
    std::error_code error;
    // A file without owner read and write permission gets both added, leaving its other bits
    // alone, so that it can be overwritten. Errors go into `error` instead of being thrown and do
    // not stop the attempt to save.
    if (std::filesystem::exists(path, error)) {
        const auto owner = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
        const auto perms = std::filesystem::status(path, error).permissions();
        if ((perms & owner) != owner)
            std::filesystem::permissions(path, owner, std::filesystem::perm_options::add, error);
    }
    return FILE_savefile(path.c_str(), bytes, LEAGUE_TOPTEN_FILE_SIZE);
}

int32_t HRD_TopTenScreen() {
    // Set before anything else, because the list test, the layout name and fill_row depend on it.
    screen.target = (DERBY_Read(DERBY_OPTIONS, 1) & kVariantBit) != 0;
    if (!LEAGUE_HasTopTen(screen.target ? 1 : 0)) {
        SCREEN_NextInFlow();
        HRD_SaveTopTen();
        return 0;
    }
    for (int32_t i = 0; i < kSlots; ++i) screen.binding[i] = {kNames[i], nullptr};
    screen.binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(screen.binding, "zhrdtp10.big", screen.target ? "TRGtop10.fel" : "HRDtop10.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    // Rows are filled after SCREEN_Load, since the texts go into the elements bound there.
    for (int32_t row = 0; row < kRows; ++row) fill_row(row);
    SCREENS_RunLoop(act);
    HRD_SaveTopTen();
    return 0;
}
