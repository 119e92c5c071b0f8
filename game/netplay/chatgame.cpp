// The chat state's start, the stored taunts and the in-match overlay: its keyboard (typing,
// the Alt and Ctrl taunt keys) and its drawing over the 3D frame.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/netplay/chatstate.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/shell/datadirs.h"
#include "game/shell/joycfg.h"
#include "game/shell/vmode.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/inittmr.h"

// The index of a key here is the index of its taunt in S().taunts and in the saved file, so
// reordering the keys moves stored texts to other keys.
const uint8_t CHAT_TAUNTKEYS[CHAT_TAUNTS] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 63, 64, 65, 66, 67, 68, 87, 88};

namespace {

constexpr uint32_t kEnter = 13, kSpace = 32, kBackspace = 8;
constexpr int32_t kKeysPerFrame = 11;
constexpr int32_t kWidestLine = 320;
constexpr int32_t kQueueBound = 256;  // a key source that never empties must not hold the frame
constexpr uint32_t kTextColour = 0xFFFFFF50;

CHAT_STATE& S() { return CHAT_state; }

void setCursor(char c) {
    S().flags = (S().flags & ~CHAT_CURSORMASK) | (uint32_t(uint8_t(c)) << CHAT_CURSORSHIFT);
}
char cursor() { return char((S().flags & CHAT_CURSORMASK) >> CHAT_CURSORSHIFT); }

void discardKeys() {
    // Reads until the queue returns 0, or 256 times at most.
    for (int32_t i = 0; i < kQueueBound && KEY_get() != 0; ++i) {
    }
}

bool active() { return MATCH_state.networkGame != 0 && MENU_GetCurrent() == nullptr; }
// CHAT_STOP stays set beside CHAT_TYPING from stopTyping until the next draw clears both, so input
// counts as finished during that gap.
bool typing() { return (S().flags & (CHAT_TYPING | CHAT_STOP)) == CHAT_TYPING; }

// The first taunt hot key held, -1 when none.
int32_t heldTauntKey() {
    // When several are down, the lowest index wins.
    for (int32_t i = 0; i < CHAT_TAUNTS; ++i)
        if (KEY_isdown(CHAT_TAUNTKEYS[i])) return i;
    return -1;
}

void startTyping() {
    // Clearing the two requests matters: a hide or stop still waiting for the next draw would
    // close the overlay just opened.
    S().flags = (S().flags | CHAT_SHOWN | CHAT_TYPING) & ~(CHAT_HIDE | CHAT_STOP);
    S().hideTime = 0;
    JOYCFG_SetOwnerChat();
    // Keys queued before this point would otherwise appear as text in the line.
    discardKeys();
}

void stopTyping() {
    // Only posts requests. CHAT_DrawInGame acts on them and then drops CHAT_SHOWN and CHAT_TYPING.
    S().flags |= CHAT_HIDE | CHAT_STOP;
    S().hideTime = 0;
    JOYCFG_ClearOwner();
    discardKeys();
}

int32_t widthLimit() {
    // Half the screen up to 320 pixels: a width of 512 gives 256, a width of 1024 gives 320.
    const int32_t half = VMODE_Screen.width / 2;
    return half < kWidestLine ? half : kWidestLine;
}

void typeCharacter(char c) {
    char* line = S().typing;
    const size_t n = std::strlen(line);
    // The width is measured before the character is added, so the line can pass the limit by one
    // character; the length test is what keeps the write inside the buffer.
    if (n >= size_t(CHAT_TYPEDMAX) || HUD_TextWidth(line) >= widthLimit()) return;
    line[n] = c;
    line[n + 1] = 0;
}

// 1 when typing stopped and the rest of the queue went with it.
bool typedKey(uint32_t key) {
    char* line = S().typing;
    if (key == kBackspace) {
        const size_t n = std::strlen(line);
        if (n) line[n - 1] = 0;
    } else if ((key == kEnter || key == kSpace) && line[0] == 0) {
        // Enter or Space on an empty line closes the overlay; with text present, Enter sends it
        // and Space is typed.
        stopTyping();
        return true;
    } else if (key == kEnter) {
        CHAT_SendText(line);
        line[0] = 0;
    } else if (key >= 32 && key < 127) {
        typeCharacter(char(key));
    } else if (key >= 128 && key <= 255) {
        typeCharacter(char(key));
    }
    return false;
}

void typeKeys(uint32_t first) {
    uint32_t key = first;
    for (int32_t i = 0; i < kKeysPerFrame; ++i) {
        if (key > 0xFF) key = 0;  // special keys carry no character
        // A zero key is skipped without ending the loop, so the queue is still polled up to the
        // frame's limit.
        if (key != 0 && typedKey(key)) return;
        // Nothing is fetched after the last pass, since that key would be taken from the queue and
        // lost.
        if (i + 1 < kKeysPerFrame) key = KEY_get() & 0xFFFF;
    }
}

void idleKey(uint32_t key) {
    if (key == kEnter) {
        startTyping();
    } else if (key == kSpace) {
        // Space toggles the overlay, while Enter opens it for typing whether or not it is shown.
        if (S().flags & CHAT_SHOWN)
            S().flags |= CHAT_HIDE;
        else
            startTyping();
    }
}

bool saveTaunts() {
    const char* path = APP_DataPath(CHAT_TAUNTFILE);
    struct stat st {};
    // Opening for writing would fail on a read-only file, so the owner's write permission is added
    // first.
    if (stat(path, &st) == 0 && !(st.st_mode & S_IWUSR)) chmod(path, st.st_mode | S_IWUSR);
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool ok = std::fwrite(S().taunts, 1, CHAT_TAUNTFILESIZE, file) == size_t(CHAT_TAUNTFILESIZE);
    // The file is closed even after a short write, and buffered data that fails to reach the disk
    // shows up only in fclose's result.
    return std::fclose(file) == 0 && ok;
}

void loadTaunts() {
    const char* path = APP_DataPath(CHAT_TAUNTFILE);
    FILE* file = std::fopen(path, "rb");
    // A missing file is created empty; one that exists but cannot be read is never truncated.
    if (!file) file = std::fopen(path, "ab");
    if (!file) return;
    const size_t got = std::fread(S().taunts, 1, CHAT_TAUNTFILESIZE, file);
    std::fclose(file);
    // A short file leaves the remaining taunts empty. A stream opened for appending cannot be
    // read, so got is 0 there and the whole table is zeroed.
    if (got < size_t(CHAT_TAUNTFILESIZE)) std::memset(&S().taunts[0][0] + got, 0, CHAT_TAUNTFILESIZE - got);
    // A text that runs to its field's end is cut to 79 characters.
    for (auto& t : S().taunts) t[CHAT_TEXTSIZE - 1] = 0;
}

void storeTaunt(int32_t n) {
    std::memcpy(S().taunts[n], S().typing, CHAT_TEXTSIZE);
    S().taunts[n][CHAT_TEXTSIZE - 1] = 0;
    saveTaunts();
    S().typing[0] = 0;
    S().tauntKey = CHAT_TAUNTKEYS[n];
    // Blocks further storing until Ctrl is released. Without it, the next frame with both keys
    // still held would store the line emptied above over the taunt.
    S().flags |= CHAT_STORED;
    discardKeys();
}

void takeTaunt(int32_t n) {
    // The taunt replaces whatever was typed and is not sent here; it waits in the line for Enter.
    std::memcpy(S().typing, S().taunts[n], CHAT_TEXTSIZE);
    if (!typing()) startTyping();
    // Allows one taunt for each press of Alt; the flag falls once an update finds Alt and Ctrl
    // both up.
    S().flags |= CHAT_ALTSENT;
    S().tauntKey = CHAT_TAUNTKEYS[n];
    discardKeys();
}

bool tauntKeyReleased() { return S().tauntKey == 0 || !KEY_isdown(S().tauntKey); }

int32_t lineStep() { return HUD_Metrics.lineHeight + 2; }

void markBand(int32_t y) {
    if (RenderClass.load() == RENDERCLASS_SOFTWARE) HUD_MarkDirtyRect(0, y, VMODE_Screen.width, lineStep());
}

void prefix(char* out, size_t size, const char* name) { std::snprintf(out, size, "%s: ", name); }

void drawShownLines(int32_t column, const char* own, const char* opponent) {
    HUD_SetTextColour(HUD_ApplyTranslucency(kTextColour));
    int32_t y = VMODE_Screen.height / 2;
    // Shows the three newest lines. The step of y is in the loop header, so an empty line still
    // keeps its row.
    for (int32_t n = CHAT_LINES - 3; n < CHAT_LINES; ++n, y += lineStep()) {
        const CHAT_LINE& line = S().history[n];
        if (line.text[0] == 0) continue;
        HUD_DrawTextRight(line.remote ? opponent : own, column, y);
        HUD_DrawText(line.text, column, y);
        markBand(y);
    }
    HUD_SetTextColour(HUD_WHITE);
}

void drawTypingLine(int32_t column) {
    const uint32_t now = CHAT_Now();
    // The signed difference survives the tick counter wrapping: now = 5 against blinkTime =
    // 0xFFFFFFFE gives 7, which is due.
    if (int32_t(now - S().blinkTime) >= 0) {
        setCursor(cursor() == '_' ? ' ' : '_');
        S().blinkTime = now + uint32_t(NETPLAY_TickRate() / 3);
    }
    // Four and a half steps below the middle: with a step of 12 that is 54 pixels, clear of the
    // three history rows, which take 36.
    const int32_t y = VMODE_Screen.height / 2 + lineStep() * 9 / 2;
    char text[CHAT_TEXTSIZE + 2];
    std::snprintf(text, sizeof text, "%.79s%c", S().typing, cursor());
    HUD_DrawTextRight("SEND: ", column, y);
    HUD_DrawText(text, column, y);
    markBand(y);
    JOYCFG_SetOwnerChat();
}

}  // namespace

