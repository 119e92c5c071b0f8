// The network chat screen: chat while the host picks the opponent among those who joined.
#include "game/netplay/netchatscr.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padquery.h"
#include "game/league/settings.h"
#include "game/netplay/chat.h"
#include "game/netplay/netplay.h"
#include "game/netplay/online.h"
#include "game/screens/screenloop.h"

namespace {

// Runs the chat screen on both machines until the host settles on an opponent. act is the loop's
// step and returns true once the next screen is set. On the host it refreshes the user list, takes
// picks and, on the forward code, sends the chosen peer's address to the joiners. A joiner
// compares that address with its own and sets accepted or notchosen in the shared state, which act
// turns into a step forward or back. Elements are addressed by their index in one name table.
constexpr int32_t kUsers = 8, kChoosable = 6, kLines = 10;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kSoundButton = 1007, kSoundBack = 1001;
constexpr int32_t kFaceNormal = 0, kFaceDisabled = 3;
constexpr uint32_t kPlain = 0xFFFFFFFF, kPlainShadow = 0xFFFFFF00, kChosenText = 0xFF000000;

// The order matters: an element's number is its index here, and the REMOTEUSER names must stay in
// one run because peers are found by subtracting indices. HELPTEXT is 0, CHATRECORD1 to 10 are 4
// to 13, REMOTEUSER1 to 8 are 27 to 34.
std::vector<std::string> names() {
    std::vector<std::string> out = {"HELPTEXT", "FORWARD", "CHATGRP", "CHATTEXT"};
    for (int i = 1; i <= kLines; ++i) out.push_back("CHATRECORD" + std::to_string(i));
    out.push_back("CHATSCROLLBAR");
    out.push_back("INITIALTEXT");
    for (int i = 1; i <= kLines; ++i) out.push_back("INITIALRECORD" + std::to_string(i));
    out.push_back("REMOTEGRP");
    for (int i = 1; i <= kUsers; ++i) out.push_back("REMOTEUSER" + std::to_string(i));
    for (int i = 1; i <= kUsers; ++i) out.push_back("REMOTEBACK" + std::to_string(i));
    for (const char* n : {"OVCLOSE", "OVCLOSEOK", "OVCLOSECAN", "OVCLOSETEXT1", "OVCOMERR", "OVCOMERROK",
                          "OVCOMERRTITLE", "OVCOMERRORTEXT2"})
        out.push_back(n);
    return out;
}

// Built once and kept, since binding and NETCHAT_SlotName hand out pointers into its strings.
const std::vector<std::string>& table() {
    static const std::vector<std::string> all = names();
    return all;
}

std::vector<FeBinding> binding;
NetChatState state{};
// Row i names peer slot i and is shown at user(i + 2); user 1 is the host itself. showconnected
// fills NETPLAY_SLOTS rows, so that count must not exceed the seven here.
char usernames[kUsers - 1][32];

int32_t slot(const std::string& name) {
    const auto& t = table();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == name) return int32_t(i);
    return -1;
}
int32_t user(int32_t n) { return slot("REMOTEUSER" + std::to_string(n)); }  // n 1..8
int32_t back(int32_t n) { return slot("REMOTEBACK" + std::to_string(n)); }

bool host() { return PAD_IsNetHost() != 0; }

