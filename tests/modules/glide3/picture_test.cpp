// Pictures of the Glide 3 module over the stand-in library: the reference scene beside
// the software module's, and what the pixel pipeline's settings do to pixels.
#include <cstring>
#include <vector>

#include "tests/modules/glide3/glide3_fixture.h"
#include "platform/window/window.h"
#include "tests/support/refscene.h"

namespace glide3_test {
namespace {

// Draws small scenes through the module's entries and judges them by 565 pixels read back from the
// page, not by the library's log. Tests built on Pixels start from a black page with dithering and
// transparency off, so an expected colour can be worked out exactly. The others start and open the
// module themselves, because the environment or the host record has to be set first. The last test
// swaps the window for one that shows images late and counts how many are waiting at each flip.
TEST_F(Glide3, ReferenceSceneMatchesTheSoftwareModule) {
    std::vector<refscene::Element> soft;
    const std::vector<uint16_t> reference = softscene(&soft);
    ASSERT_FALSE(reference.empty());
    ASSERT_TRUE(start());
    ASSERT_TRUE(open());
    VEXHAL_procs.window(2);
    const std::vector<refscene::Element> elements = refscene::draw(VEXHAL_procs);
    const std::vector<uint16_t> picture = refscene::read(VEXHAL_procs);
    expectscene(elements, picture, soft, reference);
}

// Pixels of the page the module draws into.
class Pixels : public Opened {
  protected:
    void SetUp() override {
        Opened::SetUp();
        VEXHAL_procs.window(2);
        VEXHAL_procs.setstate(STATE_DITHER, 0);
        VEXHAL_procs.setstate(STATE_TRANSPARENCY, 0);
        VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFF000000);
        VEXHAL_procs.clearwindow();
    }
    static uint16_t pixel(int32_t x, int32_t y) {
        // Starts at a value no test expects, so a read that writes nothing cannot pass for black.
        uint16_t p = 0xDEAD;
        // A non-fatal check, since the fatal kind can only be used in a function that returns
        // void.
        EXPECT_EQ(VEXHAL_procs.readrect(x, y, 1, 1, &p), 1);
        return p;
    }
    static void square(float x, float y, float size, uint32_t colour, float z = 0.5f) {
        VEXHAL_VERTEX a = {x, y, z, 1, colour, 0, 0, 0}, b = {x + size, y, z, 1, colour, 0, 1, 0},
                      c = {x + size, y + size, z, 1, colour, 0, 1, 1},
                      d = {x, y + size, z, 1, colour, 0, 0, 1};
        VEXHAL_procs.drawquad(&a, &b, &c, &d);
    }
};

// The green square is near (0.25) and the red one far (0.75). Red may show only under a compare
// that ignores depth, so each colour read back tells which compare was in force.
TEST_F(Pixels, DepthCompareAlwaysLetsEveryPixelThrough) {
    VEXHAL_procs.setstate(STATE_DEPTHBUFFER, 1);
    VEXHAL_procs.setstate(STATE_DEPTHCMP, 3);
    // The clear in SetUp ran before the depth buffer was on, so the page is cleared again with it
    // on.
    VEXHAL_procs.clearwindow();
    square(10, 10, 20, 0xFF00FF00, 0.25f);
    square(10, 10, 20, 0xFFFF0000, 0.75f);
    EXPECT_EQ(pixel(20, 20), 0x07E0) << "the far square stays behind";
    EXPECT_EQ(VEXHAL_procs.setstate(STATE_DEPTHCMP, 8), 0);
    square(10, 10, 20, 0xFFFF0000, 0.75f);
    EXPECT_EQ(pixel(20, 20), 0x07E0) << "the refused compare changed nothing";
    EXPECT_EQ(VEXHAL_procs.setstate(STATE_DEPTHCMP, 7), 1);
    square(10, 10, 20, 0xFFFF0000, 0.75f);
    EXPECT_EQ(pixel(20, 20), 0xF800);
}

// A 64 x 64 565 texture on a unit: left half one colour, right half another.
int32_t halves(int32_t tmu, uint16_t left, uint16_t right) {
    std::vector<uint16_t> texels(64 * 64);
    // i % 64 is the texel's column: columns 0 to 31 take the left colour, 32 to 63 the right.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = (i % 64) < 32 ? left : right;
    // The unit sits in the bits from 16 up of the last argument, so unit 1 is passed as 0x10000.
    int32_t handle = VEXHAL_procs.talloc(64, 64, TEXTURE_RGB_565, 0, static_cast<uint32_t>(tmu) << 16);
    EXPECT_GT(handle, 16);
    VEXHAL_procs.tupdate(handle, texels.data(), nullptr);
    return handle;
}

// Pixel (70, 40) has its centre 60.5 / 64 = 0.945 across the square. With the first pair that is
// texel 60 of the second texture, blue. The second pair runs only to 0.5, which gives 0.473, texel
// 30, green. The colour therefore tells which pair the second unit used.
TEST_F(Pixels, TheSecondUnitMeetsTheFirstWithItsOwnCoordinates) {
    const int32_t first = halves(0, 0x8410, 0x8410);   // grey
    const int32_t second = halves(1, 0x07E0, 0x001F);  // green | blue
    const struct {
        int32_t combine, layout;
        // Grey 0x8410 is 16, 32, 16 in its 5, 6 and 5 bits. Adding blue takes the last part to 47,
        // held at 31: 0x841F. Multiplying by full blue keeps its 16 and clears the rest: 0x0010.
        uint16_t right;  // at the right of the square
    } cases[] = {
        {1, 0, 0x841F},  // grey + blue: the first pair reaches the right half
        {1, 1, 0x87F0},  // grey + green: the second pair stops at the left half
        {3, 0, 0x0010},  // grey x blue
        {3, 1, 0x0400},  // grey x green
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.combine * 10 + c.layout);
        ASSERT_EQ(VEXHAL_procs.setstate(41, c.combine), 1);
        ASSERT_EQ(VEXHAL_procs.settexture(first), 1);
        ASSERT_EQ(VEXHAL_procs.settexture(second), 1);  // a second-unit texture: the combine takes effect
        ASSERT_EQ(VEXHAL_procs.setstate(STATE_VERTEXLAYOUT, c.layout), 1);
        VEXHAL_VERTEX2 v[4] = {{{10, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}, 0, 0},
                               {{74, 10, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0}, 0.5f, 0},
                               {{74, 74, 0.5f, 1, 0xFFFFFFFF, 0, 1, 1}, 0.5f, 1},
                               {{10, 74, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1}, 0, 1}};
        // The entry takes plain vertex pointers, but each one points into a VEXHAL_VERTEX2. Under
        // layout 1 the second pair is found beyond v0, so the layout must match what is really
        // passed.
        VEXHAL_procs.drawquad(&v[0].v0, &v[1].v0, &v[2].v0, &v[3].v0);
        EXPECT_EQ(pixel(70, 40), c.right);
    }
    // Back to the plain layout, so that later plain vertices are not taken to carry a second pair.
    VEXHAL_procs.setstate(STATE_VERTEXLAYOUT, 0);
}

