/*
 * Checks the outcode routines on single screen vertices, then the batch transform on whole arrays.
 * GRAPH_transform takes its matrix, translation, strides, lists and buffers from GRAPH_xform, its
 * projection from the viewport and its processor form from CPU_info, so a test prepares these
 * first and then transforms. checkvertex works out the expected vertex in long double from the
 * same flags, and filler values in the output arrays show which slots a call has written. This
 * state is global, and the transform fixture puts CPU_info back in TearDown.
 */
#include "tolm/pc/xform.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/tolm/pc/graph3dstate.h"

namespace {

// The clip state keeps its edges as float bit patterns too. Read as integers, these put -0.0f,
// whose pattern is INT32_MIN, below 0.0f, whose pattern is 0, which is why x = -0.0 counts as left
// of the rectangle.
int32_t raw(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// The clip volume of a 640 x 480 viewport with near 1 (what the viewport would set).
void cliprect() {
    GRAPH_CLIPSTATE& c = GRAPH_clipstate;
    c.left = 0, c.top = 0, c.right = 640, c.bottom = 480;
    c.rawleft = raw(0.0f), c.rawtop = raw(0.0f), c.rawright = raw(640.0f), c.rawbottom = raw(480.0f);
    c.nearlimit = 1.0f;
    c.farlimit = 0.001f;
}

class OutcodeTest : public ::testing::Test {
  protected:
    void SetUp() override { cliprect(); }
    graph3dstate::Saved saved;
};

TEST_F(OutcodeTest, CodesFollowThePlanes) {
    // Bits: 0x01 near, 0x02 far, 0x04 above, 0x08 below, 0x10 left, 0x20 right; (-1, 500) gives
    // 0x10 + 0x08 = 0x18. When oow is negative or -0.0 the near bit is set and the four side bits
    // are inverted: x = -5 alone would be 0x10, so the code is 0x3C - 0x10 + 0x01 = 0x2D.
    const struct {
        float x, y, z, oow;
        uint8_t code;
    } cases[] = {
        {100, 100, 0.5f, 0.5f, 0x00},
        {-1, 100, 0.5f, 0.5f, 0x10},
        {-0.0f, 100, 0.5f, 0.5f, 0x10},  // any negative pattern counts as below
        {641, 100, 0.5f, 0.5f, 0x20},
        {640, 480, 0.5f, 0.5f, 0x00},  // on the right and bottom edges: inside
        {0, 0, 0.5f, 0.5f, 0x00},
        {100, -0.5f, 0.5f, 0.5f, 0x04},
        {100, 481, 0.5f, 0.5f, 0x08},
        {-1, 500, 0.5f, 0.5f, 0x18},
        {700, -3, 0.5f, 0.5f, 0x24},
        {100, 100, 0.5f, 1.5f, 0x01},  // nearer than the near plane
        {100, 100, 1.0f, 1.0f, 0x02},  // 1/w at the limit is not near; z = 1 is far
        {100, 100, 2.0f, 1.5f, 0x01},  // far is tested only when near is clear
        {-1, 100, 1.5f, 0.1f, 0x12},
        {100, 100, 0.5f, -0.5f, 0x3D},  // behind the eye, projected inside
        {-5, 100, 0.5f, -0.5f, 0x2D},
        {-5, 900, 0.5f, -0.5f, 0x25},
        {100, 100, 0.5f, -0.0f, 0x3D},
    };
    for (const auto& c : cases) {
        VEXHAL_VERTEX v = {};
        v.x = c.x, v.y = c.y, v.z = c.z, v.oow = c.oow;
        uint8_t code = 0xEE;
        GRAPH_outcode(&v, &code);
        EXPECT_EQ(code, c.code) << c.x << "," << c.y << "," << c.z << "," << c.oow;
    }
}

TEST_F(OutcodeTest, VariantsWithoutOneOverW) {
    // These judge depth by z alone: negative is near, and z = 1 is already far. The depth form
    // reports near by itself, so (-1, 100, -0.1) gives 0x01 though its x is left of the edge,
    // while (-1, 600, 1) gives 0x10 + 0x08 + 0x02 = 0x1A.
    const struct {
        float x, y, z;
        uint8_t depth, nearcode, xy;
    } cases[] = {
        {100, 100, 0.5f, 0x00, 0x00, 0x00},
        {-1, 100, -0.1f, 0x01, 0x01, 0x10},  // near alone, no side bits
        {-1, 600, 1.0f, 0x1A, 0x00, 0x18},
        {650, 10, 0.0f, 0x20, 0x00, 0x20},
    };
    for (const auto& c : cases) {
        VEXHAL_VERTEX v = {};
        v.x = c.x, v.y = c.y, v.z = c.z;
        uint8_t depth = 0xEE, nearcode = 0xEE, xy = 0xEE;
        GRAPH_outcodedepth(&v, &depth);
        GRAPH_outcodenear(&v, &nearcode);
        const float point[2] = {c.x, c.y};
        GRAPH_outcodexy(point, &xy);
        EXPECT_EQ(depth, c.depth) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(nearcode, c.nearcode);
        EXPECT_EQ(xy, c.xy);
    }
}

}  // namespace

// ---- The transform --------------------------------------------------------------------------

#include <cfenv>
#include <cmath>
#include <vector>
#include <xmmintrin.h>

#include "tolm/pc/cpu.h"
#include "tolm/pc/viewport.h"

namespace {

constexpr int POINTS = 8;
constexpr uint32_t SENTINEL = 0xC0C0C0C0;

// A matrix with no zero entries and a translation that keeps Z well in front of the eye.
const float matrix[9] = {0.8f, -0.36f, 0.48f, 0.6f, 0.48f, -0.64f, -0.2f, 0.8f, 0.6f};
// Source points lie within 10 of zero on each axis and the sizes in the matrix's depth column add
// up to 1.72, so rotation gives at most 17.2 either way and adding 40 leaves Z between 22.8 and
// 57.2.
const float translation[3] = {3.5f, -2.25f, 40.0f};

struct Form {
    const char* name;
    uint32_t sse, k3d, flagbit;
};
// The forced form has both extensions switched on, so only the flag bit can lead to the plain
// routine.
const Form forms[] = {
    {"no extensions", 0, 0, 0}, {"x87 forced", 1, 1, GRAPH_XFX87}, {"sse", 1, 0, 0},
    {"3dnow", 0, 1, 0},         {"3dnow before sse", 1, 1, 0},
};

// The distance from |scale| to the next float above it. For 0 this is the smallest denormal, so a
// tolerance built on it is still above zero.
float ulp(long double scale) {
    const float s = std::fabs(static_cast<float>(scale));
    return std::nextafter(s, INFINITY) - s;
}

class TransformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GRAPH_setviewport(0, 0, 640, 480, 1.0f, 1000.0f, 0.125f, 0.1f);
        // A fixed seed repeats the same points in every run. The shift leaves 24 bits, so the cast
        // cannot turn negative and the coordinates run from -10 to 9.999.
        uint32_t seed = 12345;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(static_cast<int32_t>(seed >> 8) % 20000) / 1000.0f - 10.0f;
        };
        for (auto& p : src)
            for (float& c : p) c = next();
        fill();
    }
    void TearDown() override { CPU_info = cpu; }
    void fill() {
        for (auto& v : dst) {
            v.x = v.y = v.z = v.oow = -777.0f;
            v.colour = v.colour2 = SENTINEL;
            v.u = v.v = 7.0f;
        }
        for (float& f : view) f = -555.0f;
        std::memset(codes, 0xEE, sizeof codes);
    }
    void useform(const Form& f) {
        CPU_info.sse = f.sse;
        CPU_info.k3d = f.k3d;
    }
    // GRAPH_xform keeps these pointers, so the arrays must outlive the transforms that use them;
    // here they are constants or members of the fixture. No outcode buffer is set.
    void setall() {
        GRAPH_setmatrix(matrix);
        GRAPH_settranslation(translation);
        GRAPH_setviewbuffer(view);
        GRAPH_setindexlist(list);
    }
    graph3dstate::Saved saved;
    CPU_Info cpu = CPU_info;
    float src[POINTS][3];
    VEXHAL_VERTEX dst[POINTS];
    float view[3 * POINTS];
    uint8_t codes[POINTS];
    const uint32_t list[3] = {5, 2, 7};
};

