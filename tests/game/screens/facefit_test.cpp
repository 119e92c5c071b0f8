// Face fitting: the view, the hotspots' start positions, the warp over the mesh, the tone
// choice and the blend.
#include "game/screens/facefit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

uint16_t rgb(int r, int g, int b) { return static_cast<uint16_t>(FACE_SET | (r << 10) | (g << 5) | b); }

struct Fitted {
    FaceView view;
    FacePoint points[FACE_VERTICES];
};

Fitted fit(int32_t w, int32_t h, int32_t vw, int32_t vh) {
    Fitted f{};
    FACEFIT_FitView(&f.view, w, h, vw, vh);
    FACEFIT_StartPositions(f.points, (f.view.x1 - f.view.x0) >> 16, (f.view.y1 - f.view.y0) >> 16);
    FACEFIT_Derive(f.points);
    return f;
}

TEST(FaceFit, TallPictureFitsFullWidthAndPlacesHotspots) {
    const Fitted f = fit(300, 400, 200, 200);
    EXPECT_EQ(f.view.x0, 0);
    EXPECT_EQ(f.view.y0, 0);
    EXPECT_EQ(f.view.x1, 300 << 16);
    EXPECT_EQ(f.view.y1, 300 << 16);
    EXPECT_FLOAT_EQ(f.view.scale, 200.0f / 300.0f);
    EXPECT_EQ(f.view.hcount, 0);
    EXPECT_EQ(f.view.vcount, 3);  // floor(100 / 75) + 2
    EXPECT_NEAR(f.points[1].x, 108.09f, 1e-3f);
    EXPECT_NEAR(f.points[1].y, 30.0f, 1e-3f);
    EXPECT_NEAR(f.points[5].x, 207.54f, 1e-3f);
    EXPECT_NEAR(f.points[5].y, 270.0f, 1e-3f);
}

TEST(FaceFit, WidePictureFitsFullHeight) {
    const Fitted f = fit(400, 100, 200, 100);  // twice as wide as the view's shape
    EXPECT_EQ(f.view.x1, 200 << 16);
    EXPECT_EQ(f.view.y1, 100 << 16);
    EXPECT_FLOAT_EQ(f.view.scale, 1.0f);
    EXPECT_EQ(f.view.hcount, 5);  // floor(200 / 50) + 1
    EXPECT_EQ(f.view.vcount, 0);
}

TEST(FaceFit, ZoomStaysInsideThePictureAndStopsAtItsLimits) {
    Fitted f = fit(300, 300, 200, 200);
    EXPECT_EQ(FACEFIT_Zoom(&f.view, -1), 0);
    EXPECT_EQ(FACEFIT_Zoom(&f.view, 1), 1);
    EXPECT_EQ(f.view.x0, 75 << 16);
    EXPECT_EQ(f.view.x1, 225 << 16);
    FACEFIT_Scroll(&f.view, 0, 0, 4);  // to the left edge
    EXPECT_EQ(f.view.x0, 0);
    EXPECT_EQ(f.view.x1, 150 << 16);
    EXPECT_EQ(FACEFIT_Zoom(&f.view, -1), 1);  // grows past the left edge: moved back to 0
    EXPECT_EQ(f.view.x0, 0);
    EXPECT_EQ(f.view.x1, 300 << 16);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(FACEFIT_Zoom(&f.view, 1), 1);
    EXPECT_EQ(FACEFIT_Zoom(&f.view, 1), 0);
    EXPECT_EQ(f.view.zoom, 4);
    FACEFIT_Scroll(&f.view, 1, 3, 3);  // to the bottom edge
    EXPECT_EQ(f.view.y1, 300 << 16);
    EXPECT_EQ(FACEFIT_ScrollPosition(&f.view, 1, 3), 3);
    // A picture point shown in the view: magnified and moved by the region's start.
    // A picture point in the view: 300 * 16 * s = 3200, less the region's whole-pixel start
    // (281 at this zoom) times 16 * s (2997.33): 202.
    EXPECT_EQ(f.view.y0 >> 16, 281);
    EXPECT_EQ(FACEFIT_ToView(&f.view, 1, 300.0f), 202);
}

