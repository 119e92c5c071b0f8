/*
 * Checks the 3D pipeline's settable state and its five primitive draw calls. The first tests call
 * setters and compare the pipeline's globals with what each call should have left. The later ones
 * load a recording driver module, draw through the GRAPH_draw functions and read back what reached
 * the module or a hook. The state is process-wide, so each fixture holds a saved copy that is put
 * back after the test; a test can count on the starting values and may leave them altered.
 */
#include "tolm/pc/graph3d.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tolm/modules/vexrec.h"
#include "tests/tolm/pc/graph3dstate.h"
#include "tolm/pc/set3d.h"

namespace {

// GoogleTest builds a new fixture for each test, so saved takes its copy before the body runs and
// its destructor restores it afterwards, even when an ASSERT ends the test early. In a derived
// fixture TearDown runs before that restore.
class Graph3dTest : public ::testing::Test {
  protected:
    graph3dstate::Saved saved;
};

TEST_F(Graph3dTest, StartsWithTheDocumentedState) {
    // The saved copy is the state as the process left it before any test changed it.
    const GRAPH_XFORM& x = saved.xform;
    EXPECT_EQ(x.matrix, nullptr);
    EXPECT_EQ(x.translation, nullptr);
    EXPECT_EQ(x.outcodes, nullptr);
    EXPECT_EQ(x.sourcestride, 12u);
    EXPECT_EQ(x.vertexstride, 32u);
    EXPECT_EQ(x.cachedflags, -1);
    const GRAPH_PROJECTION& p = saved.projection;
    EXPECT_FLOAT_EQ(p.znear, 1.0001f);
    EXPECT_FLOAT_EQ(p.zfar, 25000.0f);
    EXPECT_FLOAT_EQ(p.sx, 319.5f);
    EXPECT_FLOAT_EQ(p.cy, 239.5f);
    EXPECT_EQ(p.changed, 1u);
    // The live state is read here, not saved.clip: the selectors hold addresses inside
    // GRAPH_clipstate, so in the copy, buffer would not equal the copy's own buffer32.
    const GRAPH_CLIPSTATE& c = GRAPH_clipstate;
    EXPECT_EQ(c.mode, 0u);
    EXPECT_EQ(c.mask, 255);
    EXPECT_EQ(c.linemask, 0xF3);
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.layout, GRAPH_LAYOUT32);
    EXPECT_EQ(c.vertexsize, 32u);
    EXPECT_EQ(c.buffer, c.buffer32);
    EXPECT_EQ(c.list, c.list32);
    EXPECT_EQ(c.codes, c.codes32);
    EXPECT_EQ(c.farbound, 1.0f);
    EXPECT_EQ(saved.hooks.tri, nullptr);
}

