#pragma once
// The network set-up screen's record and its stored part, netsave.bin in the data folder:
// 2,064 bytes, every word u32 little-endian, read and written field by field.
#include <cstddef>
#include <cstdint>

constexpr const char* NETSETUP_FILENAME = "netsave.bin";
constexpr int32_t NETSETUP_FILESIZE = 2064;
constexpr int32_t NETSETUP_BOOKMAX = 20;
constexpr int32_t NETSETUP_BOOKFIELD = 24;
constexpr int32_t NETSETUP_GAMES = 40;
constexpr int32_t NETSETUP_MODEMS = 16;
constexpr int32_t NETSETUP_DEFAULTPORT = 10001;

enum : int32_t {
    NETSETUP_KINDTCP = 0,
    NETSETUP_KINDIPX = 1,
    NETSETUP_KINDMODEM = 2,
    NETSETUP_KINDSERIAL = 3,
    NETSETUP_KINDINTERNET = 4,
};

struct NETSETUP_BOOKENTRY {
    char name[NETSETUP_BOOKFIELD];
    char number[NETSETUP_BOOKFIELD];  // a phone number or a dotted address
};

// The stored part, in the file's order.
struct NetSetupStored {
    int32_t kind;    // 0..4
    int32_t create;  // 1 host, 0 join
    int32_t port;
    int32_t comport;  // 0..7, -1 none
    int32_t channel;  // 0..99
    int32_t modem;    // -1 none
    char address[16];
    char gamename[32];
    char playername[32];
    char phone[24];
    int32_t tonepulse;
    NETSETUP_BOOKENTRY phonebook[NETSETUP_BOOKMAX];
    NETSETUP_BOOKENTRY addressbook[NETSETUP_BOOKMAX];
    int32_t phonecount;
    int32_t addresscount;
    int32_t gametype;  // 0 regular game, 5 home-run derby
};
// Offsets of the fields in the file.
constexpr size_t NETSETUP_OFFADDRESS = 24, NETSETUP_OFFGAMENAME = 40, NETSETUP_OFFPLAYER = 72,
                 NETSETUP_OFFPHONE = 104, NETSETUP_OFFTONE = 128, NETSETUP_OFFPHONEBOOK = 132,
                 NETSETUP_OFFADDRESSBOOK = 1092, NETSETUP_OFFPHONECOUNT = 2052,
                 NETSETUP_OFFADDRESSCOUNT = 2056, NETSETUP_OFFGAMETYPE = 2060;
static_assert(sizeof(NETSETUP_BOOKENTRY) == 48);
static_assert(NETSETUP_OFFPHONEBOOK + 20 * 48 == NETSETUP_OFFADDRESSBOOK &&
              NETSETUP_OFFADDRESSBOOK + 20 * 48 == NETSETUP_OFFPHONECOUNT &&
              NETSETUP_OFFGAMETYPE + 4 == size_t(NETSETUP_FILESIZE));

// The whole record; only `stored` goes to the file.
struct NetSetupSettings {
    NetSetupStored stored;
    // Browsing a game list.
    int32_t selectedgame, gamecount, firstrow, visiblerows, refreshcountdown;
    uint32_t nextrefresh;
    char games[NETSETUP_GAMES][32];
    int32_t bookselection, bookfirst;
    char modems[NETSETUP_MODEMS][40];
    int32_t modemcount;
    int32_t editfocus;
    int32_t lobbymatch;
    int32_t tcpusable;
    char localaddress[32];
};

void NETSETUP_Defaults(NetSetupSettings* settings);
// The file's bytes into `out`; 0 (out untouched) when they are not a sound record.
int NETSETUP_ParseSettings(const uint8_t* bytes, size_t n, NetSetupStored* out);
void NETSETUP_FormatSettings(const NetSetupStored& stored, uint8_t out[NETSETUP_FILESIZE]);
void NETSETUP_LoadSettings(NetSetupSettings* settings);
void NETSETUP_SaveSettings(NetSetupSettings* settings);
// 1 when `text` is a dotted address a joiner may call.
int NETSETUP_CheckAddress(const NetSetupSettings* settings, const char* text);
// Parses four decimal numbers 0..255 and three dots, nothing more; 1 parsed.
int NETSETUP_ParseDotted(const char* text, int32_t out[4]);
