// The network set-up screen's connection side: the kinds and their groups, the services a
// joiner browses, connecting and the failure overlays.
#include <cstdio>
#include <cstring>

#include "game/frontend/feelem.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padquery.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/netsetupint.h"
#include "game/netplay/online.h"
#include "platform/serial/serial.h"
#include "tolm/pc/inittmr.h"

namespace {

// One link kind with the element names it uses on the screen: its button and label, and one group
// for each role.
struct KindRow {
    int32_t kind;
    const char* button;
    const char* label;
    const char* create;
    const char* join;
    int32_t text;
    bool book;
};
// The serial kind has no button of its own, so its row holds nulls and showkinds skips the button
// face for it.
constexpr KindRow kKinds[] = {
    {NETSETUP_KINDTCP, "INTERNET", "INTERNETTXT", "IPCREATEGRP", "IPJOINGRP", 549, true},
    {NETSETUP_KINDIPX, "NETWORK", "NETWORKTXT", "IPXCREATEGRP", "IPXJOINGRP", 551, false},
    {NETSETUP_KINDMODEM, "MODEM", "MODEMTXT", "MODEMCREATEGRP", "MODEMJOINGRP", 550, true},
    {NETSETUP_KINDSERIAL, nullptr, nullptr, "SERIALCREATEGRP", "SERIALJOINGRP", 0, false},
    {NETSETUP_KINDINTERNET, "QZVUZERENET", "QZVUZERENETTXT", "SPNETCREATEGRP", "SPNETJOINGRP", 666, false},
};

// When set, it stands in for connectbykind inside NETSETUP_Connect; null means the real
// connection.
NETSETUP_ConnectRoutine connectroutine = nullptr;

bool tcpkind(int32_t kind) { return kind == NETSETUP_KINDTCP || kind == NETSETUP_KINDINTERNET; }

// The COM port buttons of the chosen role's serial group.
int32_t comslot(const NetSetupSettings* s, int32_t i) {
    // Relies on the eight port buttons following their group directly in the screen's table: port
    // 0 is the group's slot + 1, port 7 is + 8.
    return NETSETUP_Slot(s->stored.create ? "SERIALCREATEGRP" : "SERIALJOINGRP") + 1 + i;
}

void showkinds(const NetSetupSettings* s) {
    for (const KindRow& row : kKinds) {
        const bool chosen = row.kind == s->stored.kind;
        // Both role groups of every kind are hidden first, so a change of role or kind leaves no
        // old group showing.
        FE_Hide(NETSETUP_Slot(row.create));
        FE_Hide(NETSETUP_Slot(row.join));
        if (chosen) FE_Show(NETSETUP_Slot(s->stored.create ? row.create : row.join));
        if (!row.button) continue;
        // Disabled wins over selected: without TCP/IP neither of its two kinds can look chosen.
        const int32_t face = tcpkind(row.kind) && !s->tcpusable ? NETSETUP_FACEDISABLED
                             : chosen                           ? NETSETUP_FACESELECTED
                                                                : NETSETUP_FACENORMAL;
        FE_ShowButtonFace(NETSETUP_Slot(row.button), face);
    }
    // Hidden for every kind; NETSETUP_ApplyKind shows again the one that the kind needs, so it
    // must call this first.
    FE_Hide(NETSETUP_Slot("ADDRESSBOOKGRP"));
    FE_Hide(NETSETUP_Slot("CHANNELGRP"));
}

void modems(NetSetupSettings* s) {
    s->modemcount = 0;
    // Stops at the first number without a name, or at 16, so the names fill the array from 0
    // without gaps.
    while (s->modemcount < NETSETUP_MODEMS && NETPLAY_GetModemName(s->modemcount, s->modems[s->modemcount]))
        ++s->modemcount;
    // The stored choice may come from a machine with other modems: it becomes -1 when there are
    // none and 0 when it is out of range. With 2 modems, a stored 3 becomes 0.
    int32_t& m = s->stored.modem;
    if (s->modemcount == 0)
        m = -1;
    else if (m < 0 || m >= s->modemcount)
        m = 0;
    // The arrows make sense only with at least two modems to step between.
    const bool several = s->modemcount >= 2;
    for (const char* name : {"MODEMCREATEUP", "MODEMCREATEDOWN", "MODEMJOINUP", "MODEMJOINDOWN"}) {
        if (several)
            FE_Show(NETSETUP_Slot(name));
        else
            FE_Hide(NETSETUP_Slot(name));
    }
}

void comports(NetSetupSettings* s) {
    for (int32_t i = 0; i < 8; ++i) {
        // A port is tested by opening it and closing it at once; one that will not open is shown
        // disabled.
        const int handle = serialport::open(i);
        if (handle >= 0) serialport::close(handle);
        const int32_t face = handle < 0               ? NETSETUP_FACEDISABLED
                             : i == s->stored.comport ? NETSETUP_FACESELECTED
                                                      : NETSETUP_FACENORMAL;
        FE_ShowButtonFace(comslot(s, i), face);
        // Drops a stored port that cannot be opened, so the set-up does not go on with it; no
        // other port is picked in its place.
        if (handle < 0 && i == s->stored.comport) s->stored.comport = -1;
    }
}

// The message overlay's name and texts, and whether a lobby match is left once it has been shown.
struct Failure {
    const char* overlay;
    int32_t title, subtitle;
    bool leavelobby;
};

// What a failed connection shows, by kind, role and the layer's result.
Failure failure(int32_t kind, bool create, int result) {
    const int32_t sub = create ? 591 : 590;
    switch (kind) {
    case NETSETUP_KINDTCP:
        if (result == -1) return {"OVNORAS", 577, sub, false};
        if (create) return {"OVTCPERR", 577, 591, false};
        if (result == -2) return {"OVTCPERR", 577, 591, false};
        return {"OVCONNERR", 577, 590, true};
    case NETSETUP_KINDIPX:
        return create ? Failure{"OVIPXERR", 578, 591, false} : Failure{"OVCONNERR", 578, 590, false};
    case NETSETUP_KINDMODEM: return {"OVCONNERR", 579, sub, false};
    case NETSETUP_KINDSERIAL: return {"OVCONNERR", 639, sub, false};
    default:
        if (result == -1) return {"OVNORAS", 580, sub, false};
        if (create && result == -2) return {"OVTCPERR", 580, 591, false};
        return {"OVCONNERR", 580, 590, false};
    }
}

// Returns the network layer's result, where 1 is success and the rest goes to failure().
int connectbykind(const NetSetupSettings* s) {
    const NetSetupStored& t = s->stored;
    const bool create = t.create != 0;
    char name[32];
    NETSETUP_FormatGameName(s, name);
    switch (t.kind) {
    case NETSETUP_KINDTCP:
        return create ? NETPLAY_HostDirectTcp(t.port) : NETPLAY_JoinDirectTcp(t.address, t.port);
    case NETSETUP_KINDIPX:
        return create ? NETPLAY_HostIpxGame(name, 1) : NETPLAY_JoinListedGame(s->selectedgame);
    case NETSETUP_KINDMODEM: {
        // The stored value runs the other way round: tonepulse 0 asks for tone dialling (1),
        // anything else gives 0.
        const int tone = t.tonepulse == 0 ? 1 : 0;
        // A modem host only prepares the link here and returns; opening it is a separate call to
        // NETPLAY_OpenModemLink. The joiner dials at once and waits for the result.
        if (create) return NETPLAY_SetupModemLink(1, t.modem, "", tone);
        if (NETPLAY_SetupModemLink(0, t.modem, t.phone, tone) != 1) return 0;
        return NETPLAY_OpenModemLink(0);
    }
    case NETSETUP_KINDSERIAL:
        // With no COM port chosen (-1) the set-up returns 0 and the failure overlay follows.
        if (NETPLAY_SetupSerialLink(create ? 1 : 0, t.comport, 13) != 1) return 0;
        // As with the modem, the host stops after the set-up, while the joiner opens the cable
        // link now.
        return create ? 1 : NETPLAY_OpenSerialLink(0);
    default: {
        if (!create) return NETPLAY_JoinListedGame(s->selectedgame);
        int32_t block[58];
        NETSETUP_FillServiceSettings(s, block);
        // Channels are stored as 0..99 and passed on as 100..199, the same sum that
        // NETSETUP_FillServiceSettings puts in the block.
        return NETPLAY_HostInternetGame(name, t.channel + 100, block, 7);
    }
    }
}

}  // namespace

