/*
 * Checks which print channels and devices are on and what text reaches a device. Each test
 * rebuilds the print tables through reset, which sets or clears the two environment lists and then
 * runs shutdown and init, so nothing is tested before reset has run. Results are read back as the
 * list of channels that are on, as device states, or through g_seen, where the test devices store
 * what they are given.
 */
#include "tolm/cmn/print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_seen;
// Stores the channel number in front of the text, so "on 2\n" on channel 2 becomes "2:on 2\n".
void record(int channel, const char* text) { g_seen.push_back(std::to_string(channel) + ":" + text); }

// Fresh tables under the given environment lists.
class Print : public ::testing::Test {
  protected:
    void SetUp() override { g_seen.clear(); }
    void TearDown() override {
        // The environment belongs to the whole process, so a list left set here would reach
        // whatever test runs next.
        unsetenv("PRINT_CHANNEL");
        unsetenv("PRINT_DEVICE");
        PRINT_shutdown();
    }
    // A null list removes the variable, which leaves the built-in defaults in force.
    static void reset(const char* channels, const char* devices) {
        if (channels)
            setenv("PRINT_CHANNEL", channels, 1);
        else
            unsetenv("PRINT_CHANNEL");
        if (devices)
            setenv("PRINT_DEVICE", devices, 1);
        else
            unsetenv("PRINT_DEVICE");
        // The variables must be set before init, because the fresh tables are to start from them.
        PRINT_shutdown();
        PRINT_init();
    }
    static std::vector<int> channels_on() {
        std::vector<int> on;
        for (int c = 0; c < PRINT_MAXCHANNELS; c++)
            if (PRINT_ischannelon(c)) on.push_back(c);
        return on;
    }
};

TEST_F(Print, DefaultsAreAlertOnTheConsole) {
    reset(nullptr, nullptr);
    EXPECT_EQ(channels_on(), std::vector<int>{PRINT_ALERT});
    EXPECT_EQ(PRINT_isdeviceon(PRINT_DEVMONO), 0);
    EXPECT_EQ(PRINT_isdeviceon(PRINT_DEVCONSOLE), 1);
    EXPECT_EQ(PRINT_isdeviceon(PRINT_DEVDEBUGGER), 0);
}

TEST_F(Print, ChannelListsSelectByLongestPrefix) {
    struct Case {
        const char* list;
        std::vector<int> on;
    };
    std::vector<int> all(PRINT_MAXCHANNELS);
    for (int i = 0; i < PRINT_MAXCHANNELS; i++) all[i] = i;
    std::vector<int> defaults;
    // The default set is channels 0 to 15. It includes alert, so "-alert tolm" ends with alert on
    // again.
    for (int i = 0; i < 16; i++) defaults.push_back(i);
    const Case cases[] = {
        {"-all, alert", {PRINT_ALERT}},
        {"-ALL,ALERT", {PRINT_ALERT}},
        {"al", all},                               // tie between "all" and "alert": the lower number
        {"-alert ale", {PRINT_ALERT}},             // "ale" is nearer to "alert"
        {"-alert tolm", defaults},                 // the default set, not the free rows
        {"-alert graphicsxyz", {PRINT_GRAPHICS}},  // a word longer than the name still matches it
        {"-alert zebra", {}},                      // no name begins with z
        {"-alert   ,, file,,input", {PRINT_FILE, PRINT_INPUT}},
    };
    for (const Case& c : cases) {
        reset(c.list, nullptr);
        EXPECT_EQ(channels_on(), c.on) << c.list;
    }
}

TEST_F(Print, DeviceListMovesOutputToTheDebugger) {
    reset(nullptr, "-console,debugger");
    EXPECT_EQ(PRINT_isdeviceon(PRINT_DEVCONSOLE), 0);
    EXPECT_EQ(PRINT_isdeviceon(PRINT_DEVDEBUGGER), 1);
    reset(nullptr, "consolexyz");
    EXPECT_EQ(PRINT_isdeviceon(PRINT_DEVCONSOLE), 1);
}

TEST_F(Print, EnvironmentHasTheLastWord) {
    reset("-alert", nullptr);
    EXPECT_EQ(PRINT_ischannelon(PRINT_ALERT), 0);
    PRINT_setchannel(PRINT_ALERT, 1);  // the list is applied again after the program's change
    EXPECT_EQ(PRINT_ischannelon(PRINT_ALERT), 0);
    // The list does not mention the file channel, so here the program's own choice stands.
    PRINT_setchannel(PRINT_FILE, 1);
    EXPECT_EQ(PRINT_ischannelon(PRINT_FILE), 1);
}

TEST_F(Print, NamedChannelsJoinLateButNotTheDefaultSet) {
    reset("-alert, net", nullptr);
    EXPECT_EQ(channels_on(), std::vector<int>{});
    // "net" matched nothing while no channel bore such a name. Naming channel 40 applies the list
    // again, and "net" is a prefix of "netplay", so the channel goes on without a setchannel call.
    PRINT_namechannel(40, "netplay");
    EXPECT_EQ(channels_on(), std::vector<int>{40});
    reset(nullptr, nullptr);
    PRINT_namechannel(40, "netplay");
    PRINT_setchannel(PRINT_TOLM, 1);
    EXPECT_EQ(PRINT_ischannelon(40), 0);
    PRINT_setchannel(PRINT_ALL, 1);
    EXPECT_EQ(PRINT_ischannelon(40), 1);
}

TEST_F(Print, PrintingReachesDevicesInOrderOnlyForOnChannels) {
    reset(nullptr, "-console");
    PRINT_definedevice(5, "first", record);
    // Device 3 is defined and switched on after device 5 but is expected to print first: the order
    // follows the device number.
    PRINT_definedevice(3, "second", [](int channel, const char* text) {
        g_seen.push_back("3/" + std::to_string(channel) + ":" + text);
    });
    PRINT_setdevice(5, 1);
    PRINT_setdevice(3, 1);
    PRINT_printf(PRINT_FILE, "off %d\n", 1);
    PRINT_printf(PRINT_ALERT, "on %d\n", 2);
    PRINT_alertf("alert %s\n", "x");
    PRINT_devicecall(4, PRINT_ALERT, "nothing");  // a device without routine
    PRINT_devicecall(5, PRINT_FILE, "direct");    // regardless of channel
    EXPECT_EQ(g_seen, (std::vector<std::string>{"3/2:on 2\n", "2:on 2\n", "3/2:alert x\n", "2:alert x\n",
                                                "7:direct"}));
}

TEST_F(Print, LongLinesAreCut) {
    reset(nullptr, "-console");
    PRINT_definedevice(3, "rec", record);
    PRINT_setdevice(3, 1);
    std::string big(2000, 'x');
    PRINT_printf(PRINT_ALERT, "%s", big.c_str());
    PRINT_alertf("%s", big.c_str());
    ASSERT_EQ(g_seen.size(), 2u);
    // The two extra characters are the "2:" that record puts in front. The text itself is cut to
    // 255 characters by printf and to 511 by alertf.
    EXPECT_EQ(g_seen[0].size(), 2 + 255u);
    EXPECT_EQ(g_seen[1].size(), 2 + 511u);
}

}  // namespace
