/*
 * Checks how scan codes become key codes and back, how codes are replaced by routines, and how
 * waits and lock keys behave. Tests mark keys as held in the virtual keyboard, and the module
 * looks at that state at the moment it translates. The Caps Lock flag, read hook, ring length and
 * substitutions are globals that outlive a test, so the tests that change them put them back.
 * Reports of wrong use are captured and compared as text.
 */
#include "tolm/patch2/pc/key.h"

#include "platform/window/keyboard.h"
#include "platform/window/keymap.h"
#include "tests/support/abortrecorder.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace {

class Keys : public ::testing::Test {
  protected:
    void SetUp() override {
        // Modifiers count only while the device is open, so this has to come before a translation
        // that depends on them.
        KEY_init();
        keyboard_release_all();
        KEY_capslock = 0;
    }
    void TearDown() override {
        keyboard_release_all();
        KEY_capslock = 0;
    }
    // The state index puts extended keys in the upper half: 0x48 is entry 0x48 when plain and 0xC8
    // when extended.
    static void hold(uint8_t scan, bool extended = false) {
        keyboard_note(keymap_state_index(scan, extended), true);
    }
    AbortCapture abort_;
};

TEST_F(Keys, TranslationFollowsTheModifierHeldWhenRead) {
    struct Case {
        uint8_t modifier;  // 0 none, else the scan code held (0x80 + scan for extended)
        int32_t scan;
        uint32_t code;
    };
    // Scan code 59 shows the choice of table: 0x3B00 alone, 0x5400 with 0x2A held and 0x7800 with
    // 0x38. Scan code 72 gives 0x4800 under each modifier tried, and 0 means that the key has no
    // code in that table.
    const Case cases[] = {
        {0, 59, 0x3B00},    {0x2A, 59, 0x5400}, {0x38, 59, 0x7800}, {0, 87, 0x8700},    {0x36, 15, 0x8F00},
        {0x1D, 30, 0x01},   {0x38, 30, 0x1E00}, {0, 72, 0x4800},    {0x2A, 72, 0x4800}, {0x1D, 72, 0x4800},
        {0x38, 72, 0x4800}, {0x9D, 3, 0},       {0xB8, 88, 0x8E00}, {0x1D, 13, 0x3300}, {0, 55, 0x2A},
        {0x2A, 55, 0},      {0, 29, 0},         {0, 90, 0},         {0, 91, 0},         {0, 127, 0},
    };
    for (const Case& c : cases) {
        keyboard_release_all();
        // The top bit marks an extended key: 0x9D is scan code 0x1D with the extended flag.
        if (c.modifier) hold(c.modifier & 0x7F, c.modifier & 0x80);
        EXPECT_EQ(KEY_translate(c.scan, 0), c.code) << int(c.modifier) << " " << c.scan;
    }
}

TEST_F(Keys, CapsLockFlagTogglesAndYieldsNoCode) {
    // Translating scan code 58 is itself what flips the flag, so the order of calls matters: the
    // same call further down switches it off again and 16 gives a small q, 0x71.
    EXPECT_EQ(KEY_translate(58, 0), 0u);
    EXPECT_EQ(KEY_translate(16, 0), 0x51u);  // Q with Caps Lock
    EXPECT_EQ(KEY_translate(2, 0), 0x31u);   // digits are not shifted
    hold(0x2A);
    EXPECT_EQ(KEY_translate(2, 0), 0x21u);  // Shift wins over Caps Lock
    keyboard_release_all();
    EXPECT_EQ(KEY_translate(58, 0), 0u);
    EXPECT_EQ(KEY_translate(16, 0), 0x71u);
}

TEST_F(Keys, ClosedDeviceSeesNoModifiers) {
    KEY_shutdown();
    hold(0x2A);
    EXPECT_EQ(KEY_translate(16, 0), 0x71u);
    KEY_init();
    // The key held while the device was closed counts at once after the reopening, with no new
    // press, because the state is read and not collected from events.
    EXPECT_EQ(KEY_translate(16, 0), 0x51u);
}

TEST(KeyScanCode, FirstTableThatHasTheCode) {
    // The search covers shifted codes too: 0x21 is found under scan code 2. An unknown code gives
    // 0.
    const std::pair<uint32_t, int32_t> cases[] = {
        {0x3B00, 59}, {0x21, 2}, {0x4000, 64}, {0x61, 30}, {0x8F00, 15}, {0x1B, 1}, {0, 0}, {0x9999, 0},
    };
    for (auto [code, scan] : cases) EXPECT_EQ(KEY_scancode(code), scan) << code;
}

