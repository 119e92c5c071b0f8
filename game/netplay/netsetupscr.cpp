// The network set-up screen: its elements, fields, buttons, books and the way on.
#include "game/netplay/netsetupscr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/fegrid.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/league/matchsetup.h"
#include "game/league/settings.h"
#include "game/netplay/chat.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/netsetupint.h"
#include "game/netplay/online.h"
#include "game/screens/screenloop.h"
#include "game/shell/instance.h"
#include "tolm/pc/inittmr.h"

namespace {

// A name's position here is its slot number, so the order must not change without the binding it
// feeds. COMPORT1 to COMPORT8 stand twice, in slots 40 to 47 under SERIALCREATEGRP and again in 49
// to 56 under SERIALJOINGRP. A lookup by name stops at the first match, so the second set can be
// reached only by number.
constexpr const char* const kNames[] = {
    "HELPTEXT",        "FORWARD",        "SCREENTITLE",     "PLAYERNAME",      "CREATEJOINLEFT",
    "CREATEJOINRIGHT", "CREATEJOINTEXT", "IPCREATEGRP",     "IPJOINGRP",       "IPXCREATEGRP",
    "IPXJOINGRP",      "MODEMCREATEGRP", "MODEMJOINGRP",    "SPNETCREATEGRP",  "SPNETJOINGRP",
    "REMOTEGRP",       "IPCREATEPORT",   "IPJOINPORT",      "IPJOINADDRESS",   "IPXGAMENAME",
    "IPXGAMELIST",     "IPXPOLL",        "SPNETGAMENAME",   "SPNETGAMELIST",   "SPNETPOLL",
    "INTERNETTXT",     "NETWORKTXT",     "MODEMTXT",        "QZVUZERENETTXT",  "INTERNET",
    "NETWORK",         "MODEM",          "QZVUZERENET",     "NETWAITGRP",      "SPNETWAITGRP",
    "WAITINGGRP",      "SPNETGAMESB",    "IPXGAMESB",       "ADDRESSBOOKGRP",  "SERIALCREATEGRP",
    "COMPORT1",        "COMPORT2",       "COMPORT3",        "COMPORT4",        "COMPORT5",
    "COMPORT6",        "COMPORT7",       "COMPORT8",        "SERIALJOINGRP",   "COMPORT1",
    "COMPORT2",        "COMPORT3",       "COMPORT4",        "COMPORT5",        "COMPORT6",
    "COMPORT7",        "COMPORT8",       "MODEMCREATETEXT", "MODEMCREATEUP",   "MODEMCREATEDOWN",
    "MODEMJOINTEXT",   "MODEMJOINUP",    "MODEMJOINDOWN",   "RINGBUTUP",       "RINGBUTDOWN",
    "PHONENUMTEXT",    "TONEPULSETEXT",  "ADDRESSDG",       "ADDBUTTON",       "EDITBUTTON",
    "DELETEBUTTON",    "ADDRESSVSB",     "PHNUMBLABEL",     "OVNORAS",         "OVNORASTITLE",
    "OVNORASSTITLE",   "OVNORASOK",      "OVTCPERR",        "OVTCPERRTITLE",   "OVTCPERRSTITLE",
    "OVTCPERROK",      "OVCONNERR",      "OVCONNERRTITLE",  "OVCONNERRSTITLE", "OVCONNERROK",
    "OVIPXERR",        "OVIPXERRTITLE",  "OVIPXERRSTITLE",  "OVIPXERROK",      "OVSPNETERR",
    "OVSPNETERROK",    "OVEDIT",         "OVEDITUSERNAME",  "OVEDITPHONENUM",  "OVEDITOK",
    "OVEDITCAN",       "OVEDITTITLE1",   "OVDELETE",        "OVDELETEOK",      "OVDELETECAN",
    "GAMETYPEGRP",     "GAMETYPELEFT",   "GAMETYPERIGHT",   "GAMETYPETEXT",    "CHANNELGRP",
    "CHANNELLEFT",     "CHANNELRIGHT",   "CHANNELTEXT",     "HOSTLOCALIP",     "JOINLOCALIP",
    "OVVERERR",        "OVVERERROK",     "OVWEBCHECK",      "OVWEBCHECKNO",    "OVWEBCHECKYES",
};
constexpr int32_t kSlots = int32_t(std::size(kNames));
static_assert(kSlots == 115);
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kBookRows = 6;

// One entry longer than the names, because a pair of nulls closes the table.
FeBinding binding[kSlots + 1];
// The one record behind the screen. The list and scroll bar handlers are given nothing but an
// element, so they reach it directly; the other functions mostly take it as a parameter.
NetSetupSettings g;
// Set for a lobby match, so that the first pass of the loop goes forward without waiting for the
// player.
bool firstframe = false;

int32_t slot(const char* name) { return NETSETUP_Slot(name); }
NetSetupStored& st() { return g.stored; }

// The face is part of the test: showing a button's disabled face is what makes this code ignore
// its presses.
bool pressed(const char* name) {
    const int32_t n = slot(name);
    return FE_IsPressedNow(n) && FE_GetButtonFace(n) != NETSETUP_FACEDISABLED;
}

void click() { SFX_Command(NETSETUP_SOUNDBUTTON); }

// The size is that of the whole output buffer; the copy is limited to one character less, which
// leaves room for the end.
void gettext(const char* name, char* out, int32_t size) {
    char text[FE_TEXTSLOT] = {};
    FE_GetText(slot(name), text, sizeof text);
    NETPLAY_CopyName(out, text, size_t(size - 1));
}

// The lobby's settings stand in for the stored file.
void lobbysettings() {
    // This has to follow NETSETUP_LoadSettings, or the loaded values would replace the lobby's.
    // What is not set here, such as the modem or the books, stays as loaded.
    NetSetupStored& s = st();
    s.gametype = ONLINE_GetMatchKind() == ONLINE_KIND_REGULAR ? 0 : 5;
    s.kind = NETSETUP_KINDTCP;
    s.port = NETSETUP_DEFAULTPORT;
    s.create = ONLINE_GetRole() == ONLINE_ROLE_HOST ? 1 : 0;
    NETPLAY_CopyName(s.playername, ONLINE_GetPlayerName(), sizeof s.playername - 1);
    // A host needs no address to connect to, so the stored one is left alone.
    if (!s.create) NETPLAY_CopyName(s.address, ONLINE_GetHostAddress(), sizeof s.address - 1);
    g.lobbymatch = 1;
}

// Handlers are bound by slot once the elements are loaded, then the record is filled, and only
// then do the fields, the kind and the service follow from it.
void open() {
    NETSETUP_Defaults(&g);
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    SCREEN_Load(binding, "znetsetu.big", "netsetup.fel");
    SCREEN_Start();
    for (const char* list : {"IPXGAMELIST", "SPNETGAMELIST"})
        FE_SetActivateHandler(slot(list), NETSETUP_PickGame);
    for (const char* poll : {"IPXPOLL", "SPNETPOLL"}) FE_SetActivateHandler(slot(poll), NETSETUP_OnPoll);
    for (const char* bar : {"IPXGAMESB", "SPNETGAMESB"})
        FE_SetChangeHandler(slot(bar), NETSETUP_ScrollGameList);
    FE_SetActivateHandler(slot("ADDRESSDG"), NETSETUP_PickAddress);
    FE_SetChangeHandler(slot("ADDRESSVSB"), NETSETUP_ScrollAddressBook);
    SCREEN_SetHelpElements(slot("HELPTEXT"), -1, -1);
    GameSettings* s = SETTINGS_Get();
    // Cleared on every entry; goforward sets it again once a connection has been made.
    s->netGame = 0;
    s->matchRunning = 0;
    NETPLAY_Reset();
    CHAT_Init(1);
    NETSETUP_LoadSettings(&g);
    if (ONLINE_IsLobbyMatch()) lobbysettings();
    NETSETUP_WriteFields(&g);
    NETSETUP_SetGameType(st().gametype);
    NETSETUP_ShowLocalAddress(&g);
    NETSETUP_ApplyKind(&g);
    // The fields must agree with the record before NETSETUP_SetCreate can run below, since it
    // begins by reading them back and would otherwise pick up stale text.
    NETSETUP_WriteFields(&g);
    // A joiner whose list cannot be had hosts instead.
    if (!NETSETUP_OpenService(&g) && !g.lobbymatch &&
        (st().kind == NETSETUP_KINDIPX || st().kind == NETSETUP_KINDINTERNET)) {
        // This tries the service once more as host. If that fails too, the earlier flag returns
        // and the screen still opens.
        NETSETUP_SetCreate(&g, 1);
    }
    FE_SetText(slot("HOSTLOCALIP"), g.localaddress);
    FE_SetText(slot("JOINLOCALIP"), g.localaddress);
    ONLINE_SetAddressText(g.localaddress);
    NETSETUP_ShowVersionWarning();
    firstframe = g.lobbymatch != 0;
}

// Every exit keeps what the player chose.
void store() {
    // The game type is taken from gameMode because NETSETUP_SetGameType changes only that, not the
    // stored value.
    st().gametype = SETTINGS_Get()->gameMode == 5 ? 5 : 0;
    NETSETUP_ReadFields(&g);
    NETSETUP_SaveSettings(&g);
}

// Called only after a connection was made. The options are reset first, so that a game type
// received later is not undone by the reset.
void goforward() {
    SETUP_ResetMatchOptions();
    GameSettings* s = SETTINGS_Get();
    s->netGame = 1;
    if (st().kind != NETSETUP_KINDINTERNET && !st().create) NETPLAY_ReceiveGameType();
    NETPLAY_SetSessionReady(0);
    // Read after the joiner has received the host's game type, so that the flow is chosen from the
    // settings as they stand then.
    const bool derby = s->gameMode == 5;
    if (st().kind == NETSETUP_KINDINTERNET)
        SCREEN_StartFlowAt(derby ? FLOW_NETCONTESTCHAT : FLOW_NETCHAT, derby ? 2 : 1);
    else
        SCREEN_StartFlowAt(derby ? FLOW_NETCONTEST : FLOW_NETSETUP, 2);
}

bool forward() {
    NETSETUP_ReadFields(&g);
    // The connection is tried only with complete details. On false nothing is saved and the screen
    // goes on running.
    if (!NETSETUP_IsComplete(&g) || !NETSETUP_Connect(&g)) return false;
    // Saved before goforward, so the file keeps the game type chosen on this screen and not one
    // received from the host.
    store();
    goforward();
    return true;
}

void goback() {
    NETPLAY_Close();
    store();
    if (!SCREEN_PrevInFlow()) SCREEN_GoTo(SCREEN_MAINMENU);
}

// A kind chosen by its button: the old one comes back when the new one's service fails.
void choosekind(int32_t kind) {
    // Pressing the current kind's button again must not reopen its service.
    if (kind == st().kind) return;
    // The internet kind is never selected by its button. The player is asked about opening a web
    // page instead, and the current kind stays whatever the answer.
    if (kind == NETSETUP_KINDINTERNET) {
        const int32_t answer =
            SCREEN_RunOverlay(slot("OVWEBCHECK"), slot("OVWEBCHECKNO"), slot("OVWEBCHECKYES"), -1);
        // Answers count from 1 in the order the buttons were passed, so 2 is OVWEBCHECKYES, just
        // as 1 is OVDELETEOK in the delete question.
        if (answer == 2) {
            store();
            APP_OpenWebPage(0);
        }
        return;
    }
    NETSETUP_SelectKind(&g, kind);
}

void stepmodem(int32_t step) {
    // Without this the remainder below would divide by zero when there are no modems.
    if (g.modemcount <= 0) return;
    // Adding the count keeps a step back from going negative: with three modems, 0 - 1 + 3 gives
    // 2, and a step on from 2 gives 6 % 3, which is 0.
    st().modem = (st().modem + step + g.modemcount) % g.modemcount;
    NETSETUP_ShowModemName(&g);
}

void stepchannel(int32_t step) {
    // Channels are kept as 0 to 99 and shown as 1 to 100. A step back from 0 gives 99, shown as
    // "Channel 100".
    st().channel = (st().channel + step + 100) % 100;
    NETSETUP_ShowChannel(&g);
    if (st().create) return;
    // The joiner's list follows the channel a second later.
    g.nextrefresh = TIMER_ticks() + uint32_t(NETPLAY_TickRate());
    g.refreshcountdown = 1;
    int32_t block[58];
    // The service gets the new channel at once; only the refresh of the list waits.
    NETSETUP_FillServiceSettings(&g, block);
    NETPLAY_SetServiceSettings(block);
}

void buttons() {
    if (pressed("CREATEJOINLEFT") || pressed("CREATEJOINRIGHT")) {
        click();
        NETSETUP_SetCreate(&g, st().create ? 0 : 1);
    }
    if (pressed("GAMETYPELEFT") || pressed("GAMETYPERIGHT")) {
        click();
        // The present type is read from gameMode, the same place NETSETUP_SetGameType writes it.
        NETSETUP_SetGameType(SETTINGS_Get()->gameMode == 5 ? 0 : 5);
    }
    static constexpr struct {
        const char* button;
        int32_t kind;
    } kButtons[] = {{"INTERNET", NETSETUP_KINDTCP},
                    {"NETWORK", NETSETUP_KINDIPX},
                    {"MODEM", NETSETUP_KINDMODEM},
                    {"QZVUZERENET", NETSETUP_KINDINTERNET}};
    for (const auto& b : kButtons)
        if (pressed(b.button)) {
            click();
            choosekind(b.kind);
        }
    if (pressed("CHANNELLEFT")) click(), stepchannel(-1);
    if (pressed("CHANNELRIGHT")) click(), stepchannel(1);
    if (pressed("MODEMCREATEUP") || pressed("MODEMJOINUP")) click(), stepmodem(-1);
    if (pressed("MODEMCREATEDOWN") || pressed("MODEMJOINDOWN")) click(), stepmodem(1);
    if (pressed("RINGBUTUP") || pressed("RINGBUTDOWN")) {
        click();
        st().tonepulse = st().tonepulse ? 0 : 1;
        NETSETUP_ShowDialMode(&g);
    }
    // These buttons share their names between the host's and joiner's groups, so NETSETUP_ComSlot
    // gives the slot and the test from pressed() is written out for a number.
    if (st().kind == NETSETUP_KINDSERIAL)
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t n = NETSETUP_ComSlot(&g, i);
            if (!FE_IsPressedNow(n) || FE_GetButtonFace(n) == NETSETUP_FACEDISABLED) continue;
            click();
            st().comport = i;
            NETSETUP_ApplyKind(&g);
        }
    if (pressed("ADDBUTTON")) NETSETUP_EditAddressBook(&g, 1);
    if (pressed("EDITBUTTON")) NETSETUP_EditAddressBook(&g, 0);
    if (pressed("DELETEBUTTON")) {
        click();
        if (SCREEN_RunOverlay(slot("OVDELETE"), slot("OVDELETEOK"), slot("OVDELETECAN"), -1) == 1)
            NETSETUP_DeleteBookEntry(&g);
    }
}

