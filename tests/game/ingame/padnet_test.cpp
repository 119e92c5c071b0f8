/*
 * Two machines, a host and a client, run in one process and must read identical pad inputs tick
 * for tick. Their globals are swapped in by use(), so a call acts on whichever machine was made
 * active last. Input goes in through keys and aim outputs, PAD_NetTick exchanges it as frames over
 * a link that moves when pumped, and PAD_ReadAll hands it back through the slots. The tests
 * compare what both sides read, then check buffering limits, holds, lost frames, failure and the
 * start handshake. Where a call waits, a sync task moves the clock.
 */
#include "game/ingame/padnet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/ingame/pad.h"
#include "game/netplay/netplay.h"
#include "tests/game/ingame/pad_fixture.h"
#include "tests/support/loopchannel.h"
#include "tests/support/padmachine.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"

namespace {

using namespace padtest;

constexpr int32_t kKeyboard = 0, kMouse = 4;

// Moves the tick count and the sync tasks' clock on, so that a task runs again at the
// next pass of a wait. The runner makes one pass a tick and nothing else moves its clock
// here, so a task that drives a wait must also be added in a fresh tick: a pass made
// earlier in the same tick would leave the wait spinning with the task never run.
void nextTick(uint32_t n) {
    TIMER_setticks(TIMER_ticks() + n);
    TIMER_syncticks.fetch_add(n);
}

TEST(InputFrame, TravelsLittleEndianFieldByField) {
    const NetInputFrame f = {0x01020304, 0xA1B2, 1024, 0xFFFF, 1, 0};
    uint8_t bytes[12];
    PAD_EncodeInputFrame(f, bytes);
    // The frame number takes four bytes, the next three fields two each and the two flags one
    // each, 12 in all. The direction 1024 is 0x0400 and so travels as 00 04.
    const uint8_t expected[12] = {0x04, 0x03, 0x02, 0x01, 0xB2, 0xA1, 0x00, 0x04, 0xFF, 0xFF, 0x01, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 12), std::vector<uint8_t>(expected, expected + 12));
    const NetInputFrame back = PAD_DecodeInputFrame(bytes);
    EXPECT_EQ(back.frame, f.frame);
    EXPECT_EQ(back.buttons, f.buttons);
    EXPECT_EQ(back.direction, f.direction);
    EXPECT_EQ(back.mouse, f.mouse);
    EXPECT_EQ(back.acknowledge, 1);
    EXPECT_EQ(back.hold, 0);
    // Four 0xFF bytes must come back as -1, so the frame number is signed. The eight bytes not
    // listed are zero.
    const uint8_t negative[12] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(PAD_DecodeInputFrame(negative).frame, -1);
}

using Machine = PadMachine;

// What one game tick showed on the two slots in use. The defaulted equality compares the five
// fields together, so a single assertion can match one machine's tick against the other's.
struct Tick {
    uint16_t held0, held3;
    int32_t direction0, direction3, mouse3;
    bool operator==(const Tick&) const = default;
};

// A host whose player drives slot 0 with the keyboard and a client whose player drives its
// slot 1 with the mouse, after the start exchange: both see the host on slot 0 and the
// client on slot 3. The link between them is pumped by hand.
class Lockstep : public PadWorld {
  protected:
    // Some tests call SetUp again in a loop, on top of the framework's own call. The link is
    // dropped first because it was built on the machines' sessions, and active is cleared so that
    // the next switch starts with no machine loaded.
    void SetUp() override {
        link.reset();
        active = nullptr;
        PadWorld::SetUp();
        SETTINGS_block.netGame = 1;
        MATCH_state.networkGame = 1;
        MATCH_state.flowState = 6;
        *host.image = *client.image = MATCH_state;
        prepare(host, 1);
        MATCH_state.padSides[0] = 0;
        MATCH_state.padSides[3] = 1;
        PAD_NetRegisterPad(0);
        PAD_SetDeviceType(3, kMouse);
        uint32_t inUse[8] = {1, 0, 0, 1, 0, 0, 0, 0};
        PAD_ApplyNetSlotConfig(inUse);
        PAD_ResetSlots();

        prepare(client, 0);
        // The client begins with its own pad on slot 1 and the peer on slot 3.
        // PAD_ApplyNetSetup(0), given the host's pad 0, moves the peer to slot 0 and the client's
        // pad to slot 3, device types included, so both machines number the players alike.
        MATCH_state.padSides[1] = 1;
        MATCH_state.padSides[3] = 0;
        PAD_NetRegisterPad(1);
        PAD_SetDeviceType(3, kKeyboard);
        PAD_ApplyNetSetup(0);
        PAD_ApplyNetSlotConfig(inUse);
        PAD_ResetSlots();
        link = std::make_unique<LoopChannel>(*host.session, *client.session);
    }