void NETSETUP_SetConnectRoutineForTest(NETSETUP_ConnectRoutine routine) { connectroutine = routine; }

void NETSETUP_ShowLocalAddress(NetSetupSettings* s) {
    // Any answer but 1 counts as unusable. The flag is what showkinds reads later, so the probe
    // has to run before the kinds are drawn.
    s->tcpusable = NETPLAY_ProbeTcpIp() == 1 ? 1 : 0;
    NETPLAY_GetLocalAddressText(s->localaddress);
    struct Help {
        const char* button;
        const char* label;
        int32_t usable, unusable;
    };
    static constexpr Help kHelp[] = {{"INTERNET", "INTERNETTXT", 178, 183},
                                     {"QZVUZERENET", "QZVUZERENETTXT", 181, 182}};
    for (const Help& h : kHelp) {
        FE_ShowButtonFace(NETSETUP_Slot(h.button),
                          s->tcpusable ? NETSETUP_FACENORMAL : NETSETUP_FACEDISABLED);
        FE_ShowButtonFace(NETSETUP_Slot(h.label), s->tcpusable ? NETSETUP_FACENORMAL : NETSETUP_FACEDISABLED);
        FE_SetHelpId(NETSETUP_Slot(h.button), s->tcpusable ? h.usable : h.unusable);
    }
    // A stored kind that needs TCP/IP falls back to the modem; IPX, modem and serial stay as they
    // are.
    if (!s->tcpusable && tcpkind(s->stored.kind)) s->stored.kind = NETSETUP_KINDMODEM;
}