TEST(FaceFit, HotspotCodesNameTheirVertices) {
    struct Case {
        int32_t code, vertex;
    };
    for (const Case c : {Case{0x100, 0}, Case{0x107, 7}, Case{0x108, -1}, Case{0x200, 8}, Case{0x303, 15},
                         Case{0x404, 20}, Case{0x50C, 33}, Case{0x50D, -1}, Case{0x600, -1}, Case{-1, -1}})
        EXPECT_EQ(FACE_HotspotVertex(c.code), c.vertex) << std::hex << c.code;
}

// The whole picture one colour: wherever the mesh reaches the face takes it, set.
TEST(FaceFit, OneColourPictureGivesThatColourWhereverTheMeshReaches) {
    const Fitted f = fit(300, 400, 200, 200);
    std::vector<uint16_t> picture(300 * 400, rgb(20, 10, 5));
    std::vector<uint16_t> face(FACE_PIXELS, 0);
    FACEFIT_Warp({picture.data(), 300, 400}, f.points, face.data());
    int32_t reached = 0;
    for (uint16_t c : face) {
        if (c == 0) continue;
        ++reached;
        EXPECT_EQ(c, rgb(20, 10, 5));
    }
    EXPECT_GT(reached, FACE_PIXELS / 2);
    // The corner outside the outline stays as it was.
    EXPECT_EQ(face[0], 0);
}