    void TearDown() override {
        link.reset();
        active = nullptr;
        NETPLAY_SetCurrentMachine(nullptr);
        PadWorld::TearDown();
    }

    // A machine with a fresh link area and lockstep record and the devices' own types.
    void prepare(Machine& m, int hostFlag) {
        use(m);
        NETPLAY_Init();
        PAD_NetResetRings();
        PAD_SetNetHost(hostFlag);
        PAD_ApplyDeviceTypes();
    }

    void use(Machine& m) { switch_machine(active, m); }

    void mode(int32_t commMode) {
        for (Machine* m : {&host, &client}) {
            use(*m);
            PAD_SetNetCommMode(commMode);
            PAD_NetInputOn();
            m->record.step = 100;  // one exchange a tick
        }
    }

    void exchange(Machine& m) {
        use(m);
        PAD_NetTick();
    }

    // Both machines tick before the link moves, so a frame sent in one round reaches the peer's
    // tick in the next round at the earliest.
    void round() {
        exchange(host);
        exchange(client);
        link->pump();
    }

    // The machine reads every game tick its inputs allow.
    void play(Machine& m, std::vector<Tick>& trace) {
        use(m);
        // One network frame covers three game ticks. The three reads use it up before readiness is
        // asked again.
        while (PAD_NetFrameReady())
            for (int t = 0; t < 3; ++t) {
                PAD_ReadAll();
                const PadSlot& h = slot(0);
                const PadSlot& c = slot(3);
                trace.push_back({h.held, c.held, h.direction, c.direction, c.mouseValue});
            }
    }

    // Rounds in which both machines read all they can, into their traces.
    void rounds(int n, std::vector<Tick>& seenByHost, std::vector<Tick>& seenByClient) {
        for (int r = 0; r < n; ++r) {
            round();
            play(host, seenByHost);
            play(client, seenByClient);
        }
    }

    // The host's keys and the client's mouse change with the round.
    static void input(int r) {
        // The periods differ so that the combinations keep changing. In round 8 the S key is down
        // (8 / 3 is 2, even), Right is up (8 % 5 is 3), the mouse button 0x8000 is set (8 % 4 is
        // 0), the direction is 512 (8 % 7 is 1) and the mouse value is -1.
        key(kS, (r / 3) % 2 == 0);
        key(kRight, r % 5 < 2);
        AimOutputs out = {1, 0, static_cast<uint16_t>(r % 4 == 0 ? 0x8000 : 0), r % 7 < 3 ? 512 : 1024};
        out.value = r % 3 == 0 ? 2 : -1;
        AIM_SetOutputs(out);
    }

    Machine host, client;
    Machine* active = nullptr;
    std::unique_ptr<LoopChannel> link;
};