void refreshdue() {
    // A refresh needs a request, a joiner and an open link; a host has no list of games to follow.
    if (!g.refreshcountdown || st().create || NETPLAY_GetLinkKind() == NETPLAY_LINKNONE) return;
    if (NETPLAY_Passed(g.nextrefresh)) NETSETUP_StartRefresh(&g);
}

// The loop calls this on each pass and ends when it returns true. The face of FORWARD is judged
// from the record as the previous pass left it, so newly typed text shows its effect one pass
// later.
bool act(uint32_t code) {
    NETSETUP_SetFieldRules(&g);
    FE_ShowButtonFace(slot("FORWARD"), NETSETUP_IsComplete(&g) ? NETSETUP_FACENORMAL : NETSETUP_FACEDISABLED);
    if (firstframe) {
        // Cleared before the attempt, so a lobby connection that fails is not tried again on every
        // pass and the player can correct the details.
        firstframe = false;
        if (forward()) return true;
    }
    if (code == kCodeBack) {
        goback();
        return true;
    }
    // A failed attempt returns false like any ordinary pass, but skips the buttons and the refresh
    // for this one.
    if (code == kCodeForward) return forward();
    NETSETUP_ReadFields(&g);
    buttons();
    refreshdue();
    return false;
}

}  // namespace

