// Telephony modems: the modem list, the message thread's call outcomes and the device.
#include "tolm/patch2/pc/tapipkt.h"

#include <functional>

#include "platform/serial/serial.h"
#include "platform/tapi/tapi.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/tapiprovider.h"
#include "tests/tolm/patch2/pc/portfixture.h"
#include "tolm/patch2/cmn/pktframe.h"

namespace {

using namespace portfixture;

// The calls report failure in a negative int32_t, compared here as unsigned. The list is forgotten
// first so that the count comes from the missing provider and not from an earlier test.
TEST(TapiLines, WithoutAProviderEveryCallIsUnavailableAndTheListIsEmpty) {
    tapi::install(nullptr);
    TAPI_forgetmodems();
    uint32_t word = 0;
    int handle = 0;
    char text[8];
    tapi::DevCaps caps{};
    tapi::LineStatus status{};
    uint8_t config[8];
    const std::vector<std::function<int32_t()>> calls = {
        [] { return tapi::answer(1); },
        [] { return tapi::close(1); },
        [] { return tapi::deallocatecall(1); },
        [] { return tapi::drop(1); },
        [&] { return tapi::getdevcaps(1, 0, tapi::kVersion14, &caps); },
        [&] { return tapi::getdevconfig(0, config, &word); },
        [&] { return tapi::getid(1, 0, "comm/datamodem", &handle); },
        [&] { return tapi::getlinedevstatus(1, &status); },
        [&] { return tapi::initialize(&word, nullptr, &word); },
        [&] { return tapi::makecall(1, &word, "1", 0, nullptr); },
        [&] { return tapi::negotiateapiversion(1, 0, 1, 1, &word); },
        [&] { return tapi::open(1, 0, &word, 1, 0, 0, 0); },
        [&] { return tapi::setdevconfig(0, config, 8); },
        [] { return tapi::setstatusmessages(1, 0, 0); },
        [] { return tapi::shutdown(1); },
        [&] { return tapi::translateaddress(1, 0, "1", text, &word); },
    };
    ASSERT_EQ(calls.size(), 16u);
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(uint32_t(calls[i]()), 0x80000049u) << i;
    EXPECT_EQ(TAPI_modemcount(), 0);
    EXPECT_EQ(TAPI_getmodem(0), nullptr);
}

class Telephony : public Ports {
  protected:
    void SetUp() override {
        Ports::SetUp();
        TAPI_forgetmodems();
    }
    // Connections close while the provider and the rig still stand, because a call's line handle
    // comes from the one and its pseudo-terminal from the other.
    void TearDown() override {
        CONN_close(&owners[0].conn);
        CONN_close(&owners[1].conn);
        tapiprovider::uninstall();
        TAPI_forgetmodems();
        Ports::TearDown();
    }
    void install(tapiprovider::Outcome outcome) {
        tapiprovider::Script script;
        script.outcome = outcome;
        // Opened only when the provider is asked for the line, so a test may set up port 0 on the
        // rig after this install.
        script.handle = [] { return serialport::open(0); };
        tapiprovider::install(script);
    }
};

TEST_F(Telephony, TheListHoldsTheDataModemsThatOpen) {
    rig->runclock();
    tapiprovider::Script script;
    script.lines = {{"Voice Only", false}, {"Kitchen Modem"}, {"Locked Modem", true, false}, {"Attic Modem"}};
    tapiprovider::install(script);
    TAPI_forgetmodems();
    ASSERT_EQ(TAPI_modemcount(), 2);
    EXPECT_STREQ(TAPI_getmodem(0)->name, "Kitchen Modem");
    EXPECT_EQ(TAPI_getmodem(0)->device, 1u);
    EXPECT_EQ(TAPI_getmodem(1)->device, 3u);
    EXPECT_EQ(TAPI_getmodem(2), nullptr);
    {
        abortrecorder::Scope scope;
        // Index 2 is one past the end of the two-entry list; the recorder catches the abort's
        // message.
        TAPI_selectmodem(2);
        EXPECT_EQ(abortrecorder::text, "TapiSelectModem - invalid modem selected\n");
    }
}

TEST_F(Telephony, WithoutAProviderTheOpenFailsOnTheModemIndex) {
    tapi::install(nullptr);
    rig->runclock();
    // With no provider the list is empty, so no modem index is valid and the open ends without a
    // connection.
    EXPECT_EQ(CONN_opentapi(&owners[0].conn, 128, 7), 0);
    EXPECT_EQ(uint32_t(TAPI_status()), 0x80000002u);
    EXPECT_EQ(area(0).connected, 0);
}

TEST_F(Telephony, ADialConnectsAndCarriesPacketsToACable) {
    install(tapiprovider::Outcome::connect);
    rig->cable(0, 1);
    area(0).number = "5551234";
    area(1).port = 1;
    area(1).databits = 3;
    rig->runclock();
    int32_t serial = 0;
    // The dialled open returns only once the packet protocol hears its peer, so the cable end has
    // to open at the same time.
    std::thread far([&] { serial = CONN_openserial(&owners[1].conn, 128, 7); });
    const int32_t dialled = CONN_opentapi(&owners[0].conn, 128, 7);
    far.join();
    ASSERT_EQ(dialled, 1);
    ASSERT_EQ(serial, 1);
    EXPECT_EQ(TAPI_status(), TAPI_CONNECTED);
    EXPECT_EQ(area(0).port, 15);  // the call's line became the highest free port
    EXPECT_EQ(owners[0].conn.linkkind, CONN_LINKTAPI);
    EXPECT_EQ(owners[0].conn.protocol, &PKT_reliable);
    EXPECT_TRUE(carry(40));

    // A snapshot from before the close; the drop count further down needs a new one.
    const tapiprovider::Seen seen = tapiprovider::seen();
    EXPECT_EQ(seen.dialled, (std::vector<std::string>{"5551234"}));
    // The list's trial opening, then the two openings of the call.
    EXPECT_EQ(seen.privileges, (std::vector<uint32_t>{tapi::kNoPrivilege, tapi::kOwner, tapi::kNoPrivilege}));
    EXPECT_EQ(seen.options & 7, 0);  // no compression or error control on a game link
    EXPECT_EQ(seen.paramflags, 1u);
    EXPECT_EQ(seen.dialtonewait, 3000u);

    EXPECT_EQ(CONN_close(&owners[0].conn), 1);
    EXPECT_EQ(SERIAL_isopen(15), 0);
    EXPECT_EQ(tapiprovider::seen().drops, 1);
    char text[64];
    TAPI_resulttext(text, sizeof text);
    EXPECT_STREQ(text, "Hangup - lineDrop processed\n");
}

// The call existed before it turned out busy, so it is dropped once, and the connection ends with
// port -1 and on no list.
TEST_F(Telephony, ABusyLineEndsTheOpenClosed) {
    install(tapiprovider::Outcome::busy);
    rig->line(0);
    area(0).number = "5550000";
    rig->runclock();
    EXPECT_EQ(CONN_opentapi(&owners[0].conn, 128, 7), 0);
    EXPECT_EQ(TAPI_status(), TAPI_BUSY);
    EXPECT_EQ(area(0).connected, 0);
    EXPECT_EQ(area(0).port, -1);
    EXPECT_EQ(CONN_whichlist(&owners[0].conn), 0);
    EXPECT_EQ(tapiprovider::seen().drops, 1);
}

// The abort check is a plain function pointer with no room for a deadline, so the deadline is a
// global.
std::atomic<uint32_t> answerdeadline{0};
int answeruntil(CONN*) { return TIMER_ticks() >= answerdeadline.load() ? 1 : 0; }

// No number is set, so the open waits for a call and makes none: both openings after the list's
// trial one ask for owner privilege.
TEST_F(Telephony, AnsweringWaitsAsLongAsTheAbortCheckAllows) {
    install(tapiprovider::Outcome::unanswered);
    rig->runclock();
    const uint32_t start = TIMER_ticks();
    // 700 ticks are seven virtual seconds, far less than the fixture's usual budget, which the
    // replaced abort check does not consult.
    answerdeadline = start + 700;
    owners[0].conn.abortcheck = answeruntil;
    EXPECT_EQ(CONN_opentapi(&owners[0].conn, 128, 7), 0);
    EXPECT_GE(TIMER_ticks() - start, 700u);
    const tapiprovider::Seen seen = tapiprovider::seen();
    EXPECT_EQ(seen.makecalls, 0);
    EXPECT_EQ(seen.privileges, (std::vector<uint32_t>{tapi::kNoPrivilege, tapi::kOwner, tapi::kOwner}));
    EXPECT_EQ(TAPI_status(), TAPI_SETTINGUP);
}

TEST_F(Telephony, AnsweringTakesAnOfferedCall) {
    install(tapiprovider::Outcome::unanswered);
    rig->line(0);
    rig->runclock();
    std::thread caller([] {
        // Rings only after the trial opening and both openings for the call, with the status at
        // setting up, so that the offer finds the open waiting.
        eventually(
            [] { return tapiprovider::seen().privileges.size() == 3 && TAPI_status() == TAPI_SETTINGUP; });
        tapiprovider::ringin();
    });
    // Cuts the budget from 100000 ticks to 3000, since this open is meant to run until the abort
    // check ends it.
    giveupat = TIMER_ticks() + 3000;
    // The far end stays silent, so the packet protocol's wait gives up; the call did connect.
    EXPECT_EQ(CONN_opentapi(&owners[0].conn, 128, 7), 0);
    caller.join();
    EXPECT_EQ(tapiprovider::seen().answers, 1);
    EXPECT_EQ(tapiprovider::seen().drops, 1);
    EXPECT_EQ(SERIAL_isopen(15), 0);
}

}  // namespace
