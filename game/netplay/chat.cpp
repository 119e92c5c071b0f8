// Chat history, messages and the window network screens bind.
#include "game/netplay/chat.h"

#include <cstdio>
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/menu.h"
#include "game/league/matchsetup.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/netplay/chatstate.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/online.h"

CHAT_STATE CHAT_state;

namespace {

constexpr int32_t kSoundWindow = 1014;
constexpr const char kTauntPrefix[] = "\tTAUNT";
// Leaves out the NUL: a tab and five letters make 6, so the taunt digit is at text[6].
constexpr size_t kTauntPrefixLength = sizeof kTauntPrefix - 1;

// Never null: CHAT_SetTauntPlayer puts this default back when given null.
CHAT_TauntRoutine tauntPlayer = GAMEAUDIO_PlayOpponentTaunt;

CHAT_STATE& S() { return CHAT_state; }
bool netGame() { return SETTINGS_Get()->netGame != 0; }
bool inMatch() { return SETTINGS_Get()->matchRunning != 0; }
uint32_t argb(uint32_t rgb) { return 0xFF000000u | rgb; }

void copyText(char* to, const char* from, size_t limit) { NETPLAY_CopyName(to, from, limit); }

bool ownName(const char* name) {
    char local[CHAT_NAMESIZE];
    CHAT_GetLocalName(local);
    return std::strcmp(local, name) == 0;
}

// A joiner of a gathered game hears the other joiners through the host, so only the host
// and the two ends of a direct link know who sent a line.
bool knowsSenders() {
    const int32_t kind = NETPLAY_GetLinkKind();
    return !(kind == NETPLAY_LINKIPX || kind == NETPLAY_LINKINTERNET) || NETPLAY_Area().hosting.load() != 0;
}

// The sender's name as this machine holds it for the slot that delivered the line.
void nameSender(CHAT_MESSAGE& m) {
    // When the sender cannot be known here, the name carried in the message stays.
    if (!knowsSenders()) return;
    char held[CHAT_NAMESIZE] = {};
    NETPLAY_GetSlotName(held, m.slot);
    copyText(m.name, held, CHAT_NAMESIZE - 1);
}

bool isTaunt(const char* text) { return std::strncmp(text, kTauntPrefix, kTauntPrefixLength) == 0; }

void playTaunt(const char* text) {
    // A text that ends right after the prefix yields the NUL here, which is no digit, so nothing
    // plays.
    const char digit = text[kTauntPrefixLength];
    if (digit >= '0' && digit <= '3') tauntPlayer(digit - '0');
}

void showInGameLines() {
    if (!MATCH_state.networkGame || MENU_GetCurrent() != nullptr) return;
    S().flags = (S().flags | CHAT_SHOWN) & ~CHAT_HIDE;
    // Eight seconds from now: at 60 ticks a second, 480 ticks. Each new line starts the time
    // again.
    S().hideTime = CHAT_Now() + 8 * uint32_t(NETPLAY_TickRate());
    // The unsigned sum can wrap round to 0, which must not be stored as a hide time.
    if (S().hideTime == 0) S().hideTime = 1;
}

int32_t bottom() {
    const int32_t b = CHAT_LINES - S().visible;
    return b > 0 ? b : 0;
}

bool editing() {
    const FeElement* box = FE_GetElement(S().inputBox);
    // Without the null test, a missing box would match when no element is being edited.
    return box != nullptr && FE_GetEditedElement() == box;
}

void editInput() {
    if (S().inputBox >= 0 && !editing()) FE_BeginTextEdit(S().inputBox);
}

void showWindow() {
    if (S().window >= 0) {
        SFX_Command(kSoundWindow);
        FE_Show(S().window);
        editInput();
    }
    S().inputActive = 1;
}

// Editing ends before the window is hidden, and the unsent text is thrown away.
void hideWindow() {
    if (S().window >= 0) {
        SFX_Command(kSoundWindow);
        if (editing()) FE_EndTextEdit(0);
        FE_Hide(S().window);
    }
    S().inputActive = 0;
    if (S().inputBox >= 0) FE_SetText(S().inputBox, "");
}

void onScroll(FeElement* bar) {
    const int32_t value = bar ? bar->state : S().scroll;
    // The bar's value is held to 0..bottom(), so the rows stay inside the history. A null bar
    // keeps the present scroll.
    if (value != S().scroll) S().scroll = value < 0 ? 0 : value > bottom() ? bottom() : value;
    CHAT_Refresh();
    editInput();
}

void hideButtons() {
    FE_Hide(S().chatButton);
    FE_Hide(S().secondButton);
}

}  // namespace

// ---- History ----

void CHAT_ClearHistory() {
    std::memset(S().history, 0, sizeof S().history);
    std::memset(S().typing, 0, sizeof S().typing);
    S().scroll = bottom();
}