// What every flag combination should write, from long double sums; each component must come
// within a few units in the last place of the sizes of the terms that made it.
void checkvertex(uint32_t ops, const float* p, const VEXHAL_VERTEX& got, const char* form) {
    // In ops, 1 selects the index list, 2 rotates, 4 translates, 8 projects and 16 keeps the
    // positions before projection. Rotation replaces the point with its sums; translation adds to
    // whatever is there.
    const bool r = ops & 2, t = ops & 4, project = ops & 8;
    long double pos[3], size[3];
    for (int c = 0; c < 3; ++c) {
        pos[c] = p[c];
        // size adds up the magnitudes of the terms. When terms cancel, as 40 - 39.9 would, the
        // rounding error still has the scale of 40, so a tolerance taken from the small sum would
        // be too strict.
        size[c] = std::fabs(p[c]);
        if (r) {
            pos[c] = 0, size[c] = 0;
            for (int k = 0; k < 3; ++k) {
                // Widened before the multiplication, so the product of two floats is exact.
                const long double term = static_cast<long double>(p[k]) * matrix[3 * k + c];
                pos[c] += term;
                size[c] += std::fabs(term);
            }
        }
        if (t) pos[c] += translation[c], size[c] += std::fabs(translation[c]);
    }
    SCOPED_TRACE(::testing::Message() << form << " ops " << ops);
    if (!project) {
        EXPECT_NEAR(got.x, pos[0], 4 * ulp(size[0]));
        EXPECT_NEAR(got.y, pos[1], 4 * ulp(size[1]));
        EXPECT_NEAR(got.z, pos[2], 4 * ulp(size[2]));
        EXPECT_EQ(got.oow, -777.0f);
        return;
    }
    const GRAPH_PROJECTION& pr = GRAPH_projection;
    // zgrowth is how much larger the terms of Z are than Z itself: terms 8, -6 and 40 give 54 /
    // 42, about 1.29. The relative error of the divisor grows by this factor and is carried into
    // x, y and oow.
    const long double Z = pos[2], w = 1 / Z, zgrowth = size[2] / std::fabs(Z);
    const long double sxr = pr.sx * std::fabs(w), syr = pr.sy * std::fabs(w);
    EXPECT_NEAR(got.x, pr.cx + pr.sx * pos[0] * w,
                4 * ulp(pr.cx + sxr * (size[0] + std::fabs(pos[0]) * zgrowth)));
    EXPECT_NEAR(got.y, pr.cy - pr.sy * pos[1] * w,
                4 * ulp(pr.cy + syr * (size[1] + std::fabs(pos[1]) * zgrowth)));
    EXPECT_NEAR(got.z, (Z - pr.znear) * pr.depthscale, 4 * ulp((size[2] + pr.znear) * pr.depthscale));
    EXPECT_NEAR(got.oow, w, 4 * ulp(std::fabs(w) * zgrowth));
}

