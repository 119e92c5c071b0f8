// Arbitrary bytes as netsave.bin: a record is taken only whole and in range, with every
// text ended within its field; what was taken writes back to the same bytes it reads as.
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/netplay/netsave.h"

namespace {

// The search stops at the field's size, so a text with no terminator traps here instead of being
// read past its end.
void bounded(const char* text, size_t size) {
    if (!std::memchr(text, 0, size)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NetSetupStored s;
    // The last check compares whole structs, so a byte the parser leaves unwritten would keep 0x55
    // here and could differ in the second copy.
    std::memset(&s, 0x55, sizeof s);
    if (!NETSETUP_ParseSettings(data, size, &s)) return 0;
    // A comport of -1 is in range, and a count may equal NETSETUP_BOOKMAX, which means a full
    // book.
    if (s.kind < 0 || s.kind > 4 || s.create < 0 || s.create > 1 || s.comport < -1 || s.comport > 7 ||
        s.channel < 0 || s.channel > 99 || s.phonecount < 0 || s.phonecount > NETSETUP_BOOKMAX ||
        s.addresscount < 0 || s.addresscount > NETSETUP_BOOKMAX)
        __builtin_trap();
    bounded(s.address, sizeof s.address);
    bounded(s.gamename, sizeof s.gamename);
    bounded(s.playername, sizeof s.playername);
    bounded(s.phone, sizeof s.phone);
    // Entries beyond the stored counts must be terminated too, so the loop ignores the counts.
    for (int i = 0; i < NETSETUP_BOOKMAX; ++i) {
        bounded(s.phonebook[i].name, NETSETUP_BOOKFIELD);
        bounded(s.addressbook[i].number, NETSETUP_BOOKFIELD);
    }
    uint8_t bytes[NETSETUP_FILESIZE];
    NETSETUP_FormatSettings(s, bytes);
    NetSetupStored again;
    if (!NETSETUP_ParseSettings(bytes, sizeof bytes, &again) || std::memcmp(&again, &s, sizeof s) != 0)
        __builtin_trap();
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    NetSetupSettings s;
    NETSETUP_Defaults(&s);
    std::strcpy(s.stored.addressbook[0].name, "Bea");
    std::strcpy(s.stored.addressbook[0].number, "192.0.2.7");
    s.stored.addresscount = 1;
    // The formatter writes through a bare pointer, so the vector needs its full size beforehand.
    std::vector<uint8_t> bytes(NETSETUP_FILESIZE);
    NETSETUP_FormatSettings(s.stored, bytes.data());
    out.push_back(bytes);
}