// Puts the screen in step with the stored kind and role. Any open game is closed and the list and
// its selection are reset, so a row picked under one kind cannot be joined under another.
void NETSETUP_ApplyKind(NetSetupSettings* s) {
    NETPLAY_Close();
    showkinds(s);
    FE_SetTextId(NETSETUP_Slot("CREATEJOINTEXT"), s->stored.create ? 552 : 553);
    s->selectedgame = -1;
    s->gamecount = 0;
    s->firstrow = 0;
    s->refreshcountdown = 0;
    s->nextrefresh = 0;
    const bool join = s->stored.create == 0;
    switch (s->stored.kind) {
    case NETSETUP_KINDTCP:
    case NETSETUP_KINDMODEM:
        FE_Show(NETSETUP_Slot("ADDRESSBOOKGRP"));
        // The modem and TCP/IP use different books, so a selection from one means nothing in the
        // other.
        s->bookselection = -1;
        s->bookfirst = 0;
        if (s->stored.kind == NETSETUP_KINDMODEM) {
            // Must come before the name is shown, because it fills the list and may correct the
            // stored modem.
            modems(s);
            NETSETUP_ShowModemName(s);
            NETSETUP_ShowDialMode(s);
        }
        if (join) FE_SetTextId(NETSETUP_Slot("PHNUMBLABEL"), s->stored.kind == NETSETUP_KINDTCP ? 567 : 651);
        NETSETUP_DrawAddressBook(s);
        break;
    case NETSETUP_KINDSERIAL: comports(s); break;
    // IPX and Internet list games instead of a book; old names are wiped before the empty list is
    // drawn.
    default:
        std::memset(s->games, 0, sizeof s->games);
        if (s->stored.kind == NETSETUP_KINDINTERNET) {
            NETSETUP_ShowChannel(s);
            FE_Show(NETSETUP_Slot("CHANNELGRP"));
        }
        NETSETUP_DrawGameList(s);
        break;
    }
}

// The block must hold 58 words; those not set below stay 0.
void NETSETUP_FillServiceSettings(const NetSetupSettings* s, int32_t block[58]) {
    std::memset(block, 0, 58 * sizeof(int32_t));
    block[10] = s->stored.channel + 100;
    block[12] = 7;
    block[13] = 1;
    block[14] = 32;
    block[28] = 1;
}

// Returns 1 when the screen can go on. A host and the kinds without a game list have nothing to
// browse and pass straight through.
int NETSETUP_OpenService(NetSetupSettings* s) {
    if (s->stored.create) return 1;
    int result = 1;
    if (s->stored.kind == NETSETUP_KINDIPX) {
        result = NETPLAY_BrowseIpxGames();
    } else if (s->stored.kind == NETSETUP_KINDINTERNET) {
        int32_t block[58];
        NETSETUP_FillServiceSettings(s, block);
        result = NETPLAY_BrowseInternetGames(block);
    } else {
        return 1;
    }
    if (result == 1) {
        // A first refresh at once, so the joiner starts with a filled list.
        NETSETUP_StartRefresh(s);
        return 1;
    }
    const int32_t title = s->stored.kind == NETSETUP_KINDIPX ? 578 : 580;
    if (result == -1)
        NETSETUP_RunMessage("OVNORAS", title, 599);
    else if (result == -2)
        NETSETUP_RunMessage("OVTCPERR", title, 600);
    else if (s->stored.kind == NETSETUP_KINDINTERNET)
        SCREEN_RunOverlay(NETSETUP_Slot("OVSPNETERR"), NETSETUP_Slot("OVSPNETERROK"), -1, -1);
    else
        NETSETUP_RunMessage("OVCONNERR", title, 590);
    // Closed only after the message has been dismissed, so nothing half open is left behind.
    NETPLAY_Close();
    return 0;
}

