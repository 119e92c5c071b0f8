// States of the direct-drawing module as the context states they set in the library.
#include <vector>

#include "tests/modules/cif/cif_fixture.h"

namespace cif_test {
namespace {

// A registered 8 x 8 texture, selected.
int32_t selecttexture() {
    // A failed allocation gives 0, and tupdate answers 0 for id 0, so the comparison two lines
    // down passes; the helper still returns 0, as its last line can give nothing else.
    const int32_t id = oldhost::procs.talloc(8, 8, TEXTURE_RGB_565, 0, 0);
    // The update has to come before the selection: settexture refuses a texture that was allocated
    // but never updated.
    std::vector<uint16_t> texels(64, 0xFFFF);
    if (oldhost::procs.tupdate(id, texels.data(), nullptr) != id) return 0;
    return oldhost::procs.settexture(id) == 1 ? id : 0;
}

TEST_F(CifOpen, TransparencyTwoBlendsWithTheFirstValueOnlyWhileTextured) {
    ASSERT_EQ(oldhost::procs.setstate(STATE_TRANSPARENCY, 2), 1);
    std::vector<std::string> calls = library_.calls();
    EXPECT_TRUE(has(calls, "ContextSetState 10 0")) << "no texture selected";
    EXPECT_TRUE(has(calls, "ContextSetState 11 4"));
    EXPECT_TRUE(has(calls, "ContextSetState 12 5"));
    // Nothing sets the transparency again after this, so selecting the texture must itself send
    // context state 10 anew, from 0 to 1.
    ASSERT_NE(selecttexture(), 0);
    calls = library_.calls();
    EXPECT_TRUE(has(calls, "ContextSetState 10 1")) << "state 302 at 0 puts 1 for 2";
    // Here too the change has to reach the library at once: with transparency 2 and the texture
    // still in force, setting 302 alone moves context state 10 from 1 to 2.
    ASSERT_EQ(oldhost::procs.setstate(302, 1), 1);
    EXPECT_TRUE(has(library_.calls(), "ContextSetState 10 2"));
    EXPECT_EQ(oldhost::procs.setstate(STATE_TRANSPARENCY, 3), 0);
}

TEST_F(CifOpen, DepthBufferSettings) {
    struct Case {
        intptr_t value;
        int32_t answer;
        const char* mode;     // context state 20
        const char* compare;  // context state 19
    };
    const Case cases[] = {
        {0, 1, "ContextSetState 20 0", "ContextSetState 19 7"},
        {1, 1, "ContextSetState 20 2", "ContextSetState 19 2"},
        {2, 0, "ContextSetState 20 2", "ContextSetState 19 2"},  // applied, yet reported refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(oldhost::procs.setstate(STATE_DEPTHBUFFER, c.value), c.answer);
        // Values 1 and 2 expect the same two context states, so the log is read in each round to
        // take out the calls of the round before.
        const std::vector<std::string> calls = library_.calls();
        EXPECT_TRUE(has(calls, c.mode));
        EXPECT_TRUE(has(calls, c.compare));
    }
    EXPECT_EQ(oldhost::procs.setstate(STATE_DEPTHBUFFER, 3), 0);
}

TEST_F(CifOpen, ValuesAndTheContextStatesTheyGive) {
    struct Case {
        int32_t state;
        intptr_t value;
        int32_t answer;
        const char* call;  // null: no context state expected
    };
    // The rows run in order on one open module. An accepted value need not reach the library:
    // dither 7 answers 1 and sends nothing. Nor does a state keep to one context state: shade 0
    // and 1 go to 4, shade 2 to 35.
    const Case cases[] = {
        {STATE_FILTER, 0, 1, "ContextSetState 9 0"},
        {STATE_FILTER, 1, 1, "ContextSetState 9 2"},
        {STATE_FILTER, 5, 1, "ContextSetState 9 2"},
        {STATE_SHADE, 0, 1, "ContextSetState 4 1"},
        {STATE_SHADE, 1, 1, "ContextSetState 4 3"},
        {STATE_SHADE, 2, 1, "ContextSetState 35 1"},
        {STATE_SHADE, 3, 0, nullptr},
        {STATE_DITHER, 1, 1, "ContextSetState 18 1"},
        {STATE_DITHER, 7, 1, nullptr},
        {STATE_CULL, 3, 0, nullptr},
        {STATE_FOGMODE, 1, 1, "ContextSetState 17 1"},
        {104, 3, 1, "ContextSetState 11 2"},
        {104, 4, 0, nullptr},
        {106, 1, 1, "ContextSetState 20 2"},
        {106, 0, 1, "ContextSetState 20 1"},
        {999, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " = " + std::to_string(c.value));
        EXPECT_EQ(oldhost::procs.setstate(c.state, c.value), c.answer);
        const std::vector<std::string> calls = library_.calls();
        // The message is built only when the check fails, so calls.front() is not reached on an
        // empty list.
        if (c.call != nullptr)
            EXPECT_TRUE(has(calls, c.call));
        else
            EXPECT_TRUE(calls.empty()) << calls.front();
    }
}

// The plain fixture leaves start() to the test, so the capability words are in place before the
// module starts. Value 1 is accepted for depth buffer, dither and fog mode in the tests above, so
// a refusal here comes from the capabilities.
TEST_F(Cif, BoardsWithoutACapabilityRefuseItsStates) {
    env_.set("CIF_STANDIN_CAPS1", "0x32");  // no fog, depth buffer or dither
    env_.set("CIF_STANDIN_CAPS2", "0");
    ASSERT_TRUE(start());
    ASSERT_TRUE(open(1, 2, 1));
    for (int32_t state :
         {STATE_DEPTHBUFFER, STATE_DITHER, STATE_FOGMODE, STATE_FOGCOLOUR, STATE_TEXTURECLAMP})
        EXPECT_EQ(oldhost::procs.setstate(state, 1), 0) << state;
}

}  // namespace
}  // namespace cif_test
