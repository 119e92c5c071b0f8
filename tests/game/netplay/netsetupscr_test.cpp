// The network set-up screen run headless on its test layout, with the connection step
// answered by the test.
#include "game/netplay/netsetupscr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/league/settings.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/netsetupint.h"
#include "game/netplay/online.h"
#include "game/screens/screenhooks.h"
#include "game/shell/instance.h"
#include "game/shell/lang.h"
#include "platform/ras/ras.h"
#include "tests/game/frontend/screen_fixture.h"
#include "tests/support/netlayout.h"
#include "tests/support/screendriver.h"
#include "tests/support/urlopener.h"

namespace {

// What answerconnect gives back: 1 is a made connection, 0 and the negative values are failures.
// SetUp puts it back to 0, and a test sets its own value before the screen runs.
int connectresult = 0;
// The kind of each attempt in order, so an empty list shows that Forward never reached the
// connection step.
std::vector<int32_t> connects;
// Read only when a joiner connects with result 1, so tests that create a game or fail to connect
// need not set it.
uint8_t hosttype = 0;
// A joiner that connects then has the host's game type waiting.
int answerconnect(const NetSetupSettings* s) {
    // Noted before the result is looked at, so a failed attempt counts as well.
    connects.push_back(s->stored.kind);
    if (connectresult == 1 && !s->stored.create) {
        const uint8_t block[3] = {'.', 3, hosttype};
        // Handed in before returning, so the block is already waiting when the screen goes on and
        // no second machine is needed.
        NETPLAY_OnFrameReceived(&NETPLAY_GetSlot(0)->conn, block, 3);
    }
    return connectresult;
}

// A test writes netsave.bin with stored(), queues clicks and checks on a driver, then calls run()
// with the screen. The queued checks execute while the screen is up and see its live elements;
// what it leaves behind is checked after run() returns.
class NetSetupScreen : public screenfixture::Screen {
  protected:
    void SetUp() override {
        Screen::SetUp();
        // The loaded layouts are dropped first and loaded again once both archives are written, so
        // the screen finds the elements of the test layout.
        FE_FreeFrontEndData();
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", layoutwriter::zlayout(netlayout::layouts())));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/znetsetu.big", netlayout::net_setup_archive()));
        FE_LoadFrontEndData();
        // Running the screen changes the flow and the game settings, so TearDown puts both
        // structures back for the next test.
        savedRunner = SCREEN_runner;
        savedSettings = *SETTINGS_Get();
        usable(true);
        NETPLAY_Init();
        ONLINE_Reset();
        NETSETUP_SetConnectRoutineForTest(answerconnect);
        connects.clear();
        connectresult = 0;
    }
    void TearDown() override {
        NETSETUP_SetConnectRoutineForTest(nullptr);
        NETPLAY_Close();
        NETPLAY_ForgetProbeForTest();
        ras::clearanswer();
        *SETTINGS_Get() = savedSettings;
        SCREEN_runner = savedRunner;
        Screen::TearDown();
    }
    static void usable(bool yes) {
        static const uint8_t documentation[4] = {192, 0, 2, 1}, loopback[4] = {127, 0, 0, 1};
        ras::setanswer(yes ? documentation : loopback);
        // The outcome of an earlier probe is remembered, so it has to be forgotten whenever the
        // answer changes, or the screen would go by the old address.
        NETPLAY_ForgetProbeForTest();
    }
    // netsave.bin as the screen will read it.
    void stored(const NetSetupStored& s) {
        std::vector<uint8_t> bytes(NETSETUP_FILESIZE);
        // The game's own formatter fills the buffer, so the file has the form that
        // NETSETUP_ParseSettings accepts.
        NETSETUP_FormatSettings(s, bytes.data());
        ASSERT_TRUE(dir_.write("inst/Data/netsave.bin", bytes));
    }
    static NetSetupStored defaults() {
        NetSetupSettings s;
        NETSETUP_Defaults(&s);
        return s.stored;
    }
    static FeElement* el(const char* name) { return FE_GetElement(NETSETUP_Slot(name)); }
    // In these tests 3 is the face of a disabled button, 2 that of the chosen kind and 0 that of a
    // button ready to press.
    static int32_t face(const char* name) { return FEELEM_GetButtonFace(el(name)); }
    // An element missing from the layout gives false, so the expectation fails instead of the
    // program.
    static bool shows(const char* name, int32_t id) {
        return el(name) && el(name)->text == LANG_FrontEndTexts[id];
    }
    static std::string text(const char* name) {
        char out[FE_TEXTSLOT] = {};
        FE_GetText(NETSETUP_Slot(name), out, sizeof out);
        return out;
    }
    NetSetupStored readback() {
        NetSetupStored s{};
        const std::vector<uint8_t> bytes = dir_.read("inst/Data/netsave.bin");
        // The parse result is checked too, so a screen that left an unreadable file fails here and
        // not only on a later field.
        EXPECT_EQ(NETSETUP_ParseSettings(bytes.data(), bytes.size(), &s), 1);
        return s;
    }

    screendriver::Driver driver;
    ScreenRunnerState savedRunner{};
    GameSettings savedSettings{};
};

