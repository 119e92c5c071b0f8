// The front-end model's drawing: face culling and texture coordinates, the depth sort with
// its slot biases, the face-list capacity, head painting and the element capture.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/render/femodeldraw.h"
#include "tests/game/render/femodel_fixture.h"
#include "tests/game/render/recording_fixture.h"
#include "tests/support/femodelwriter.h"
#include "tolm/cmn/createw.h"

namespace {

using animwriter::Mesh;

// One part (model 5, joint group 0) holding the given faces on four screen-ready vertices.
Mesh faceMesh(const std::vector<animwriter::Triangle>& triangles,
              const std::vector<animwriter::Quad>& quads = {}) {
    Mesh m;
    m.jointCounts = {4};
    m.vertices = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    m.normalCounts = {1};
    m.normals = {{0, 4096, 0}};
    m.triangles = triangles;
    m.quads = quads;
    return m;
}

animwriter::Triangle tri(uint16_t a, uint16_t b, uint16_t c, uint16_t slot) {
    animwriter::Triangle t;
    t.v = {a, b, c};
    t.slot = slot;
    t.uv = {{{0, 0}, {255, 0}, {0, 255}}};
    return t;
}

// Screen points of the work vertices, all at depth z and inside the view.
void placeWork(const std::vector<std::array<float, 2>>& points, float z = 0.5f) {
    VEXHAL_VERTEX* w = FEMODEL_WorkVertices();
    for (size_t i = 0; i < points.size(); ++i) {
        w[i] = VEXHAL_VERTEX{points[i][0], points[i][1], z, 1.0f, 0xFFFFFFFF, 0, 0, 0};
        FEMODEL_WorkCodes()[i] = 0;
    }
}

TEST(FeModelFaces, WindingAndClipCodesCull) {
    animwriter::Quad q;
    q.v = {0, 1, 2, 3};
    q.slot = 28;
    // Clockwise on screen (y down) for the triangle, the quad's 0-1-2 the other way.
    const struct {
        bool quad;
        int mirrored;
        std::array<uint32_t, 4> codes;
        bool kept;
    } cases[] = {
        {false, 0, {0, 0, 0, 0}, false}, {false, 1, {0, 0, 0, 0}, true},  {true, 0, {0, 0, 0, 0}, true},
        {true, 1, {0, 0, 0, 0}, false},  {false, 1, {1, 1, 1, 0}, false}, {false, 1, {1, 2, 0, 0}, true},
        {true, 0, {4, 4, 4, 0}, true},   {true, 0, {4, 4, 4, 4}, false},
    };
    for (const auto& c : cases) {
        femodeltest::Loaded l(
            femodeltest::modelFile({{5, c.quad ? faceMesh({}, {q}) : faceMesh({tri(0, 1, 2, 28)})}}));
        ASSERT_EQ(l.ok, 1) << ANIM_LastError();
        FEMODEL_ResetFaces();
        placeWork({{100, 100},
                   c.quad ? std::array<float, 2>{100, 200} : std::array<float, 2>{200, 100},
                   c.quad ? std::array<float, 2>{200, 200} : std::array<float, 2>{100, 200},
                   {200, 100}});
        for (int k = 0; k < 4; ++k) FEMODEL_WorkCodes()[k] = c.codes[static_cast<size_t>(k)];
        FEMODEL_CollectFaces(FEMODEL_Model(5), 0, c.mirrored);
        EXPECT_EQ(FEMODEL_FaceCount(), c.kept ? 1 : 0) << c.quad << " mirrored " << c.mirrored;
        if (c.kept) {
            EXPECT_EQ(FEMODEL_Face(0)->codes,
                      c.codes[0] | c.codes[1] | c.codes[2] | (c.quad ? c.codes[3] : 0));
        }
    }
}

TEST(FeModelFaces, MirroredLettersAreFlippedInsideTheirExtent) {
    femodeltest::Loaded l(femodeltest::modelFile({{5, faceMesh({tri(0, 2, 1, 5), tri(0, 2, 1, 22)})}}));
    ASSERT_EQ(l.ok, 1) << ANIM_LastError();
    const FePartChoice& letter = FEMODEL_Choices[l.m()->slots[5]];
    const FePartChoice& leg = FEMODEL_Choices[l.m()->slots[22]];
    const float letterWidth = static_cast<float>(letter.width) / 256.0f;
    for (int mirrored : {0, 1}) {
        FEMODEL_ResetFaces();
        // The mirrored figure sees the faces of the opposite winding.
        if (mirrored)
            placeWork({{100, 100}, {100, 200}, {200, 100}});
        else
            placeWork({{100, 100}, {200, 100}, {100, 200}});
        FEMODEL_CollectFaces(FEMODEL_Model(5), 0, mirrored);
        ASSERT_EQ(FEMODEL_FaceCount(), 2);
        // Corner 0 at stored u 0, corner 2 at 255: the flip swaps the extent's edges.
        const FeFace* f = FEMODEL_Face(0);
        const float u0 = mirrored ? letter.u + letterWidth : letter.u;
        EXPECT_FLOAT_EQ(f->v[0].u, u0) << mirrored;
        EXPECT_FLOAT_EQ(f->v[1].u, mirrored ? letter.u + letterWidth - letterWidth * 255 / 256
                                            : letter.u + letterWidth * 255 / 256);
        // A leg face is never flipped.
        EXPECT_FLOAT_EQ(FEMODEL_Face(1)->v[0].u, leg.u) << mirrored;
    }
}

class FeModelRecording : public recording::Recording {};

TEST_F(FeModelRecording, LetterFacesDrawOverTheJerseyAtTheSameDepth) {
    femodeltest::Loaded l(
        femodeltest::modelFile({{5, faceMesh({tri(0, 2, 1, 5), tri(0, 2, 1, 28), tri(0, 2, 1, 14)})}}));
    ASSERT_EQ(l.ok, 1) << ANIM_LastError();
    FEMODEL_ResetFaces();
    placeWork({{100, 100}, {200, 100}, {100, 200}});
    FEMODEL_CollectFaces(FEMODEL_Model(5), 0, 0);
    ASSERT_EQ(FEMODEL_FaceCount(), 3);
    EXPECT_EQ(FEMODEL_Face(0)->key - FEMODEL_Face(1)->key, -30);
    EXPECT_EQ(FEMODEL_Face(2)->key - FEMODEL_Face(1)->key, -2);
    display.mark();
    FEMODEL_FlushFaces(&view);
    // Back to front: the jersey, the cap slot's face (bias 2), then the letter.
    std::vector<float> vs;
    for (const recdisplay::Call& c : drawn())
        if (c.entry == recording::TRI) vs.push_back(c.vertices.at(0).v);
    ASSERT_EQ(vs.size(), 3u);
    EXPECT_FLOAT_EQ(vs[0], FEMODEL_Choices[l.m()->slots[28]].v);
    EXPECT_FLOAT_EQ(vs[1], FEMODEL_Choices[l.m()->slots[14]].v);
    EXPECT_FLOAT_EQ(vs[2], FEMODEL_Choices[l.m()->slots[5]].v);
}

TEST(FeModelFaces, ListsStopAtTheirCapacity) {
    std::vector<animwriter::Triangle> many(1500, tri(0, 2, 1, 28));
    femodeltest::Loaded l(femodeltest::modelFile({{5, faceMesh(many)}}));
    ASSERT_EQ(l.ok, 1) << ANIM_LastError();
    FEMODEL_ResetFaces();
    placeWork({{100, 100}, {200, 100}, {100, 200}});
    FEMODEL_CollectFaces(FEMODEL_Model(5), 0, 0);
    EXPECT_EQ(FEMODEL_FaceCount(), 1500);
    FEMODEL_CollectFaces(FEMODEL_Model(5), 0, 0);
    EXPECT_EQ(FEMODEL_FaceCount(), 2048);
}

// The model opened on the written archive, on the recording module.
class FeModelOpen : public recording::Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        DTEX_reset();  // textures of this module only
        archive = femodelwriter::archive();
        loaded = std::make_unique<femodeltest::Loaded>();
        ASSERT_EQ(loaded->ok, 1);
        ASSERT_EQ(FEMODEL_OpenArchive(archive.data(), archive.size()), 1) << ANIM_LastError();
    }
    void TearDown() override {
        loaded.reset();
        DTEX_reset();  // nothing of this module's stays cached past it
    }
    // The tile pixel at (x, y) of "TIL0".
    uint16_t tilePixel(int x, int y) const {
        const WINDOW* w = FEMODEL_PartTextures[0].window;
        const auto* row = static_cast<const uint8_t*>(w->pixels) + static_cast<size_t>(w->pitch) * y;
        return static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
    }
    std::vector<uint8_t> archive;
    std::unique_ptr<femodeltest::Loaded> loaded;
};