// An unknown name gives -1, the same value the overlays and help elements take for an unused slot.
int32_t NETSETUP_Slot(const char* name) {
    for (int32_t i = 0; i < kSlots; ++i)
        if (std::strcmp(kNames[i], name) == 0) return i;
    return -1;
}

const char* NETSETUP_SlotName(int32_t n) { return n >= 0 && n < kSlots ? kNames[n] : nullptr; }
NetSetupSettings* NETSETUP_Settings() { return &g; }

int32_t NETSETUP_Screen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}

// Any type but 5 becomes 0. The stored record is not touched here; store() copies the choice on
// the way out.
void NETSETUP_SetGameType(int32_t type) {
    SETTINGS_Get()->gameMode = type == 5 ? 5 : 0;
    FE_SetTextId(slot("GAMETYPETEXT"), type == 5 ? 945 : 512);
}

void NETSETUP_SelectKind(NetSetupSettings* s, int32_t kind) {
    // This must come before the kind changes, because the kind decides which fields are read. Done
    // later, text typed for the old kind would be lost.
    NETSETUP_ReadFields(s);
    const int32_t old = s->stored.kind;
    s->stored.kind = kind;
    NETSETUP_ApplyKind(s);
    NETSETUP_WriteFields(s);
    if (NETSETUP_OpenService(s)) return;
    // Only the kind is put back; the text read above stays in the record for NETSETUP_Reapply to
    // work from.
    s->stored.kind = old;
    NETSETUP_Reapply(s);
}

