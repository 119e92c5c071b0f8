#pragma once
// Text chat between the players of a network game: a 30-line history every screen shares,
// the chat window network screens bind to their own elements, the in-match overlay with its
// typing line, and 18 stored taunt texts sent with hot keys.
#include <cstddef>
#include <cstdint>

constexpr int32_t CHAT_LINES = 30;
constexpr int32_t CHAT_TEXTSIZE = 80;  // 79 characters and the NUL
constexpr int32_t CHAT_NAMESIZE = 32;  // 31 characters and the NUL
constexpr int32_t CHAT_TAUNTS = 18;
constexpr int32_t CHAT_TAUNTFILESIZE = CHAT_TAUNTS * CHAT_TEXTSIZE;
constexpr int32_t CHAT_TYPEDMAX = 63;  // characters the in-match typing line takes
constexpr const char* CHAT_TAUNTFILE = "chat.bin";
constexpr uint32_t CHAT_OWNCOLOUR = 0xFFFF00, CHAT_PEERCOLOUR = 0x119BEE;

enum : uint8_t {
    CHAT_KIND_FRONTEND = '>',
    CHAT_KIND_MATCH = 'B',
};

// The payload of one ')' message.
struct CHAT_MESSAGE {
    uint8_t kind;
    uint8_t slot;  // stamped by the receiver
    char name[CHAT_NAMESIZE];
    char text[CHAT_TEXTSIZE];
};
static_assert(sizeof(CHAT_MESSAGE) == 114);
static_assert(offsetof(CHAT_MESSAGE, name) == 2 && offsetof(CHAT_MESSAGE, text) == 34);

// In-match flag word.
enum : uint32_t {
    CHAT_SHOWN = 1u << 0,
    CHAT_HIDE = 1u << 1,
    CHAT_TYPING = 1u << 2,
    CHAT_STOP = 1u << 3,
    CHAT_CURSORSHIFT = 4,
    CHAT_CURSORMASK = 0xFFu << CHAT_CURSORSHIFT,
    CHAT_STORED = 1u << 12,   // a taunt was stored with Ctrl: wait for its release
    CHAT_ALTSENT = 1u << 13,  // a taunt was put in the line with Alt: wait for its release
};

// Scan codes.
constexpr int32_t CHAT_SCAN_ALT = 56, CHAT_SCAN_CTRL = 29;
extern const uint8_t CHAT_TAUNTKEYS[CHAT_TAUNTS];

// ---- History ----
// Clears everything; with a true argument makes sure chat.bin exists and loads the taunts.
void CHAT_Init(int loadTaunts);
void CHAT_ClearHistory();
void CHAT_AddLine(const char* text, const char* name, int32_t fromPeer);
// History line n (0..29) into out (CHAT_TEXTSIZE bytes); its length with the NUL, else
// out is empty and 0.
int32_t CHAT_GetLine(int32_t n, char* out);
int32_t CHAT_GetLineName(int32_t n, char* out);
int32_t CHAT_IsLineRemote(int32_t n);
void CHAT_GetLocalName(char* out);

// ---- Messages ----
int32_t CHAT_SendText(const char* text);
// Handles the oldest queued message when it is chat; 1 when a line was added.
int CHAT_ReceiveMessage();

// ---- The window of a network screen (slots of the screen's binding table, -1 unused) ----
void CHAT_OpenWindow(int32_t window, int32_t firstLine, int32_t firstName, int32_t inputBox, int32_t title,
                     int32_t scrollBar, int32_t visibleLines, int32_t maxInput, int32_t lostOverlay,
                     int32_t lostArg1, int32_t lostArg2, int32_t chatButton, int32_t secondButton);
int CHAT_Update();
int CHAT_ToggleInput();
int CHAT_SendInputLine();
int CHAT_CheckLinkLost();
void CHAT_EndNetGame();
void CHAT_SuspendInput(int suspend);
int CHAT_IsInputActive();
void CHAT_Refresh();
int32_t CHAT_GetScroll();

// ---- The match ----
void CHAT_UpdateInGameInput();
void CHAT_DrawInGame();
int CHAT_IsInGameVisible();
uint32_t CHAT_GetInGameFlags();
const char* CHAT_GetTypingLine();
// Stored taunt text n (0..17), "" for another n.
const char* CHAT_GetTaunt(int32_t n);

// The opponent's taunt player (null: the game audio's), for tests.
using CHAT_TauntRoutine = void (*)(int32_t n);
void CHAT_SetTauntPlayer(CHAT_TauntRoutine routine);