TEST_F(FeModelOpen, SkinPicksTheBaseHeadAndItsPalette) {
    const struct {
        int skin;
        const char* head;
        int paletteShape, half;
    } cases[] = {{4, "Hblk", 2, 1}, {1, "Hwht", 0, 1}, {0, "Hwht", 0, 0}};
    for (const auto& c : cases) {
        FEMODEL_SetSkinTone(c.skin);
        SHAPE* shape = nullptr;
        const uint32_t* palette = nullptr;
        FEMODEL_GetSkinPalette(&shape, &palette);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(shape + 1)[1], femodelwriter::headIndex(c.head)) << c.skin;
        for (int i : {0, 10, 127})
            EXPECT_EQ(palette[i], femodelwriter::paletteColour(c.paletteShape, 128 * c.half + i)) << c.skin;
        // The painted head: the base part's index through the composed table.
        const uint32_t want =
            femodelwriter::paletteColour(c.paletteShape, 128 * c.half + femodelwriter::headIndex(c.head));
        const uint32_t got = tilePixel(femodelwriter::headX(c.head) + 5, femodelwriter::headY(c.head) + 5);
        EXPECT_EQ(got & 0x7FFF, ((want >> 9) & 0x7C00) | ((want >> 6) & 0x3E0) | ((want >> 3) & 0x1F))
            << c.skin;
    }
}