uint32_t CHAT_Now() { return TIMER_ticks(); }

void CHAT_Init(int load) {
    // Zero could be a real element index, so the bindings are set to -1 after the clear. With load
    // 0 the taunts stay empty.
    std::memset(&CHAT_state, 0, sizeof CHAT_state);
    CHAT_STATE& s = S();
    for (int32_t* slot :
         {&s.window, &s.firstLine, &s.firstName, &s.inputBox, &s.title, &s.scrollBar, &s.maxInput,
          &s.lostOverlay, &s.lostArg1, &s.lostArg2, &s.chatButton, &s.secondButton})
        *slot = -1;
    if (load) loadTaunts();
    setCursor(' ');
}

const char* CHAT_GetTaunt(int32_t n) { return n >= 0 && n < CHAT_TAUNTS ? S().taunts[n] : ""; }
const char* CHAT_GetTypingLine() { return S().typing; }
uint32_t CHAT_GetInGameFlags() { return S().flags; }

int CHAT_IsInGameVisible() { return (S().flags & CHAT_TYPING) != 0 || MENU_State.chatOpen != 0; }

void CHAT_UpdateInGameInput() {
    if (!active()) return;
    const bool alt = KEY_isdown(CHAT_SCAN_ALT) != 0, ctrl = KEY_isdown(CHAT_SCAN_CTRL) != 0;
    // An expired timer hides the overlay only when nobody is typing, but it is spent either way.
    if (S().hideTime != 0 && NETPLAY_Passed(S().hideTime)) {
        if (!typing()) S().flags |= CHAT_HIDE;
        S().hideTime = 0;
    }
    // Every path with Alt down returns before the key queue is read.
    if (alt) {
        if (ctrl || (S().flags & CHAT_ALTSENT) || !tauntKeyReleased()) return;
        const int32_t n = heldTauntKey();
        if (n >= 0) takeTaunt(n);
        return;
    }
    if (!ctrl) {
        // The last taunt key is forgotten only once it is physically up, so holding it across
        // presses of Alt does not recall its taunt again.
        if (tauntKeyReleased()) S().tauntKey = 0;
        S().flags &= ~CHAT_ALTSENT;
    }
    if (!typing()) {
        idleKey(KEY_get() & 0xFFFF);
        return;
    }
    if (!ctrl) {
        S().flags &= ~CHAT_STORED;
        typeKeys(KEY_get() & 0xFFFF);
        return;
    }
    if (S().flags & CHAT_STORED) return;
    const int32_t n = heldTauntKey();
    if (n >= 0) storeTaunt(n);
}

