// The render modules' common layer on its own, under a module of the test's own
// whose setstate records every call and can refuse chosen values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "modules/common/module/hal.h"
#include "tests/modules/glide3/glide3_fixture.h"

namespace {

std::vector<std::pair<int32_t, intptr_t>> setcalls;
// One state and value pair that setstate turns down. The id -1 matches none of the states set
// here, so the default refuses nothing.
std::pair<int32_t, intptr_t> refused{-1, 0};

}  // namespace

// Defined outside the unnamed namespace so that the common layer, which sets its default states
// through this name, links to it. The call is noted before it can be refused, so refused attempts
// show in the list too.
int32_t VEXHAL_setstate(int32_t state, intptr_t value) {
    setcalls.emplace_back(state, value);
    if (state == refused.first && value == refused.second) return 0;
    // A hook that accepts a state has stored its value already, so the call ends here. Zero means
    // the hook did not take it, and the value is then recorded plainly.
    if (HAL_sethook(state, value)) return 1;
    HAL_recordstate(state, value);
    return 1;
}

namespace {

using glide3_test::Env;

class Hal : public ::testing::Test {
  protected:
    // The list and the refused pair are globals that outlive a test, so they are set back here
    // along with the layer's own state.
    void SetUp() override {
        HAL_reset();
        setcalls.clear();
        refused = {-1, 0};
    }
    // Takes the last value, since a state may be set more than once, as when a refused depth
    // buffer is tried again with another value. A state that was not set gives -1.
    intptr_t lastset(int32_t state) {
        intptr_t value = -1;
        for (auto [s, v] : setcalls)
            if (s == state) value = v;
        return value;
    }
    Env env_;
};

TEST_F(Hal, EveryIdOfTheKeptRangesHasItsOwnSlot) {
    // Slots run on without gaps from range to range: 0 to 70 take slots 0 to 70, so id 100 gets
    // slot 71. The six ranges come to 71 + 11 + 4 x 16 = 146 slots.
    const int32_t ranges[][2] = {{0, 70}, {100, 110}, {200, 215}, {300, 315}, {400, 415}, {700, 715}};
    int expected = 0;
    for (auto [first, last] : ranges) {
        EXPECT_EQ(HAL_stateslot(first - 1), -1) << first - 1;
        for (int32_t id = first; id <= last; ++id) EXPECT_EQ(HAL_stateslot(id), expected++) << id;
    }
    EXPECT_LE(expected, HAL_STATESLOTS);
    HAL_recordstate(50, 7);
    // Id 80 lies between two ranges: recording it is harmless and keeps nothing, and reading it
    // gives -1.
    HAL_recordstate(80, 9);
    EXPECT_EQ(VEXHAL_getstate(50), 7);
    EXPECT_EQ(VEXHAL_getstate(80), -1);
    EXPECT_EQ(VEXHAL_getstate(50 | HAL_UNIT1), -1);  // the unit is not dropped here
}

std::vector<std::pair<int32_t, intptr_t>> reports;
void callback(int32_t state, intptr_t value) {
    // The value is stored before the host hears of it.
    EXPECT_EQ(VEXHAL_getstate(state), HAL_stateslot(state) < 0 ? -1 : value);
    reports.emplace_back(state, value);
}

TEST_F(Hal, RecordedStatesReachTheHostsCallback) {
    reports.clear();
    ASSERT_EQ(HAL_sethook(STATE_CALLBACK, reinterpret_cast<intptr_t>(&callback)), 1);
    HAL_recordstate(3, 0x123456);
    HAL_recordstate(900, 5);  // no slot, still told
    // Only the last two reports are looked at, so it does not matter whether setting the callback
    // is itself reported.
    EXPECT_EQ(reports.back(), std::make_pair(900, intptr_t{5}));
    EXPECT_EQ(reports[reports.size() - 2], std::make_pair(3, intptr_t{0x123456}));
}

TEST_F(Hal, HooksAcceptTheirStatesAndRefuseOthers) {
    const struct {
        int32_t state;
        intptr_t value;
        int32_t accepted;
    } cases[] = {
        {STATE_CULL, 0, 1},        {STATE_CULL, 2, 1},          {STATE_CULL, 3, 0},
        {STATE_CULL, -1, 0},       {STATE_HINT, 0, 0},          {STATE_FLATFANS, 1, 0},
        {STATE_PAGE, 2, 1},        {STATE_VERTEXSTRIDE, 40, 1}, {STATE_TEXTURERESETS, 4, 1},
        {STATE_MODECHANGES, 9, 1}, {STATE_SHAMELESSPLUG, 1, 1},
    };
    for (const auto& c : cases) {
        // Clearing first makes the 0 expected of a refused state meaningful: a value left by an
        // earlier row cannot pass for it.
        HAL_clearstates();
        EXPECT_EQ(HAL_sethook(c.state, c.value), c.accepted) << c.state << " " << c.value;
        EXPECT_EQ(VEXHAL_getstate(c.state), c.accepted ? c.value : 0) << c.state;
    }
    // These fields of HAL are not part of the recorded states: the stride was set several rows
    // before the end and has outlived each HAL_clearstates() since.
    EXPECT_EQ(HAL.vertexstride, 40);
    EXPECT_EQ(HAL.modechanges, 9);
}

TEST_F(Hal, InterfaceVersionKeepsOnlyTheKnownOnes) {
    // Unknown versions, below or above, become 107 in HAL.version, while getstate still gives back
    // the number the host handed in.
    for (auto [given, kept] : {std::pair{103, 107}, {108, 107}, {104, 104}, {106, 106}}) {
        EXPECT_EQ(HAL_sethook(STATE_VERSION, given), 1);
        EXPECT_EQ(HAL.version, kept) << given;
        EXPECT_EQ(VEXHAL_getstate(STATE_VERSION), given);
    }
}

int32_t host_messages = 0;
void host_message(int32_t, const char*) { ++host_messages; }

TEST_F(Hal, HostRecordGivesFourRoutinesAndNullTakesThemBack) {
    // Only two routines are filled in; the rest of the record stays null.
    VEXHAL_HOST host = {};
    host.message = host_message;
    host.windowhandle = [] { return intptr_t{42}; };
    ASSERT_EQ(HAL_sethook(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host)), 1);
    host_messages = 0;
    HAL_report(1, "note");
    EXPECT_EQ(host_messages, 1);
    EXPECT_EQ(HAL.windowhandle(), 42);
    ASSERT_EQ(HAL_sethook(STATE_HOSTSERVICES, 0), 1);
    EXPECT_EQ(HAL.message, nullptr);
    HAL_report(0, "dropped");  // nobody to tell: not the fatal box either
    EXPECT_EQ(host_messages, 1);
}