// With no usable address the stored TCP kind cannot stand: the screen falls back to the modem on
// opening, and leaving by Back writes that fallback to the file.
TEST_F(NetSetupScreen, LoopbackOnlyAnswerDisablesBothTcpKindsAndStoredKind0OpensAsModem) {
    usable(false);
    NetSetupStored s = defaults();
    s.kind = NETSETUP_KINDTCP;
    stored(s);
    driver.then([] {
        // The slot names end with a null pointer; walking them proves that the test layout holds
        // an element for each name the screen looks up.
        for (int32_t slot = 0; NETSETUP_SlotName(slot) != nullptr; ++slot)
            EXPECT_NE(FE_GetElement(slot), nullptr) << NETSETUP_SlotName(slot);
        EXPECT_EQ(NETSETUP_Settings()->stored.kind, NETSETUP_KINDMODEM);
        for (const char* name : {"INTERNET", "QZVUZERENET"}) EXPECT_EQ(face(name), 3) << name;
        EXPECT_EQ(face("MODEM"), 2);
        EXPECT_TRUE(FEELEM_IsVisible(el("MODEMJOINGRP")));
        EXPECT_FALSE(FEELEM_IsVisible(el("IPJOINGRP")));
        EXPECT_TRUE(shows("CREATEJOINTEXT", 553));
        EXPECT_TRUE(shows("PHNUMBLABEL", 651));
        EXPECT_EQ(text("PLAYERNAME"), "USER NAME");
    });
    // A disabled kind does not change the kind.
    driver.click("INTERNET");
    driver.then([] { EXPECT_EQ(NETSETUP_Settings()->stored.kind, NETSETUP_KINDMODEM); });
    driver.click("BACK");
    driver.run(NETSETUP_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
    EXPECT_EQ(readback().kind, NETSETUP_KINDMODEM);
    EXPECT_TRUE(connects.empty());
}

// The channel is stored as 0 to 99 and shown as 1 to 100. Left from 0 gives 99, shown as "Channel
// 100"; right from 99 gives 0 again, shown as "Channel 1".
TEST_F(NetSetupScreen, ChannelWrapsBothWaysAndIsShownOneHigher) {
    NetSetupStored s = defaults();
    s.kind = NETSETUP_KINDINTERNET;
    s.create = 1;
    stored(s);
    driver.then([] {
        EXPECT_TRUE(FEELEM_IsVisible(el("CHANNELGRP")));
        EXPECT_EQ(text("CHANNELTEXT"), "Channel 1");
    });
    driver.click("CHANNELLEFT");
    driver.then([] {
        EXPECT_EQ(NETSETUP_Settings()->stored.channel, 99);
        EXPECT_EQ(text("CHANNELTEXT"), "Channel 100");
    });
    driver.click("CHANNELRIGHT");
    driver.then([] {
        EXPECT_EQ(NETSETUP_Settings()->stored.channel, 0);
        EXPECT_EQ(text("CHANNELTEXT"), "Channel 1");
    });
    // Leaves on 99 and not on the 0 it began with, so the value read back can only come from the
    // screen's own save.
    driver.click("CHANNELLEFT");
    driver.click("BACK");
    driver.run(NETSETUP_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(readback().channel, 99);
}

TEST_F(NetSetupScreen, FailedConnectionShowsItsOverlayAndStays) {
    struct Row {
        int32_t kind, create, result;
        const char* overlay;
        int32_t title, subtitle;
    };
    // The title follows the kind: 577 for TCP, 578 for IPX, 579 for modem, 580 for Internet. The
    // subtitle needs the whole row: a TCP joiner gets 590 for results -1 and 0 but 591 for -2.
    const Row rows[] = {
        {NETSETUP_KINDTCP, 1, -1, "OVNORAS", 577, 591},
        {NETSETUP_KINDTCP, 1, -2, "OVTCPERR", 577, 591},
        {NETSETUP_KINDTCP, 0, -1, "OVNORAS", 577, 590},
        {NETSETUP_KINDTCP, 0, -2, "OVTCPERR", 577, 591},
        {NETSETUP_KINDTCP, 0, 0, "OVCONNERR", 577, 590},
        {NETSETUP_KINDIPX, 1, 0, "OVIPXERR", 578, 591},
        {NETSETUP_KINDMODEM, 1, 0, "OVCONNERR", 579, 591},
        {NETSETUP_KINDINTERNET, 1, -1, "OVNORAS", 580, 591},
        {NETSETUP_KINDINTERNET, 1, -2, "OVTCPERR", 580, 591},
        {NETSETUP_KINDINTERNET, 1, 0, "OVCONNERR", 580, 590},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.overlay) + " kind " + std::to_string(row.kind) + " result " +
                     std::to_string(row.result));
        NetSetupStored s = defaults();
        s.kind = row.kind;
        s.create = row.create;
        // Address and game name are filled for every row, so neither can be what keeps Forward
        // shut, whether the row creates or joins.
        std::strcpy(s.address, "10.0.255.1");
        std::strcpy(s.gamename, "Evening");
        stored(s);
        connects.clear();
        connectresult = row.result;
        screendriver::Driver d;
        // Set inside the queued step and checked after the run, so a step that was never reached
        // fails the test as well.
        bool seen = false;
        d.click("FORWARD");
        d.then([&] {
            const std::string ov = row.overlay;
            seen = FEELEM_IsVisible(el(row.overlay)) && shows((ov + "TITLE").c_str(), row.title) &&
                   shows((ov + "STITLE").c_str(), row.subtitle);
        });
        d.click((std::string(row.overlay) + "OK").c_str());
        d.then([&] { EXPECT_FALSE(FEELEM_IsVisible(el(row.overlay))); });
        d.click("BACK");
        d.run(NETSETUP_Screen);
        EXPECT_TRUE(d.done());
        EXPECT_TRUE(seen);
        EXPECT_EQ(connects, std::vector<int32_t>{row.kind});
        EXPECT_EQ(d.nextScreen(), SCREEN_MAINMENU);
        // A failed attempt must not leave the game marked as a network game.
        EXPECT_EQ(SETTINGS_Get()->netGame, 0);
    }
}