void CHAT_DrawInGame() {
    if (!active()) return;
    char own[CHAT_NAMESIZE + 2], opponent[CHAT_NAMESIZE + 2], name[CHAT_NAMESIZE];
    CHAT_GetLocalName(name);
    prefix(own, sizeof own, name);
    NETPLAY_GetSlotName(name, NETPLAY_GetLocalSlot());
    prefix(opponent, sizeof opponent, name);
    int32_t widest = HUD_TextWidth("SEND: ");
    for (const char* p : {own, opponent}) {
        const int32_t w = HUD_TextWidth(p);
        if (w > widest) widest = w;
    }
    // Prefixes are right-aligned to this column and texts start at it, so the widest prefix sets
    // it for all rows.
    const int32_t column = widest + 4;
    // Requests are tested before drawing, so a hide or stop takes effect with nothing drawn for
    // that part. Testing stop first also keeps drawTypingLine from claiming the pad owner again
    // after stopTyping released it.
    if (S().flags & CHAT_HIDE)
        S().flags &= ~(CHAT_SHOWN | CHAT_HIDE);
    else if (S().flags & CHAT_SHOWN)
        drawShownLines(column, own, opponent);
    if (S().flags & CHAT_STOP)
        S().flags &= ~(CHAT_TYPING | CHAT_STOP);
    else if (S().flags & CHAT_TYPING)
        drawTypingLine(column);
}