TEST_F(TransformTest, EveryCombinationMatchesTheReferenceInEveryForm) {
    for (const Form& form : forms) {
        useform(form);
        for (uint32_t ops = 0; ops < 32; ++ops) {
            // Filled and set again each round, because the round before has written to dst and
            // view, and unwritten slots are recognised by their filler.
            fill();
            setall();
            const bool indexed = ops & 1;
            const int count = indexed ? 3 : POINTS;
            const uint32_t flags = ops | form.flagbit;
            ASSERT_EQ(GRAPH_transform(flags, count, src, dst), flags);
            std::vector<bool> touched(POINTS, !indexed);
            if (indexed)
                for (uint32_t i : list) touched[i] = true;
            const bool works = (ops & 15) > 1;  // 0, 1, 16 and 17 do nothing
            // Keeping the view positions takes effect only together with projection: with 16 but
            // not 8, view stays at its filler.
            const bool keepsview = (ops & 0x18) == 0x18;
            for (int i = 0; i < POINTS; ++i) {
                const VEXHAL_VERTEX& v = dst[i];
                EXPECT_EQ(v.colour, SENTINEL);
                EXPECT_EQ(v.colour2, SENTINEL);
                EXPECT_EQ(v.u, 7.0f);
                EXPECT_EQ(v.v, 7.0f);
                if (touched[i] && works) {
                    checkvertex(ops, src[i], v, form.name);
                } else {
                    EXPECT_EQ(v.x, -777.0f) << form.name << " ops " << ops << " slot " << i;
                    EXPECT_EQ(v.oow, -777.0f);
                }
                for (int c = 0; c < 3; ++c) {
                    // This comparison is exact, so the reference adds the x, y and z terms in a
                    // fixed order and rounds to float once at the end; another order could change
                    // the last bit.
                    if (touched[i] && keepsview) {
                        // The positions before projection, by the plain routine in any form.
                        const long double X = (ops & 2 ? (static_cast<double>(src[i][0]) * matrix[c] +
                                                          static_cast<double>(src[i][1]) * matrix[3 + c]) +
                                                             static_cast<double>(src[i][2]) * matrix[6 + c]
                                                       : src[i][c]) +
                                              (ops & 4 ? translation[c] : 0.0);
                        EXPECT_EQ(view[3 * i + c], static_cast<float>(X)) << ops;
                    } else {
                        EXPECT_EQ(view[3 * i + c], -555.0f) << ops;
                    }
                }
            }
        }
    }
}

