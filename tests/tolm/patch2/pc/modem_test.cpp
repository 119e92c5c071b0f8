// AT commands, result codes and the AT-modem device.
#include "tolm/patch2/pc/modem.h"

#include "tests/tolm/patch2/pc/portfixture.h"
#include "tolm/cmn/systask.h"
#include "tolm/patch2/cmn/pktframe.h"

namespace {

using namespace portfixture;

// A plain line on port 0: the test speaks for the modem.
class Results : public Ports {
  protected:
    // Port 0 must be open before the rig's clock starts to move bytes and time.
    void SetUp() override {
        Ports::SetUp();
        rig->line(0);
        ASSERT_EQ(SERIAL_open(0), 1);
        rig->runclock();
    }
    // The answer is sent before the read starts, and the limit of 25 keeps a text without a result
    // from holding up the test.
    int resultof(const std::string& said) {
        rig->send(0, said);
        return AT_result(0, 25);
    }
    // Lets what is still on its way arrive, then drops it.
    void settle() {
        // A purge drops only what has already arrived. Without the wait, the tail of one answer
        // would turn up in the next case.
        ASSERT_TRUE(eventually([&] { return rig->quiet(); }));
        SERIAL_purgein(0);
    }
};

TEST_F(Results, VerbalFormsMatchTheLongestRowFirst) {
    struct Case {
        const char* said;
        int code;
        const char* text;
    };
    // "CONNECT 9600/ARQ" also begins with the row "CONNECT", code 1, so trying short rows first
    // would lose the speed and the 17. The text before the result line is passed over.
    for (const Case& c : {
             Case{"\r\nNO DIAL TONE\r\n", 6, "NO DIAL TONE"},
             Case{"\r\nNO DIALTONE\r\n", 6, "NO DIALTONE"},
             Case{"\r\nCONNECT 9600/ARQ\r\n", 17, "CONNECT 9600/ARQ"},
             Case{"\r\nCONNECT 14400/ARQ/HST\r\n", 36, "CONNECT 14400/ARQ/HST"},
             Case{"\r\nCONNECT\r\n", 1, "CONNECT"},
             Case{"noise\r\nBUSY\r\n", 7, "BUSY"},
             Case{"\r\nRING\r\n", 2, "RING"},
         }) {
        EXPECT_EQ(resultof(c.said), c.code) << c.said;
        EXPECT_STREQ(AT_lastresult(), c.text);
        settle();
    }
}

TEST_F(Results, SilenceAndLongChatterTimeOut) {
    EXPECT_EQ(AT_result(0, 25), AT_TIMEDOUT);
    // The valid OK at the end doesn't help: the 60 letters before it have already used up the
    // characters allowed.
    EXPECT_EQ(resultof(std::string(60, 'z') + "\r\nOK\r\n"), AT_TIMEDOUT);  // over 41 characters
    settle();
    EXPECT_EQ(resultof("\r\nCONNECT 96"), AT_TIMEDOUT);  // the line never ends
}

// Numeric mode stays on once a numeric form matched, so these run in order.
TEST_F(Results, NumericCodesAndBareDigits) {
    EXPECT_EQ(resultof("\r13\r"), 13);
    EXPECT_STREQ(AT_lastresult(), "CONNECT 9600");
    // The fallback gives a code but no text of its own, so the last result still reads as it did
    // after 13.
    EXPECT_EQ(resultof("\r12\r"), 1);  // not in the table: ten or more is a connection
    EXPECT_STREQ(AT_lastresult(), "CONNECT 9600");
    // One digit is enough, even with other letters around it and no line end.
    EXPECT_EQ(resultof("x9y"), 9);
    // Twenty nines would overflow an int. The sum stops at its limit instead, stays above ten and
    // so counts as a connection.
    EXPECT_EQ(resultof("\r99999999999999999999\r"), 1);  // adds up saturating
}

TEST_F(Results, WaitConnectSortsTheCodes) {
    struct Case {
        const char* said;
        int result;
    };
    // 0 means nothing decisive yet, which covers silence, OK and RING, and 4 means that the call
    // failed. A connection gives 1, 5 or 10, depending on the speed named.
    for (const Case& c :
         {Case{"", 0}, Case{"\r\nOK\r\n", 0}, Case{"\r\nRING\r\n", 0}, Case{"\r\nCONNECT\r\n", 1},
          Case{"\r\nCONNECT 1200\r\n", 5}, Case{"\r\nCONNECT 2400\r\n", 10}, Case{"\r\nNO CARRIER\r\n", 4},
          Case{"\r\nNO DIAL TONE\r\n", 4}, Case{"\r\nBUSY\r\n", 4}}) {
        rig->send(0, c.said);
        EXPECT_EQ(AT_waitconnect(0), c.result) << c.said;
        settle();
    }
}

TEST_F(Results, ALongCommandIsRefusedUnsent) {
    EXPECT_EQ(AT_send(0, std::string(50, 'A').c_str(), 1), 0);
    // Three letters of prefix, one for the tone and 46 digits make 50. The longest command
    // accepted is 49, as the echo test below shows.
    EXPECT_EQ(AT_dial(0, std::string(46, '5').c_str(), "ATD", 1), 0);  // 50 with the prefix and tone
    EXPECT_EQ(rig->take(0), "ATH0\r");                                 // only the dial's hang-up went out
    // The result tells whether the echo came back, not whether the command left: it is 0 here,
    // though the port did carry the text.
    EXPECT_EQ(AT_send(0, "ATM0", 0), 0);                               // nothing echoes on a plain line
    EXPECT_EQ(rig->take(0), "ATM0\r");
}

// A scripted modem behind port 0.
class Modems : public Ports {
  protected:
    void withmodem(const serialrig::Modem& script = {}) {
        rig->modem(0, script);
        ASSERT_EQ(SERIAL_open(0), 1);
        rig->runclock();
    }
};

TEST_F(Modems, EchoedCommandsAndTheirResults) {
    withmodem();
    // Two letters and 47 more make 49, the longest command that still goes out.
    EXPECT_EQ(AT_send(0, ("AT" + std::string(47, 'L')).c_str(), 1), 1);
    EXPECT_EQ(AT_result(0, 200), 0);
    EXPECT_EQ(AT_present(0), 1);
    EXPECT_EQ(AT_reset(0), 0);
    EXPECT_EQ(AT_speakeroff(0), 0);
    EXPECT_EQ(AT_hangup(0), 0);
    const std::vector<std::string> commands = rig->commands(0);
    // The size is checked first because stepping four back from the end of a shorter list would be
    // undefined. The reset accounts for the first two of the four commands.
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(commands.end() - 4, commands.end()),
              (std::vector<std::string>{"ATZS7=60S11=55", "ATE1Q0X4", "ATM0", "ATH0"}));
}