TEST(KeyIsDown, BoundedIndex) {
    GRAPH_keydown[0x1E] = 1;
    EXPECT_EQ(KEY_isdown(0x1E), 1);
    EXPECT_EQ(KEY_isdown(128), 0);
    EXPECT_EQ(KEY_isdown(-1), 0);
    EXPECT_EQ(KEY_isdown(100000), 0);
    // The array is global and this test has no fixture to clear it.
    GRAPH_keydown[0x1E] = 0;
}

TEST_F(Keys, InvalidSettingsAreReported) {
    EXPECT_EQ(KEY_setstate(3, 0), 0);
    EXPECT_EQ(AbortCapture::last(), "[KEY] - Invalid setstate\n");
    EXPECT_EQ(KEY_getstate(4), nullptr);
    EXPECT_EQ(AbortCapture::last(), "[KEY] - Invalid getstate (4)\n");
}

TEST_F(Keys, StateBlockAndDescription) {
    hold(0x48, true);
    auto* state = static_cast<KEY_StateBlock*>(KEY_getstate(6));
    ASSERT_NE(state, nullptr);
    // A held key reads as 0x80, not 1, and the plain key with the same scan code stays up.
    EXPECT_EQ(state->keys[0xC8], 0x80);
    EXPECT_EQ(state->keys[0x48], 0);
    auto* description = static_cast<KEY_Description*>(KEY_getstate(2));
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->flags & 1, 1u);
    EXPECT_STREQ(description->productname, "Keyboard");
}

// A substitution routine takes no argument, so it can't tell who called it. Each template instance
// is a separate function with its own counter, which gives the test as many distinct routines as
// it needs.
int g_calls[70];
template <int N>
void routine() {
    ++g_calls[N];
}

template <int... N>
constexpr std::array<KEY_SubRoutine, sizeof...(N)> routines(std::integer_sequence<int, N...>) {
    return {routine<N>...};
}

TEST_F(Keys, SubstitutionsRunTheirRoutineAndShareSlots) {
    std::fill(std::begin(g_calls), std::end(g_calls), 0);  // a repeated run starts again
    // One more than the 64 slots, so that the last routine finds none free.
    auto all = routines(std::make_integer_sequence<int, 65>{});
    interpretsub('x', all[0]);
    interpretsub(0x3B00, all[0]);  // same routine, same slot
    EXPECT_EQ(KEY_substitute('x'), 0u);
    EXPECT_EQ(KEY_substitute(0x3B00), 0u);
    EXPECT_EQ(g_calls[0], 2);
    EXPECT_EQ(KEY_substitute('y'), static_cast<uint32_t>('y'));
    // The low 16 bits are the bound 0x3B00, yet the code passes; it must not be cut to 16 bits
    // before the lookup.
    EXPECT_EQ(KEY_substitute(0x13B00), 0x13B00u);  // codes above 16 bits always pass
    KEY_unsubstitute('x');
    EXPECT_EQ(KEY_substitute('x'), static_cast<uint32_t>('x'));
    EXPECT_EQ(KEY_substitute(0x3B00), 0u);
    // The codes run from 0x200 to 0x4000, and with i at 58 the code is 0x3B00 again, which moves
    // from the first routine to another. The first routine keeps its slot even so, and all 64 are
    // taken.
    for (int i = 1; i < 64; ++i) interpretsub(0x100 * (i + 1), all[i]);
    EXPECT_EQ(AbortCapture::last(), "");
    interpretsub('z', all[64]);
    EXPECT_EQ(AbortCapture::last(), "interpretsub -- MAXIMUM 64 KEYSUBS");
    // The refused binding leaves the code unbound, so it comes back unchanged.
    EXPECT_EQ(KEY_substitute('z'), static_cast<uint32_t>('z'));
    interpretsub('z', all[5]);  // an existing routine still binds
    EXPECT_EQ(KEY_substitute('z'), 0u);
    EXPECT_EQ(g_calls[5], 1);
    for (int i = 1; i < 64; ++i) KEY_unsubstitute(0x100 * (i + 1));
    for (uint32_t code : {uint32_t('x'), uint32_t('z'), 0x3B00u}) KEY_unsubstitute(code);
}

