// The network set-up screen's books: phone numbers for the modem, addresses for direct
// TCP/IP, twenty entries each, edited through one overlay.
#include <cstdio>
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netsetupint.h"

namespace {

bool modem(const NetSetupSettings* s) { return s->stored.kind == NETSETUP_KINDMODEM; }
// Book and count both follow the stored kind, so a change of kind switches them together; every
// kind but the modem gets the address book.
NETSETUP_BOOKENTRY* entries(NetSetupSettings* s) {
    return modem(s) ? s->stored.phonebook : s->stored.addressbook;
}
// Returned by reference: callers raise and lower the stored count through it.
int32_t& count(NetSetupSettings* s) { return modem(s) ? s->stored.phonecount : s->stored.addresscount; }

bool filled(int32_t slot) {
    char text[FE_TEXTSLOT] = {};
    FE_GetText(slot, text, sizeof text);
    return text[0] != 0;
}

struct EditState {
    NetSetupSettings* settings;
    bool focusname;
};

// Every frame of the edit overlay: OK only while the entry could be stored.
int32_t editframe(void* argument, uint32_t) {
    auto* e = static_cast<EditState*>(argument);
    const int32_t name = NETSETUP_Slot("OVEDITUSERNAME"), number = NETSETUP_Slot("OVEDITPHONENUM");
    char text[FE_TEXTSLOT] = {};
    FE_GetText(number, text, sizeof text);
    // Mirrors the checks in NETSETUP_StoreBookEntry; if the two drift apart, OK could be lit for
    // an entry that is then dropped without a word.
    bool ok = filled(name) && text[0];
    if (ok && !modem(e->settings)) ok = NETSETUP_CheckAddress(e->settings, text) != 0;
    FE_ShowButtonFace(NETSETUP_Slot("OVEDITOK"), ok ? NETSETUP_FACENORMAL : NETSETUP_FACEDISABLED);
    NETSETUP_SetFieldRules(e->settings);
    return 0;
}

}  // namespace

int NETSETUP_StoreBookEntry(NetSetupSettings* s, int32_t add, const char* name, const char* number) {
    if (!name || !number || !name[0] || !number[0]) return 0;
    // Zeroed first, so the bytes behind a short name or number are zero when the entry is written
    // to the file.
    NETSETUP_BOOKENTRY entry{};
    NETPLAY_CopyName(entry.name, name, sizeof entry.name - 1);
    if (modem(s)) {
        NETPLAY_CopyName(entry.number, number, sizeof entry.number - 1);
    } else {
        int32_t n[4];
        if (!NETSETUP_CheckAddress(s, number) || !NETSETUP_ParseDotted(number, n)) return 0;
        std::snprintf(entry.number, sizeof entry.number, "%d.%d.%d.%d", n[0], n[1], n[2], n[3]);
    }
    NETSETUP_BOOKENTRY* book = entries(s);
    int32_t& c = count(s);
    if (!add) {
        // Replacing needs a valid selection and leaves the count and the order alone.
        if (s->bookselection < 0 || s->bookselection >= c) return 0;
        book[s->bookselection] = entry;
        return 1;
    }
    if (c >= NETSETUP_BOOKMAX) return 0;
    // New entries go on top. The check above keeps the move inside the array: with 19 entries,
    // 0..18 move to 1..19 and the book is full.
    std::memmove(book + 1, book, sizeof(NETSETUP_BOOKENTRY) * size_t(c));
    book[0] = entry;
    ++c;
    // The selection follows the new entry, and the list scrolls to the top to show it.
    s->bookselection = 0;
    s->bookfirst = 0;
    return 1;
}

void NETSETUP_EditAddressBook(NetSetupSettings* s, int32_t add) {
    SFX_Command(NETSETUP_SOUNDBUTTON);
    // A full book, or an edit with nothing selected, stops here, before the overlay opens; the
    // click has sounded by then.
    if (add && count(s) >= NETSETUP_BOOKMAX) return;
    if (!add && (s->bookselection < 0 || s->bookselection >= count(s))) return;
    const int32_t name = NETSETUP_Slot("OVEDITUSERNAME"), number = NETSETUP_Slot("OVEDITPHONENUM");
    FE_SetTextId(NETSETUP_Slot("OVEDITTITLE1"), add ? 655 : 665);
    FE_SetHelpId(number, modem(s) ? 62 : 55);
    FE_SetText(name, add ? "" : entries(s)[s->bookselection].name);
    FE_SetText(number, add ? "" : entries(s)[s->bookselection].number);
    // Lives on this stack frame while the hook points at it, so the outer hook must be put back
    // before returning.
    EditState state{s, true};
    void* saved = nullptr;
    const FeOverlayFrameHook outer = FE_GetOverlayFrameHook(&saved);
    FE_SetOverlayFrameHook(editframe, &state);
    const int32_t answer =
        SCREEN_RunOverlay(NETSETUP_Slot("OVEDIT"), NETSETUP_Slot("OVEDITOK"), NETSETUP_Slot("OVEDITCAN"), -1);
    FE_SetOverlayFrameHook(outer, saved);
    if (answer != 1) return;
    char a[FE_TEXTSLOT] = {}, b[FE_TEXTSLOT] = {};
    // The text is read only after OK; on cancel the book is untouched.
    FE_GetText(name, a, sizeof a);
    FE_GetText(number, b, sizeof b);
    if (NETSETUP_StoreBookEntry(s, add, a, b)) NETSETUP_DrawAddressBook(s);
}

void NETSETUP_PickBookEntry(NetSetupSettings* s, int32_t n) {
    if (n < 0 || n >= count(s)) return;
    SFX_Command(NETSETUP_SOUNDBUTTON);
    s->bookselection = n;
    // The joiner calls what was picked.
    if (!s->stored.create) {
        // The number goes to the field NETSETUP_Connect will use: `phone` for a modem call,
        // `address` for TCP/IP. A host keeps both as they were.
        if (modem(s))
            NETPLAY_CopyName(s->stored.phone, entries(s)[n].number, sizeof s->stored.phone - 1);
        else
            NETPLAY_CopyName(s->stored.address, entries(s)[n].number, sizeof s->stored.address - 1);
        NETSETUP_WriteFields(s);
    }
    NETSETUP_DrawAddressBook(s);
}

void NETSETUP_DeleteBookEntry(NetSetupSettings* s) {
    int32_t& c = count(s);
    const int32_t n = s->bookselection;
    if (n < 0 || n >= c) return;
    NETSETUP_BOOKENTRY* book = entries(s);
    // Closes the gap: with 5 entries and entry 1 deleted, the three entries 2..4 move to 1..3, and
    // the old last one is then cleared.
    std::memmove(book + n, book + n + 1, sizeof(NETSETUP_BOOKENTRY) * size_t(c - n - 1));
    book[c - 1] = NETSETUP_BOOKENTRY{};
    --c;
    // Deleting the last row moves the selection up one; deleting the only entry leaves -1, nothing
    // selected.
    if (s->bookselection >= c) s->bookselection = c - 1;
    NETSETUP_DrawAddressBook(s);
}