// For TCP the game type picks the next screen. For Internet both types go to the chat first, and
// only the flow tells them apart: FLOW_NETCHAT for 0, FLOW_NETCONTESTCHAT for 5.
TEST_F(NetSetupScreen, ConnectedGameGoesOnByKindAndGameType) {
    struct Row {
        int32_t kind, gametype, flow, next;
    };
    const Row rows[] = {
        {NETSETUP_KINDTCP, 0, FLOW_NETSETUP, SCREEN_NETPREGAME},
        {NETSETUP_KINDTCP, 5, FLOW_NETCONTEST, SCREEN_DERBYNET},
        {NETSETUP_KINDINTERNET, 0, FLOW_NETCHAT, SCREEN_NETCHAT},
        {NETSETUP_KINDINTERNET, 5, FLOW_NETCONTESTCHAT, SCREEN_NETCHAT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind * 10 + row.gametype);
        NetSetupStored s = defaults();
        s.kind = row.kind;
        // As the creator no host block is delivered, so the game type can only come from the
        // stored settings.
        s.create = 1;
        s.gametype = row.gametype;
        std::strcpy(s.gamename, "Evening");
        stored(s);
        connectresult = 1;
        // The row before left this at 1; cleared, the check below proves that this run set it.
        SETTINGS_Get()->netGame = 0;
        screendriver::Driver d;
        d.click("FORWARD");
        d.run(NETSETUP_Screen);
        EXPECT_TRUE(d.done());
        EXPECT_EQ(d.nextScreen(), row.next);
        EXPECT_EQ(SCREEN_runner.flow, row.flow);
        EXPECT_EQ(SETTINGS_Get()->netGame, 1);
        EXPECT_EQ(SETTINGS_Get()->gameMode, row.gametype);
        EXPECT_EQ(readback().gametype, row.gametype);
    }
}