TEST_F(Hal, SettingsReadTheModulesNameFirst) {
    env_.unset("HALTEST_FILTER");
    env_.unset("VEXHAL_FILTER");
    EXPECT_EQ(HAL_getsetting(5, "HALTEST", "FILTER"), 5);
    env_.set("VEXHAL_FILTER", "1");
    EXPECT_EQ(HAL_getsetting(5, "HALTEST", "FILTER"), 1);
    // A value of 0 counts as set: it wins over the 1 under the shared name instead of falling
    // through to it.
    env_.set("HALTEST_FILTER", "0");
    EXPECT_EQ(HAL_getsetting(5, "HALTEST", "FILTER"), 0);
    env_.set("HALTEST_FILTER", "bilinear");
    EXPECT_EQ(HAL_getsetting(5, "HALTEST", "FILTER"), 0);  // not a number
}

TEST_F(Hal, DefaultsFollowTheirOrderAndSettings) {
    env_.set("HALTEST_DITHER", "0");
    HAL_setdefaultstates(3, 2, 1, "HALTEST");
    // An assertion, because entry 25 is read below and a shorter list would be read past its end.
    ASSERT_GE(setcalls.size(), 36u);
    using Call = std::pair<int32_t, intptr_t>;
    EXPECT_EQ(setcalls.front(), Call(STATE_HINT, 0));
    EXPECT_EQ(setcalls[25], Call(STATE_UNITCOMBINE | HAL_UNIT1, 0));
    EXPECT_EQ(setcalls.back(), Call(STATE_DEPTHCMP, 3));
    EXPECT_EQ(lastset(STATE_DITHER), 0);
    // The bit pattern of the float 1.0, as the state carries an integer.
    EXPECT_EQ(lastset(STATE_FOGZFAR), 0x3F800000);
    EXPECT_EQ(lastset(STATE_FOGCOLOUR), -1);
    EXPECT_EQ(lastset(STATE_DISPLAYMODE), 3);
    // A depth request of 1 tries value 2 first; value 1 is used only when that is refused, as
    // tested below.
    EXPECT_EQ(lastset(STATE_DEPTHBUFFER), 2);
}