// The processor-specific forms against one another on the same batch.
TEST_F(TransformTest, SseAndPortableFormsAgree) {
    setall();
    // Moved 40 along the matrix's depth column, so every Z is well in front without a
    // translation too.
    for (auto& p : src)
        for (int c = 0; c < 3; ++c) p[c] += 40.0f * matrix[3 * c + 2];
    // The depth column (0.48, -0.64, 0.6) has length one, as 0.2304 + 0.4096 + 0.36 = 1, so the
    // move adds 40 to each rotated Z.
    VEXHAL_VERTEX out[3][POINTS];
    const Form* pick[3] = {&forms[1], &forms[2], &forms[3]};
    for (uint32_t ops : {2u, 6u, 10u, 14u}) {
        for (int f = 0; f < 3; ++f) {
            useform(*pick[f]);
            ASSERT_NE(GRAPH_transform(ops | pick[f]->flagbit, POINTS, src, out[f]), 0u);
        }
        for (int i = 0; i < POINTS; ++i) {
            for (int f = 1; f < 3; ++f) {
                // Steps from x through y and z to oow, so it relies on these four floats lying
                // side by side in the vertex. Without projection oow is not written, and the loop
                // stops at three.
                const float* a = &out[0][i].x;
                const float* b = &out[f][i].x;
                // The tolerance takes at least 320 as its scale, 8 steps of 2^-15 or about
                // 0.00024, so components near zero are not held to their own tiny steps.
                for (int c = 0; c < ((ops & 8) ? 4 : 3); ++c)
                    EXPECT_NEAR(a[c], b[c], 8 * ulp(std::fmax(std::fabs(a[c]), 320.0f)))
                        << pick[f]->name << " ops " << ops << " vertex " << i << " component " << c;
            }
        }
    }
}

TEST_F(TransformTest, StridesAndTheIndexListPosition) {
    // Points 16 bytes apart into 40-byte vertices.
    float wide[POINTS][4];
    for (int i = 0; i < POINTS; ++i) {
        std::memcpy(wide[i], src[i], sizeof src[i]);
        wide[i][3] = 99.0f;
    }
    VEXHAL_VERTEX2 out[POINTS] = {};
    GRAPH_setmatrix(matrix);
    GRAPH_settranslation(translation);
    GRAPH_setsourcestride(16);
    GRAPH_setvertexstride(40);
    GRAPH_setindexlist(list);
    ASSERT_EQ(GRAPH_transform(0xF, 3, wide, out), 0xFu);
    for (uint32_t i : list) checkvertex(0xE, src[i], out[i].v0, "strided");
    EXPECT_EQ(out[0].v0.x, 0.0f);
    // The position is left just past the last entry used, three on from the start.
    EXPECT_EQ(GRAPH_xform.indexposition, list + 3);

    // Stride 0 means the defaults, the next time the transform chooses.
    GRAPH_setsourcestride(0);
    GRAPH_setvertexstride(0);
    ASSERT_EQ(GRAPH_transform(0xE, POINTS, src, dst), 0xEu);
    EXPECT_EQ(GRAPH_xform.sourcestride, 12u);
    EXPECT_EQ(GRAPH_xform.vertexstride, 32u);
    for (int i = 0; i < POINTS; ++i) checkvertex(0xE, src[i], dst[i], "defaults");
}