void NETSETUP_StartRefresh(NetSetupSettings* s) {
    FE_Show(NETSETUP_Slot("WAITINGGRP"));
    // Three frames are run so that the waiting text is on the screen before the refresh begins.
    for (int i = 0; i < 3; ++i) SCREEN_Frame();
    const int32_t seconds = s->stored.kind == NETSETUP_KINDIPX ? 1 : 5;
    NETPLAY_RefreshGameList(seconds * NETPLAY_TickRate());
    // Counted from the end of this refresh: the next is due 30 seconds later.
    s->nextrefresh = TIMER_ticks() + uint32_t(30 * NETPLAY_TickRate());
    s->refreshcountdown = 1;
    NETSETUP_TakeGameList(s);
    FE_Hide(NETSETUP_Slot("WAITINGGRP"));
    NETSETUP_DrawGameList(s);
}

void NETSETUP_TakeGameList(NetSetupSettings* s) {
    NETPLAY_GetGameList(s->games);
    s->gamecount = 0;
    // The count is the last used row + 1, not the number of names: with rows 0 and 2 filled it is
    // 3, and row 1 stays as a gap so that row numbers still match the layer's list.
    for (int32_t i = 0; i < NETSETUP_GAMES; ++i) {
        // Ends each name inside its 32 bytes before it is read as text.
        s->games[i][31] = 0;
        if (s->games[i][0]) s->gamecount = i + 1;
    }
    // The selection is a row number, so it is dropped when its row is now empty or past the end.
    if (s->selectedgame >= s->gamecount || (s->selectedgame >= 0 && !s->games[s->selectedgame][0]))
        s->selectedgame = -1;
}

void NETSETUP_FormatGameName(const NetSetupSettings* s, char* out) {
    // One letter for the game type and at most 30 characters of the name, which with the end byte
    // fill the 32 bytes exactly; `out` must hold that many. Type 5 named "Cup" gives "BCup".
    std::snprintf(out, 32, "%c%.30s", s->stored.gametype == 5 ? 'B' : 'G', s->stored.gamename);
}

int NETSETUP_Connect(NetSetupSettings* s) {
    const bool create = s->stored.create != 0;
    // Hosts other than Internet ones show no waiting group, and the slot is then -1.
    const int32_t wait = !create                                   ? NETSETUP_Slot("REMOTEGRP")
                         : s->stored.kind == NETSETUP_KINDINTERNET ? NETSETUP_Slot("SPNETWAITGRP")
                                                                   : -1;
    FE_Show(wait);
    // Draws one frame with the waiting group before the connection call takes over.
    SCREEN_Frame();
    // Role and player name are set first, since connecting already uses them: a serial joiner
    // sends its name as soon as the link is up.
    PAD_SetNetHost(create ? 1 : 0);
    NETPLAY_SetLocalName(s->stored.playername);
    const int result = connectroutine ? connectroutine(s) : connectbykind(s);
    FE_Hide(wait);
    if (result == 1) return 1;
    const Failure f = failure(s->stored.kind, create, result);
    NETSETUP_RunMessage(f.overlay, f.title, f.subtitle);
    if (f.leavelobby) ONLINE_ExitIfLobbyMatch();
    // Closes what the attempt left open and redraws, so the player can try again from a clean
    // screen.
    NETSETUP_Reapply(s);
    return 0;
}

void NETSETUP_Reapply(NetSetupSettings* s) {
    NETSETUP_ApplyKind(s);
    // Written after the kind is applied, which may have changed the stored modem or COM port.
    NETSETUP_WriteFields(s);
}

void NETSETUP_RunMessage(const char* overlay, int32_t title, int32_t subtitle) {
    // The parts are found by name: "OVTCPERR" gives "OVTCPERRTITLE", "OVTCPERRSTITLE" and
    // "OVTCPERROK". An overlay used here needs all three elements, and its name must leave room
    // for the longest ending in 32 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "%sTITLE", overlay);
    FE_SetTextId(NETSETUP_Slot(name), title);
    std::snprintf(name, sizeof name, "%sSTITLE", overlay);
    FE_SetTextId(NETSETUP_Slot(name), subtitle);
    std::snprintf(name, sizeof name, "%sOK", overlay);
    SCREEN_RunOverlay(NETSETUP_Slot(overlay), NETSETUP_Slot(name), -1, -1);
}

int32_t NETSETUP_ComSlot(const NetSetupSettings* s, int32_t i) { return comslot(s, i); }