// Follows the same order as NETSETUP_SelectKind. Reading under the old flag and writing afterwards
// carries a port typed on the join side over to the create side, since both fields are filled from
// one value.
void NETSETUP_SetCreate(NetSetupSettings* s, int32_t flag) {
    NETSETUP_ReadFields(s);
    const int32_t old = s->stored.create;
    s->stored.create = flag ? 1 : 0;
    NETSETUP_ApplyKind(s);
    NETSETUP_WriteFields(s);
    if (NETSETUP_OpenService(s)) return;
    s->stored.create = old;
    NETSETUP_Reapply(s);
}

// Only the fields of the current kind and side are read. The rest of the record keeps its values,
// so details entered for another kind survive a change and come back with it.
void NETSETUP_ReadFields(NetSetupSettings* s) {
    NetSetupStored& t = s->stored;
    char text[16];
    gettext("PLAYERNAME", t.playername, sizeof t.playername);
    switch (t.kind) {
    case NETSETUP_KINDTCP:
        gettext(t.create ? "IPCREATEPORT" : "IPJOINPORT", text, sizeof text);
        // Empty text or text without a leading number gives 0, which NETSETUP_IsComplete refuses.
        t.port = int32_t(std::strtol(text, nullptr, 10));
        if (!t.create) gettext("IPJOINADDRESS", t.address, sizeof t.address);
        break;
    case NETSETUP_KINDIPX:
        if (t.create) gettext("IPXGAMENAME", t.gamename, sizeof t.gamename);
        break;
    case NETSETUP_KINDINTERNET:
        if (t.create) gettext("SPNETGAMENAME", t.gamename, sizeof t.gamename);
        break;
    case NETSETUP_KINDMODEM:
        if (!t.create) gettext("PHONENUMTEXT", t.phone, sizeof t.phone);
        break;
    default: break;
    }
}

