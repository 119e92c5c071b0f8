/*
 * Drives the parts the network pre-game screens have in common, from the link being up to the
 * match starting or the game being given up. NETSCREEN_Frame is the entry for each frame: it
 * checks the peer's name, version and link before it looks at the key code, so a dead link ends
 * the screen before Forward or Back can act on it. Leaving goes through NETSCREEN_GoBack, except
 * that a failed start jumps straight to the set-up screen. While a wait overlay runs, a frame hook
 * keeps the set-up exchange moving, since the screen's own frame code is held up inside the
 * overlay call.
 */
#include "game/netplay/netscreen.h"

#include <cstdio>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/ingame/padquery.h"
#include "game/league/matchsetup.h"
#include "game/league/settings.h"
#include "game/netplay/chat.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/online.h"
#include "tolm/pc/inittmr.h"

namespace {

constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kSoundBack = 1001;
constexpr int32_t kVersionFrames = 2;
constexpr int32_t kVersionHostSeconds = 2;
constexpr int32_t kChatLines = 4, kChatInput = 79;
// The title's text by link kind + 1 (no link, serial, modem, IPX, direct TCP/IP, Internet).
constexpr int32_t kKindTitles[6] = {549, 639, 550, 551, 549, 666};

bool host() { return PAD_IsNetHost() != 0; }

// The ready overlay's frame: the exchange and the chat go on; it closes when both are ready
// or the game failed.
int32_t ready_frame(void*, uint32_t) {
    NETSCREEN_ServeExchange();
    // A non-zero result closes the overlay, so NETSCREEN_AwaitReady has to ask again which of the
    // two conditions ended it.
    return SETUP_AreBothReady() || NETPLAY_HasFailed() ? 1 : 0;
}

}  // namespace

void NETSCREEN_GoBack() {
    // Decided before the first step back, so both steps follow from the flow the screen was in on
    // entry.
    const bool viaChat = SCREEN_runner.flow == FLOW_NETCHAT || SCREEN_runner.flow == FLOW_NETCONTESTCHAT;
    SCREEN_PrevInFlow();
    if (viaChat) SCREEN_PrevInFlow();
}

void NETSCREEN_CloseGame() {
    ONLINE_ExitIfLobbyMatch();
    NETSCREEN_GoBack();
    CHAT_EndNetGame();
}

bool NETSCREEN_VersionRefused(int32_t* frames) {
    if (!NETPLAY_HasVersionMismatch()) return false;
    // The counter is the caller's and must start at 0: the first frame makes it 1 and returns
    // false, so the rest of that frame still runs; the second makes it 2 and goes on to close.
    if (++*frames < kVersionFrames) return false;
    // The joiner has the flag too, from the host's answer to its announcement: the host holds
    // the link open long enough for the joiner to leave the same way, not through the lost-link
    // prompt.
    if (host()) TIMER_wait(uint32_t(kVersionHostSeconds * NETPLAY_TickRate()));
    NETPLAY_Close();
    NETSCREEN_GoBack();
    return true;
}

bool NETSCREEN_NotePeerName(bool* named) {
    char peer[32] = {};
    NETPLAY_GetSlotName(peer, NETPLAY_GetLocalSlot());
    // An empty name means the peer is not known yet. `named` belongs to the caller and latches, so
    // the opponent's name is set once.
    if (!peer[0] || *named) return false;
    *named = true;
    ONLINE_SetOpponentName(peer);
    return true;
}

bool NETSCREEN_LinkLost() {
    if (!CHAT_CheckLinkLost()) return false;
    ONLINE_ExitIfLobbyMatch();
    NETSCREEN_GoBack();
    return true;
}

int NETSCREEN_AwaitReady(int32_t overlay, int32_t cancel) {
    SFX_Command(kSoundBack);
    SETUP_SetReady();
    SETUP_SaveMatchOptions();
    NETSCREEN_RunOverlay(overlay, cancel, -1, ready_frame);
    // Taken before SETUP_ClearReady, which would otherwise wipe out the answer. Cancelling the
    // overlay leaves one side not ready and gives 0.
    const bool go = SETUP_AreBothReady() && !NETPLAY_HasFailed();
    SETUP_ClearReady();
    if (NETPLAY_HasFailed()) {
        NETSCREEN_CloseGame();
        return -1;
    }
    return go ? 1 : 0;
}

