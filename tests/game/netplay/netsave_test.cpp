// netsave.bin and the address rule of the network set-up screen.
#include "game/netplay/netsave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/netplay/online.h"
#include "game/shell/datadirs.h"
#include "platform/files/hostfs.h"
#include "tests/support/settingswriter.h"
#include "tests/support/tempdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores v low byte first, so 4321 (0x10E1) becomes E1 10 00 00. The cast to uint32_t gives
// negative values a plain bit pattern to shift: -1 becomes four FF bytes. b must already reach at
// + 4 bytes.
void put32(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

class NetSave : public testing::Test {
  protected:
    // The order matters: the settings file and the inst/Data folder have to be in place when
    // APP_InitDataDirs looks for them. Online and drive state outlives a test, so it is cleared
    // here as well as in TearDown.
    void SetUp() override {
        ONLINE_Reset();
        hostfs_cleardrives();
        ASSERT_TRUE(write_settings_file(dir.file("ballyard.ini"),
                                        {{"Install Dir", dir.file("inst")}, {"CD Drive", dir.file("inst")}}));
        ASSERT_TRUE(dir.write("inst/Data/keep.txt", Bytes{1}));
        ASSERT_EQ(APP_InitDataDirs(), 1);
    }
    void TearDown() override {
        ONLINE_Reset();
        hostfs_cleardrives();
    }
    static NetSetupSettings defaults() {
        NetSetupSettings s;
        NETSETUP_Defaults(&s);
        return s;
    }
    // Values that stand apart from the defaults, so a lost field shows up in a comparison. The
    // books are filled at index 0 and index 19, the first and last places, with counts of 1 and 20
    // to match.
    static NetSetupSettings filled() {
        NetSetupSettings s = defaults();
        NetSetupStored& t = s.stored;
        t.kind = NETSETUP_KINDINTERNET;
        t.create = 1;
        t.port = 4321;
        t.comport = 7;
        t.channel = 99;
        t.modem = 3;
        std::strcpy(t.address, "10.0.255.1");
        std::strcpy(t.gamename, "Evening game");
        // The default "USER NAME" is longer than "Ann"; without the clearing, " NAME" would stay
        // behind the terminator and take part in the byte comparison of same().
        std::memset(t.playername, 0, sizeof t.playername);
        std::strcpy(t.playername, "Ann");
        std::strcpy(t.phone, "555-0100");
        t.tonepulse = 1;
        std::strcpy(t.phonebook[0].name, "Bea");
        std::strcpy(t.phonebook[0].number, "555-0199");
        std::strcpy(t.addressbook[19].name, "Cal");
        std::strcpy(t.addressbook[19].number, "192.0.2.7");
        t.phonecount = 1;
        t.addresscount = 20;
        t.gametype = 5;
        return s;
    }
    std::string path() const { return dir.file("inst/Data/netsave.bin"); }
    // Starts from the defaults, so a load that takes nothing from the file hands them back
    // unchanged. The tests below recognise a refused or skipped file that way.
    NetSetupSettings load() {
        NetSetupSettings s = defaults();
        NETSETUP_LoadSettings(&s);
        return s;
    }
    // Compares raw bytes, so what lies behind a text's terminator counts too, not just the text.
    static bool same(const NetSetupStored& a, const NetSetupStored& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }

    TempDir dir;
    // Has to stay below dir: members are initialised in declaration order, and this one asks dir
    // for its path.
    ScopedSettingsFile settingsFile{dir.file("ballyard.ini")};
};

TEST_F(NetSave, DefaultsAreTheModemAndTheUnnamedUser) {
    const NetSetupStored s = defaults().stored;
    EXPECT_EQ(s.kind, NETSETUP_KINDMODEM);
    EXPECT_EQ(s.create, 0);
    EXPECT_EQ(s.port, 10001);
    EXPECT_EQ(s.comport, -1);
    EXPECT_EQ(s.channel, 0);
    EXPECT_EQ(s.modem, -1);
    EXPECT_STREQ(s.playername, "USER NAME");
    EXPECT_EQ(s.gametype, 0);
}

// Reads the raw file at literal offsets, because a save and a load that both moved a field would
// still agree with each other. Book entries are 48 bytes, 24 for the name and 24 for the number:
// 132 + 20 * 48 = 1092 starts the address book, and 1092 + 960 = 2052 starts the counts.
TEST_F(NetSave, RoundTripsFieldByFieldAtTheirOffsets) {
    NetSetupSettings s = filled();
    NETSETUP_SaveSettings(&s);
    const Bytes file = dir.read("inst/Data/netsave.bin");
    ASSERT_EQ(file.size(), 2064u);
    const auto word = [&](size_t at) {
        return int32_t(uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 |
                       uint32_t(file[at + 3]) << 24);
    };
    const auto text = [&](size_t at) { return std::string(reinterpret_cast<const char*>(&file[at])); };
    EXPECT_EQ(word(0), 4);
    EXPECT_EQ(word(8), 4321);
    EXPECT_EQ(word(12), 7);
    EXPECT_EQ(word(16), 99);
    EXPECT_EQ(text(24), "10.0.255.1");
    EXPECT_EQ(text(40), "Evening game");
    EXPECT_EQ(text(72), "Ann");
    EXPECT_EQ(text(104), "555-0100");
    EXPECT_EQ(word(128), 1);
    EXPECT_EQ(text(132 + 24), "555-0199");
    EXPECT_EQ(text(1092 + 19 * 48), "Cal");
    EXPECT_EQ(text(1092 + 19 * 48 + 24), "192.0.2.7");
    EXPECT_EQ(word(2052), 1);
    EXPECT_EQ(word(2056), 20);
    EXPECT_EQ(word(2060), 5);
    EXPECT_TRUE(same(load().stored, s.stored));
}

TEST_F(NetSave, FileThatCannotBeSoundLeavesTheDefaults) {
    NetSetupSettings s = filled();
    NETSETUP_SaveSettings(&s);
    const Bytes good = dir.read("inst/Data/netsave.bin");
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    Bytes shorter = good;
    shorter.pop_back();
    Bytes longer = good;
    longer.push_back(0);
    cases.push_back({"2,063 bytes", shorter});
    cases.push_back({"2,065 bytes", longer});
    struct Word {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Each row changes one word of a good file to a value just outside its range, so a refusal can
    // only come from that word. The whole file is then dropped: load() must equal the defaults in
    // full, not just in the bad field.
    const Word words[] = {{"kind 5", 0, 5},
                          {"kind -1", 0, -1},
                          {"role 2", 4, 2},
                          {"COM index 8", 12, 8},
                          {"COM index -2", 12, -2},
                          {"channel 100", 16, 100},
                          {"channel -1", 16, -1},
                          {"21 phone entries", 2052, 21},
                          {"21 book entries", 2056, 21},
                          {"book count -1", 2056, -1}};
    for (const Word& w : words) {
        Bytes b = good;
        put32(b, w.at, w.value);
        cases.push_back({w.what, b});
    }
    for (const Case& c : cases) {
        ASSERT_TRUE(dir.write("inst/Data/netsave.bin", c.bytes));
        EXPECT_TRUE(same(load().stored, defaults().stored)) << c.what;
    }
    // The edges of every range are taken.
    Bytes edge = good;
    // The good file already holds the upper ends (kind 4, COM index 7, channel 99, 20 book
    // entries), so just lower ends are written here.
    put32(edge, 0, 0);
    put32(edge, 12, -1);
    put32(edge, 16, 0);
    put32(edge, 2052, 0);
    ASSERT_TRUE(dir.write("inst/Data/netsave.bin", edge));
    const NetSetupStored t = load().stored;
    EXPECT_EQ(t.kind, 0);
    // -1 is also the default COM index, so this line alone would not show that the file was read.
    EXPECT_EQ(t.comport, -1);
    EXPECT_EQ(t.addresscount, 20);
}

TEST_F(NetSave, TextsThatFillTheirFieldsAreCutAndEnded) {
    Bytes b(2064, 'x');
    // The number words are zeroed because 'x' bytes would put them out of range and the whole file
    // would be refused before any text was looked at.
    for (size_t at : {0, 4, 8, 12, 16, 20, 128, 2052, 2056, 2060}) put32(b, at, 0);
    ASSERT_TRUE(dir.write("inst/Data/netsave.bin", b));
    const NetSetupStored t = load().stored;
    // The address field spans offsets 24 to 39, 16 bytes, so 15 characters survive and the last
    // byte becomes the terminator. The 32-byte names keep 31 in the same way and the 24-byte texts
    // 23.
    EXPECT_EQ(std::string(t.address), std::string(15, 'x'));
    EXPECT_EQ(std::string(t.gamename), std::string(31, 'x'));
    EXPECT_EQ(std::string(t.playername), std::string(31, 'x'));
    EXPECT_EQ(std::string(t.phone), std::string(23, 'x'));
    EXPECT_EQ(std::string(t.addressbook[5].name), std::string(23, 'x'));
    EXPECT_EQ(std::string(t.phonebook[19].number), std::string(23, 'x'));
}

TEST_F(NetSave, ReadOnlyFileIsMadeWritableAndALobbyMatchLeavesTheFileAlone) {
    NetSetupSettings s = filled();
    NETSETUP_SaveSettings(&s);
    ASSERT_EQ(chmod(path().c_str(), 0444), 0);
    s.stored.port = 77;
    // The file is read-only at this point, so the 77 read back below shows that the save lifted
    // the protection itself.
    NETSETUP_SaveSettings(&s);
    EXPECT_EQ(load().stored.port, 77);

    // Setting a result port is what makes this a lobby match; ONLINE_Reset further down ends it.
    ONLINE_SetResultPort("8542");
    ASSERT_NE(ONLINE_IsLobbyMatch(), 0);
    s.stored.port = 88;
    NETSETUP_SaveSettings(&s);
    EXPECT_EQ(load().stored.port, 10001);  // not read either
    ONLINE_Reset();
    // Still 77 and not 88: the save during the lobby match wrote nothing.
    EXPECT_EQ(load().stored.port, 77);
}

TEST_F(NetSave, AddressRule) {
    NetSetupSettings s = defaults();
    std::strcpy(s.localaddress, "192.0.2.1");
    struct Case {
        const char* text;
        int valid;
    };
    const Case cases[] = {
        {"10.0.255.1", 1}, {"1.2.3.4", 1},    {"254.255.255.254", 1}, {"192.0.2.2", 1}, {"127.0.0.1", 0},
        {"0.1.2.3", 0},    {"10.0.0.255", 0}, {"255.1.1.1", 0},       {"10.-1.0.1", 0}, {"10.0.-1.1", 0},
        {"1.2.3.4x", 0},   {"1.2.3", 0},      {"1.2.3.4.5", 0},       {"1..3.4", 0},    {"10.256.0.1", 0},
        {"10.0.0.1 ", 0},  {" 10.0.0.1", 0},  {"+1.2.3.4", 0},        {"192.0.2.1", 0}, {"", 0},
        {"0001.2.3.4", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(NETSETUP_CheckAddress(&s, c.text), c.valid) << c.text;
    EXPECT_EQ(NETSETUP_CheckAddress(&s, nullptr), 0);
    // Without an own address that parses, only the numbers count.
    std::strcpy(s.localaddress, "none");
    EXPECT_EQ(NETSETUP_CheckAddress(&s, "192.0.2.1"), 1);
}

TEST_F(NetSave, LoopbackNodeTakesOtherLoopbackAddresses) {
    NetSetupSettings s = defaults();
    std::strcpy(s.localaddress, "127.0.0.2");
    // With a loopback node set, 127.x addresses become valid opponents, but the own address stays
    // refused.
    ASSERT_EQ(setenv("BALLYARD_TCP_NODE", "127.0.0.2", 1), 0);
    EXPECT_EQ(NETSETUP_CheckAddress(&s, "127.0.0.3"), 1);
    EXPECT_EQ(NETSETUP_CheckAddress(&s, "127.0.0.2"), 0);
    ASSERT_EQ(setenv("BALLYARD_TCP_NODE", "10.0.0.2", 1), 0);
    EXPECT_EQ(NETSETUP_CheckAddress(&s, "127.0.0.3"), 0);
    // Checks the rule with no node set, and also keeps the process-wide variable from reaching
    // later tests.
    unsetenv("BALLYARD_TCP_NODE");
    EXPECT_EQ(NETSETUP_CheckAddress(&s, "127.0.0.3"), 0);
}

}  // namespace