void NETSETUP_WriteFields(NetSetupSettings* s) {
    const NetSetupStored& t = s->stored;
    char port[16] = {};
    // A port of 0 or less leaves the text empty rather than showing a number that cannot be used.
    if (t.port > 0) std::snprintf(port, sizeof port, "%d", t.port);
    FE_SetText(slot("PLAYERNAME"), t.playername);
    FE_SetText(slot("IPCREATEPORT"), port);
    // A lobby joiner's empty port is the game's own.
    FE_SetText(slot("IPJOINPORT"), port[0] || !s->lobbymatch ? port : "10001");
    FE_SetText(slot("IPJOINADDRESS"), t.address);
    FE_SetText(slot("IPXGAMENAME"), t.gamename);
    FE_SetText(slot("SPNETGAMENAME"), t.gamename);
    FE_SetText(slot("PHONENUMTEXT"), t.phone);
}

// Judges the record and not the fields, so NETSETUP_ReadFields has to run first when typed text
// matters. Every kind needs a player name.
int NETSETUP_IsComplete(const NetSetupSettings* s) {
    const NetSetupStored& t = s->stored;
    if (!t.playername[0]) return 0;
    switch (t.kind) {
    // A host needs just a port; a joiner also needs an address that passes the check.
    case NETSETUP_KINDTCP: return t.port > 0 && (t.create || NETSETUP_CheckAddress(s, t.address)) ? 1 : 0;
    case NETSETUP_KINDIPX:
    case NETSETUP_KINDINTERNET: return t.create ? t.gamename[0] != 0 : s->selectedgame >= 0;
    // A modem host is complete with the player's name alone, while a caller needs both a number
    // and a chosen modem.
    case NETSETUP_KINDMODEM: return t.create || (t.phone[0] && t.modem >= 0) ? 1 : 0;
    default: return t.comport >= 0 ? 1 : 0;
    }
}