TEST_F(Pixels, AntialiasingSmoothsOnlyTheFlaggedEdges) {
    // A right triangle; its long edge passes through pixel (20, 20)'s neighbours.
    VEXHAL_VERTEX a = {10, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}, b = {40, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                  c = {10, 40, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0};
    // The long edge is the line x + y = 50. This pixel's centre, (25.5, 25.5), sums to 51, so it
    // is lit only when smoothing spreads the edge.
    auto outside = [] { return pixel(25, 25); };  // just beyond the long edge b-c
    auto above = [] { return pixel(20, 9); };     // just above the edge a-b
    // The same triangle is drawn first with the switch off, which shows that both pixels are black
    // without smoothing.
    VEXHAL_procs.drawtri(&a, &b, &c);
    EXPECT_EQ(outside(), 0x0000);
    EXPECT_EQ(above(), 0x0000);
    ASSERT_EQ(VEXHAL_procs.setstate(STATE_DRAWSWITCH, 1), 1);
    VEXHAL_procs.drawtri(&a, &b, &c);
    const uint16_t fringe = outside();
    EXPECT_NE(fringe, 0x0000);
    EXPECT_NE(fringe, 0xFFFF) << "partly covered, so partly drawn";
    EXPECT_NE(above(), 0x0000);
    // A wide line is two triangles whose outer sides are smoothed.
    VEXHAL_procs.clearwindow();
    // Four pixels wide around y 50.5, the line covers 48.5 to 52.5. Row 50 lies in its middle, and
    // row 53, centred at 53.5, just outside it.
    VEXHAL_procs.setstate(STATE_LINEWIDTH, 4);
    VEXHAL_VERTEX p = {100, 50.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                  q = {140, 50.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0};
    VEXHAL_procs.drawline(&p, &q);
    EXPECT_EQ(pixel(120, 50), 0xFFFF);
    EXPECT_NE(pixel(120, 53), 0x0000) << "the lower side is smoothed";
    EXPECT_NE(pixel(120, 53), 0xFFFF);
}

TEST_F(Pixels, MipMapLevelsAndTheirBias) {
    // 64 x 64 red over a 32 x 32 green level, drawn one texel a pixel.
    std::vector<uint16_t> texels(64 * 64, 0xF800);
    // The resize keeps the 4096 red texels and appends 1024 green ones, so the smaller level
    // follows the larger directly in memory.
    texels.resize(64 * 64 + 32 * 32, 0x07E0);
    const int32_t handle = VEXHAL_procs.talloc(64, 64, TEXTURE_RGB_565, 0, 1);
    ASSERT_GT(handle, 16);
    VEXHAL_procs.tupdate(handle, texels.data(), nullptr);
    VEXHAL_procs.settexture(handle);
    VEXHAL_procs.setstate(STATE_FILTER, 0);
    // A bias of 1 moves one whole level down, to green. With mipmapping off the bias has no
    // effect, and a bias of -1 cannot go above the largest level, so both stay red.
    const struct {
        int32_t mipmap, bias;
        uint16_t want;
    } cases[] = {{1, 0, 0xF800}, {1, 1, 0x07E0}, {0, 1, 0xF800}, {1, -1, 0xF800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mipmap * 10 + c.bias);
        ASSERT_EQ(VEXHAL_procs.setstate(STATE_MIPMAP, c.mipmap), 1);
        ASSERT_EQ(VEXHAL_procs.setstate(8, c.bias), 1);  // the level-of-detail bias
        square(0, 0, 64, 0xFFFFFFFF);
        EXPECT_EQ(pixel(20, 20), c.want);
    }
}

TEST_F(Glide3, TexturesClampWrapOrMirrorBeyondTheirEdge) {
    // Named before start(), since clamp value 2 is refused when the mirror extension is absent.
    env_.set("GLIDE3X_EXTENSION", "TEXMIRROR");
    ASSERT_TRUE(start());
    ASSERT_TRUE(open());
    VEXHAL_procs.window(2);
    VEXHAL_procs.setstate(STATE_DITHER, 0);
    VEXHAL_procs.setstate(STATE_TRANSPARENCY, 0);
    VEXHAL_procs.setstate(STATE_FILTER, 0);
    VEXHAL_procs.settexture(halves(0, 0x07E0, 0x001F));
    // u runs 0..2 over 64 pixels: pixel 40 lies at u 1.27.
    const struct {
        int32_t clamp;
        uint16_t want;
    } cases[] = {{0, 0x001F}, {1, 0x07E0}, {2, 0x001F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clamp);
        ASSERT_EQ(VEXHAL_procs.setstate(STATE_TEXTURECLAMP, c.clamp), 1);
        VEXHAL_VERTEX a = {0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}, b = {64, 0, 0.5f, 1, 0xFFFFFFFF, 0, 2, 0},
                      d = {0, 64, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1}, e = {64, 64, 0.5f, 1, 0xFFFFFFFF, 0, 2, 1};
        VEXHAL_procs.drawquad(&a, &b, &e, &d);
        uint16_t p = 0;
        VEXHAL_procs.readrect(40, 20, 1, 1, &p);
        EXPECT_EQ(p, c.want);
    }
}

// A window whose thread puts images on the screen late: one for every third look.
struct LateWindow {
    // The handle is this struct's address, so the window code reaches the functions only through
    // this field; it stays first.
    const WindowPageOps* ops;
    uint32_t handed = 0, shown = 0, looks = 0;
    uint32_t backlog = 0;     // most images unshown when another was handed over
    uint16_t firstpixel = 0;  // of the last image
};
// The functions below ignore the handle they get and work on this window, so it must be set while
// the module runs.
LateWindow* late = nullptr;

bool latepresent(WindowHandle, const WindowImage* image) {
    // Measured before this image is counted, so it holds only the images still waiting at the
    // handover.
    late->backlog = std::max(late->backlog, late->handed - late->shown);
    late->firstpixel = *static_cast<const uint16_t*>(image->pixels);
    ++late->handed;
    return true;
}
uint32_t latepresented(WindowHandle) {
    // After one handover the first two looks answer 0 and the third answers 1. The second
    // condition keeps shown from passing handed.
    if (++late->looks % 3 == 0 && late->shown < late->handed) ++late->shown;
    return late->shown;
}
bool latepost(WindowHandle, uint32_t, uintptr_t, intptr_t) { return false; }
bool lateonthread(WindowHandle) { return true; }
void lateraise(WindowHandle) {}
const WindowPageOps lateops = {sizeof(WindowPageOps), latepresent, latepresented, latepost,
                               lateonthread,          lateraise,   nullptr};
intptr_t latehandle() { return reinterpret_cast<intptr_t>(late); }

TEST_F(Glide3, PageFlipsWaitForTheWindowToCatchUp) {
    VEXHAL_HOST host = host_record;
    host.windowhandle = latehandle;
    for (int32_t most : {0, 1, 2}) {
        SCOPED_TRACE(most);
        // A fresh window for each limit, so the counters start at 0.
        LateWindow window{&lateops};
        late = &window;
        ASSERT_TRUE(load());
        VEXHAL_procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&host));
        ASSERT_NE(VEXHAL_procs.init(), 0);
        ASSERT_TRUE(open(1, 3, 1));
        VEXHAL_procs.setstate(STATE_MAXPENDING, most);
        for (int32_t frame = 1; frame <= 6; ++frame) {
            VEXHAL_procs.window(2);
            // Only the sixth page is blue, so the first pixel of the last image shows whether that
            // page was the one handed over.
            VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, frame == 6 ? 0xFF0000FF : 0xFF000000);
            VEXHAL_procs.clearwindow();
            EXPECT_EQ(VEXHAL_procs.pageflip(), frame);
        }
        EXPECT_EQ(window.handed, 6u);
        // Equality checks both sides: a larger backlog would break the limit, a smaller one would
        // mean flips wait longer than they must. With 0, each image is on the screen before the
        // next is handed over.
        EXPECT_EQ(window.backlog, static_cast<uint32_t>(most));
        EXPECT_EQ(window.firstpixel, 0x001F) << "the page drawn last is the one shown";
        // The module is stopped while the window still exists, since it holds the address of a
        // local variable.
        stop();
        late = nullptr;
    }
}

}  // namespace
}  // namespace glide3_test