TEST_F(Lockstep, ClientOnSlotOnePlaysAsSlotThreeAndComesBack) {
    use(client);
    EXPECT_EQ(MATCH_state.padSides[3], 1);
    EXPECT_EQ(MATCH_state.padSides[0], 0);
    // A side of 2 means that the slot has no pad. Slot 1 is empty now because the client's pad
    // moved to slot 3.
    EXPECT_EQ(MATCH_state.padSides[1], 2);
    EXPECT_EQ(PAD_GetDeviceType(3), kMouse);
    EXPECT_EQ(PAD_GetDeviceType(0), kKeyboard);
    EXPECT_EQ(PAD_NetInputSource(3), 0);
    EXPECT_EQ(PAD_NetInputSource(0), 0);
    EXPECT_EQ(PAD_NetInputSource(1), -1);
    EXPECT_TRUE(PAD_IsLocal(3));
    EXPECT_FALSE(PAD_IsLocal(0));
    EXPECT_EQ(PAD_GetConfigNibble(3), 1);
    // Leaving network play undoes the move: the client's pad and its mouse type return to slot 1,
    // the peer's slot is emptied, and no slot keeps a network source (-1).
    PAD_RestoreNetSides();
    EXPECT_EQ(MATCH_state.padSides[1], 1);
    for (int n : {0, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(MATCH_state.padSides[n], 2) << n;
    EXPECT_EQ(PAD_GetDeviceType(1), kMouse);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(PAD_NetInputSource(n), -1) << n;

    use(host);
    EXPECT_EQ(PAD_NetInputSource(0), 0);
    EXPECT_EQ(PAD_NetInputSource(3), 0);
    EXPECT_EQ(PAD_NetInputSource(1), -1);
    PAD_RestoreNetSides();
    EXPECT_EQ(MATCH_state.padSides[0], 0);
    EXPECT_EQ(MATCH_state.padSides[3], 2);
}

TEST_F(Lockstep, AHostPadOutsideTheSlotsCountsAsNone) {
    // The values lie just past the last slot, far past it and below zero. The sides are written
    // again for each value because the setup call moves them. The client still lands on slot 3,
    // and no slot is given to the host.
    for (int32_t pad : {8, 200, -7}) {
        use(client);
        MATCH_state.padSides[1] = 1;
        MATCH_state.padSides[3] = 0;
        PAD_ApplyNetSetup(pad);
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(MATCH_state.padSides[n], n == 3 ? 1 : 2) << pad << " slot " << n;
    }
}

TEST_F(Lockstep, BothMachinesReadTheSameMasksInEveryMode) {
    for (int32_t commMode : {0, 1, 2}) {
        SCOPED_TRACE(commMode);
        SetUp();
        mode(commMode);
        // With a delay the two machines may have read different amounts at a given moment. That is
        // allowed, so the traces are compared by tick index up to the shorter one.
        link->setDelay(2);
        std::vector<Tick> seenByHost, seenByClient;
        for (int r = 0; r < 120; ++r) {
            input(r);
            round();
            play(host, seenByHost);
            play(client, seenByClient);
        }
        const size_t n = std::min(seenByHost.size(), seenByClient.size());
        // 150 ticks are 50 network frames, so the 120 rounds must have made real progress for the
        // comparison to count.
        ASSERT_GE(n, 150u);
        int pressedHost = 0, pressedClient = 0;
        for (size_t t = 0; t < n; ++t) {
            ASSERT_EQ(seenByHost[t], seenByClient[t]) << "tick " << t;
            // Two traces of untouched pads would also be equal. Counting presses on both slots
            // shows that each player's input really travelled.
            pressedHost += seenByHost[t].held0 & 0x4000 ? 1 : 0;
            pressedClient += seenByHost[t].held3 & 0x8000 ? 1 : 0;
        }
        EXPECT_GT(pressedHost, 0);
        EXPECT_GT(pressedClient, 0);
        TearDown();
    }
}

TEST_F(Lockstep, WithoutALocalPadNeutralFramesStillGoOut) {
    mode(0);
    use(host);
    PAD_ClearLocalPad();
    // The key is held down, yet it must not reach the peer: with no local pad the host sends
    // frames with no buttons, direction 1024 and mouse value -1.
    key(kS, true);
    std::vector<Tick> seen;
    for (int r = 0; r < 20; ++r) {
        round();
        play(client, seen);
    }
    ASSERT_GE(seen.size(), 30u);
    for (const Tick& t : seen) {
        EXPECT_EQ(t.held0, 0);
        EXPECT_EQ(t.direction0, 1024);
    }
    use(client);
    EXPECT_EQ(slot(0).mouseValue, -1);
}

TEST_F(Lockstep, ThirtyBufferedFramesStopReceivingUntilPlayCatchesUp) {
    mode(0);
    std::vector<Tick> seen;
    // Only the host reads here. The client goes on exchanging but uses up none of its ready
    // frames, so its buffer fills and has to stop at the window.
    for (int r = 0; r < 100; ++r) {
        round();
        play(host, seen);
    }
    EXPECT_EQ(client.record.ready.load(), PAD_NET_WINDOW);
    EXPECT_LE(client.record.received.load(), PAD_NET_WINDOW + 3);
    // The host's later frames wait in the link layer's ring.
    EXPECT_GT(client.session->area.inputs.write.load() - client.session->area.inputs.read.load(), 0u);
    const int32_t stuck = client.record.received.load();
    use(client);
    // Nine reads use up three frames of three ticks, which makes room for the waiting frames to be
    // received in the next rounds.
    for (int t = 0; t < 9; ++t) PAD_ReadAll();
    for (int r = 0; r < 5; ++r) round();
    EXPECT_GT(client.record.received.load(), stuck);
}

TEST_F(Lockstep, AMachineRunsOnlyAFewFramesAheadOfItsPeer) {
    // The host ticks alone and hears nothing back. It sends four frames ahead in mode 0 and two in
    // modes 1 and 2, then stops; none becomes ready, since a ready frame needs the peer's half
    // too.
    const struct { int32_t mode, sent; } cases[] = {{0, 4}, {1, 2}, {2, 2}};
    for (const auto& c : cases) {
        SetUp();
        mode(c.mode);
        for (int r = 0; r < 50; ++r) exchange(host);
        EXPECT_EQ(host.record.sent.load(), c.sent) << c.mode;
        EXPECT_EQ(host.record.ready.load(), 0) << c.mode;
        EXPECT_FALSE(PAD_NetFrameReady());
        TearDown();
    }
}

TEST_F(Lockstep, TheTimerAccumulatorRunsNineteenExchangesInAHundredTicks) {
    mode(0);
    use(client);
    client.record.step = 19;
    client.record.localPad = -1;
    // Each tick adds the step of 19 and an exchange is due at 100. Five ticks give 95, so nothing
    // is sent; the sixth gives 114, one exchange with 14 left over.
    for (int t = 0; t < 5; ++t) PAD_NetTick();
    EXPECT_EQ(link->sentBy(1), 0);
    PAD_NetTick();
    EXPECT_EQ(link->sentBy(1), 1);
    // Re-entry is refused.
    client.record.busy = 1;
    for (int t = 0; t < 20; ++t) PAD_NetTick();
    EXPECT_EQ(link->sentBy(1), 1);
    client.record.busy = 0;
    // Every exchange is answered so none stops for being ahead.
    use(host);
    host.record.step = 19;
    // These 94 ticks and the first six make 100, and 100 x 19 / 100 is 19 exchanges. The 20
    // refused ticks must add nothing: counted in, 120 ticks would give 22.
    for (int t = 6; t < 100; ++t) {
        exchange(client);
        exchange(host);
        link->pump();
    }
    EXPECT_EQ(link->sentBy(1), 19);
}

TEST_F(Lockstep, ALostFrameReadsAsPauseWhichLiveSwingsAndPitchResultsIgnore) {
    mode(0);
    // The host's first frame is dropped. The client must still find a frame ready, with the pause
    // bit 0x0008 standing in for the missing input.
    link->loseNext(0, 1);
    for (int r = 0; r < 10; ++r) round();
    use(client);
    ASSERT_TRUE(PAD_NetFrameReady());
    struct Case {
        uint8_t state;
        bool opens;
    } cases[] = {{8, false}, {35, false}, {6, true}};
    for (const Case& c : cases) {
        // The menu is closed and the held mask cleared before each case, so the result comes from
        // this read alone. The bit shows in held in all three states, but it is returned and opens
        // the menu only in state 6.
        MENU_SetOpen(0, 0, 0);
        MATCH_state.flowState = c.state;
        slot(0).held = 0;
        const uint16_t result = PAD_ReadSlot(&slot(0));
        EXPECT_EQ(slot(0).held, 0x0008) << int(c.state);
        EXPECT_EQ((result & 0x0008) != 0, c.opens) << int(c.state);
        EXPECT_EQ(MENU_IsOpen() != 0, c.opens) << int(c.state);
    }
}

TEST_F(Lockstep, APeerDirectionBeyondCentredCountsAsCentred) {
    mode(0);
    use(client);
    uint8_t bytes[12];
    // The frame is encoded by hand and sent past the client's own tick, since the direction 2000
    // has to arrive as it is. The host limits it to 1024 but passes the mouse value 5000 through.
    PAD_EncodeInputFrame({0, 0x2000, 2000, 5000, 0, 0}, bytes);
    ASSERT_EQ(NETPLAY_SendInput(bytes, 12), 12);
    link->pump();
    exchange(host);
    use(host);
    PAD_ReadAll();
    EXPECT_EQ(slot(3).held, 0x2000);
    EXPECT_EQ(slot(3).direction, 1024);
    EXPECT_EQ(slot(3).mouseValue, 5000);
}

TEST_F(Lockstep, AFailedLinkStopsProgress) {
    mode(1);
    std::vector<Tick> a, b;
    rounds(20, a, b);
    // Taken while the link still works, and required to be above zero, so that unchanged counts
    // later mean a stop and not a game that had yet to start.
    const int32_t ready = host.record.ready.load(), sent = link->sentBy(0);
    ASSERT_GT(ready, 0);
    link->fail();
    for (int r = 0; r < 20; ++r) {
        round();
        play(host, a);
    }
    EXPECT_EQ(host.record.ready.load(), ready);
    EXPECT_EQ(link->sentBy(0), sent);
    use(host);
    EXPECT_FALSE(PAD_NetFrameReady());
}

// A sync task keeps both machines exchanging while one of them waits.
class ContestHold;
ContestHold* pumping = nullptr;
int32_t pump_both(int32_t, int32_t);

class ContestHold : public Lockstep {
  public:
    // Runs inside a wait of the active machine. round() leaves the client active, so the waiting
    // machine must be switched back in before its call goes on with the globals.
    void pumpFromTask() {
        Machine* waiting = active;
        round();
        use(*waiting);
    }

  protected:
    void SetUp() override {
        Lockstep::SetUp();
        ticks = TIMER_ticks();
        // The host's player bats.
        for (Machine* m : {&host, &client}) {
            // Both machines link the batter to slot 0, which is local on the host and driven by
            // the peer on the client. The hold tests depend on that difference.
            use(*m);
            MATCH_state.batter = handle(13);
            PAD_LinkPlayer(&actor(13), &slot(0));
        }
        mode(1);
        pumping = this;
        SYNCTASK_add(pump_both, 0, 0);
        nextTick(1);
    }
    void TearDown() override {
        // The task goes before the pointer is cleared, because pump_both uses pumping without a
        // check.
        SYNCTASK_remove(pump_both);
        pumping = nullptr;
        TIMER_setticks(ticks);
        Lockstep::TearDown();
    }
    uint32_t ticks = 0;
};

int32_t pump_both(int32_t, int32_t) {
    pumping->pumpFromTask();
    nextTick(1);
    return 0;
}

TEST_F(ContestHold, TheBattersMachineHoldsAndReleasesAndBothGoOn) {
    std::vector<Tick> a, b;
    rounds(10, a, b);
    use(host);
    PAD_NetPauseRequest();
    EXPECT_EQ(host.record.holding.load(), 1);
    EXPECT_EQ(host.record.holdAsked.load(), 1);
    rounds(10, a, b);
    use(host);
    PAD_NetPauseRelease();
    EXPECT_EQ(host.record.holding.load(), 0);
    EXPECT_EQ(host.record.holdAsked.load(), 0);
    const int32_t hostReady = host.record.ready.load(), clientReady = client.record.ready.load();
    // The index of the first tick read after the release. Frames exchanged during the waits are
    // read later in order, so an index still means the same tick in both traces.
    const size_t released = a.size();
    for (int r = 0; r < 30; ++r) {
        input(r);
        round();
        play(host, a);
        play(client, b);
    }
    EXPECT_GT(host.record.ready.load(), hostReady + 10);
    EXPECT_GT(client.record.ready.load(), clientReady + 10);
    EXPECT_FALSE(NETPLAY_HasFailed());
    const size_t n = std::min(a.size(), b.size());
    for (size_t t = 0; t < n; ++t) ASSERT_EQ(a[t], b[t]) << "tick " << t;
    // After the hold the client's own input reaches the host again, not a foreign frame.
    bool clientSeen = false;
    for (size_t t = released; t < n; ++t) {
        EXPECT_EQ(a[t].held3 & 0x0008, 0) << "tick " << t;
        clientSeen |= a[t].held3 != 0;
    }
    EXPECT_TRUE(clientSeen);
}

TEST_F(ContestHold, APeerDrivenBatterHoldsNothingHere) {
    use(client);
    PAD_NetPauseRequest();
    // The client notes that the peer drives the batter, but asks for no hold. The release likewise
    // sends nothing.
    EXPECT_EQ(client.record.remoteBatterMark.load(), 1);
    EXPECT_EQ(client.record.holdRequest.load(), 0);
    EXPECT_EQ(client.record.holding.load(), 0);
    PAD_NetPauseRelease();
    EXPECT_EQ(client.record.releaseRequest.load(), 0);
    EXPECT_EQ(client.record.holdAsked.load(), 0);
}

// The 'J' handshake between the two machines.
int32_t advance_clock(int32_t, int32_t) {
    // Fifty ticks a pass bring a handshake that hears nothing to its time limit quickly.
    nextTick(50);
    return 0;
}

TEST_F(Lockstep, HandshakeDropsOtherMessagesAndSucceeds) {
    use(client);
    const uint8_t chat[2] = {'B', 0}, other[2] = {'?', 0}, sync[2] = {'J', 0};
    for (const uint8_t* m : {chat, other, sync}) ASSERT_EQ(NETPLAY_SendMessage(m, 2), 2);
    link->pump();
    use(host);
    EXPECT_EQ(PAD_NetSyncPeers(0), 1);
    uint8_t left[2];
    // The 'J' is consumed along with the two messages dropped before it, so nothing is left for
    // later readers. The host's own 'J' reaches the client at the next pump.
    EXPECT_EQ(NETPLAY_PeekMessage(left, 2), 0);
    link->pump();
    use(client);
    ASSERT_EQ(NETPLAY_PeekMessage(left, 2), 2);
    EXPECT_EQ(left[0], 'J');
}

TEST_F(Lockstep, HandshakeTimesOutOnlyTheLongWayAndFailsOnALostLink) {
    const uint32_t ticks = TIMER_ticks();
    SYNCTASK_add(advance_clock, 0, 0);
    nextTick(1);
    use(host);
    // With 1 a timeout just returns 0 and leaves the link usable; with 0 it also marks the link as
    // failed.
    EXPECT_EQ(PAD_NetSyncPeers(1), 0);
    EXPECT_FALSE(NETPLAY_HasFailed());
    EXPECT_EQ(PAD_NetSyncPeers(0), 0);
    EXPECT_TRUE(NETPLAY_HasFailed());
    SYNCTASK_remove(advance_clock);
    TIMER_setticks(ticks);
    use(client);
    // The clock task is gone, so time stands still. The call can return 0 here only because it
    // notices the lost link.
    link->fail();
    EXPECT_EQ(PAD_NetSyncPeers(0), 0);
}

}  // namespace