// The filter and length are set for whichever field is being edited, so they must be set anew as
// editing moves; act does this at the start of each pass.
void NETSETUP_SetFieldRules(NetSetupSettings* s) {
    const FeElement* edited = FE_GetEditedElement();
    if (!edited) return;
    struct Rule {
        const char* field;
        int32_t filter, length;
    };
    static constexpr Rule kRules[] = {
        {"PLAYERNAME", 0, 31},  {"IPCREATEPORT", 1, 5},   {"IPJOINADDRESS", 1, 15}, {"IPJOINPORT", 3, 5},
        {"IPXGAMENAME", 0, 26}, {"SPNETGAMENAME", 0, 26}, {"PHONENUMTEXT", 2, 31},  {"OVEDITUSERNAME", 0, 23},
    };
    for (const Rule& r : kRules)
        if (edited == FE_GetElement(slot(r.field))) {
            FE_SetInputFilter(r.filter);
            FE_SetTextMaxLength(r.length);
            return;
        }
    // This one field serves both books, so its rule depends on the kind. An address takes up to 15
    // characters, the length of four three-digit parts with three dots; a phone number takes up to
    // 23.
    if (edited == FE_GetElement(slot("OVEDITPHONENUM"))) {
        FE_SetInputFilter(s->stored.kind == NETSETUP_KINDMODEM ? 2 : 1);
        FE_SetTextMaxLength(s->stored.kind == NETSETUP_KINDMODEM ? 23 : 15);
    }
}

void NETSETUP_ShowModemName(NetSetupSettings* s) {
    // An index outside the modem list shows as empty text, which also covers having no modem at
    // all.
    const char* name =
        s->stored.modem >= 0 && s->stored.modem < s->modemcount ? s->modems[s->stored.modem] : "";
    FE_SetText(slot("MODEMCREATETEXT"), name);
    FE_SetText(slot("MODEMJOINTEXT"), name);
}

void NETSETUP_ShowDialMode(NetSetupSettings* s) {
    FE_SetTextId(slot("TONEPULSETEXT"), s->stored.tonepulse ? 653 : 652);
}

void NETSETUP_ShowChannel(NetSetupSettings* s) {
    char text[32];
    std::snprintf(text, sizeof text, "Channel %d", s->stored.channel + 1);
    FE_SetText(slot("CHANNELTEXT"), text);
}

void NETSETUP_ShowVersionWarning() {
    if (!NETPLAY_HasVersionMismatch()) return;
    SCREEN_RunOverlay(slot("OVVERERR"), slot("OVVERERROK"), -1, -1);
    // Cleared after the overlay, so the same mismatch is not reported again the next time the
    // screen opens.
    NETPLAY_SetVersionMismatch(0);
}