// The loopback address is well formed but refused for joining, so Forward stays disabled and a
// click on it starts no connection. Once the text is a usable address the same button works.
TEST_F(NetSetupScreen, ForwardWaitsForAValidAddressAndThenConnects) {
    NetSetupStored s = defaults();
    s.kind = NETSETUP_KINDTCP;
    std::strcpy(s.address, "127.0.0.1");
    stored(s);
    connectresult = 1;
    hosttype = 5;
    driver.then([] { EXPECT_EQ(face("FORWARD"), 3); });
    driver.click("FORWARD");
    driver.then([] {
        EXPECT_TRUE(connects.empty());
        FE_SetText(NETSETUP_Slot("IPJOINADDRESS"), "10.0.255.1");
    });
    // Gives the screen time to check the new text before the button's face is read.
    driver.wait(2);
    driver.then([] { EXPECT_EQ(face("FORWARD"), 0); });
    driver.click("FORWARD");
    driver.run(NETSETUP_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(connects, std::vector<int32_t>{NETSETUP_KINDTCP});
    EXPECT_STREQ(readback().address, "10.0.255.1");
    // The host's derby comes with the connection.
    EXPECT_EQ(SETTINGS_Get()->gameMode, 5);
    EXPECT_EQ(driver.nextScreen(), SCREEN_DERBYNET);
}

// The Internet kind is chosen by its button only through the web check: "no" keeps the kind.
TEST_F(NetSetupScreen, InternetButtonAsksTheWebCheckAndNoKeepsTheKind) {
    NetSetupStored s = defaults();
    s.kind = NETSETUP_KINDTCP;
    stored(s);
    driver.click("QZVUZERENET");
    driver.then([] { EXPECT_TRUE(FEELEM_IsVisible(el("OVWEBCHECK"))); });
    driver.click("OVWEBCHECKNO");
    driver.then([] {
        EXPECT_FALSE(FEELEM_IsVisible(el("OVWEBCHECK")));
        EXPECT_EQ(NETSETUP_Settings()->stored.kind, NETSETUP_KINDTCP);
        // The TCP panel is still up, so refusing leaves the view unchanged along with the kind.
        EXPECT_TRUE(FEELEM_IsVisible(el("IPJOINGRP")));
    });
    driver.click("BACK");
    driver.run(NETSETUP_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(readback().kind, NETSETUP_KINDTCP);
}

// What the ending program left, said on its way out: the stored settings and the address the
// URL opener was given. Its own folder then goes.
std::string endingfolder;
// Runs as an exit handler in the child process of the death test, where its output is what the
// expectation matches. It is registered after endingfolder was constructed, so the string still
// exists when it runs. The fixture's TearDown is not reached on that way out, hence the removal
// here.
void sayWhatWasLeft() {
    std::ifstream in(endingfolder + "/inst/Data/netsave.bin", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    NetSetupStored s{};
    const int parsed = NETSETUP_ParseSettings(bytes.data(), bytes.size(), &s);
    std::fprintf(stderr, "stored %d kind %d channel %d\n", parsed, s.kind, s.channel);
    std::fprintf(stderr, "opened %s", urlopener::opened(endingfolder + "/bin").c_str());
    std::filesystem::remove_all(endingfolder);
}

// "Yes" stores the settings, has the URL opener show page 0 and ends the program.
TEST_F(NetSetupScreen, WebCheckYesStoresOpensPageZeroThroughTheOpenerAndEnds) {
    NetSetupStored s = defaults();
    s.kind = NETSETUP_KINDTCP;
    s.channel = 41;
    stored(s);
    // In this style the child starts the test program anew and runs this test from the top, so it
    // has its own folder and its own stored file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The program must end inside run(). If the screen returned instead, _Exit(2) would give the
    // wrong status and skip the exit handler, so both the code and the text would fail to match.
    // The changed PATH lets the test's opener be found first and touches only the child.
    EXPECT_EXIT(
        {
            ASSERT_TRUE(urlopener::install(dir_.file("bin")));
            setenv("PATH", urlopener::path_first(dir_.file("bin")).c_str(), 1);
            endingfolder = dir_.path();
            std::atexit(sayWhatWasLeft);
            screendriver::Driver d;
            d.click("QZVUZERENET");
            d.click("OVWEBCHECKYES");
            d.run(NETSETUP_Screen);
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(0),
        "stored 1 kind 0 channel 41\nopened " + std::string(APP_WebPages[0]) + "\n");
}

TEST(NetSetupBook, TwentyEntriesAtMostNewestFirstAndDeletingTheLastLeavesNoSelection) {
    // The second argument of NETSETUP_StoreBookEntry is 1 to add an entry and 0 to change the
    // selected one; a refused entry returns 0.
    NetSetupSettings s;
    NETSETUP_Defaults(&s);
    s.stored.kind = NETSETUP_KINDTCP;
    for (int i = 0; i < NETSETUP_BOOKMAX; ++i)
        ASSERT_EQ(NETSETUP_StoreBookEntry(&s, 1, ("Peer " + std::to_string(i)).c_str(), "10.0.0.1"), 1);
    // The book is full at 20, so this is refused and leaves the entries as they were: "Peer 19",
    // added last, is still in front.
    EXPECT_EQ(NETSETUP_StoreBookEntry(&s, 1, "One more", "10.0.0.2"), 0);
    EXPECT_EQ(s.stored.addresscount, 20);
    EXPECT_STREQ(s.stored.addressbook[0].name, "Peer 19");
    EXPECT_STREQ(s.stored.addressbook[19].name, "Peer 0");
    EXPECT_EQ(s.bookselection, 0);
    // An address is checked and kept in its plain form.
    EXPECT_EQ(NETSETUP_StoreBookEntry(&s, 0, "Edited", "127.0.0.1"), 0);
    ASSERT_EQ(NETSETUP_StoreBookEntry(&s, 0, "Edited", "010.001.2.3"), 1);
    EXPECT_STREQ(s.stored.addressbook[0].number, "10.1.2.3");
    EXPECT_EQ(NETSETUP_StoreBookEntry(&s, 0, "", "10.1.2.3"), 0);
    // The modem's book takes any number and is a book of its own.
    s.stored.kind = NETSETUP_KINDMODEM;
    ASSERT_EQ(NETSETUP_StoreBookEntry(&s, 1, "Home", "555-0100, 9"), 1);
    EXPECT_EQ(s.stored.phonecount, 1);
    // The kind picks the book that store and delete work on, so it goes back to TCP before
    // deleting.
    s.stored.kind = NETSETUP_KINDTCP;
    // Index 19 is the last of 20. After the delete the last index is 18, so the selection moves
    // down with it instead of pointing past the end.
    s.bookselection = 19;
    NETSETUP_DeleteBookEntry(&s);
    EXPECT_EQ(s.stored.addresscount, 19);
    EXPECT_EQ(s.bookselection, 18);
    while (s.stored.addresscount > 0) NETSETUP_DeleteBookEntry(&s);
    EXPECT_EQ(s.bookselection, -1);
}

}  // namespace