void CHAT_AddLine(const char* text, const char* name, int32_t fromPeer) {
    // The oldest line drops off the front. The ranges overlap, so this has to be memmove, and the
    // last entry still holds its old text until it is cleared below.
    std::memmove(&S().history[0], &S().history[1], sizeof(CHAT_LINE) * (CHAT_LINES - 1));
    CHAT_LINE& line = S().history[CHAT_LINES - 1];
    std::memset(&line, 0, sizeof line);
    copyText(line.text, text, CHAT_TEXTSIZE - 1);
    copyText(line.name, name, CHAT_NAMESIZE - 1);
    line.remote = fromPeer ? 1 : 0;
}

int32_t CHAT_GetLine(int32_t n, char* out) {
    if (!out) return 0;
    out[0] = 0;
    if (n < 0 || n >= CHAT_LINES) return 0;
    copyText(out, S().history[n].text, CHAT_TEXTSIZE - 1);
    // The NUL is counted, so an empty history line returns 1 and stays distinct from the 0 of a
    // bad index.
    return int32_t(std::strlen(out)) + 1;
}

int32_t CHAT_GetLineName(int32_t n, char* out) {
    if (!out) return 0;
    out[0] = 0;
    if (n < 0 || n >= CHAT_LINES) return 0;
    copyText(out, S().history[n].name, CHAT_NAMESIZE - 1);
    return int32_t(std::strlen(out)) + 1;
}

int32_t CHAT_IsLineRemote(int32_t n) { return n >= 0 && n < CHAT_LINES ? S().history[n].remote : 0; }

void CHAT_GetLocalName(char* out) {
    if (out) NETPLAY_GetLocalName(out);
}

void CHAT_SetTauntPlayer(CHAT_TauntRoutine routine) {
    tauntPlayer = routine ? routine : GAMEAUDIO_PlayOpponentTaunt;
}

// ---- Messages ----

int32_t CHAT_SendText(const char* text) {
    // Zeroed first because the whole struct is sent, including the unused ends of the name and
    // text fields.
    CHAT_MESSAGE m{};
    m.kind = inMatch() ? CHAT_KIND_MATCH : CHAT_KIND_FRONTEND;
    CHAT_GetLocalName(m.name);
    copyText(m.text, text, CHAT_TEXTSIZE - 1);
    // Added before sending, so the player sees his own line whatever the send returns.
    CHAT_AddLine(m.text, m.name, 0);
    return NETPLAY_SendMessage(&m, sizeof m);
}

// Peeks first, so a message that is not chat stays queued for its own reader. A 0 does not mean
// the queue is untouched: taunts and lines for the wrong mode are taken but add no line.
int CHAT_ReceiveMessage() {
    uint8_t head[2];
    const int32_t peeked = NETPLAY_PeekMessage(head, sizeof head);
    if (peeked < 1) return 0;
    if (head[0] != CHAT_KIND_FRONTEND && head[0] != CHAT_KIND_MATCH) return 0;
    CHAT_MESSAGE m{};
    // A chat message too short to carry its slot would block the queue: it is taken.
    if (NETPLAY_ReceiveMessage(&m, sizeof m) < 2) return 0;
    // A peer's texts need not end within their fields.
    m.name[CHAT_NAMESIZE - 1] = 0;
    m.text[CHAT_TEXTSIZE - 1] = 0;
    if (m.kind == CHAT_KIND_FRONTEND) {
        if (inMatch()) return 0;
        nameSender(m);
        CHAT_AddLine(m.text, m.name, 1);
        // Relayed after nameSender, so the others get the name this machine holds for the slot,
        // not the one the peer wrote.
        if (knowsSenders()) NETPLAY_RelayMessage(&m, sizeof m, m.slot);
        return 1;
    }
    if (!inMatch()) return 0;
    if (isTaunt(m.text)) {
        playTaunt(m.text);
        return 0;
    }
    nameSender(m);
    CHAT_AddLine(m.text, m.name, 1);
    showInGameLines();
    return 1;
}

// ---- The window ----

void CHAT_OpenWindow(int32_t window, int32_t firstLine, int32_t firstName, int32_t inputBox, int32_t title,
                     int32_t scrollBar, int32_t visibleLines, int32_t maxInput, int32_t lostOverlay,
                     int32_t lostArg1, int32_t lostArg2, int32_t chatButton, int32_t secondButton) {
    // Outside a network game the buttons are hidden and the earlier bindings stay as they were.
    if (!netGame()) {
        FE_Hide(chatButton);
        FE_Hide(secondButton);
        return;
    }
    FE_Show(chatButton);
    FE_Show(secondButton);
    CHAT_STATE& s = S();
    s.window = window, s.firstLine = firstLine, s.firstName = firstName, s.inputBox = inputBox;
    s.title = title, s.scrollBar = scrollBar;
    // Held to 0..30 so that bottom() and the row loop in CHAT_Refresh stay within the history.
    s.visible = visibleLines < 0 ? 0 : visibleLines > CHAT_LINES ? CHAT_LINES : visibleLines;
    s.maxInput = maxInput, s.lostOverlay = lostOverlay, s.lostArg1 = lostArg1, s.lostArg2 = lostArg2;
    s.chatButton = chatButton, s.secondButton = secondButton;
    if (title >= 0) {
        // Room for 31 characters, the colon and the NUL.
        char name[CHAT_NAMESIZE], text[CHAT_NAMESIZE + 2];
        CHAT_GetLocalName(name);
        std::snprintf(text, sizeof text, "%s:", name);
        FE_SetText(title, text);
    }
    s.scroll = bottom();
    FE_SetTextMaxLength(maxInput);
    if (window >= 0) {
        // inputActive outlives the screen, so a chat left open on one screen is open again on the
        // next.
        if (s.inputActive)
            FE_Show(window);
        else
            FE_Hide(window);
    }
    if (scrollBar >= 0) FE_SetActivateHandler(scrollBar, onScroll);
    CHAT_Refresh();
    // With no window to open, the input box takes typing from the start.
    if (window < 0) editInput();
}