bool NETSCREEN_AskClose(int32_t overlay, int32_t ok, int32_t cancel) {
    SFX_Command(kSoundBack);
    // The chat takes no input while the question is up; it is given back before the answer is
    // looked at, so both ways out restore it.
    CHAT_SuspendInput(1);
    const int32_t answer = SCREEN_RunOverlay(overlay, ok, cancel, -1);
    CHAT_SuspendInput(0);
    if (answer != 1) return false;
    NETSCREEN_CloseGame();
    NETPLAY_Close();
    return true;
}

void NETSCREEN_LostAtStart(int32_t overlay, int32_t ok, int32_t title) {
    SETUP_PromptWithConnection(overlay, ok, title);
    ONLINE_ExitIfLobbyMatch();
    CHAT_EndNetGame();
    NETPLAY_Close();
    SCREEN_GoTo(SCREEN_NETSETUP);
}

bool NETSCREEN_Forward(int32_t (*slot)(const char* name), int (*start)()) {
    const int ready = NETSCREEN_AwaitReady(slot("OVADVANCE"), slot("OVADVANCECAN"));
    // A failed game (-1) has already gone back, so it returns true and the screen ends; a
    // cancelled wait (0) returns false and the screen stays.
    if (ready <= 0) return ready < 0;
    FE_Hide(slot("OVADVANCE"));
    FE_Show(slot("OVPROGRESS"));
    if (!start()) {
        NETSCREEN_LostAtStart(slot("OVCOMERR"), slot("OVCOMERROK"), slot("OVCOMERRTITLE"));
        return true;
    }
    SCREEN_NextInFlow();
    return true;
}

bool NETSCREEN_Frame(NetScreenFrame* f, uint32_t code, int32_t (*slot)(const char* name), int (*start)()) {
    // Written anew each frame, so `namedNow` holds for one frame while `peerNamed` stays set.
    f->namedNow = NETSCREEN_NotePeerName(&f->peerNamed);
    if (NETSCREEN_VersionRefused(&f->versionFrames)) return true;
    if (NETSCREEN_LinkLost()) return true;
    if (code == kCodeForward) return NETSCREEN_Forward(slot, start);
    if (code == kCodeBack) return NETSCREEN_AskClose(slot("OVCLOSE"), slot("OVCLOSEOK"), slot("OVCLOSECAN"));
    if (code == FENAV_TEXTACCEPTED) CHAT_SendInputLine();
    return false;
}

int NETSCREEN_ServeExchange() {
    if (host()) SETUP_SendSetup();
    return SETUP_PollExchange();
}

int32_t NETSCREEN_RunOverlay(int32_t overlay, int32_t ok, int32_t cancel, FeOverlayFrameHook frame) {
    // The outer hook is kept with its argument, as an overlay can be opened while another hook is
    // set. `frame` itself gets a null argument, which is why the hooks here ignore theirs.
    void* saved = nullptr;
    const FeOverlayFrameHook outer = FE_GetOverlayFrameHook(&saved);
    FE_SetOverlayFrameHook(frame, nullptr);
    const int32_t answer = SCREEN_RunOverlay(overlay, ok, cancel, -1);
    FE_SetOverlayFrameHook(outer, saved);
    return answer;
}

int32_t NETSCREEN_ServeFrame(void*, uint32_t) {
    NETSCREEN_ServeExchange();
    return NETPLAY_HasFailed() ? 1 : 0;
}

void NETSCREEN_OpenChat(int32_t (*slot)(const char* name)) {
    char own[32] = {}, title[40];
    NETPLAY_GetLocalName(own);
    std::snprintf(title, sizeof title, "%s:", own);
    FE_SetText(slot("INITIALTEXT"), title);
    SETTINGS_Get()->netGame = 1;
    CHAT_OpenWindow(-1, slot("CHATRECORD1"), slot("INITIALRECORD1"), slot("CHATTEXT"), -1,
                    slot("CHATSCROLLBAR"), kChatLines, kChatInput, slot("OVCOMERR"), slot("OVCOMERROK"),
                    slot("OVCOMERRTITLE"), -1, -1);
}

void NETSCREEN_ShowLinkTitle(int32_t title, int32_t shadow) {
    const int32_t kind = NETPLAY_GetLinkKind();
    // Kinds outside 0..4 fall to entry 0, the text for no link: kind 2 reads entry 3 (551), kind
    // -1 reads entry 0 (549).
    const int32_t id = kKindTitles[kind >= 0 && kind <= 4 ? kind + 1 : 0];
    FE_SetTextId(title, id);
    FE_SetTextId(shadow, id);
}