// Every transform input: the setter answers the old value, and a null one drops the choice.
TEST_F(Graph3dTest, TransformSettersAnswerThePreviousValueAndNullDropsTheChoice) {
    float m[9] = {}, t[3] = {}, view[3] = {};
    uint8_t codes[1] = {}, repcodes[1] = {};
    uint32_t counts[1] = {}, list[1] = {};
    VEXHAL_VERTEX rep[1] = {};
    // Runs one setter three times. Setting value must keep the seeded 0xE, setting null must
    // answer value and turn the flags to -1, and setting first must answer null, which also puts
    // the original pointer back. The void pointer signature lets one lambda serve setters of
    // different pointer types.
    auto check = [](const char* name, void* value, auto setter) {
        SCOPED_TRACE(name);
        GRAPH_xform.cachedflags = 0xE;
        void* first = setter(value);
        EXPECT_EQ(GRAPH_xform.cachedflags, 0xE) << "a pointer keeps the choice";
        EXPECT_EQ(setter(nullptr), value);
        EXPECT_EQ(GRAPH_xform.cachedflags, -1);
        EXPECT_EQ(setter(first), nullptr);
    };
    check("translation", t,
          [](void* v) { return (void*)GRAPH_settranslation(static_cast<const float*>(v)); });
    check("matrix", m, [](void* v) { return (void*)GRAPH_setmatrix(static_cast<const float*>(v)); });
    check("outcodes", codes, [](void* v) { return (void*)GRAPH_setoutcodes(static_cast<uint8_t*>(v)); });
    check("counts", counts,
          [](void* v) { return (void*)GRAPH_setreplicatecounts(static_cast<const uint32_t*>(v)); });
    check("replicate", rep, [](void* v) { return GRAPH_setreplicatebuffer(v); });
    check("replicate codes", repcodes,
          [](void* v) { return (void*)GRAPH_setreplicateoutcodes(static_cast<uint8_t*>(v)); });
    check("index list", list,
          [](void* v) { return (void*)GRAPH_setindexlist(static_cast<const uint32_t*>(v)); });
    check("view buffer", view, [](void* v) { return (void*)GRAPH_setviewbuffer(static_cast<float*>(v)); });

    // For strides, 0 plays the part that null plays for pointers. 16 and 40 replace 12 and 32
    // without touching the flags, then each 0 answers the stride just set and resets the flags,
    // which are seeded again in between so that each reset is seen on its own.
    GRAPH_xform.cachedflags = 0xE;
    EXPECT_EQ(GRAPH_setsourcestride(16), 12u);
    EXPECT_EQ(GRAPH_setvertexstride(40), 32u);
    EXPECT_EQ(GRAPH_xform.cachedflags, 0xE);
    EXPECT_EQ(GRAPH_setsourcestride(0), 16u);
    EXPECT_EQ(GRAPH_xform.cachedflags, -1);
    GRAPH_xform.cachedflags = 0xE;
    EXPECT_EQ(GRAPH_setvertexstride(0), 40u);
    EXPECT_EQ(GRAPH_xform.cachedflags, -1);
}

TEST_F(Graph3dTest, SettingTheSameMatrixAgainMarksItChanged) {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float t[3] = {};
    GRAPH_setmatrix(m);
    GRAPH_settranslation(t);
    // Both marks were raised by the first two calls; clearing them means a 1 seen below can only
    // come from the repeated call.
    GRAPH_xform.matrixchanged = GRAPH_xform.translationchanged = 0;
    // The pointer equals the one already held, so a setter that skipped equal pointers would leave
    // the mark at 0 and fail here.
    EXPECT_EQ(GRAPH_setmatrix(m), m);
    EXPECT_EQ(GRAPH_xform.matrixchanged, 1u);
    EXPECT_EQ(GRAPH_xform.translationchanged, 0u);
    EXPECT_EQ(GRAPH_settranslation(t), t);
    EXPECT_EQ(GRAPH_xform.translationchanged, 1u);
    // Null changes nothing the kernels copy.
    GRAPH_xform.matrixchanged = 0;
    GRAPH_setmatrix(nullptr);
    EXPECT_EQ(GRAPH_xform.matrixchanged, 0u);
}

TEST_F(Graph3dTest, ClipModeSetsTheMaskAndFlagsAnswerThePreviousWord) {
    const struct {
        uint32_t mode;
        uint8_t mask;
    } cases[] = {{0, 255}, {3, 255}, {5, 1}, {6, 255}, {7, 255}};
    // Of the modes tried, only 5 narrows the mask, to 1. Mode 6 follows it, so the mask must also
    // be seen going back to 255.
    for (const auto& c : cases) {
        GRAPH_setclipmode(c.mode);
        EXPECT_EQ(GRAPH_clipstate.mode, c.mode);
        EXPECT_EQ(GRAPH_clipstate.mask, c.mask) << c.mode;
    }
    // The word is replaced, not merged: after 0x10001, setting 1 leaves 1. The first answer of 0
    // relies on the state being restored between tests.
    EXPECT_EQ(GRAPH_setclipflags(0x10001), 0u);
    EXPECT_EQ(GRAPH_setclipflags(1), 0x10001u);
    EXPECT_EQ(GRAPH_clipstate.flags, 1u);
}