void open() {
    binding.clear();
    for (const std::string& n : table()) binding.push_back({n.c_str(), nullptr});
    binding.push_back({nullptr, nullptr});
    SCREEN_Load(binding.data(), "zqzspcha.big", "qzspchat.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT"), -1, -1);
    state = NetChatState{0, -1, 0, 0};
    std::memset(usernames, 0, sizeof usernames);
    // The chat window shows only in a network game.
    SETTINGS_Get()->netGame = 1;
    CHAT_ClearHistory();
    CHAT_OpenWindow(-1, slot("CHATRECORD1"), slot("INITIALRECORD1"), slot("CHATTEXT"), slot("INITIALTEXT"),
                    slot("CHATSCROLLBAR"), kLines, 79, slot("OVCOMERR"), slot("OVCOMERROK"),
                    slot("OVCOMERRTITLE"), -1, -1);
    for (int32_t n = 2; n <= kUsers; ++n) FE_ShowButtonFace(user(n), kFaceDisabled);
    if (host()) {
        char name[32];
        NETPLAY_GetLocalName(name);
        FE_SetText(user(1), name);
        NETPLAY_SetStayOpen(1);
    } else {
        NETPLAY_SetStayOpen(0);
        FE_Hide(slot("REMOTEGRP"));
        FE_MoveBy(slot("CHATGRP"), 0, -120);
        FE_SetTextId(slot("OVCLOSETEXT1"), 1034);
        FE_SetHelpId(slot("FORWARD"), 0);
    }
    // Only the host's button is enabled later, through NETCHAT_UpdateForward; a joiner goes on
    // when the host's choice arrives.
    FE_ShowButtonFace(slot("FORWARD"), kFaceDisabled);
}

void goforward() {
    NETPLAY_SetStayOpen(0);
    if (!host()) NETPLAY_ReceiveGameType();
    const bool derby = SETTINGS_Get()->gameMode == 5;
    SCREEN_StartFlowAt(derby ? FLOW_NETCONTESTCHAT : FLOW_NETCHAT, derby ? 3 : 2);
}

void goback() {
    if (!SCREEN_PrevInFlow()) SCREEN_GoTo(SCREEN_NETSETUP);
}

// The work is skipped while the count stands still. The out pointers lead straight into usernames,
// so the rows are new by the time NETCHAT_DrawUsers reads them.
void showconnected() {
    const int32_t n = NETPLAY_CountConnected();
    if (n == state.shown) return;
    state.shown = n;
    NETPLAY_UpdateGameName(n);
    char* out[NETPLAY_SLOTS];
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i) out[i] = usernames[i];
    NETPLAY_GetConnectedNames(out);
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i) FE_SetText(user(i + 2), usernames[i]);
    NETCHAT_DrawUsers(&state);
}

void picks() {
    for (int32_t n = 2; n < 2 + kChoosable; ++n) {
        if (!FE_IsPressedNow(user(n)) || !usernames[n - 2][0]) continue;
        SFX_Command(kSoundButton);
        // A second press on the chosen user clears the choice. Only users 2 to 7, peers 0 to 5,
        // can be picked, though user 8 is shown as well.
        state.chosen = state.chosen == user(n) ? -1 : user(n);
        NETCHAT_DrawUsers(&state);
    }
}

bool closeasked() {
    SFX_Command(kSoundBack);
    void* saved = nullptr;
    const FeOverlayFrameHook outer = FE_GetOverlayFrameHook(&saved);
    FE_SetOverlayFrameHook(NETCHAT_OverlayFrame, &state);
    const int32_t answer = SCREEN_RunOverlay(slot("OVCLOSE"), slot("OVCLOSEOK"), slot("OVCLOSECAN"), -1);
    FE_SetOverlayFrameHook(outer, saved);
    return answer == 1;
}

bool act(uint32_t code) {
    if (CHAT_CheckLinkLost()) {
        ONLINE_ExitIfLobbyMatch();
        goback();
        return true;
    }
    NETPLAY_AcceptJoiners();
    if (host()) showconnected();
    if (code == kCodeForward && host() && NETCHAT_ChooseOpponent(&state)) {
        goforward();
        return true;
    }
    if (code == kCodeBack) {
        // Declining leaves any flag NETCHAT_OverlayFrame set meanwhile in state, and the next pass
        // acts on it.
        if (!closeasked()) return false;
        goback();
        CHAT_EndNetGame();
        return true;
    }
    if (code == FENAV_TEXTACCEPTED) CHAT_SendInputLine();
    if (host()) picks();
    NETCHAT_ReceiveChoice(&state);
    CHAT_Update();
    if (state.accepted) {
        goforward();
        return true;
    }
    if (state.notchosen) {
        goback();
        CHAT_EndNetGame();
        return true;
    }
    NETCHAT_UpdateForward(&state);
    return false;
}

}  // namespace