TEST_F(TransformTest, FlagsDropWhatTheStateCannotServe) {
    // Counts of zero keep the replicating cases from copying anything into rep.
    uint32_t counts[POINTS] = {};
    VEXHAL_VERTEX rep[4];
    uint8_t repcodes[4];
    // ask is what the caller requests, get what is left once each flag that lacks its pointer is
    // removed. 0x10000 asks for outcodes and 0x20000 for replication, which also needs the
    // replicate outcodes when 0x10000 stays: 0x30008 without them becomes 0x10008. Replication is
    // dropped when indexing is asked for as well, so 0x20009 gives 0x9 with a list and 0x8
    // without.
    const struct {
        const char* name;
        bool matrix, translation, outcodes, view, list, replicate, repcodes;
        uint32_t ask, get;
    } cases[] = {
        {"all there", true, true, true, false, false, false, false, 0x1000E, 0x1000E},
        {"no outcode buffer", true, true, false, false, false, false, false, 0x1000E, 0xE},
        {"no matrix", false, true, true, false, false, false, false, 0x1000E, 0x1000C},
        {"no translation", true, false, false, false, false, false, false, 0x6, 0x2},
        {"no index list", true, true, false, false, false, false, false, 0xF, 0xE},
        {"view without buffer", false, false, false, false, false, false, false, 0x18, 0x8},
        {"view", false, false, false, true, false, false, false, 0x18, 0x18},
        {"replicate", false, false, true, false, false, true, true, 0x30008, 0x30008},
        {"replicate without codes", false, false, true, false, false, true, false, 0x30008, 0x10008},
        {"replicate, no buffer", false, false, false, false, false, false, false, 0x20008, 0x8},
        {"replicate indexed", false, false, false, false, true, true, false, 0x20009, 0x9},
        // Indexing without a list still loses replication.
        {"replicate, no list", false, false, false, false, false, true, false, 0x20009, 0x8},
        {"forcing bit kept", true, false, false, false, false, false, false, 0x1000000A, 0x1000000A},
    };
    for (const auto& c : cases) {
        GRAPH_setmatrix(c.matrix ? matrix : nullptr);
        GRAPH_settranslation(c.translation ? translation : nullptr);
        GRAPH_setoutcodes(c.outcodes ? codes : nullptr);
        GRAPH_setviewbuffer(c.view ? view : nullptr);
        GRAPH_setindexlist(c.list ? list : nullptr);
        GRAPH_setreplicatecounts(c.replicate ? counts : nullptr);
        GRAPH_setreplicatebuffer(c.replicate ? rep : nullptr);
        GRAPH_setreplicateoutcodes(c.repcodes ? repcodes : nullptr);
        EXPECT_EQ(GRAPH_transform(c.ask, 3, src, dst), c.get) << c.name;
        EXPECT_EQ(GRAPH_xform.cachedflags, c.get) << c.name;
    }
}

TEST_F(TransformTest, NothingHappensWithoutCountOrBuffers) {
    setall();
    GRAPH_setoutcodes(codes);
    const VEXHAL_VERTEX before = dst[0];
    EXPECT_EQ(GRAPH_transform(0x1000E, 0, src, dst), 0u);
    EXPECT_EQ(GRAPH_transform(0x1000E, -3, src, dst), 0u);
    EXPECT_EQ(GRAPH_transform(0x1000E, 1, nullptr, dst), 0u);
    EXPECT_EQ(GRAPH_transform(0x1000E, 1, src, nullptr), 0u);
    EXPECT_EQ(std::memcmp(&before, &dst[0], sizeof before), 0);
    EXPECT_EQ(codes[0], 0xEE);
    // The choice is made all the same.
    EXPECT_EQ(GRAPH_xform.cachedflags, 0x1000E);
}

TEST_F(TransformTest, OutcodesFollowTheOutputVertices) {
    // Points spread over the planes: inside, beyond each edge, too near, far, behind.
    const float scene[POINTS][3] = {
        {0, 0, 10},   {-50, 0, 10}, {50, 0, 10},  {0, 40, 10},
        {0, -40, 10}, {0, 0, 0.5f}, {0, 0, 2000}, {0, 0, -5},
    };
    // sx and the centre are both 319.5, so x = -50 at depth 10 lands at 319.5 - 1597.5 = -1278,
    // left of the edge. At depth 0.5, 1/w is 2, over the near limit of 1; at 2000, z is 1999 /
    // 999, past 1.
    const uint8_t want[POINTS] = {0x00, 0x10, 0x20, 0x04, 0x08, 0x01, 0x02, 0x3D};
    for (const Form& form : forms) {
        useform(form);
        fill();
        GRAPH_setoutcodes(codes);
        // View-space points: projection only, then the same through rotation by the identity.
        ASSERT_EQ(GRAPH_transform(0x10008 | form.flagbit, POINTS, scene, dst), 0x10008 | form.flagbit);
        for (int i = 0; i < POINTS; ++i) EXPECT_EQ(codes[i], want[i]) << form.name << " " << i;
        fill();
        GRAPH_setmatrix(GRAPH_identitymatrix);
        ASSERT_NE(GRAPH_transform(0x1000A | form.flagbit, POINTS, scene, dst), 0u);
        for (int i = 0; i < POINTS; ++i) {
            EXPECT_EQ(codes[i], want[i]) << form.name << " rotating " << i;
            uint8_t again;
            GRAPH_outcode(&dst[i], &again);
            EXPECT_EQ(codes[i], again);
        }
        GRAPH_setmatrix(nullptr);
    }
}