void NETSETUP_DrawAddressBook(NetSetupSettings* s) {
    const int32_t count =
        s->stored.kind == NETSETUP_KINDMODEM ? s->stored.phonecount : s->stored.addresscount;
    const NETSETUP_BOOKENTRY* entries =
        s->stored.kind == NETSETUP_KINDMODEM ? s->stored.phonebook : s->stored.addressbook;
    for (int32_t r = 0; r < kBookRows; ++r) {
        // Rows past the end are blanked, not skipped, or old text would stay after a deletion or a
        // scroll. With 7 entries and a first of 4, rows 0 to 2 show entries 4 to 6 and the other
        // three are emptied.
        const int32_t n = s->bookfirst + r;
        FE_SetCellText(slot("ADDRESSDG"), r, 0, n < count ? entries[n].name : "");
        FE_SetCellText(slot("ADDRESSDG"), r, 1, n < count ? entries[n].number : "");
    }
    // The range is the number of possible first rows: 20 entries give 20 - 6 + 1, or 15, so the
    // last position, 14, shows entries 14 to 19. A book that fits has one position.
    FE_SetScrollBar(slot("ADDRESSVSB"), count > kBookRows ? count - kBookRows + 1 : 1, s->bookfirst);
    FE_ShowButtonFace(slot("ADDBUTTON"),
                      count >= NETSETUP_BOOKMAX ? NETSETUP_FACEDISABLED : NETSETUP_FACENORMAL);
    // A selection outside the book, as when nothing is chosen or the book is shorter, disables
    // both buttons that act on it.
    const int32_t chosen =
        s->bookselection >= 0 && s->bookselection < count ? NETSETUP_FACENORMAL : NETSETUP_FACEDISABLED;
    FE_ShowButtonFace(slot("EDITBUTTON"), chosen);
    FE_ShowButtonFace(slot("DELETEBUTTON"), chosen);
}

void NETSETUP_DrawGameList(NetSetupSettings* s) {
    const int32_t list = slot(s->stored.kind == NETSETUP_KINDIPX ? "IPXGAMELIST" : "SPNETGAMELIST");
    const int32_t rows = FE_GetGridRows(list);
    s->visiblerows = rows;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t n = s->firstrow + r;
        const char* name = n < NETSETUP_GAMES ? s->games[n] : "";
        // The first character of a game's text is its kind and the name starts after it: "GAlpha"
        // shows "Alpha" and "G". Empty text is tested first so that the step never passes its end.
        FE_SetCellText(list, r, 0, name[0] ? name + 1 : "");
        const char* kind = name[0] == 'G' ? "G" : name[0] == 'B' ? "B" : "";
        FE_SetCellText(list, r, 1, kind);
    }
}

void NETSETUP_PickGame(FeElement*) {
    int32_t row = -1, column = 0;
    const int32_t list = slot(g.stored.kind == NETSETUP_KINDIPX ? "IPXGAMELIST" : "SPNETGAMELIST");
    if (!FE_CellAtMouse(list, &row, &column) || row < 0) return;
    const int32_t n = g.firstrow + row;
    // A click on a blank row keeps the earlier selection, so the index never points at an empty
    // game.
    if (n >= NETSETUP_GAMES || !g.games[n][0]) return;
    g.selectedgame = n;
    click();
}

void NETSETUP_OnPoll(FeElement*) {
    click();
    NETSETUP_StartRefresh(&g);
}

void NETSETUP_ScrollGameList(FeElement*) {
    const int32_t bar = slot(g.stored.kind == NETSETUP_KINDIPX ? "IPXGAMESB" : "SPNETGAMESB");
    // The bar's value is the index of the first game shown, which NETSETUP_PickGame adds to the
    // clicked row.
    g.firstrow = FE_GetValue(bar);
    NETSETUP_DrawGameList(&g);
}

void NETSETUP_PickAddress(FeElement*) {
    int32_t row = -1, column = 0;
    if (!FE_CellAtMouse(slot("ADDRESSDG"), &row, &column) || row < 0) return;
    // The clicked row counts from the top of the visible part, so the scroll offset turns it into
    // an index in the book.
    NETSETUP_PickBookEntry(&g, g.bookfirst + row);
}

void NETSETUP_ScrollAddressBook(FeElement*) {
    g.bookfirst = FE_GetValue(slot("ADDRESSVSB"));
    NETSETUP_DrawAddressBook(&g);
}