TEST_F(Modems, ACommandThatIsNotEchoedFailsTheInit) {
    serialrig::Modem quiet;
    quiet.echo = false;
    withmodem(quiet);
    // The init needs the echo, so a modem that stays silent on it fails with -2.
    EXPECT_EQ(AT_init(0, "AT"), -2);
}

TEST_F(Modems, NoDialToneEndsTheDialAsAFailure) {
    for (const char* text : {"NO DIAL TONE", "NO DIALTONE"}) {
        serialrig::Modem script;
        script.dialresult = text;
        // Each round gets a new rig, so the commands of the first call can't satisfy the search in
        // the second.
        rig = std::make_unique<serialrig::Rig>();
        withmodem(script);
        SERIAL_close(0);  // the open takes the line itself
        area(0).port = 0;
        area(0).number = "5551234";
        area(0).tone = 1;
        renewbudget();
        EXPECT_EQ(CONN_openmodem(&owners[0].conn, 128, 7), 0) << text;
        EXPECT_STREQ(AT_callresult(), text);
        // A failed open gives the port back, so the caller has nothing to close.
        EXPECT_EQ(SERIAL_isopen(0), 0);
        const std::vector<std::string> commands = rig->commands(0);
        EXPECT_NE(std::find(commands.begin(), commands.end(), "ATDT5551234"), commands.end()) << text;
        EXPECT_EQ(commands.back(), "ATE1Q0X4");  // reset after the failed call
    }
}

std::atomic<int> refusing{0};
// A negative return from a sync task cancels the wait that is running it; with the flag at 0 the
// task has no effect.
int32_t refusingtask(int32_t, int32_t) { return refusing.load() ? -1 : 0; }