TEST_F(FeModelOpen, HiddenElementRendersAndCapturesNothing) {
    display.mark();
    FEMODEL_DrawInElement();
    EXPECT_TRUE(display.calls().empty());
    EXPECT_EQ(FEMODEL_CaptureWindow(), nullptr);
}

}  // namespace

namespace {

// A large square part (model 5) facing the standing camera, on the software module.
class FeModelSoftware : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(display.open((std::string("!") + HWSOFT_MODULEDIR + "/hwsoft.so").c_str(), 1));
        VEXHAL_procs.setstate(STATE_DITHER, 0);
        VEXHAL_procs.window(2);
        DTEX_reset();  // textures of this module only
        std::vector<uint16_t> clear(640 * 480, 0);
        ASSERT_EQ(VEXHAL_procs.writerect(0, 0, 640, 480, clear.data()), 1);
        Mesh square;
        square.jointCounts = {4};
        square.vertices = {{-400, 0, 0}, {400, 0, 0}, {400, 800, 0}, {-400, 800, 0}};
        square.normalCounts = {1};
        square.normals = {{0, 4096, 0}};
        animwriter::Quad q;
        q.v = {0, 1, 2, 3};
        q.slot = 28;
        q.uv = {{{0, 0}, {255, 0}, {255, 255}, {0, 255}}};
        animwriter::Quad back = q;
        back.v = {3, 2, 1, 0};
        square.quads = {q, back};  // one of the two faces the camera
        loaded = std::make_unique<femodeltest::Loaded>(femodeltest::modelFile({{5, square}}));
        ASSERT_EQ(loaded->ok, 1) << ANIM_LastError();
        archive = femodelwriter::archive();
        ASSERT_EQ(FEMODEL_OpenArchive(archive.data(), archive.size()), 1) << ANIM_LastError();
        for (int i = 0; i < 200; ++i) FEMODEL_Animate(1);  // camera and heading at rest
    }
    void TearDown() override {
        loaded.reset();
        DTEX_reset();  // nothing of this module's stays cached past it
    }
    recdisplay::Display display;
    std::vector<uint8_t> archive;
    std::unique_ptr<femodeltest::Loaded> loaded;
};

TEST_F(FeModelSoftware, TheCaptureHoldsWhatWasDrawnInTheElement) {
    constexpr int32_t X = 220, Y = 20, W = 400, H = 440;
    FEMODEL_CaptureRect(X, Y, W, H);
    WINDOW* capture = FEMODEL_CaptureWindow();
    ASSERT_NE(capture, nullptr);
    ASSERT_EQ(capture->width, W);
    std::vector<uint16_t> page(640 * 480);
    ASSERT_EQ(VEXHAL_procs.readrect(0, 0, 640, 480, page.data()), 1);
    auto captured = [&](int x, int y) {
        const auto* row =
            static_cast<const uint8_t*>(capture->pixels) + static_cast<size_t>(capture->pitch) * y;
        return static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);
    };
    for (int y = 5; y < H; y += 37)
        for (int x = 3; x < W; x += 41)
            EXPECT_EQ(captured(x, y), page[640 * (Y + y) + X + x]) << x << "," << y;
    // The same element without the figure: the model's pixels are the ones that change.
    std::vector<uint16_t> withModel;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) withModel.push_back(captured(x, y));
    const int32_t parts = FEMODEL_State()->partCount;
    FEMODEL_State()->partCount = 0;
    FEMODEL_CaptureRect(X, Y, W, H);
    FEMODEL_State()->partCount = parts;
    int changed = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) changed += withModel[static_cast<size_t>(W * y + x)] != captured(x, y);
    EXPECT_GT(changed, 1000);
    EXPECT_LT(changed, W * H / 2);
    // Outside the element nothing was drawn.
    EXPECT_EQ(page[640 * 10 + 10], 0);
    EXPECT_EQ(page[640 * 470 + 630], 0);
}

}  // namespace