void CHAT_Refresh() {
    const CHAT_STATE& s = S();
    for (int32_t i = 0; i < s.visible; ++i) {
        const int32_t n = s.scroll + i;
        if (n < 0 || n >= CHAT_LINES) continue;
        const CHAT_LINE& line = s.history[n];
        // Own lines are told by comparing names, not by the line's remote flag.
        const uint32_t colour = argb(ownName(line.name) ? CHAT_OWNCOLOUR : CHAT_PEERCOLOUR);
        if (s.firstLine >= 0) {
            FE_SetText(s.firstLine + i, line.text);
            FE_SetTextColour(s.firstLine + i, colour);
        }
        if (s.firstName >= 0) {
            char name[CHAT_NAMESIZE + 2] = {};
            if (line.name[0]) std::snprintf(name, sizeof name, "%s:", line.name);
            FE_SetText(s.firstName + i, name);
            FE_SetTextColour(s.firstName + i, colour);
        }
    }
    // The bar gets a count of positions: 8 visible rows give 23, for scroll values 0 to 22.
    if (s.scrollBar >= 0) FE_SetScrollBar(s.scrollBar, CHAT_LINES + 1 - s.visible, s.scroll);
}

int32_t CHAT_GetScroll() { return S().scroll; }

// Takes at most one message a call, and returns 1 only when that message added a line.
int CHAT_Update() {
    if (!netGame() || NETPLAY_HasFailed()) return 0;
    if (S().chatButton >= 0 && FE_WasPressed(S().chatButton)) CHAT_ToggleInput();
    if (S().inputActive && !S().inputSuspended) editInput();
    if (!CHAT_ReceiveMessage()) return 0;
    // Scrolled away from the bottom the same lines stay in view; at the bottom the view
    // follows the newest line.
    if (S().scroll < bottom() && S().scroll > 0) --S().scroll;
    CHAT_Refresh();
    // An incoming line opens the window if it was closed.
    if (!S().inputActive) showWindow();
    return 1;
}

// One button does three jobs: it opens a closed window, sends the typed text when open, and closes
// the window when the text is empty.
int CHAT_ToggleInput() {
    if (!netGame()) return 0;
    if (!S().inputActive) {
        showWindow();
        return 1;
    }
    return CHAT_SendInputLine();
}

int CHAT_SendInputLine() {
    if (!netGame() || NETPLAY_HasFailed()) return 1;
    char text[CHAT_TEXTSIZE] = {};
    FE_GetText(S().inputBox, text, sizeof text);
    if (text[0] == 0) {
        if (S().window >= 0)
            hideWindow();
        else
            editInput();
        return 1;
    }
    CHAT_SendText(text);
    FE_SetText(S().inputBox, "");
    editInput();
    // Sending brings the view back to the newest line, even if the player had scrolled up.
    S().scroll = bottom();
    CHAT_Refresh();
    return 1;
}

int CHAT_CheckLinkLost() {
    if (!netGame() || !NETPLAY_HasFailed()) return 0;
    ONLINE_NoteLinkLost();
    if (S().lostOverlay >= 0 && S().lostArg1 >= 0)
        SETUP_PromptWithConnection(S().lostOverlay, S().lostArg1, S().lostArg2);
    // Comes last, since it clears netGame; the next call then returns 0, so a lost link is
    // reported once.
    CHAT_EndNetGame();
    return 1;
}

void CHAT_EndNetGame() {
    // Makes a second call harmless: the link is closed only while netGame is still set.
    if (!netGame()) return;
    SETTINGS_Get()->netGame = 0;
    NETPLAY_Close();
    hideButtons();
    if (S().window >= 0) {
        if (editing()) FE_EndTextEdit(0);
        FE_Hide(S().window);
    }
    S().inputActive = 0;
}

void CHAT_SuspendInput(int suspend) {
    if (!suspend) {
        S().inputSuspended = 0;
        if (S().inputActive) editInput();
        return;
    }
    // Ends the edit but leaves inputActive set, so lifting the suspension can take typing up
    // again. Until then the flag keeps CHAT_Update from restarting the edit.
    if (editing()) FE_EndTextEdit(0);
    S().inputSuspended = 1;
}

int CHAT_IsInputActive() { return S().inputActive; }