TEST_F(Modems, AfterACancelledWaitEveryCommandFailsUntilTheNextOpen) {
    withmodem();
    refusing = 1;
    SYNCTASK_add(refusingtask, 0, 0);
    EXPECT_EQ(AT_send(0, "AT", 0), 0);
    EXPECT_EQ(AT_cancelled(), 1);
    // The task is gone before the next command, so the failures that follow come from the
    // remembered cancel alone.
    refusing = 0;
    SYNCTASK_remove(refusingtask);
    EXPECT_EQ(AT_send(0, "AT", 0), 0);
    EXPECT_EQ(AT_result(0, 25), AT_CANCELLED);
    EXPECT_EQ(AT_init(0, "AT"), -3);
    EXPECT_EQ(AT_present(0), 0);
    // Not even the first command reached the modem.
    EXPECT_TRUE(rig->commands(0).empty());

    SERIAL_close(0);
    area(0).port = 0;
    area(0).number = "5551234";  // nobody is on the exchange: the dial finds no carrier
    renewbudget();
    EXPECT_EQ(CONN_openmodem(&owners[0].conn, 128, 7), 0);
    // The new open cleared the cancel, and the call result below shows that its commands really
    // got through to the dial.
    EXPECT_EQ(AT_cancelled(), 0);
    EXPECT_STREQ(AT_callresult(), "NO CARRIER");
}

class Call : public Ports {};

TEST_F(Call, ADialThroughTheModemsConnectsCarriesPacketsAndHangsUp) {
    rig->modem(0);
    rig->modem(1);
    // Joins the two modems, so that a dial on port 0 rings at port 1.
    rig->exchange(0, 1);
    area(0).port = 0;
    area(0).number = "5551234";
    area(0).tone = 1;
    area(0).speaker = 1;
    area(0).init[1] = "ATL0";
    // With no number set this side doesn't dial; it waits, and "ATS0=1" is among its commands.
    area(1).port = 1;
    rig->runclock();
    const auto [ra, rb] = openboth(CONN_openmodem);
    ASSERT_EQ(ra, 1);
    ASSERT_EQ(rb, 1);
    EXPECT_EQ(owners[0].conn.linkkind, CONN_LINKMODEM);
    EXPECT_EQ(owners[0].conn.protocol, &PKT_reliable);
    EXPECT_EQ(owners[0].conn.resendinterval, 100 / 4);
    EXPECT_TRUE(rig->indata(0));
    EXPECT_TRUE(carry(40));

    // The close returns before the line is down. The hang-up still needs the sync tasks, so the
    // test runs them until the port closes, with a limit so that a stuck hang-up fails the check
    // rather than hanging the test.
    EXPECT_EQ(CONN_close(&owners[0].conn), 1);
    // The hang-up runs from the sync tasks once the escape's guard times have passed.
    for (int i = 0; i < 2000 && SERIAL_isopen(0); ++i) TIMER_waittasks(1);
    EXPECT_EQ(SERIAL_isopen(0), 0);
    const std::vector<std::string> dialler = rig->commands(0);
    ASSERT_GE(dialler.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(dialler.end() - 4, dialler.end()),
              (std::vector<std::string>{"AT", "ATH0", "ATZS7=60S11=55", "ATE1Q0X4"}));
    // These belong to the setup before the dial, so they are looked for anywhere in the list and
    // not in its last four entries.
    EXPECT_NE(std::find(dialler.begin(), dialler.end(), "ATL0"), dialler.end());
    EXPECT_NE(std::find(dialler.begin(), dialler.end(), "ATM0"), dialler.end());
    const std::vector<std::string> answerer = rig->commands(1);
    EXPECT_NE(std::find(answerer.begin(), answerer.end(), "ATS0=1"), answerer.end());
    // The answering side must notice the lost line by itself before it is closed. Its own hang-up
    // then needs the sync tasks in the same way.
    EXPECT_TRUE(eventually([&] { return owners[1].lost.load() == 1; }));
    CONN_close(&owners[1].conn);
    for (int i = 0; i < 2000 && SERIAL_isopen(1); ++i) TIMER_waittasks(1);
}

}  // namespace
