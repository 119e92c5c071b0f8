// netsave.bin: the network set-up screen's stored choices, and the address rule.
#include "game/netplay/netsave.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/online.h"
#include "game/shell/datadirs.h"

namespace {

// Writes the lowest byte first whatever the machine's own byte order: 258 becomes 2, 1, 0, 0.
// Going through unsigned keeps the shifts well defined for negative values such as the -1 of an
// unset port.
void put32(uint8_t* at, int32_t value) {
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

// The bytes are widened to unsigned before shifting, since a top byte of 128 or more shifted by 24
// would overflow a signed int.
int32_t get32(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// A text field of the file, always ended within its field and clean behind its end.
void gettext(char* to, const uint8_t* from, size_t field) {
    std::memset(to, 0, field);
    // The last byte of the field is not searched: an 8-byte field without a zero yields its first
    // 7 characters and an end.
    const auto* end = static_cast<const uint8_t*>(std::memchr(from, 0, field - 1));
    std::memcpy(to, from, end ? size_t(end - from) : field - 1);
}

void puttext(uint8_t* to, const char* from, size_t field) {
    std::memset(to, 0, field);
    NETPLAY_CopyName(reinterpret_cast<char*>(to), from, field - 1);
}

// An entry is a name followed by a number. The step is the size of the struct, so the struct's
// layout is also the file's, and a new member would shift every later entry. All entries are read,
// whatever the stored count says.
void getbook(NETSETUP_BOOKENTRY* book, const uint8_t* at) {
    for (int32_t i = 0; i < NETSETUP_BOOKMAX; ++i, at += sizeof(NETSETUP_BOOKENTRY)) {
        gettext(book[i].name, at, NETSETUP_BOOKFIELD);
        gettext(book[i].number, at + NETSETUP_BOOKFIELD, NETSETUP_BOOKFIELD);
    }
}

void putbook(uint8_t* at, const NETSETUP_BOOKENTRY* book) {
    for (int32_t i = 0; i < NETSETUP_BOOKMAX; ++i, at += sizeof(NETSETUP_BOOKENTRY)) {
        puttext(at, book[i].name, NETSETUP_BOOKFIELD);
        puttext(at + NETSETUP_BOOKFIELD, book[i].number, NETSETUP_BOOKFIELD);
    }
}

bool within(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// The words the screen uses as indices and counts: anything out of range would index
// past its tables, so such a file is treated like one of another size.
bool sound(const NetSetupStored& s) {
    // The comport range starts at -1 because that is the value NETSETUP_Defaults sets; refusing it
    // would refuse a file saved from the defaults.
    return within(s.kind, 0, 4) && within(s.create, 0, 1) && within(s.comport, -1, 7) &&
           within(s.channel, 0, 99) && within(s.phonecount, 0, NETSETUP_BOOKMAX) &&
           within(s.addresscount, 0, NETSETUP_BOOKMAX);
}

bool lobby() { return ONLINE_IsLobbyMatch() != 0; }

}  // namespace

void NETSETUP_Defaults(NetSetupSettings* settings) {
    std::memset(settings, 0, sizeof *settings);
    NetSetupStored& s = settings->stored;
    s.kind = NETSETUP_KINDMODEM;
    s.port = NETSETUP_DEFAULTPORT;
    s.comport = -1;
    s.modem = -1;
    std::strcpy(s.playername, "USER NAME");
    settings->selectedgame = -1;
    settings->bookselection = -1;
}

// Accepts only a file of the exact size and fills a local copy first, so that a refused file
// leaves the caller's settings complete and unchanged.
int NETSETUP_ParseSettings(const uint8_t* bytes, size_t n, NetSetupStored* out) {
    if (!bytes || !out || n != size_t(NETSETUP_FILESIZE)) return 0;
    NetSetupStored s{};
    // The order here is the file's: word i lies at byte 4 * i, so channel, the fifth, is read from
    // byte 16. NETSETUP_FormatSettings lists the same fields in the same order and must change
    // together with this.
    int32_t* words[] = {&s.kind, &s.create, &s.port, &s.comport, &s.channel, &s.modem};
    for (size_t i = 0; i < 6; ++i) *words[i] = get32(bytes + 4 * i);
    gettext(s.address, bytes + NETSETUP_OFFADDRESS, sizeof s.address);
    gettext(s.gamename, bytes + NETSETUP_OFFGAMENAME, sizeof s.gamename);
    gettext(s.playername, bytes + NETSETUP_OFFPLAYER, sizeof s.playername);
    gettext(s.phone, bytes + NETSETUP_OFFPHONE, sizeof s.phone);
    s.tonepulse = get32(bytes + NETSETUP_OFFTONE);
    getbook(s.phonebook, bytes + NETSETUP_OFFPHONEBOOK);
    getbook(s.addressbook, bytes + NETSETUP_OFFADDRESSBOOK);
    s.phonecount = get32(bytes + NETSETUP_OFFPHONECOUNT);
    s.addresscount = get32(bytes + NETSETUP_OFFADDRESSCOUNT);
    s.gametype = get32(bytes + NETSETUP_OFFGAMETYPE);
    if (!sound(s)) return 0;
    *out = s;
    return 1;
}

void NETSETUP_FormatSettings(const NetSetupStored& s, uint8_t out[NETSETUP_FILESIZE]) {
    std::memset(out, 0, NETSETUP_FILESIZE);
    const int32_t words[] = {s.kind, s.create, s.port, s.comport, s.channel, s.modem};
    for (size_t i = 0; i < 6; ++i) put32(out + 4 * i, words[i]);
    puttext(out + NETSETUP_OFFADDRESS, s.address, sizeof s.address);
    puttext(out + NETSETUP_OFFGAMENAME, s.gamename, sizeof s.gamename);
    puttext(out + NETSETUP_OFFPLAYER, s.playername, sizeof s.playername);
    puttext(out + NETSETUP_OFFPHONE, s.phone, sizeof s.phone);
    put32(out + NETSETUP_OFFTONE, s.tonepulse);
    putbook(out + NETSETUP_OFFPHONEBOOK, s.phonebook);
    putbook(out + NETSETUP_OFFADDRESSBOOK, s.addressbook);
    put32(out + NETSETUP_OFFPHONECOUNT, s.phonecount);
    put32(out + NETSETUP_OFFADDRESSCOUNT, s.addresscount);
    put32(out + NETSETUP_OFFGAMETYPE, s.gametype);
}

// A missing or refused file changes nothing, so the caller's settings must already hold usable
// values. Lobby matches neither read nor write the file.
void NETSETUP_LoadSettings(NetSetupSettings* settings) {
    if (!settings || lobby()) return;
    std::FILE* file = std::fopen(APP_DataPath(NETSETUP_FILENAME), "rb");
    if (!file) return;
    // The spare byte exposes a file that is too long: it reads as NETSETUP_FILESIZE + 1 bytes and
    // fails the size test, where an exact buffer would accept its beginning.
    uint8_t bytes[NETSETUP_FILESIZE + 1];
    const size_t n = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    NETSETUP_ParseSettings(bytes, n, &settings->stored);
}

void NETSETUP_SaveSettings(NetSetupSettings* settings) {
    if (!settings || lobby()) return;
    const char* path = APP_DataPath(NETSETUP_FILENAME);
    struct stat st;
    // A file without the owner's write permission gets it back first, as opening it for writing
    // could otherwise fail.
    if (stat(path, &st) == 0 && (st.st_mode & S_IWUSR) == 0) chmod(path, st.st_mode | S_IWUSR);
    uint8_t bytes[NETSETUP_FILESIZE];
    NETSETUP_FormatSettings(settings->stored, bytes);
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return;
    std::fwrite(bytes, 1, sizeof bytes, file);
    std::fclose(file);
}

// Needs four decimal parts of 0 to 255 with single dots between them and nothing behind. The parts
// are written as they are read, so after a 0 the output may be partly filled and must not be used.
int NETSETUP_ParseDotted(const char* text, int32_t out[4]) {
    if (!text) return 0;
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && *p++ != '.') return 0;
        int32_t value = 0, digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            // Stopping at the fourth digit keeps the value at 999 or less, so it cannot overflow;
            // 007 passes as 7, 0007 does not.
            if (++digits > 3) return 0;
            value = value * 10 + (*p - '0');
        }
        if (digits == 0 || value > 255) return 0;
        out[i] = value;
    }
    return *p == 0 ? 1 : 0;
}

// Refuses a first part of 0 or 255, a last part of 255 and this machine's own address. A first
// part of 127, the loopback range, passes only when NETPLAY_TcpNode gives a result.
int NETSETUP_CheckAddress(const NetSetupSettings* settings, const char* text) {
    int32_t n[4];
    if (!NETSETUP_ParseDotted(text, n)) return 0;
    const bool loopbacknode = n[0] == 127 && NETPLAY_TcpNode(nullptr);
    if (n[0] == 0 || (n[0] == 127 && !loopbacknode) || n[0] == 255 || n[3] == 255) return 0;
    int32_t own[4];
    // Comparing numbers and not text makes 010 and 10 equal. If the local address does not parse,
    // this test is skipped and the address is accepted.
    if (settings && NETSETUP_ParseDotted(settings->localaddress, own) && std::memcmp(own, n, sizeof n) == 0)
        return 0;
    return 1;
}
