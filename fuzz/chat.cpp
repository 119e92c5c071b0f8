// Arbitrary bytes as queued chat payloads, as chat.bin and as the peer's name and match
// header: every line, name and text the chat and the lobby settings keep ends within its
// field, and the queue never holds a chat message that blocks the ones behind it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/league/settings.h"
#include "game/netplay/chat.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/online.h"
#include "game/shell/datadirs.h"
#include "tests/support/loopchannel.h"
#include "tests/support/settingswriter.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/mem.h"

namespace {

// A data folder for chat.bin, made once.
struct DataFolder {
    TempDir dir;
    std::string chatbin;
    DataFolder() {
        write_settings_file(dir.file("ballyard.ini"),
                            {{"Install Dir", dir.file("inst")}, {"CD Drive", dir.file("inst")}});
        setenv("BALLYARD_SETTINGS", dir.file("ballyard.ini").c_str(), 1);
        dir.write("inst/Data/keep.txt", std::vector<uint8_t>{1});
        if (APP_InitDataDirs() != 1) __builtin_trap();
        chatbin = dir.file("inst/Data/chat.bin");
    }
};

DataFolder& folder() {
    static DataFolder f;
    return f;
}

void bounded(const char* text, size_t size) {
    if (!std::memchr(text, 0, size)) __builtin_trap();
}

void deliver(uint8_t kind, const uint8_t* payload, size_t n) {
    uint8_t frame[sizeof(NETPLAY_FRAME)] = {kind, uint8_t(n + 2)};
    std::memcpy(frame + 2, payload, n);
    NETPLAY_OnFrameReceived(&NETPLAY_GetSlot(0)->conn, frame, int32_t(n + 2));
}

void checkHistory() {
    for (int32_t n = 0; n < CHAT_LINES; ++n) {
        char text[CHAT_TEXTSIZE], name[CHAT_NAMESIZE];
        if (CHAT_GetLine(n, text) > CHAT_TEXTSIZE || CHAT_GetLineName(n, name) > CHAT_NAMESIZE)
            __builtin_trap();
    }
}

// Payloads cut from the input by length bytes, all queued, then read as chat in and out of
// a match; a chat payload left at the head of the queue is a fault.
void payloads(const uint8_t* data, size_t size) {
    NETPLAY_Init();
    NETPLAY_SetLinkKind(NETPLAY_LINKDIRECTTCP);
    NETPLAY_SetSlotState(0, NETPLAY_SLOTCONNECTED);
    size_t at = 0;
    for (int queued = 0; at < size && queued < NETPLAY_RINGSIZE - 1; ++queued) {
        const size_t n = std::min<size_t>(data[at] % (NETPLAY_MAXPAYLOAD + 1), size - at - 1);
        deliver(')', data + at + 1, n);
        at += n + 1;
    }
    for (int i = 0; i < NETPLAY_RINGSIZE; ++i) {
        uint8_t head[2];
        if (NETPLAY_PeekMessage(head, 2) <= 0) break;
        const uint32_t before = NETPLAY_Area().messages.read.load();
        SETTINGS_Get()->matchRunning = uint8_t(i & 1);
        CHAT_ReceiveMessage();
        const bool chat = head[0] == CHAT_KIND_FRONTEND || head[0] == CHAT_KIND_MATCH;
        if (chat && NETPLAY_Area().messages.read.load() != before + 1) __builtin_trap();
        if (!chat) NETPLAY_DropMessage();
    }
    checkHistory();
    NETPLAY_Reset();
}

void tauntFile(const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(folder().chatbin.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CHAT_Init(1);
    for (int32_t n = 0; n < CHAT_TAUNTS; ++n) bounded(CHAT_GetTaunt(n), CHAT_TEXTSIZE);
}

// The peer's name block and match header, as the host's chunks; the joiner's own sends go
// into a link nobody reads.
void exchanges(const uint8_t* data, size_t size) {
    static NETPLAY_MACHINE host, joiner;
    for (NETPLAY_MACHINE* m : {&host, &joiner}) {
        NETPLAY_SetCurrentMachine(m);
        NETPLAY_Init();
    }
    {
        LoopChannel link(host, joiner);
        NETPLAY_SetCurrentMachine(&joiner);
        // Enough bytes that no read waits.
        std::vector<uint8_t> bytes(data, data + size);
        bytes.resize(std::max<size_t>(bytes.size(), 32 + sizeof(ONLINE_MATCHHEADER)), 0);
        deliver('.', bytes.data(), 32);
        deliver('.', bytes.data() + 32, sizeof(ONLINE_MATCHHEADER));
        ONLINE_Reset();
        ONLINE_SetRole(ONLINE_ROLE_JOINER);
        ONLINE_SetMatchKind(ONLINE_KIND_CONTEST);
        ONLINE_ExchangeMatchStamp();
        bounded(ONLINE_GetOpponentName(), ONLINE_NAMESIZE);
        bounded(ONLINE_GetStampAddress(), 16);
        ONLINE_SetRole(ONLINE_ROLE_NONE);
    }
    NETPLAY_SetCurrentMachine(nullptr);
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    CHAT_MESSAGE m{};
    m.kind = CHAT_KIND_FRONTEND;
    std::strcpy(m.name, "Ann");
    std::strcpy(m.text, "hello");
    std::vector<uint8_t> chat = {0, sizeof m};
    const auto* p = reinterpret_cast<const uint8_t*>(&m);
    chat.insert(chat.end(), p, p + sizeof m);
    m.kind = CHAT_KIND_MATCH;
    std::strcpy(m.text, "\tTAUNT2");
    chat.push_back(sizeof m);
    chat.insert(chat.end(), p, p + sizeof m);
    out.push_back(chat);
    std::vector<uint8_t> taunts(1 + CHAT_TAUNTFILESIZE, 'a');
    taunts[0] = 1;
    out.push_back(taunts);
    std::vector<uint8_t> header(1 + 32 + sizeof(ONLINE_MATCHHEADER), 0);
    header[0] = 2;
    std::memcpy(&header[1], "Hosty", 5);
    header[1 + 32] = 0xD0, header[1 + 33] = 0x07;  // 2000
    std::memcpy(&header[1 + 32 + 24], "192.0.2.1", 9);
    out.push_back(header);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{16} << 20);
    folder();
    if (size == 0) return 0;
    SETTINGS_Get()->netGame = 1;
    CHAT_Init(0);
    switch (data[0] % 3) {
    case 0: payloads(data + 1, size - 1); break;
    case 1: tauntFile(data + 1, size - 1); break;
    default: exchanges(data + 1, size - 1); break;
    }
    return 0;
}