TEST_F(Keys, ReadHookAndRingLength) {
    // The hook travels as an integer. The plus sign turns the lambda into a plain function
    // pointer, which the cast needs.
    EXPECT_EQ(KEY_setstate(10, reinterpret_cast<uintptr_t>(+[]() -> uint32_t { return 0x1234; })), 1);
    EXPECT_EQ(KEY_get(), 0x1234u);
    KEY_setstate(10, 0);
    EXPECT_EQ(KEY_get(), 0u);
    // Puts back the usual reader; with the hook at 0 each later KEY_get would find nothing.
    KEY_setstate(10, reinterpret_cast<uintptr_t>(KEY_getsub));
    EXPECT_EQ(KEY_setstate(0, 8), 1);
    EXPECT_EQ(GRAPH_keyring.length.load(), 8);
    KEY_setstate(0, 32);
}

TEST_F(Keys, LockKeysAreAVirtualStateSwitchedOnlyWhenDifferent) {
    keyboard_reset_locks();
    KEY_setlock(1, 0);
    EXPECT_FALSE(keyboard_lock_on(KeyboardLock::num));
    KEY_numlockon();
    EXPECT_TRUE(keyboard_lock_on(KeyboardLock::num));
    // The second call must do nothing: a lock key is a toggle, and pressing it again would switch
    // the lock off.
    KEY_numlockon();
    EXPECT_TRUE(keyboard_lock_on(KeyboardLock::num));
    KEY_numlockoff();
    EXPECT_FALSE(keyboard_lock_on(KeyboardLock::num));
    KEY_setlock(0, 1);
    KEY_setlock(2, 1);
    EXPECT_TRUE(keyboard_lock_on(KeyboardLock::caps));
    EXPECT_TRUE(keyboard_lock_on(KeyboardLock::scroll));
    KEY_setlock(3, 1);  // no such lock
    keyboard_reset_locks();
}

// A read hook that moves the tick counter on by 10 a read and gives a key on one read.
std::atomic<int> g_reads{0};
std::atomic<int> g_keyread{0};
// Each read costs 10 ticks, so the number of reads measures the time waited. The count is raised
// before the comparison, so a g_keyread of 0 never gives a key.
uint32_t ticking_reader() {
    TIMER_setticks(TIMER_ticks() + 10);
    return ++g_reads == g_keyread ? 0x4D00 : 0;
}

TEST_F(Keys, WaitsEndWithAKeyOrWhenTheirTimeIsUp) {
    KEY_setstate(10, reinterpret_cast<uintptr_t>(ticking_reader));
    // The counter starts 16 ticks before it wraps, so the second read takes it from 0xFFFFFFFA to
    // 4. The wait must go by the difference in ticks, and 50 ticks are then five reads.
    TIMER_setticks(0xFFFFFFF0u);  // across the wrap of the counter
    g_reads = 0;
    g_keyread = 0;
    EXPECT_EQ(KEY_waitkey(50), 0u);
    EXPECT_EQ(g_reads.load(), 5);
    g_reads = 0;
    g_keyread = 3;
    EXPECT_EQ(KEY_waitkey(50), 0x4D00u);
    g_reads = 0;
    g_keyread = 40;
    EXPECT_EQ(KEY_waitkey(0), 0x4D00u);  // no limit: only a key ends it
    EXPECT_EQ(g_reads.load(), 40);
    g_reads = 0;
    g_keyread = 0;
    TIMER_setalarm(30);
    // The alarm of 30 ticks ends this wait after three reads.
    EXPECT_EQ(KEY_waitalarm(), 0u);
    EXPECT_EQ(g_reads.load(), 3);
    KEY_setstate(10, reinterpret_cast<uintptr_t>(KEY_getsub));
}

TEST(KeyJapanese, MapInstalledOnlyForJapaneseKeyboards) {
    EXPECT_EQ(KEY_checkjapanese(), 0);
    EXPECT_EQ(GRAPH_scanremap, nullptr);
    keyboard_set_type(7, 0x0D02);
    EXPECT_EQ(KEY_checkjapanese(), 1);
    EXPECT_EQ(GRAPH_scanremap, KEY_japanesemap);
    EXPECT_EQ(GRAPH_scanremap[56], 0xD2);
    // The map is a global pointer and would change the scan codes of later tests; the keyboard
    // type is put back below for the same reason.
    GRAPH_scanremap = nullptr;
    keyboard_set_type(7, 0x0D05);
    EXPECT_EQ(KEY_checkjapanese(), 0);
    keyboard_set_type(4, 0);
}

}  // namespace
