// Drawing through the direct-drawing module, seen in the library's call log: culling
// by the sign rule, the vertex order of quads and strips, the primitive state, and
// windowed flips whose blits are refused.
#include <vector>

#include "modules/cif/module/rage.h"
#include "tests/modules/cif/cif_fixture.h"

namespace cif_test {
namespace {

// (x1 - x0)(y2 - y0) - (x2 - x0)(y1 - y0): positive for these three, negative turned.
const VEXHAL_VERTEX p0 = vertex(10, 10), p1 = vertex(50, 10), p2 = vertex(10, 50), p3 = vertex(50, 50);

TEST_F(CifOpen, CullingFollowsTheSignRule) {
    struct Case {
        intptr_t cull;
        bool positive, negative;  // drawn
    };
    const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cull);
        ASSERT_EQ(oldhost::procs.setstate(STATE_CULL, c.cull), 1);
        library_.calls();
        oldhost::procs.drawtri(&p0, &p1, &p2);
        EXPECT_EQ(count(library_.calls(), "RenderPrimList 3"), c.positive ? 1 : 0);
        oldhost::procs.drawtri(&p0, &p2, &p1);
        EXPECT_EQ(count(library_.calls(), "RenderPrimList 3"), c.negative ? 1 : 0);
    }
}

TEST_F(CifOpen, QuadsAreTestedAsABDAndSentAsABDC) {
    // a, b, d face one way; a, b, c alone would face the other.
    const VEXHAL_VERTEX a = vertex(10, 10), b = vertex(50, 10), c = vertex(0, 0), d = vertex(10, 50);
    ASSERT_EQ(oldhost::procs.setstate(STATE_CULL, 1), 1);
    library_.calls();
    ASSERT_EQ(oldhost::procs.drawquad(&a, &b, &c, &d), 1);
    std::vector<std::string> calls = library_.calls();
    EXPECT_TRUE(has(calls, "ContextSetState 2 2"));
    EXPECT_TRUE(has(calls, "RenderPrimStrip 4 10,10 50,10 10,50 0,0")) << (calls.empty() ? "" : calls.back());
    ASSERT_EQ(oldhost::procs.setstate(STATE_CULL, 2), 1);
    library_.calls();
    oldhost::procs.drawquad(&a, &b, &c, &d);
    EXPECT_EQ(count(library_.calls(), "RenderPrimStrip"), 0);
}

TEST_F(CifOpen, StripPairsGoTogetherWithOddTrianglesTurned) {
    const VEXHAL_VERTEX strip[] = {p0, p1, p2, p3};
    struct Case {
        intptr_t cull;
        int32_t triangles;
        const char* call;  // null: nothing sent
    };
    const Case cases[] = {
        {1, 2, "RenderPrimStrip 4 10,10 50,10 10,50 50,50"},  // (v1, v3, v2) faces as (v0, v1, v2)
        {2, 2, nullptr},
        {1, 1, "RenderPrimStrip 3 10,10 50,10 10,50"},  // ends on the first of a pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cull);
        ASSERT_EQ(oldhost::procs.setstate(STATE_CULL, c.cull), 1);
        library_.calls();
        ASSERT_EQ(oldhost::lists.drawtristrip(c.triangles, strip), 1);
        const std::vector<std::string> calls = library_.calls();
        if (c.call != nullptr)
            EXPECT_TRUE(has(calls, c.call));
        else
            EXPECT_EQ(count(calls, "RenderPrimStrip"), 0);
    }
    // Only the odd triangle faces: it alone goes, as (v1, v3, v2).
    const VEXHAL_VERTEX turned[] = {p0, p2, p1, vertex(0, 0)};
    ASSERT_EQ(oldhost::procs.setstate(STATE_CULL, 1), 1);
    library_.calls();
    oldhost::lists.drawtristrip(2, turned);
    EXPECT_TRUE(has(library_.calls(), "RenderPrimStrip 3 10,50 0,0 50,10"));
}

TEST_F(CifOpen, ThePrimitiveStateIsSetOnlyWhenItChanges) {
    oldhost::procs.drawtri(&p0, &p1, &p2);
    oldhost::procs.drawtri(&p0, &p1, &p2);
    oldhost::procs.drawline(&p0, &p1);
    oldhost::procs.drawpoint(&p0);
    const std::vector<std::string> calls = library_.calls();
    EXPECT_EQ(count(calls, "ContextSetState 2 1"), 1);
    EXPECT_EQ(count(calls, "ContextSetState 2 0"), 1);
    EXPECT_EQ(count(calls, "ContextSetState 2 4"), 1);
    EXPECT_TRUE(has(calls, "RenderPrimStrip 1 10,10")) << "a single point goes as a strip";
}

TEST_F(Cif, AWindowedFlipWhoseBlitIsRefusedEnds) {
    ASSERT_TRUE(start(true));
    ASSERT_TRUE(open(1, 2, 0));
    auto refuse = reinterpret_cast<void (*)(int32_t)>(oldhost::exported(RAGE_REFUSEBLITSNAME));
    auto shown = reinterpret_cast<int32_t (*)()>(oldhost::exported(RAGE_SHOWNNAME));
    ASSERT_NE(refuse, nullptr);
    ASSERT_NE(shown, nullptr);
    refuse(3);
    EXPECT_EQ(oldhost::procs.pageflip(), 1) << "shown on the fourth try";
    EXPECT_EQ(shown(), 1);
    refuse(-1);
    sgl_test::host_log.messages.clear();
    EXPECT_EQ(oldhost::procs.pageflip(), 0) << "the frame is dropped";
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(sgl_test::host_log.messages.size(), 1u);
}

TEST_F(CifOpen, ClearingFillsThePageInItsOwnFormat) {
    ASSERT_EQ(oldhost::procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFF00FF00), 1);
    ASSERT_EQ(oldhost::procs.clearwindow(), 1);
    uint16_t pixel = 0;
    ASSERT_EQ(oldhost::procs.readrect(3, 3, 1, 1, &pixel), 1);
    EXPECT_EQ(pixel, 0x03E0);
    VEXHAL_LOCK* lock = oldhost::procs.lockwindow();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->format, TEXTURE_ARGB_1555);
    oldhost::procs.unlockwindow(lock);
}

}  // namespace
}  // namespace cif_test