TEST_F(Graph3dTest, VertexLayoutSelectsTheBufferAndLists) {
    GRAPH_CLIPSTATE& c = GRAPH_clipstate;
    GRAPH_setvertexlayout(GRAPH_LAYOUT40);
    EXPECT_EQ(c.vertexsize, 40u);
    EXPECT_EQ(c.buffer, c.buffer40);
    EXPECT_EQ(c.list, c.list40);
    EXPECT_EQ(c.codes, c.codes40);
    // An unknown layout is kept but selects nothing new.
    GRAPH_setvertexlayout(2);
    // The layout word and the selectors can disagree: layout reads 2 while size and buffer stay
    // those of layout 40. Starting from 40 matters, since a fallback to the 32-byte layout would
    // otherwise go unseen.
    EXPECT_EQ(c.layout, 2u);
    EXPECT_EQ(c.vertexsize, 40u);
    EXPECT_EQ(c.buffer, c.buffer40);
    GRAPH_setvertexlayout(GRAPH_LAYOUT32);
    EXPECT_EQ(c.vertexsize, 32u);
    EXPECT_EQ(c.buffer, c.buffer32);
    EXPECT_EQ(c.list, c.list32);
    EXPECT_EQ(c.codes, c.codes32);
}

// ---- Primitive routines ----

std::vector<std::string> hooked;
// Holds the first pointer given to the latest hook. SetUp does not clear it, so it means something
// only after a hook has run.
const void* hookedfirst;
int32_t hookedcount;

// The hooks answer 11 to 15, each its own number and none equal to the module's 1, so the results
// show who handled a primitive and that its answer was passed on.
int32_t hquad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP, VEXHAL_VERTEXP, VEXHAL_VERTEXP) {
    hooked.push_back("quad");
    hookedfirst = a;
    return 11;
}
int32_t hquadmesh(int32_t count, const void* v, const uint32_t*) {
    hooked.push_back("quadmesh");
    hookedfirst = v;
    hookedcount = count;
    return 12;
}
int32_t htri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP, VEXHAL_VERTEXP) {
    hooked.push_back("tri");
    hookedfirst = a;
    return 13;
}
int32_t htrimesh(int32_t count, const void* v, const uint32_t*) {
    hooked.push_back("trimesh");
    hookedfirst = v;
    hookedcount = count;
    return 14;
}
int32_t hline(VEXHAL_VERTEXP a, VEXHAL_VERTEXP) {
    hooked.push_back("line");
    hookedfirst = a;
    return 15;
}

class Graph3dDrawTest : public Graph3dTest {
  protected:
    // The variable is removed first so that a driver name in the caller's environment is not
    // present when the module is chosen. The reset gives each test a call log starting at 0.
    void SetUp() override {
        unsetenv("VEXHAL_DRIVERNAME");
        ASSERT_EQ(VEXHAL_setdriver(VEXREC_MODULE), 1);
        routine<VEXREC_RESET>("vexrec_reset")();
        hooked.clear();
    }
    void TearDown() override { VEXHAL_closedll(); }
    // Looks the export up in the currently loaded module on each use, so no pointer is kept past
    // VEXHAL_closedll. T must match the export's real signature, as the cast checks nothing.
    template <typename T>
    T routine(const char* name) {
        return reinterpret_cast<T>(dlsym(VEXHAL_module(), name));
    }
    int32_t calls() { return routine<VEXREC_CALLCOUNT>("vexrec_callcount")(); }
    const VEXREC_CALL* call(int32_t i) { return routine<VEXREC_GETCALL>("vexrec_call")(i); }
    const VEXHAL_VERTEX* vertex(int32_t i) { return routine<VEXREC_GETVERTEX>("vexrec_vertex")(i); }

    VEXHAL_VERTEX v[4] = {};
    const uint32_t tris[6] = {0, 1, 2, 2, 3, 0};
    // Reversed, so an indexed quad cannot be mistaken for four vertices taken in array order.
    const uint32_t quads[4] = {3, 2, 1, 0};
    void drawall() {
        // Each result lands at its call's position, 0 for the quad up to 4 for the line. Quad,
        // triangle and line start at different vertices, so a recorded first pointer tells them
        // apart.
        results.clear();
        results.push_back(GRAPH_drawquad(&v[0], &v[1], &v[2], &v[3]));
        results.push_back(GRAPH_drawquadmesh(1, v, quads));
        results.push_back(GRAPH_drawtri(&v[1], &v[2], &v[3]));
        results.push_back(GRAPH_drawtrimesh(2, v, tris));
        results.push_back(GRAPH_drawline(&v[2], &v[3]));
    }
    std::vector<int32_t> results;
};