TEST_F(TransformTest, IndexedOutcodesTouchOnlyTheListedSlots) {
    // Codes go to the slot of the vertex, codes[5] and codes[2], not to the first two bytes of the
    // buffer.
    const uint32_t two[2] = {5, 2};
    GRAPH_setmatrix(matrix);
    GRAPH_settranslation(translation);
    GRAPH_setoutcodes(codes);
    GRAPH_setindexlist(two);
    ASSERT_EQ(GRAPH_transform(0x1000F, 2, src, dst), 0x1000Fu);
    for (int i = 0; i < POINTS; ++i) {
        if (i == 5 || i == 2) {
            checkvertex(0xE, src[i], dst[i], "indexed");
            uint8_t code;
            GRAPH_outcode(&dst[i], &code);
            EXPECT_EQ(codes[i], code);
        } else {
            EXPECT_EQ(dst[i].x, -777.0f) << i;
            EXPECT_EQ(codes[i], 0xEE) << i;
        }
    }
}

TEST_F(TransformTest, ReplicationCopiesPositionsWithTheirCodes) {
    const float scene[3][3] = {{0, 0, 10}, {-50, 0, 10}, {50, 0, 10}};
    // Vertex 0 is copied twice, vertex 1 not at all and vertex 2 once, which fills three of the
    // four slots; the fourth shows any copy too many.
    const uint32_t counts[3] = {2, 0, 1};
    VEXHAL_VERTEX rep[4];
    for (auto& v : rep) v = {-1, -1, -1, -1, SENTINEL, SENTINEL, 7, 7};
    uint8_t repcodes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    GRAPH_setoutcodes(codes);
    GRAPH_setreplicatecounts(counts);
    GRAPH_setreplicatebuffer(rep);
    GRAPH_setreplicateoutcodes(repcodes);
    ASSERT_EQ(GRAPH_transform(0x30008, 3, scene, dst), 0x30008u);
    const int from[3] = {0, 0, 2};
    for (int k = 0; k < 3; ++k) {
        // The 16 bytes are x, y, z and oow; the colour of a copy keeps its filler.
        EXPECT_EQ(std::memcmp(&rep[k], &dst[from[k]], 16), 0) << k;
        EXPECT_EQ(rep[k].colour, SENTINEL);
        EXPECT_EQ(repcodes[k], codes[from[k]]) << k;
    }
    EXPECT_EQ(codes[2], 0x20);
    EXPECT_EQ(rep[3].x, -1.0f);
    EXPECT_EQ(repcodes[3], 0xEE);

    // Without codes only the copies are made.
    std::memset(codes, 0xEE, sizeof codes);
    for (auto& v : rep) v.x = -1;
    GRAPH_setoutcodes(nullptr);
    ASSERT_EQ(GRAPH_transform(0x20008, 3, scene, dst), 0x20008u);
    EXPECT_EQ(rep[1].x, dst[0].x);
    EXPECT_EQ(rep[2].x, dst[2].x);
    EXPECT_EQ(rep[3].x, -1.0f);
    EXPECT_EQ(codes[0], 0xEE);
}