TEST_F(Hal, MaxPendingIsPagesLessTwoButNotBelowNone) {
    for (auto [pages, pending] : {std::pair{1, 0}, {2, 0}, {3, 1}}) {
        setcalls.clear();
        HAL_setdefaultstates(1, pages, 0, "HALTEST");
        EXPECT_EQ(lastset(STATE_MAXPENDING), pending) << pages;
    }
}

TEST_F(Hal, RefusedWBufferFallsBackToZ) {
    // The layer asks for 2, is turned down, and asks again with 1, which is then the value
    // recorded. With a request of 0 it ends on 0.
    refused = {STATE_DEPTHBUFFER, 2};
    HAL_setdefaultstates(1, 2, 1, "HALTEST");
    EXPECT_EQ(VEXHAL_getstate(STATE_DEPTHBUFFER), 1);
    setcalls.clear();
    HAL_setdefaultstates(1, 2, 0, "HALTEST");
    EXPECT_EQ(lastset(STATE_DEPTHBUFFER), 0);
}

TEST_F(Hal, AboutOverridesTakeTheLowestBitOfFlags) {
    VEXHAL_ABOUT about = {};
    // The flags begin with the global palette bit alone. The setting "2" has bit 0 clear and
    // removes it, and "1" under the shared name adds the window bit, so only that one is left.
    about.signature = 0x33444632;
    about.flags = VEXHAL_GLOBALCLUT;
    about.dxversion = 5;
    env_.set("HALTEST_signature", "0");
    env_.set("HALTEST_globalclut", "2");  // lowest bit clear
    env_.set("VEXHAL_windowed", "1");
    env_.set("HALTEST_dxversion", "6");
    HAL_applyaboutoverrides(&about, "HALTEST");
    EXPECT_EQ(about.signature, 0u);
    EXPECT_EQ(about.flags, VEXHAL_WINDOWED);
    EXPECT_EQ(about.dxversion, 6);
}

TEST_F(Hal, ProcessorFlagsCanBeOverridden) {
    env_.set("ISK3D", "1");
    env_.set("ISMMX", "0");
    env_.set("ISKNI", "1");
    HAL_detectcpu();
    EXPECT_TRUE(HAL_cpu.k3d);
    EXPECT_FALSE(HAL_cpu.mmx);
    EXPECT_TRUE(HAL_cpu.sse);
    // Detection runs again and must take the new setting, so the first result may not be kept.
    env_.set("ISK3D", "0");
    HAL_detectcpu();
    EXPECT_FALSE(HAL_cpu.k3d);
}

TEST_F(Hal, SetenvAndFill) {
    EXPECT_EQ(HAL_setenv("HALTEST_GAMMA", "1.30"), 0);
    EXPECT_STREQ(std::getenv("HALTEST_GAMMA"), "1.30");
    unsetenv("HALTEST_GAMMA");
    // Fifteen bytes are three whole words and a tail of three, so the fill must also cope with a
    // length that is no multiple of four. The low byte comes first: 1, 2, 3, 4, and the tail is 1,
    // 2, 3.
    uint8_t bytes[15];
    HAL_fill(bytes, 0x04030201, sizeof bytes);
    for (size_t i = 0; i < sizeof bytes; ++i) EXPECT_EQ(bytes[i], i % 4 + 1) << i;
}

TEST(HalDeathTest, FatalMessageEndsTheProcessWithTen) {
    // The call runs in a child process, whose exit code and error output are checked, so the test
    // program itself survives.
    EXPECT_EXIT(HAL_fatal(0, "board lost"), ::testing::ExitedWithCode(10), "Abort Message: board lost");
    testing::internal::CaptureStdout();
    // With a first argument of 1 the text goes to standard output and the call returns.
    HAL_fatal(1, "only printed");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "only printed");
}

}  // namespace
