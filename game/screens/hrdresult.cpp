/*
 * Shows the outcome of a home-run contest, best participant first, and leads on to a rematch, the
 * top ten, the bracket or the main menu. HRD_ReadTally turns the contest's raw record into one set
 * of figures per participant, and the ranking, the drawing and the recording all work from that.
 * The screen itself runs open(), act() for each input code, then close(). HRD_RecordContest also
 * writes a tournament pairing's scores into HRD_setup, where the bracket picks them up.
 */
#include "game/screens/hrdresult.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/feutil.h"
#include "game/league/league.h"
#include "game/league/matchsetup.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/match/derby.h"
#include "game/match/derbywork.h"
#include "game/match/matchstate.h"
#include "game/netplay/chat.h"
#include "game/netplay/online.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/hrdsim.h"
#include "game/screens/screenloop.h"
#include "game/shell/instance.h"

namespace {

constexpr int32_t kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeChat = 0x8000;
constexpr int32_t kFreeKind = 3, kLegendsKind = 2;
constexpr int32_t kLegendsTitle = 1243, kTournamentTitle = 284;
constexpr int32_t kNetSetupScreen = 11, kNetContestScreen = 14;
constexpr int32_t kBoxColumns = 9, kLineScoreInnings = 25;
constexpr int32_t kNameWidth = 160;
constexpr int32_t kVariantBit = 2;
constexpr int32_t kSetupRecordSize = 172;

// Order matters in three places: both player groups list their members alike, and each run of nine
// innings must stay together, because slots are reached by adding to the first one.
constexpr const char* kNames[] = {
    "HELPTEXT1",
    "FORWARD",
    "OPTIONGROUP",
    "PLAYAGAIN",
    "MODETEXT",
    "SHDMODETEXT",
    "QZNETBUT",
    "PLAYERGROUP",
    "PLAYERNAME",
    "SH1",
    "PLAYERGROUP1",
    "PLAYERNAME",
    "SH1",
    "ROSTERGROUP",
    "HR1",
    "HR2",
    "LONG1",
    "LONG2",
    "AVG1",
    "AVG2",
    "CONS1",
    "CONS2",
    "PT1",
    "PT2",
    "TRG1",
    "TRG2",
    "BOXGROUP",
    "TEAMNAME1",
    "TEAM1INNING1",
    "TEAM1INNING2",
    "TEAM1INNING3",
    "TEAM1INNING4",
    "TEAM1INNING5",
    "TEAM1INNING6",
    "TEAM1INNING7",
    "TEAM1INNING8",
    "TEAM1INNING9",
    "TEAM1RUNS",
    "TEAMNAME2",
    "TEAM2INNING1",
    "TEAM2INNING2",
    "TEAM2INNING3",
    "TEAM2INNING4",
    "TEAM2INNING5",
    "TEAM2INNING6",
    "TEAM2INNING7",
    "TEAM2INNING8",
    "TEAM2INNING9",
    "TEAM2RUNS",
    "INNING1",
    "INNING2",
    "INNING3",
    "INNING4",
    "INNING5",
    "INNING6",
    "INNING7",
    "INNING8",
    "INNING9",
    "CHATBTNGRP",
    "CHATBUTTON",
    "CHATGRP",
    "CHATTEXT",
    "CHATRECORD1",
    "CHATRECORD2",
    "CHATRECORD3",
    "CHATRECORD4",
    "CHATSCROLLBAR",
    "INITIALTEXT",
    "INITIALRECORD1",
    "INITIALRECORD2",
    "INITIALRECORD3",
    "INITIALRECORD4",
    "OVCOMERR",
    "OVCOMERROK",
    "OVCOMERRTITLE",
    "OVCLOSE",
    "OVCLOSEOK",
    "OVCLOSECAN",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
constexpr int32_t kSecondGroup = slot("PLAYERGROUP1");
// The second player group's members follow it in the same order as the first group's.
int32_t group_slot(int32_t rank, const char* name) {
    // PLAYERNAME and SH1 occur twice, and a lookup by name gives the first. The second is found by
    // distance: SH1 is slot 9, two past PLAYERGROUP at 7, so for rank 1 it is 10 + 2 = 12.
    return rank == 0 ? slot(name) : kSecondGroup + slot(name) - slot("PLAYERGROUP");
}

struct Screen {
    FeBinding binding[kSlots + 1];
    HrdPhoto photos[2];
    bool chatActive;
};
Screen screen;
// The contest just played, as the rematch prepares it again.
ContestSetup rematch{};

GameSettings& S() { return SETTINGS_block; }
// This one option bit decides the layout, the figures shown, the ranking keys and which top ten is
// asked for.
bool target_form() { return (DERBY_Read(DERBY_OPTIONS, 1) & kVariantBit) != 0; }
int32_t contest_kind() { return DERBY_Read(DERBY_DIFFICULTY, 1); }

void set_number(int32_t s, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    FE_SetText(s, text);
}

void show(int32_t s, bool on) {
    if (on)
        FE_Show(s);
    else
        FE_Hide(s);
}

// Gives the participant to show first. A lone participant is 0, and a full tie also leaves 0 in
// front.
int32_t ranked_first() {
    const HrdTally a = HRD_ReadTally(0), b = HRD_ReadTally(1);
    if (DERBY_Count() < 2) return 0;
    return HRD_RanksAbove(b, a, target_form()) ? 1 : 0;
}

void show_rank(int32_t rank, int32_t participant) {
    const HrdTally t = HRD_ReadTally(participant);
    char fitted[33] = "";
    FE_FitPlayerName(fitted, t.name, kNameWidth);
    FE_SetText(group_slot(rank, "PLAYERNAME"), fitted);
    SHAPE* shape = nullptr;
    // The record holds the teams from byte 3 and the slots from byte 7, one byte per participant.
    const int32_t team = DERBY_Read(3 + participant, 1), slot_ = DERBY_Read(7 + participant, 1);
    HRD_LoadPhotoCached(screen.photos, &shape, team, slot_, rank, 2, 0);
    if (FeElement* photo = FE_GetElement(group_slot(rank, "SH1")); photo != nullptr) {
        photo->shape = shape;
        FEELEM_Invalidate(photo);
    }
    // The rows go by rank, not by participant, so the better result is in the elements ending in
    // 1.
    const char* row[2][4] = {{"HR1", "LONG1", "AVG1", "CONS1"}, {"HR2", "LONG2", "AVG2", "CONS2"}};
    const char* targetRow[2][3] = {{"PT1", "TRG1", "HR1"}, {"PT2", "TRG2", "HR2"}};
    if (target_form()) {
        set_number(slot(targetRow[rank][0]), t.points);
        set_number(slot(targetRow[rank][1]), t.targets);
        set_number(slot(targetRow[rank][2]), t.homeRuns);
        return;
    }
    set_number(slot(row[rank][0]), t.homeRuns);
    set_number(slot(row[rank][1]), t.longest);
    set_number(slot(row[rank][2]), HRD_AverageDistance(t.total, t.homeRuns));
    set_number(slot(row[rank][3]), t.streak);
}

void show_participants() {
    const int32_t first = ranked_first();
    const int32_t count = DERBY_Count();
    show_rank(0, first);
    // In a contest for one, the second group is hidden and never filled.
    show(slot("PLAYERGROUP1"), count >= 2);
    if (count >= 2) show_rank(1, 1 - first);
}

void bind_chat() {
    CHAT_OpenWindow(slot("CHATGRP"), slot("CHATRECORD1"), slot("INITIALRECORD1"), slot("CHATTEXT"),
                    slot("INITIALTEXT"), slot("CHATSCROLLBAR"), 4, 79, slot("OVCOMERR"), slot("OVCOMERROK"),
                    slot("OVCOMERRTITLE"), slot("CHATBUTTON"), -1);
}

// A tournament pairing that was played: its scores go into the bracket.
void score_played_pairing() {
    const int32_t kind = contest_kind();
    // The pairing is the index of its first entrant, so it must be even and below 16 for it and
    // the next index to fit the scores. A free contest has no bracket to write to.
    if (kind == kFreeKind || HRD_setup.pairing >= 16 || (HRD_setup.pairing & 1) != 0) return;
    const bool target = target_form();
    // Participant 1 is the first entrant, as in HRD_SimulatePair: pairing 4 puts his score in
    // place 4 and participant 0's in place 5.
    const HrdTally first = HRD_ReadTally(1), second = HRD_ReadTally(0);
    HRD_setup.scores[HRD_setup.pairing] = target ? first.points : first.homeRuns;
    HRD_setup.scores[HRD_setup.pairing + 1] = target ? second.points : second.homeRuns;
}

void open() {
    for (int32_t i = 0; i < kSlots; ++i) screen.binding[i] = {kNames[i], nullptr};
    // The null entry closes the binding list and is why the array is one longer than the names.
    screen.binding[kSlots] = {nullptr, nullptr};
    for (HrdPhoto& p : screen.photos) p = {nullptr, nullptr};
    const bool target = target_form();
    SCREEN_Load(screen.binding, "zHRDres.big", target ? "TRGreslt.fel" : "HRDreslt.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    const bool net = S().netGame != 0;
    screen.chatActive = net && CHAT_IsInputActive() != 0;
    bind_chat();
    const int32_t kind = contest_kind();
    if (kind != kFreeKind) {
        if (!net) {
            FE_Hide(slot("OPTIONGROUP"));
            FE_Hide(slot("CHATBTNGRP"));
        }
        HRD_setup.changed = 1;
        const int32_t title = kind == kLegendsKind ? kLegendsTitle : kTournamentTitle;
        FE_SetTextId(slot("MODETEXT"), title);
        FE_SetTextId(slot("SHDMODETEXT"), title);
    } else if (!net) {
        FE_Hide(slot("CHATBTNGRP"));
    }
    if (!target) HRD_InningBox();
    const int32_t last = SCREEN_GetLastScreen();
    // The set-up is copied only when there was no earlier screen or the contest set-up came
    // before. Coming back from another screen, such as the top ten, keeps the copy already made.
    if (last <= 0 || last == SCREEN_CONTESTSETUP)
        std::memcpy(&rematch, MATCH_state.contestArea, kSetupRecordSize);
    show_participants();
}

void close() {
    for (HrdPhoto& p : screen.photos) HRD_FreePhoto(&p);
}

void end_to_menu() {
    S().statMode = 0;
    S().gameMode = 0;
    SCREEN_SetFlow(FLOW_EXHIBITION);
    SCREEN_GoTo(SCREEN_MAINMENU);
}

// Only the participants in use are looked at, two at most; 255 is the computer's pad.
bool all_cpu(const ContestSetup& r) {
    const int32_t count = r.count < 2 ? r.count : 2;
    for (int32_t p = 0; p < count; ++p)
        if (r.pads[p] != 255) return false;
    return true;
}

// The rematch of the contest just shown: played when someone is at a controller, else
// decided at once and shown again.
void play_again() {
    // The rematch starts from the saved copy, and the match must be prepared before its pause flag
    // and inning are set.
    SETUP_PrepareContestMatch(reinterpret_cast<const uint8_t*>(&rematch));
    MATCH_state.paused = 0;
    const int32_t kind = rematch.kind;
    if (!all_cpu(rematch)) {
        SCREEN_runner.position = 3;
        SCREEN_NextInFlow();
        return;
    }
    // The same rule as in HRD_SimulatePair: setting 3 gives 7 innings, and a setting above 4 gives
    // 1.
    const int32_t innings = 2 * (S().innings <= 4 ? S().innings : 0) + 1;
    // The figures of the contest just shown are still in the record and have to be zeroed before
    // the new one is simulated.
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t offset : {DERBY_HOME_RUNS, DERBY_LONGEST, DERBY_STREAK_MAX})
            DERBY_WriteOf(offset, 2, p, 0);
    for (int32_t p = 0; p < 2; ++p) DERBY_WriteOf(DERBY_TOTAL_DISTANCE, 4, p, 0);
    // The number of innings is fixed here, with no extra ones on a tie; equal home runs are
    // separated by the ranking instead.
    for (int32_t inning = 1; inning <= innings; ++inning) {
        MATCH_state.inning = static_cast<uint8_t>(inning);
        HRD_SimulateContest();
    }
    // As a played contest leaves it: the inning after the last.
    MATCH_state.inning = static_cast<uint8_t>(innings + 1);
    // The result is recorded while its tallies are in place and before the results flow is
    // started.
    HRD_RecordContest();
    SCREEN_StartFlowAt(kind == kFreeKind ? FLOW_CONTESTRESULTS : FLOW_TOURNAMENTRESULTS, 1);
    SCREEN_NextInFlow();
}

void forward() {
    const int32_t kind = contest_kind();
    // Without a top ten to show, a free contest ends at the main menu and a tournament goes back
    // to its own flow.
    if (!LEAGUE_HasTopTen(target_form() ? 1 : 0)) {
        if (kind == kFreeKind) {
            end_to_menu();
        } else {
            SCREEN_StartFlowAt(FLOW_TOURNAMENT, 1);
        }
        return;
    }
    // On to the top ten, whichever flow brought the screen up.
    const int32_t* flow = SCREEN_runner.flow >= 0 ? SCREEN_FlowList(SCREEN_runner.flow) : nullptr;
    // The list ends with -1, so the current entry is checked before the one after it is read. A
    // negative flow number has no list at all.
    if (flow != nullptr && flow[SCREEN_runner.position] != -1 &&
        flow[SCREEN_runner.position + 1] == SCREEN_TOPTEN) {
        SCREEN_NextInFlow();
        return;
    }
    // Reached when the running flow does not have the top ten next; the matching results flow is
    // then entered at a later position.
    SCREEN_StartFlowAt(kind == kFreeKind ? FLOW_CONTESTRESULTS : FLOW_TOURNAMENTRESULTS,
                       kind == kFreeKind ? 3 : 4);
}

bool network_forward() {
    // Leaving a network game has to be confirmed: an answer other than 1 keeps the screen up and
    // the game connected.
    if (SCREEN_RunOverlay(slot("OVCLOSE"), slot("OVCLOSEOK"), slot("OVCLOSECAN"), -1) != 1) return false;
    CHAT_EndNetGame();
    ONLINE_ExitIfLobbyMatch();
    if (ONLINE_GetRole() == 0) SCREEN_GoTo(kNetSetupScreen);
    return true;
}

void refresh_chat_state() {
    const bool active = CHAT_IsInputActive() != 0;
    // Works only when the chat has been opened or closed since the last pass, so the groups are
    // not shown or hidden again each time.
    if (active == screen.chatActive) return;
    screen.chatActive = active;
    for (const char* group : {"PLAYERGROUP", "PLAYERGROUP1", "ROSTERGROUP"}) show(slot(group), !active);
    // The loop above shows both player groups when the chat closes, so a lone participant's empty
    // second group must be hidden once more.
    if (!active && DERBY_Count() < 2) FE_Hide(slot("PLAYERGROUP1"));
}

// A lost link is dealt with before any button, since the rest of a network game's input relies on
// the connection.
bool act(uint32_t code) {
    const bool net = S().netGame != 0;
    if (net && CHAT_CheckLinkLost()) {
        ONLINE_ExitIfLobbyMatch();
        SCREEN_GoTo(kNetSetupScreen);
        return true;
    }
    if (FE_IsPressedNow(slot("QZNETBUT"))) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    if (net && code == kCodeChat) CHAT_ToggleInput();
    if (net) refresh_chat_state();
    if (FE_IsPressedNow(slot("PLAYAGAIN"))) {
        // A network rematch goes through the network contest screen; offline it is prepared here
        // at once.
        if (net)
            SCREEN_GoTo(kNetContestScreen);
        else
            play_again();
        return true;
    }
    if (code == kCodeForward) {
        if (net) return network_forward();
        forward();
        return true;
    }
    // While the screen stays up, a network game keeps sending its set-up and polling the exchange
    // in each pass.
    if (net) {
        SETUP_SendSetup();
        SETUP_PollExchange();
    }
    return false;
}

}  // namespace

const char* HRD_ResultsSlotName(int32_t s) { return s >= 0 && s < kSlots ? kNames[s] : nullptr; }

// Compares four keys in turn and the first difference decides. With 5 home runs each, a longest of
// 441 ranks above 430. Target contests use points, targets and home runs, and their fourth key is
// 0 on both sides. If all are equal the earlier name wins, and with equal names neither ranks
// above the other.
bool HRD_RanksAbove(const HrdTally& a, const HrdTally& b, bool target) {
    const int32_t keysA[4] = {target ? a.points : a.homeRuns, target ? a.targets : a.longest,
                              target ? a.homeRuns : a.streak, target ? 0 : a.total};
    const int32_t keysB[4] = {target ? b.points : b.homeRuns, target ? b.targets : b.longest,
                              target ? b.homeRuns : b.streak, target ? 0 : b.total};
    for (int32_t k = 0; k < 4; ++k)
        if (keysA[k] != keysB[k]) return keysA[k] > keysB[k];
    return std::strncmp(a.name, b.name, sizeof a.name) < 0;
}

int32_t HRD_AverageDistance(int32_t total, int32_t homeRuns) {
    // With one home run the total is already the average, and with none the division by zero is
    // avoided. Whole numbers only: 1300 over 3 gives 433.
    return homeRuns >= 2 ? total / homeRuns : total;
}

HrdTally HRD_ReadTally(int32_t participant) {
    // A number other than 0 is taken as participant 1, so the offsets below stay within two
    // participants.
    const int32_t p = participant == 0 ? 0 : 1;
    HrdTally t{};
    const char* net = nullptr;
    if (S().netGame != 0 && LEAGUE_GetHooks().netPlayerName != nullptr)
        net = LEAGUE_GetHooks().netPlayerName(p);
    // In a network game the hook's name is preferred; if it gives null, the player's own name is
    // used.
    if (net != nullptr) {
        std::snprintf(t.name, sizeof t.name, "%s", net);
    } else {
        TEAM_GetPlayerName(DERBY_Read(3 + p, 1), DERBY_Read(7 + p, 1), t.name);
        // Ends the name at the last byte, because HRD_RanksAbove and the fitting calls read it as
        // text.
        t.name[sizeof t.name - 1] = '\0';
    }
    // The mask keeps the two-byte figures between 0 and 65535 even if the read extends their sign.
    t.homeRuns = DERBY_ReadOf(DERBY_HOME_RUNS, 2, p) & 0xFFFF;
    t.longest = DERBY_ReadOf(DERBY_LONGEST, 2, p) & 0xFFFF;
    t.streak = DERBY_ReadOf(DERBY_STREAK_MAX, 2, p) & 0xFFFF;
    t.total = DERBY_ReadOf(DERBY_TOTAL_DISTANCE, 4, p);
    t.points = DERBY_ReadOf(DERBY_POINTS, 4, p);
    t.targets = DERBY_ReadOf(DERBY_TARGETS, 4, p);
    return t;
}

// With more than nine innings played the box shows the last nine: 12 gives a first column of 4, so
// 4 to 12; 9 gives 1.
int32_t HRD_FirstBoxInning(int32_t played) { return played > kBoxColumns ? played - kBoxColumns + 1 : 1; }

void HRD_RecordContest() {
    LEAGUE_ContestResult results[2]{};
    for (int32_t p = 0; p < 2; ++p) {
        const HrdTally t = HRD_ReadTally(p);
        results[p] = {static_cast<uint16_t>(t.homeRuns), static_cast<uint16_t>(t.longest),
                      static_cast<uint16_t>(t.streak),   static_cast<uint32_t>(t.total),
                      static_cast<uint32_t>(t.points),   static_cast<uint32_t>(t.targets)};
    }
    // Both entries are handed over even after a contest for one; the set-up record goes with them.
    LEAGUE_UpdateTopTen(results, MATCH_state.contestArea);
    score_played_pairing();
}

void HRD_InningBox() {
    const MatchState& m = MATCH_state;
    // The match stands at the inning after the last one played, so 10 means nine were played. At
    // least one is assumed.
    int32_t played = m.inning > 1 ? m.inning - 1 : 1;
    // Holds the run lookup below to indexes 0 to 24.
    if (played > kLineScoreInnings) played = kLineScoreInnings;
    const int32_t first = HRD_FirstBoxInning(played);
    // Participant 0 bats as the visitors (the first row), participant 1 as the home side.
    const int32_t sides[2] = {1, 0};
    for (int32_t row = 0; row < 2; ++row) {
        const int32_t side = sides[row];
        const int32_t base = slot(row == 0 ? "TEAM1INNING1" : "TEAM2INNING1");
        for (int32_t c = 0; c < kBoxColumns; ++c) {
            const int32_t inning = first + c;
            // Columns past the last inning played are cleared so that no text from the layout
            // remains in them.
            if (inning <= played)
                set_number(base + c, m.runsByInning[side][inning - 1]);
            else
                FE_SetText(base + c, "");
        }
        // Taken from the match totals and not added up from the columns, so innings that no longer
        // fit in the box still count.
        set_number(slot(row == 0 ? "TEAM1RUNS" : "TEAM2RUNS"), m.totals[side].runs);
        char name[33] = "";
        FE_FitPlayerName(name, HRD_ReadTally(row == 0 ? 0 : 1).name, kNameWidth);
        FE_SetText(slot(row == 0 ? "TEAMNAME1" : "TEAMNAME2"), name);
    }
    for (int32_t c = 0; c < kBoxColumns; ++c) {
        if (first + c <= played)
            set_number(slot("INNING1") + c, first + c);
        else
            FE_SetText(slot("INNING1") + c, "");
    }
}

int32_t HRD_ResultsScreen() {
    open();
    SCREENS_RunLoop(act);
    // Releases both cached photos after the loop, whichever way the screen was left.
    close();
    return 0;
}
