// What the scene-capture module hands the library for each drawing entry, by its log.
#include <string>
#include <vector>

#include "tests/modules/sgl/sgl_fixture.h"

namespace sgl_test {
namespace {

// Calls the drawing entries with generated vertices and compares the lines the library logs with
// the expected batches. Single primitives and meshes go through the procs table, strips, fans and
// point lists through oldhost::lists. drawn() picks out the lines of one call and empties the log,
// so each check covers just the drawing since the last one. The last test needs no open page and
// looks only at which states are accepted.
VEXHAL_PROCS& procs() { return oldhost::procs; }

std::vector<VEXHAL_VERTEX> row(int32_t n) {
    std::vector<VEXHAL_VERTEX> v;
    // Neighbouring vertices alternate between y values 20 apart, so the triangles of a strip have
    // an area. After 600 vertices x starts again at 0, one row lower.
    for (int32_t i = 0; i < n; ++i) v.push_back(vertex(float(i % 600), float((i & 1) * 20 + i / 600)));
    return v;
}

std::vector<std::string> drawn(Library& library, const std::string& call) {
    std::vector<std::string> out;
    // Matches by prefix and reads the whole log, so lines of other calls are lost: two kinds of
    // call cannot be checked by two reads in a row.
    for (const std::string& line : library.calls())
        if (line.compare(0, call.size(), call) == 0) out.push_back(line);
    return out;
}

TEST_F(SglOpen, FogDensityIsTheValueOver2048) {
    struct Case {
        intptr_t value;
        const char* word;
    };
    // Whole-number division: 2047 / 2048 gives 0 and 100,000 / 2048 = 48.8 gives 48.
    const Case cases[] = {{4096, "2"}, {2047, "0"}, {2048, "1"}, {100000, "48"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        procs().setstate(STATE_FOGDENSITY, c.value);
        // The density shows in the log only when a frame is rendered, so each case clears and
        // flushes one.
        procs().clearwindow();
        procs().flushwindow();
        const auto renders = drawn(library_, "sgltri_render");
        ASSERT_EQ(renders.size(), 1u);
        // Cut before the clip rectangle, which has its own tests.
        EXPECT_EQ(renders[0].substr(0, renders[0].find(" clip")),
                  std::string("sgltri_render 0 density ") + c.word);
    }
}

TEST_F(SglOpen, LongStripsAndFansGoInBatchesOf256) {
    struct Case {
        bool fan;
        int32_t flatfans;
        int32_t triangles;
        std::vector<std::string> calls;  // sgltri_triangles count, strip, first index, first code
    };
    // The second batch of a strip starts at vertex 256, since triangle 256 begins there; the
    // second batch of a fan starts at 0 again, because every triangle shares the first vertex. A
    // flat fan of 10 or 30 carries its count less one as the first code, while one of 40 or 300
    // carries 0.
    const Case cases[] = {
        {false, 0, 300, {"sgltri_triangles 256 strip 0 0", "sgltri_triangles 44 strip 256 0"}},
        {true, 1, 10, {"sgltri_triangles 10 strip 0 9"}},
        {true, 1, 30, {"sgltri_triangles 30 strip 0 29"}},
        {true, 1, 40, {"sgltri_triangles 40 strip 0 0"}},
        {true, 0, 10, {"sgltri_triangles 10 strip 0 0"}},
        {true, 1, 300, {"sgltri_triangles 256 strip 0 0", "sgltri_triangles 44 strip 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.fan ? "fan " : "strip ") + std::to_string(c.triangles));
        procs().setstate(STATE_FLATFANS, c.flatfans);
        // A strip or fan of n triangles needs n + 2 vertices.
        const std::vector<VEXHAL_VERTEX> v = row(c.triangles + 2);
        if (c.fan)
            oldhost::lists.drawtrifan(c.triangles, v.data());
        else
            oldhost::lists.drawtristrip(c.triangles, v.data());
        EXPECT_EQ(drawn(library_, "sgltri_triangles"), c.calls);
        // The strip-mode bits go with the call: plain triangles follow.
        procs().drawtri(&v[0], &v[1], &v[2]);
        // The line holds no strip word, so the mode of the strip or fan before it has not stuck.
        EXPECT_EQ(drawn(library_, "sgltri_triangles"), std::vector<std::string>{"sgltri_triangles 1"});
    }
}

TEST_F(SglOpen, LineStripsContinueFromTheLastVertex) {
    const std::vector<VEXHAL_VERTEX> v = row(301);
    oldhost::lists.drawlinestrip(300, v.data());
    // 256 lines use vertices 0 to 256, so the second batch starts at 256 again and the strip has
    // no gap.
    EXPECT_EQ(drawn(library_, "sgltri_lines"),
              (std::vector<std::string>{"sgltri_lines 256 0", "sgltri_lines 44 256"}));
    std::vector<uint32_t> pairs;
    // Two indices a line, wrapped at 300. The second batch begins with pair entry 512, and 512 -
    // 300 = 212 is the index logged.
    for (uint32_t i = 0; i < 600; ++i) pairs.push_back(i % 300);
    procs().drawlinemesh(300, v.data(), pairs.data());
    EXPECT_EQ(drawn(library_, "sgltri_lines"),
              (std::vector<std::string>{"sgltri_lines 256 0", "sgltri_lines 44 212"}));
}

TEST_F(SglOpen, ShadowMeshesCarryTheirWordsWhileTheFlagIsSet) {
    const std::vector<VEXHAL_VERTEX> v = row(3);
    const uint32_t face[3] = {0, 1, 2};
    const int32_t words[4] = {1, 2, 3, 4};
    procs().setstate(202, 1);
    procs().setstate(203, 9);
    // The address of the four words is passed as the state's value; the log shows them after the
    // triangle count and the value of state 203.
    procs().setstate(204, reinterpret_cast<intptr_t>(words));
    procs().drawtrimesh(1, v.data(), face);
    EXPECT_EQ(drawn(library_, "sgltri_shadow"), std::vector<std::string>{"sgltri_shadow 1 9 1 2 3 4"});
    // With state 203 at 0 the same mesh goes out as plain triangles, although 202 and 204 keep
    // their values.
    procs().setstate(203, 0);
    procs().drawtrimesh(1, v.data(), face);
    EXPECT_EQ(drawn(library_, "sgltri_triangles"), std::vector<std::string>{"sgltri_triangles 1"});
}

TEST_F(SglOpen, PointsOneByOneOrAsAList) {
    const std::vector<VEXHAL_VERTEX> v = row(5);
    const uint32_t some[3] = {4, 0, 2};
    procs().drawpointmesh(3, v.data(), some);
    // A point mesh makes one library call for each index, while the point strip below sends all
    // five in a single call.
    EXPECT_EQ(drawn(library_, "sgltri_points"), (std::vector<std::string>(3, "sgltri_points 1")));
    oldhost::lists.drawpointstrip(5, v.data());
    EXPECT_EQ(drawn(library_, "sgltri_points"), std::vector<std::string>{"sgltri_points 5"});
}

TEST_F(Sgl, StatesOfTheOlderSet) {
    ASSERT_TRUE(start());
    struct Case {
        int32_t state;
        intptr_t value;
        int32_t result;
    };
    // The older set takes fewer values than its names suggest: mipmapping accepts 1 but not 0, fog
    // mode 4 but not 2. A null host record is accepted, and the unknown state 300 is refused.
    const Case cases[] = {
        {0, 5, 1},
        {STATE_CULL, 1, 1},
        {STATE_CULL, 2, 0},
        {STATE_DITHER, 1, 1},
        {STATE_DITHER, 2, 0},
        {STATE_SHADE, 2, 1},
        {STATE_SHADE, 3, 0},
        {STATE_MIPMAP, 1, 1},
        {STATE_MIPMAP, 0, 0},
        {STATE_FOGMODE, 4, 1},
        {STATE_FOGMODE, 2, 0},
        {STATE_TRANSPARENCY, 1, 0},
        {214, 5, 1},
        {STATE_HOSTSERVICES, 0, 1},
        {STATE_ALPHATEST, 16, 0},
        {300, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(procs().setstate(c.state, c.value), c.result) << c.state << " " << c.value;
}

}  // namespace
}  // namespace sgl_test