const char* NETCHAT_SlotName(int32_t n) {
    return n >= 0 && n < int32_t(table().size()) ? table()[size_t(n)].c_str() : nullptr;
}

NetChatState* NETCHAT_State() { return &state; }

int32_t NETCHAT_Screen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}

// Returns 0 with nothing sent when no named peer is chosen. Otherwise the peer slot is the
// distance from user 2: with user(2) at 28, a chosen 30 is peer 2, whose name sits in
// usernames[2].
int NETCHAT_ChooseOpponent(NetChatState* s) {
    const int32_t first = user(2);
    const int32_t peer = s->chosen - first;
    if (s->chosen < 0 || peer < 0 || peer >= kChoosable || !usernames[peer][0]) return 0;
    NETPLAY_StopAdvertising();
    NETCHAT_CHOICE choice{'A', 0, {}};
    NETPLAY_GetSlotAddress(peer, choice.address);
    NETPLAY_SendMessage(&choice, NETCHAT_CHOICESIZE);
    // The choice goes out before the others are excluded, because those joiners need it too: an
    // address not their own sets notchosen and sends them back.
    for (int32_t i = 0; i < kChoosable; ++i)
        if (i != peer) NETPLAY_ExcludeSlot(i);
    NETPLAY_SetLocalSlot(peer);
    return 1;
}

// Handles at most one message per call. The two chat kinds stay in the ring for CHAT_Update, which
// both callers run next.
void NETCHAT_ReceiveChoice(NetChatState* s) {
    uint8_t head[2];
    if (NETPLAY_PeekMessage(head, 2) <= 0) return;
    if (head[0] == CHAT_KIND_FRONTEND || head[0] == CHAT_KIND_MATCH) return;  // the chat takes these
    if (head[0] != 'A') {
        // An unknown message is removed, or it would stay at the head of the ring and hide the
        // ones behind it.
        NETPLAY_DropMessage();
        return;
    }
    NETCHAT_CHOICE choice{};
    // A short choice names nobody: it is taken and ignored.
    if (NETPLAY_ReceiveMessage(&choice, NETCHAT_CHOICESIZE) != NETCHAT_CHOICESIZE || host()) return;
    if (NETPLAY_IsLocalAddress(choice.address)) {
        NETPLAY_SendMessage(&choice, NETCHAT_CHOICESIZE);
        s->accepted = 1;
    } else {
        s->notchosen = 1;
    }
}

void NETCHAT_DrawUsers(NetChatState* s) {
    for (int32_t n = 2; n <= kUsers; ++n) {
        const bool named = usernames[n - 2][0] != 0;
        // A chosen peer whose name has gone loses the choice here, before the second loop colours
        // the chosen row.
        if (!named && s->chosen == user(n)) s->chosen = -1;
        FE_ShowButtonFace(user(n), named ? kFaceNormal : kFaceDisabled);
    }
    for (int32_t n = 1; n <= kUsers; ++n) {
        const bool chosen = s->chosen == user(n);
        FE_SetTextColour(user(n), chosen ? kChosenText : kPlain);
        FE_SetStateColour0(user(n), chosen ? FE_GetHighlightColour(user(n)) : kPlainShadow);
        if (chosen)
            FE_Show(back(n));
        else
            FE_Hide(back(n));
    }
}

void NETCHAT_UpdateForward(NetChatState* s) {
    if (!host()) return;
    FE_ShowButtonFace(slot("FORWARD"), s->chosen >= 0 ? kFaceNormal : kFaceDisabled);
}

// The chat goes on while the close question is open.
int32_t NETCHAT_OverlayFrame(void* argument, uint32_t) {
    auto* s = static_cast<NetChatState*>(argument);
    NETPLAY_AcceptJoiners();
    NETCHAT_ReceiveChoice(s);
    CHAT_Update();
    // A joiner that was accepted does not get 1 for it; act takes it forward once the question has
    // been declined.
    return NETPLAY_HasFailed() || s->notchosen ? 1 : 0;
}