TEST_F(TransformTest, PlainProjectionOfZeroDepth) {
    const float p[3] = {2.0f, 1.0f, 0.0f};
    ASSERT_EQ(GRAPH_transform(0x8, 1, p, dst), 0x8u);
    const GRAPH_PROJECTION& pr = GRAPH_projection;
    // A depth with the exact pattern of +0.0 gets 1/w = 10000 in place of infinity, so x becomes
    // cx + sx * 2 * 10000.
    EXPECT_EQ(dst[0].oow, 10000.0f);
    EXPECT_EQ(dst[0].x, static_cast<float>(pr.cx + static_cast<double>(pr.sx) * 2.0 * 10000.0));
    EXPECT_EQ(dst[0].y, static_cast<float>(pr.cy - static_cast<double>(pr.sy) * 10000.0));
    // -0.0 is not the zero pattern: it divides.
    const float q[3] = {2.0f, 1.0f, -0.0f};
    ASSERT_EQ(GRAPH_transform(0x8, 1, q, dst), 0x8u);
    EXPECT_TRUE(std::isinf(dst[0].oow) && dst[0].oow < 0);
}

TEST_F(TransformTest, KernelsSeeInPlaceChangesOnlyThroughTheSetters) {
    float m[9];
    std::memcpy(m, GRAPH_identitymatrix, sizeof m);
    const float p[3] = {1.0f, 2.0f, 3.0f};
    float out[3];
    GRAPH_setvertexstride(12);
    GRAPH_setmatrix(m);
    for (const Form& form : {forms[1], forms[2], forms[3]}) {
        useform(form);
        m[0] = 1.0f;
        GRAPH_setmatrix(m);
        ASSERT_NE(GRAPH_transform(0x2 | form.flagbit, 1, p, out), 0u);
        EXPECT_EQ(out[0], 1.0f);
        m[0] = 2.0f;  // changed in place
        GRAPH_transform(0x2 | form.flagbit, 1, p, out);
        // The SSE and 3DNow forms work from a copy taken by the setter and still see 1; the plain
        // routine reads through the pointer and sees 2. After a change in place, GRAPH_setmatrix
        // must be called again for every form to follow it.
        const bool copies = form.flagbit == 0;
        EXPECT_EQ(out[0], copies ? 1.0f : 2.0f) << form.name;
        GRAPH_setmatrix(m);
        GRAPH_transform(0x2 | form.flagbit, 1, p, out);
        EXPECT_EQ(out[0], 2.0f) << form.name;
    }
    // The projection: the kernels copy it when the viewport is set again.
    useform(forms[2]);
    GRAPH_setvertexstride(32);
    GRAPH_transform(0xA, 1, p, dst);
    const float cx = dst[0].x;
    GRAPH_projection.cx += 100.0f;
    GRAPH_transform(0xA, 1, p, dst);
    EXPECT_EQ(dst[0].x, cx);
    // Setting the viewport works out cx again from the left edge, dropping the direct change
    // above: 100 + 319.5 = 419.5, which is 100 more than at first.
    GRAPH_setviewport(100, 0, 640, 480, 1.0f, 1000.0f, 0.125f, 0.1f);
    GRAPH_transform(0xA, 1, p, dst);
    EXPECT_NEAR(dst[0].x, cx + 100.0f, 1e-3);
}

TEST_F(TransformTest, FormFollowsTheForcingBitThenThreeDNowThenSse) {
    for (const Form& form : forms) {
        useform(form);
        GRAPH_setmatrix(matrix);
        // The form is chosen inside the transform, so one has to run before GRAPH_xformform is
        // asked. With both extensions on and no forcing bit, 3DNow wins.
        GRAPH_transform(0x2 | form.flagbit, 1, src, dst);
        const GRAPH_XFORMFORM want = form.flagbit ? GRAPH_XFORMFORM::x87
                                     : form.k3d   ? GRAPH_XFORMFORM::k3d
                                     : form.sse   ? GRAPH_XFORMFORM::sse
                                                  : GRAPH_XFORMFORM::x87;
        EXPECT_EQ(GRAPH_xformform(), want) << form.name;
    }
}

TEST_F(TransformTest, FloatingPointStateIsPutBack) {
    const float p[3] = {1.0f, 2.0f, 0.0f};  // divides by zero in the kernels
    GRAPH_setmatrix(GRAPH_identitymatrix);
    for (const Form& form : forms) {
        useform(form);
        std::feclearexcept(FE_ALL_EXCEPT);
        // Read after the exceptions are cleared, because this register holds sticky exception bits
        // as well as the rounding mode and masks; the equality below covers them all.
        const unsigned int csr = _mm_getcsr();
        GRAPH_transform(0xA | form.flagbit, 1, p, dst);
        EXPECT_EQ(_mm_getcsr(), csr) << form.name;
        EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), 0) << form.name;
    }
}

}  // namespace