TEST_F(Graph3dDrawTest, WithoutHooksEveryPrimitiveReachesTheModule) {
    // x carries the vertex's own index, so the recorded x values spell out which vertices arrived
    // and in what order.
    for (int i = 0; i < 4; ++i) v[i].x = static_cast<float>(i);
    drawall();
    EXPECT_EQ(results, (std::vector<int32_t>{1, 1, 1, 1, 1}));
    ASSERT_EQ(calls(), 5);
    const struct {
        const char* entry;
        std::vector<float> xs;
    } want[] = {
        {"_VEXHAL_drawquad@16", {0, 1, 2, 3}}, {"_VEXHAL_drawquadmesh@12", {3, 2, 1, 0}},
        {"_VEXHAL_drawtri@12", {1, 2, 3}},     {"_VEXHAL_drawtrimesh@12", {0, 1, 2, 2, 3, 0}},
        {"_VEXHAL_drawline@8", {2, 3}},
    };
    for (int i = 0; i < 5; ++i) {
        const VEXREC_CALL* c = call(i);
        EXPECT_STREQ(c->entry, want[i].entry);
        std::vector<float> xs;
        // The module logs vertices in one flat list, and each call names its slice by first index
        // and count. Meshes arrive expanded: two triangles over four vertices give six entries.
        for (int k = 0; k < c->vertexcount; ++k) xs.push_back(vertex(c->firstvertex + k)->x);
        EXPECT_EQ(xs, want[i].xs) << want[i].entry;
    }
}

TEST_F(Graph3dDrawTest, AnEmptyMeshStillGoesToTheModule) {
    // A count of 0 is not filtered out on the way: the module sees the call with 0 as its first
    // argument.
    EXPECT_EQ(GRAPH_drawtrimesh(0, v, tris), 1);
    ASSERT_EQ(calls(), 1);
    EXPECT_STREQ(call(0)->entry, "_VEXHAL_drawtrimesh@12");
    EXPECT_EQ(call(0)->args[0], 0);
}

TEST_F(Graph3dDrawTest, HooksTakeTheirPrimitivesAndNullEntriesLeaveTheModule) {
    GRAPH_DRAWHOOKS all = {hquad, hquadmesh, htri, htrimesh, hline};
    GRAPH_setdrawhooks(&all);
    all.tri = nullptr;  // the table is a copy
    drawall();
    EXPECT_EQ(results, (std::vector<int32_t>{11, 12, 13, 14, 15}));
    EXPECT_EQ(hooked, (std::vector<std::string>{"quad", "quadmesh", "tri", "trimesh", "line"}));
    EXPECT_EQ(calls(), 0);
    // The line is drawn last and starts at v[2], so its hook wrote the pointer last.
    EXPECT_EQ(hookedfirst, &v[2]);

    GRAPH_DRAWHOOKS some = {nullptr, nullptr, nullptr, htrimesh, nullptr};
    GRAPH_setdrawhooks(&some);
    hooked.clear();
    drawall();
    EXPECT_EQ(hooked, (std::vector<std::string>{"trimesh"}));
    EXPECT_EQ(hookedcount, 2);
    EXPECT_EQ(hookedfirst, v);
    // Only the triangle mesh has a hook now, so the other four primitives fall through to the
    // module.
    EXPECT_EQ(calls(), 4);

    GRAPH_setdrawhooks(nullptr);
    hooked.clear();
    drawall();
    EXPECT_TRUE(hooked.empty());
    // The log runs on from the previous step: 4 calls plus the 5 of this unhooked pass.
    EXPECT_EQ(calls(), 9);
}

}  // namespace