// A picture whose row number is its colour shows which rows each face row sampled.
std::vector<uint16_t> rowPicture(int32_t w, int32_t h) {
    std::vector<uint16_t> p(static_cast<size_t>(w * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p[static_cast<size_t>(y * w + x)] = rgb(y % 32, x % 32, 1);
    return p;
}

// One span alone into a face with a guard row below it.
std::vector<uint16_t> warpSpans(bool (*which)(const FaceSpan&)) {
    const Fitted f = fit(300, 400, 200, 200);
    std::vector<uint16_t> picture(300 * 400, rgb(3, 3, 3));
    std::vector<uint16_t> face(FACE_PIXELS + FACE_WIDTH, 0);
    for (const FaceSpan& s : FACE_Spans)
        if (which(s)) FACEFIT_WarpSpan({picture.data(), 300, 400}, f.points, s, face.data());
    return face;
}

TEST(FaceFit, FlatEdgeSpanFillsItsRowFromVertex41ToTheRightEdge) {
    EXPECT_EQ(FACE_Spans[39].a, 41);
    EXPECT_EQ(FACE_Spans[39].c, 12);
    const auto face = warpSpans([](const FaceSpan& s) { return &s == &FACE_Spans[39]; });
    for (int32_t y = 0; y <= FACE_HEIGHT; ++y)
        for (int32_t x = 0; x < FACE_WIDTH; ++x)
            EXPECT_EQ(face[static_cast<size_t>(y * FACE_WIDTH + x)] != 0, y == 31 && x >= 16 && x <= 49)
                << x << "," << y;
}

TEST(FaceFit, SpansEndingAtTheChinStopAtTheLastRow) {
    const auto face = warpSpans([](const FaceSpan& s) { return s.f == 47; });
    for (int32_t x = 0; x < FACE_WIDTH; ++x) EXPECT_EQ(face[static_cast<size_t>(FACE_PIXELS + x)], 0) << x;
    EXPECT_NE(face[81 * FACE_WIDTH + 32], 0);
}

TEST(FaceFit, HotspotsFarOffThePictureReadOnlyItsEdges) {
    Fitted f = fit(64, 64, 64, 64);
    for (int32_t v = 0; v < FACE_HOTSPOTS; ++v)
        f.points[v] = {f.points[v].x + 5000.0f, f.points[v].y - 7000.0f};
    FACEFIT_Derive(f.points);
    const auto picture = rowPicture(64, 64);
    std::vector<uint16_t> face(FACE_PIXELS, 0);
    FACEFIT_Warp({picture.data(), 64, 64}, f.points, face.data());
    // Everything sampled is the top-right corner pixel (row 0, column 63).
    for (uint16_t c : face) {
        if (c != 0) {
            EXPECT_EQ(c, rgb(0, 63 % 32, 1));
        }
    }
}

FaceSkin tones() {
    FaceSkin s{};
    static constexpr int kTone[FACE_TONES][3] = {{30, 24, 20}, {26, 20, 16}, {22, 16, 12},
                                                 {18, 12, 8},  {12, 8, 6},   {8, 5, 3}};
    for (int32_t t = 0; t < FACE_TONES; ++t)
        std::fill(std::begin(s.tone[t]), std::end(s.tone[t]), rgb(kTone[t][0], kTone[t][1], kTone[t][2]));
    return s;
}

TEST(FaceFit, ToneChoiceTakesTheNearestSkinAndToneZeroForAnUnsetFace) {
    const FaceSkin skin = tones();
    std::vector<uint16_t> face(FACE_PIXELS, 0);
    EXPECT_EQ(FACEFIT_ChooseTone(face.data(), skin), 0);  // nothing set: all totals 0
    // Unset pixels do not count even with a colour.
    std::fill(face.begin(), face.end(), static_cast<uint16_t>(rgb(8, 5, 3) & 0x7FFF));
    EXPECT_EQ(FACEFIT_ChooseTone(face.data(), skin), 0);
    for (int32_t t = 0; t < FACE_TONES; ++t) {
        std::copy(std::begin(skin.tone[t]), std::end(skin.tone[t]), face.begin());
        EXPECT_EQ(FACEFIT_ChooseTone(face.data(), skin), t);
    }
    // Half-way between tones 1 and 2 in every channel (equal totals): the lower tone.
    std::fill(face.begin(), face.end(), rgb(24, 18, 14));
    EXPECT_EQ(FACEFIT_ChooseTone(face.data(), skin), 1);
}

TEST(FaceFit, BlendWeighsFaceAgainstSkin) {
    const uint16_t skin = rgb(16, 16, 16);
    struct Case {
        uint8_t weight;
        uint16_t face, out;
    };
    // Weight 16 keeps the face (set even when it was not), 0 gives the skin, 8 the mean;
    // a weight above 16 counts as 16.
    const Case cases[] = {{16, rgb(4, 8, 31), rgb(4, 8, 31)},
                          {16, static_cast<uint16_t>(rgb(4, 8, 31) & 0x7FFF), rgb(4, 8, 31)},
                          {0, rgb(4, 8, 31), skin},
                          {8, rgb(0, 8, 31), rgb(8, 12, 23)},
                          {200, rgb(1, 2, 3), rgb(1, 2, 3)}};
    for (const Case& c : cases) {
        std::vector<uint16_t> face(FACE_PIXELS, c.face), skins(FACE_PIXELS, skin), out(FACE_PIXELS, 0);
        std::vector<uint8_t> mask(FACE_PIXELS, c.weight);
        FACEFIT_Blend(face.data(), mask.data(), skins.data(), out.data());
        EXPECT_EQ(out[100], c.out) << int{c.weight};
    }
}

TEST(FaceFit, MaskOfAnotherSizeIsRefusedAndWeightsAreCapped) {
    std::vector<uint8_t> mask(FACE_MASKBYTES, 3);
    std::vector<uint8_t> data(FACE_MASKBYTES, 40);
    data[0] = 7;
    EXPECT_TRUE(FACEFIT_MaskFrom(mask.data(), data.data(), data.size()));
    EXPECT_EQ(mask[0], 7);
    EXPECT_EQ(mask[1], 16);
    for (size_t size : {size_t{0}, size_t{FACE_MASKBYTES - 1}, size_t{FACE_MASKBYTES + 1}}) {
        std::fill(mask.begin(), mask.end(), uint8_t{3});
        std::vector<uint8_t> other(size + 1, 0);
        EXPECT_FALSE(FACEFIT_MaskFrom(mask.data(), other.data(), size));
        EXPECT_TRUE(std::all_of(mask.begin(), mask.end(), [](uint8_t w) { return w == 16; }));
    }
}

}  // namespace
