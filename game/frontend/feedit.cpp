// Editable text fields and the text-key step of every input read.
#include <cstdio>
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/frontend/fetext.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/league/settings.h"
#include "tolm/patch2/pc/key.h"

namespace {

// With the caret and the terminator, 78 characters take 80 bytes, which fits the slot.
constexpr int32_t kLongestText = 78;
constexpr int32_t kDefaultLength = 39;
// With the caret and the terminator a text must fit the element's 81-byte slot.
constexpr size_t kLongestEditedText = FE_TEXTSLOT - 2;
constexpr size_t kMostCharacters = FE_TEXTSLOT - 1;
constexpr uint32_t kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27;
constexpr uint32_t kFirstTyped = 32, kLastTyped = 122;
constexpr int32_t kSoundButton = 1007;
constexpr int32_t kSoundCancel = 1008;
constexpr char kCaret = '_';

int32_t textMaxLength = kDefaultLength;
// One copy is enough because only one field is edited at a time.
char cancelCopy[FE_TEXTSLOT];

bool text_field(const FeElement* e) { return e->type == FETYPE_TB || e->type == FETYPE_TX; }

void sound(int32_t command) {
    if (!FE_MatchRunning()) SFX_Command(command);
}

// Removes a single trailing underscore and cannot tell a caret from a typed one, so "ab__" becomes
// "ab_". Callers rely on the caret being present during an edit.
void remove_caret(char* text) {
    const size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == kCaret) text[n - 1] = '\0';
}

void add_caret(char* text) {
    const size_t n = std::strlen(text);
    // A text of 80 characters fills the slot, so it goes without a caret.
    if (n + 1 >= static_cast<size_t>(FE_TEXTSLOT)) return;
    text[n] = kCaret;
    text[n + 1] = '\0';
}

// Filters other than 1 to 3 accept everything; the range of typed keys is checked in edit_key, not
// here.
bool accepted(int32_t c) {
    const bool digit = c >= '0' && c <= '9';
    switch (FE_GetInputFilter()) {
    case 1: return digit || c == '.';
    case 2: return digit || c == '-' || c == ',' || c == ' ';
    case 3: return digit;
    default: return true;
    }
}

// The text-key codes for the edited field; 0 for every other key.
uint32_t edit_key(FeElement* e, uint32_t key) {
    switch (key) {
    case kBackspace: {
        // The caret comes off first so that a real character is deleted: "abc_" becomes "ab_", and
        // a lone "_" stays as it is.
        remove_caret(e->text);
        const size_t n = std::strlen(e->text);
        if (n > 0) e->text[n - 1] = '\0';
        add_caret(e->text);
        e->flags |= FEFLAG_DIRTY;
        return 0;
    }
    // These three keys only report a code; FE_HandleTextKey ends the edit when it gets one.
    case kTab: sound(kSoundButton); return FENAV_TEXTTAB;
    case kEnter: sound(kSoundButton); return FENAV_TEXTACCEPTED;
    case kEscape: sound(kSoundCancel); return FENAV_TEXTCANCELLED;
    default:
        if (key >= kFirstTyped && key <= kLastTyped) FE_TypeChar(e, static_cast<int32_t>(key));
        return 0;
    }
}

}  // namespace

// The limit is shared by all fields and outlasts an edit, so it holds until the next call.
void FE_SetTextMaxLength(int32_t n) { textMaxLength = n > kLongestText ? kLongestText : n; }
int32_t FE_GetTextMaxLength() { return textMaxLength; }

void FEELEM_BeginTextEdit(FeElement* element) {
    if (element == nullptr || element == FE_focus.editing || (element->flags & FEFLAG_EDITABLE) == 0) return;
    // Only the element's own slot may be written: bank texts and callers' strings are shared.
    if (!text_field(element) || !FELAYOUT_OwnsText(element->text)) return;
    FE_focus.editing = element;
    // A full 80-character literal would leave no room for the caret.
    if (std::strlen(element->text) > kLongestEditedText) element->text[kLongestEditedText] = '\0';
    // Copied before the caret is added, so that cancelling brings back the text without it.
    std::snprintf(cancelCopy, sizeof cancelCopy, "%s", element->text);
    KEY_flush();
    add_caret(element->text);
    element->flags |= FEFLAG_DIRTY;
    sound(kSoundButton);
}

void FE_BeginTextEdit(int32_t slot) { FEELEM_BeginTextEdit(FE_GetElement(slot)); }

// Does nothing when no field is being edited, so a second call is harmless. Any nonzero argument
// restores the saved text; zero keeps what was typed.
void FE_EndTextEdit(int32_t restore) {
    FeElement* e = FE_focus.editing;
    if (e == nullptr) return;
    if (restore) {
        std::snprintf(e->text, FE_TEXTSLOT, "%s", cancelCopy);
    } else {
        remove_caret(e->text);
    }
    e->flags |= FEFLAG_DIRTY;
    FE_focus.editing = nullptr;
}

void FE_TypeChar(FeElement* element, int32_t character) {
    if (element == nullptr || !FELAYOUT_OwnsText(element->text) || !accepted(character)) return;
    // The widths below depend on the current font, so the element's own must be selected first.
    FEELEM_UseElementFont(element);
    const char one[2] = {static_cast<char>(character), '\0'};
    // The measured text includes its caret, which keeps room for it. Reaching the width exactly is
    // refused too: 92 + 8 in a field of 100 adds nothing.
    if (FE_TextWidth(one) + FE_TextWidth(element->text) >= element->width) return;
    remove_caret(element->text);
    const size_t n = std::strlen(element->text);
    if (n < kMostCharacters && n < static_cast<size_t>(textMaxLength)) {
        element->text[n] = one[0];
        element->text[n + 1] = '\0';
    }
    // The caret returns even when the length limit turned the character away.
    add_caret(element->text);
    element->flags |= FEFLAG_DIRTY;
}

uint32_t FE_HandleTextKey(FeInputState* state) {
    FE_UpdateInputRepeat(state);
    if (FE_focus.pressed != nullptr) {
        FE_focus.pressed->flags &= ~FEFLAG_PRESSED;
        FE_focus.pressed = nullptr;
    }
    const uint32_t key = KEY_get();
    // Letters typed into a field count towards the codes as well, since this runs before the field
    // is looked at; net games skip it.
    if (SETTINGS_Get()->netGame == 0) FE_CheckCheatCode(key);

    FeElement* e = FE_focus.editing;
    if (e == nullptr) {
        if (FE_MatchRunning()) return 0;
        // Outside a match, keys still waiting when no field is open are dropped, so they cannot
        // turn up in a field opened later.
        if (KEY_peek() != 0) {
            FE_ClearInput(state);
            KEY_flush();
        }
        return 0;
    }
    const uint32_t code = key != 0 ? edit_key(e, key) : 0;
    // A key handled by the field also clears the input state, so the same press is not left there
    // to act as navigation.
    if (key != 0) {
        FE_ClearInput(state);
        KEY_flush();
    }
    if (code != 0) {
        if (FE_focus.focus != nullptr) FE_focus.focus->flags &= ~FEFLAG_PRESSED;
        // Escape restores the saved text, while Tab and Enter keep the typed one; the code is
        // still returned to the caller after the edit has closed.
        FE_EndTextEdit(code == FENAV_TEXTCANCELLED ? 1 : 0);
    }
    return code;
}
